// The more-games page: a scrolling list of ten promoted applications, laid out on a 720 x 1280 design
// that its opener scales by 2/3 and 0.625 onto the 480 x 800 screen. Tapping an entry hands its package
// name to the host; the close button and the Back key ask the opener to slide the page away.
#pragma once

#include "fw/Layer.h"
#include "fw/ScrollView.h"

class AFEScrollView;
namespace fw {
class Action;
}

// The promoted applications, numbered 1 to 10; entry 1 is also the one the exit page promotes.
constexpr int kPromotedCount = 10;
// The package name of entry k (1 to 10), or null for any other k.
const char* promotedPackage(int k);

class LayerMoreGames : public fw::Layer, public fw::ScrollViewDelegate {
public:
    // Who opened the page and closes it again.
    enum OpenedFrom { kFromStartScreen = 1, kFromExitPage = 2, kFromLevelFailed = 3 };

    // The scale that maps the page's design onto the screen.
    static constexpr float kScaleX = 0.6666667f;
    static constexpr float kScaleY = 0.625f;
    // The list's offsets: the top under the top bar, and the bottom picture shown.
    static constexpr float kTopOffset = -100.f;
    static constexpr float kBottomOffset = 0.f;
    static constexpr int kScrollViewTag = 5;

    static LayerMoreGames* create(int openedFrom);
    bool init() override;

    void gomoregameFun(fw::Ref* sender);
    void closeFun(fw::Ref* sender);
    void onBackKey() override;

    void scrollViewDidScroll(fw::ScrollView* view) override;
    void scrollViewDidZoom(fw::ScrollView* view) override;

    // Scales the page onto the screen, adds it to `opener` at depth z and slides it in half a second
    // from `hidden` up to (0, 0).
    void slideIn(fw::Node* opener, const fw::Vec2& hidden, int z);
    // Marks the page closing, stops its slide and moves it back to `hidden` in half a second; then runs
    // `done` (the opener's removal). The opener checks isClosing() first.
    void slideAway(const fw::Vec2& hidden, fw::Action* done);

    // Set by the opener when it starts to slide the page away: from then on the close button and the
    // Back key do nothing, so one press closes the page once.
    void setClosing() { m_closing = true; }
    bool isClosing() const { return m_closing; }
    AFEScrollView* scrollView() const { return m_scrollView; }

    int m_openedFrom = 1;

protected:
    LayerMoreGames() = default;
    // Asks the opener to close the page; false when the opener is not the one the code names.
    bool closeThroughOpener();

    AFEScrollView* m_scrollView = nullptr;  // child
    bool m_closing = false;
};
