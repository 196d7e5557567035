// Level select: the levels of one theme (rules/Themes.h) as a vertical, scrollable list of level buttons (LevelMenu),
// the first level at the top. A tap on an unlocked button starts that level; the back button and the
// Back key return to theme selection.
#pragma once

#include <string>
#include <vector>

#include "fw/Layer.h"
#include "fw/ScrollView.h"
#include "fw/Sprite.h"

class AFEScrollView;

// One level button: the plank with the position in the theme, the best score and stars, or the lock.
class LevelMenu : public fw::Sprite {
public:
    static constexpr int kPlankTag = 0, kNumberTag = 1;
    static constexpr int kStarTags[3] = {4, 5, 6};

    static LevelMenu* create(int theme, int index, int locked, int stars);
    bool init() override;
    // "levelscore%d" of the index's level in this button's theme.
    int getLevelScore(int index);
    // Where the best score sits, by its size.
    static float scoreOffsetX(int score);

    int m_levelIndex = 1;
    int m_onclocked = 0;
    int m_xinxinnumber = 0;
    int m_biglevelnumber = 1;

protected:
    LevelMenu() = default;
};

class LevelSelectLayer : public fw::Layer, public fw::ScrollViewDelegate {
public:
    static constexpr int kButtonSpacing = 85;
    static constexpr int kScrollDepth = 5;

    static fw::Scene* scene(int theme);
    static LevelSelectLayer* create(int theme);
    // The pictures it opens with (sprite frames): what theme selection decodes ahead.
    static std::vector<std::string> pictures();
    bool init() override;
    void onEnter() override;

    void menuNewGameCallback(fw::Ref* sender);
    void backfun(fw::Ref* sender);
    void onBackKey() override;

    int getMaxLevel();
    int getXinXinNumber(int index);
    void saveHighCol(int value);

    // The level of position i (1 first) of theme t, and whether its button is locked for the max level m.
    static int levelOf(int theme, int index);
    static bool isLocked(int theme, int index, int maxLevel);
    // The list's offset that puts button p at 325 + H/4 above the visible origin (where the screen opens
    // on the highest unlocked level); button 1's is the top end of the list.
    static float openingOffset(int p) { return float(kButtonSpacing * p - 1800); }

    void scrollViewDidScroll(fw::ScrollView* view) override;
    void scrollViewDidZoom(fw::ScrollView* view) override;

    AFEScrollView* scrollView() const { return m_scrollView; }

    int m_biglevelnumber = 1;

protected:
    LevelSelectLayer() = default;
    AFEScrollView* m_scrollView = nullptr;  // child
};
