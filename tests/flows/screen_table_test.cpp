// The screen table: from every screen, by every trigger, to the right screen through the right fade.
// Each row starts from a fresh launch, walks to its screen, pulls its trigger and counts the frames of
// the change (a fade of d seconds takes round(60 d) frames; a change without a fade, one).
#include <cmath>
#include <functional>

#include "flows/FlowSupport.h"
#include "rules/AFEUserDefaultManager.h"
#include "screens/HelpLayer.h"
#include "screens/LayerThemeSelect.h"
#include "screens/LevelSelectLayer.h"
#include "screens/StartLayer.h"

namespace {

using flowtest::FlowTest;
using flowtest::panelPoint;

struct Row {
    const char* name;
    std::function<void()> reach;    // walks from the start screen to the row's screen
    std::function<void()> trigger;  // queues the trigger (handled in the next frame)
    const char* to;
    float fade;    // 0: no fade
    int toDetail;  // the level of a play scene, or the page of theme selection (0: any)
};

// Queues a tap whose up is handled at the start of the next frame.
void tapAt(float x, float y) {
    fw::InputEvent e;
    e.type = fw::InputEvent::Type::TouchDown;
    e.point = fw::Vec2(x, y);
    fw::eventQueue().push(e);
    fw::Director::instance().mainLoop();
    e.type = fw::InputEvent::Type::TouchUp;
    fw::eventQueue().push(e);
}
void tapAt(const fw::Vec2& p) { tapAt(p.x, p.y); }
void backAt() {
    fw::InputEvent e;
    e.type = fw::InputEvent::Type::Back;
    fw::eventQueue().push(e);
}
void run(int n) {
    for (int i = 0; i < n; ++i) fw::Director::instance().mainLoop();
}
void showNow(fw::Node* scene) {
    fw::Director::instance().replaceScene(scene);
    run(1);
}

void toTheme(int page) { showNow(LayerThemeSelect::scene(page)); }
void toLevelSelect(int theme) { showNow(LevelSelectLayer::scene(theme)); }
void toHelp() { showNow(HelpLayer::scene()); }
GameScene* toPlay(int level) {
    GameScene* s = GameScene::create(level);
    showNow(s);
    return s;
}
void toWon(int level) {
    GameScene* s = toPlay(level);
    s->levelCompleteFun();
    run(180);  // the overlay slides in
}
void toLost(int level) {
    GameScene* s = toPlay(level);
    s->levelFailedFun();
    run(120);
}
void toPaused(int level) {
    toPlay(level);
    run(40);
    tapAt(385, 676);  // the pause button
    run(30);          // the panel springs in and the game stops
}

class ScreenTable : public FlowTest, public ::testing::WithParamInterface<Row> {};

TEST_P(ScreenTable, LeadsToTheScreenThroughItsFade) {
    const Row& row = GetParam();
    storeInt("maxlevelpop", 12);  // theme 1 is the current theme, levels 1 to 12 are open
    launch();
    ASSERT_EQ(screen(), "StartLayer");
    if (row.reach) row.reach();
    ASSERT_FALSE(director().isTransitioning());
    row.trigger();
    frames(1);
    const int n = 1 + finishTransition();
    EXPECT_EQ(screen(), row.to);
    EXPECT_EQ(n, row.fade > 0 ? int(std::lround(row.fade * 60)) : 1);
    if (row.toDetail) {
        if (GameScene* g = screenAs<GameScene>()) {
            EXPECT_EQ(g->levelNumber, row.toDetail);
        }
        if (LayerThemeSelect* t = screenAs<LayerThemeSelect>()) {
            EXPECT_EQ(t->m_curPage, row.toDetail);
        }
    }
    EXPECT_FALSE(director().isPaused());
}

const Row kRows[] = {
    {"StartPlay", nullptr, [] { tapAt(240, 415); }, "LayerThemeSelect", 0.5f, 1},
    {"StartHowTo", nullptr, [] { tapAt(297, 273); }, "HelpLayer", 0.8f, 0},
    {"HelpBackButton", toHelp, [] { tapAt(240, 105); }, "StartLayer", 0.8f, 0},
    {"HelpBackKey", toHelp, backAt, "StartLayer", 0.8f, 0},
    {"ThemeTapEnterable", [] { toTheme(1); }, [] { tapAt(240, 400); }, "LevelSelectLayer", 0.8f, 0},
    {"ThemeBackKey", [] { toTheme(1); }, backAt, "StartLayer", 0.8f, 0},
    {"ThemeBackButton", [] { toTheme(1); }, [] { tapAt(60, 45); }, "StartLayer", 1.0f, 0},
    {"ThemeSwipeRightOnFirstPage", [] { toTheme(1); },
     [] {
         fw::InputEvent e;
         e.point = fw::Vec2(100, 400);
         e.type = fw::InputEvent::Type::TouchDown;
         fw::eventQueue().push(e);
         run(1);
         e.point = fw::Vec2(300, 400);
         e.type = fw::InputEvent::Type::TouchMove;
         fw::eventQueue().push(e);
         run(1);
         e.type = fw::InputEvent::Type::TouchUp;
         fw::eventQueue().push(e);
     },
     "StartLayer", 1.0f, 0},
    // The highest open level, 12, sits at 525.
    {"LevelSelectTapUnlocked", [] { toLevelSelect(1); }, [] { tapAt(240, 525); }, "GameScene", 0, 12},
    {"LevelSelectBackButton", [] { toLevelSelect(1); }, [] { tapAt(60, 45); }, "LayerThemeSelect", 0.8f, 1},
    {"LevelSelectBackKey", [] { toLevelSelect(1); }, backAt, "LayerThemeSelect", 0.8f, 1},
    {"CompleteContinue", [] { toWon(7); }, [] { tapAt(321, 283); }, "GameScene", 0.8f, 8},
    {"CompleteReplay", [] { toWon(7); }, [] { tapAt(232, 283); }, "GameScene", 0.8f, 7},
    {"CompleteHome", [] { toWon(7); }, [] { tapAt(144, 283); }, "StartLayer", 0.8f, 0},
    {"CompleteBackKey", [] { toWon(7); }, backAt, "StartLayer", 0.8f, 0},
    {"FailedReplay", [] { toLost(12); }, [] { tapAt(321, 303); }, "GameScene", 0.8f, 12},
    {"FailedHome", [] { toLost(12); }, [] { tapAt(144, 303); }, "StartLayer", 0.8f, 0},
    {"PauseRestart", [] { toPaused(5); }, [] { tapAt(panelPoint(233, 360)); }, "GameScene", 0.8f, 5},
    {"PauseHome", [] { toPaused(5); }, [] { tapAt(panelPoint(140, 360)); }, "StartLayer", 0.8f, 0},
};

INSTANTIATE_TEST_SUITE_P(Flows, ScreenTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

// The launch itself: the start screen is the first scene, shown without a fade, and the launch asks the
// host for its banner.
TEST_F(FlowTest, LaunchShowsTheStartScreenAtOnce) {
    launch();
    EXPECT_EQ(screen(), "StartLayer");
    EXPECT_FALSE(director().isTransitioning());
    EXPECT_EQ(director().getWinSize(), fw::Size(480, 800));
    EXPECT_FALSE(director().isDisplayStats());
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 60);
    ASSERT_FALSE(bridge().records().empty());
    EXPECT_EQ(bridge().records().front().call, "CPP_startBanner");
}

}  // namespace
