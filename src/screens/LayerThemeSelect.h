// Theme selection: the themes (rules/Themes.h) as full-screen pages side by side, and after them the page of
// the player's own levels. A swipe turns one page, a tap on the picture enters that theme once the player
// has reached it (the player's levels are always open), and the back button, the Back key and a swipe
// right on the first page return to the start screen. Left / Right turn the page as a swipe does; the world in view
// holds the key focus, and Return enters it.
#pragma once

#include <string>
#include <vector>

#include "fw/Layer.h"
#include "fw/ScrollView.h"
#include "fw/Sprite.h"

class LayerThemeSelect : public fw::Layer, public fw::ScrollViewDelegate {
public:
    // One page a theme.
    static int pageCount();
    // The page of the player's levels, after the themes' pages: the last page.
    static int myLevelsPage() { return pageCount() + 1; }
    static constexpr int kDotDepth = 22;
    static constexpr int kWhiteDotDepth = 23;
    // A touch that moves less than this on both axes is a tap; one that moves more than kSwipe turns.
    static constexpr float kTapSlop = 15.f;
    static constexpr float kSwipe = 20.f;
    static constexpr int kTouchPriority = 1;
    static constexpr int kWorldKeysDepth = 2;

    static fw::Scene* scene(int page);
    static LayerThemeSelect* create(int page);
    // The pictures it opens with (sprite frames): what the start screen decodes ahead.
    static std::vector<std::string> pictures();
    bool init() override;

    void menuBegin();
    void menuBack(fw::Ref* sender);
    void adjustView(float dx);
    void updateWhitePoint();
    void initExtra();
    // "maxlevelpop", written as 1 when it holds 0.
    int getMaxLevel();
    // The dot of page p: the themes' dots 45 apart centred on x = 235 at y = 130 (for three themes (190, 130),
    // (235, 130), (280, 130)), the player's levels' dot 45 past the last of them.
    static fw::Vec2 dotPosition(int page);
    // Whether a tap on page p enters its theme for the max level m: a theme is open once its first level
    // is (any finished theme stays open, and all three are after the last level is won); the player's
    // levels always.
    static bool mayEnter(int page, int maxLevel);

    bool onTouchBegan(fw::Touch* touch) override;
    void onTouchMoved(fw::Touch* touch) override;
    void onTouchEnded(fw::Touch* touch) override;
    void onTouchCancelled(fw::Touch* touch) override;
    void onBackKey() override;
    // The keys: Left / Right turn the page, Return or Space enter the world in view (its key-only item).
    bool takesKey(fw::Key key) const override;
    void onKeyDown(fw::Key key) override;
    void addWorldForKeys();

    void scrollViewDidScroll(fw::ScrollView* view) override;
    void scrollViewDidZoom(fw::ScrollView* view) override;

    fw::ScrollView* m_scrollView = nullptr;  // child
    fw::Vec2 m_touchPoint;
    fw::Vec2 m_lastPoint;
    int m_curPage = 1;
    fw::Layer* m_pageContainer = nullptr;  // child of the scroll view
    fw::Sprite* m_whitePoint = nullptr;    // child

protected:
    LayerThemeSelect() = default;
    void scrollToCurrentPage(bool animated);
    bool m_tracking = false;  // a touch began here and has not ended
};
