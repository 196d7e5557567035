// The more-games page: a scrolling list of ten promoted applications, laid out on a 720 x 1280 design
// that its opener scales by 2/3 and 0.625 onto the 480 x 800 screen. Tapping an entry hands its package
// name to the host; the close button and the Back key ask the opener to slide the page away.
#pragma once

#include <vector>

#include "fw/Layer.h"
#include "fw/Menu.h"
#include "fw/Ref.h"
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
    // The touch priority of the opener's buttons that stay pressable while the page is up: before the
    // page's list and its blocker, after its top bar and its close button.
    static constexpr int kOpenerButtonPriority = -100000;

    static LayerMoreGames* create(int openedFrom);
    bool init() override;

    void gomoregameFun(fw::Ref* sender);
    void closeFun(fw::Ref* sender);
    void onBackKey() override;

    void scrollViewDidScroll(fw::ScrollView* view) override;
    void scrollViewDidZoom(fw::ScrollView* view) override;

    // Scales the page onto the screen, adds it to `opener` at depth z and slides it in half a second
    // from `hidden` up to (0, 0). The opener's menus in `pressable` (its More, which closes the page
    // again, and over a lost level home and replay) answer touches before the page until it leaves the
    // stage, when they return to the menus' priority; every other touch stays on the page.
    void slideIn(fw::Node* opener, const fw::Vec2& hidden, int z, const std::vector<fw::Menu*>& pressable);
    // Stops the page's slide and moves it from where it is back to `hidden` in half a second; then runs
    // `done` (the opener's removal). Asked again while it slides away, it starts that slide again from
    // where the page is: only the last slide's `done` runs, so the page is removed once.
    void slideAway(const fw::Vec2& hidden, fw::Action* done);
    AFEScrollView* scrollView() const { return m_scrollView; }

    void onExit() override;

    int m_openedFrom = 1;

protected:
    LayerMoreGames() = default;
    // Asks the opener to close the page; false when the opener is not the one the code names.
    bool closeThroughOpener();
    // The start screen hears the Back key itself and closes its page first (one press, one close).
    bool openerTakesBackKey() const;

    AFEScrollView* m_scrollView = nullptr;          // child
    std::vector<fw::RefPtr<fw::Menu>> m_pressable;  // the opener's, lifted above the page while it is up
};
