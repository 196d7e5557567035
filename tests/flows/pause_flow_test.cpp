// The control bar and the pause panel over a play scene: opening and its 0.2 s, the paused game,
// closing by Continue, by the Back key and by the pause button, Restart and Home, and the music.
#include "flows/FlowSupport.h"
#include "rules/Rules.h"
#include "shell/ControlLayer.h"
#include "widgets/AFENumber.h"

namespace {

using flowtest::FlowTest;
using flowtest::panelPoint;

class Pause : public FlowTest {
protected:
    GameScene* play(int level) {
        launch();
        GameScene* s = GameScene::create(level);
        show(s);
        seconds(1);  // past the touch guard
        m_bar = s->m_controlLayer;
        return s;
    }
    void tapPanel(float x, float y) {
        const fw::Vec2 p = panelPoint(x, y);
        tap(p.x, p.y);
        frames(1);
    }
    int panels() const { return gametest::childrenTagged(m_bar, ControlLayer::kPanelTag); }
    ControlLayer* m_bar = nullptr;
};

TEST_F(Pause, TheButtonOpensThePanelWhichSpringsInAndStopsTheGame) {
    play(2);
    audio().clear();
    bridge().clear();
    tapNow(385, 676);
    EXPECT_EQ(clicks(), 1);
    ASSERT_EQ(panels(), 1);
    fw::Node* panel = m_bar->getChildByTag(ControlLayer::kPanelTag);
    EXPECT_EQ(panel->getZOrder(), ControlLayer::kPanelDepth);
    EXPECT_TRUE(m_bar->getChildByTag(ControlLayer::kBlockerTag));
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(bridgeCount("CPP_showBanner"), 2);  // the bar's and the panel's
    EXPECT_EQ(bridgeCount("CPP_showOfferWall"), 1);
    frames(11);
    EXPECT_TRUE(director().isPaused());
    EXPECT_FLOAT_EQ(panel->getScale(), 0.9f);
    EXPECT_EQ(audioCount("stopAllEffects"), 1);
    // About the screen's centre: the panel's middle stays in the middle.
    EXPECT_EQ(panel->convertToWorldSpace(fw::Vec2(240, 400)), fw::Vec2(240, 400));
}

// A panel that cannot be built (its pictures are gone) opens no pause: no blocker, the game runs on.
TEST_F(Pause, AnUnbuildablePanelLeavesTheGameRunning) {
    play(2);
    fw::SpriteFrameCache::instance().removeAll();
    audio().clear();
    tapNow(385, 676);
    EXPECT_EQ(clicks(), 1);
    frames(15);
    EXPECT_EQ(panels(), 0);
    EXPECT_FALSE(m_bar->getChildByTag(ControlLayer::kBlockerTag));
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(audioCount("pauseMusic"), 0);
    EXPECT_TRUE(logHas("the pause panel could not be built"));
}

// Back during the opening only clicks; the one panel is up and the director paused when it ends.
TEST_F(Pause, BackDuringTheOpeningChangesNothing) {
    play(2);
    audio().clear();
    backNow();
    frames(3);
    backNow();
    EXPECT_EQ(clicks(), 2);  // one per press
    EXPECT_EQ(panels(), 1);
    EXPECT_FALSE(director().isPaused());
    frames(12);
    EXPECT_TRUE(director().isPaused());
    EXPECT_EQ(panels(), 1);
}

// Back pauses, Back again continues from the same frame: a number counting up stands still while the
// game is paused and goes on where it stopped, finishing after as many running frames as it needs.
TEST_F(Pause, BackAgainResumesFromTheSameFrame) {
    GameScene* s = play(2);
    AFENumber3* counter = AFENumber3::create(0, 25);
    s->addChild(counter);
    counter->setNumberWithAnimation(1500);  // 100 steps of 15
    frames(10);
    const int atPause = counter->getDisplayedNumber();
    backNow();
    frames(30);
    ASSERT_TRUE(director().isPaused());
    const int frozen = counter->getDisplayedNumber();
    frames(120);
    EXPECT_EQ(counter->getDisplayedNumber(), frozen);
    const int ranBeforePause = (frozen - atPause) / 15;
    EXPECT_GT(ranBeforePause, 0);  // the opening's 0.2 s ran on

    backNow();
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(counter->getDisplayedNumber(), frozen + 15);  // this frame ticked
    frames(1);
    EXPECT_EQ(panels(), 0);
    EXPECT_FALSE(m_bar->getChildByTag(ControlLayer::kBlockerTag));
    const int left = (1500 - counter->getDisplayedNumber()) / 15;
    frames(left - 1);
    EXPECT_EQ(counter->getDisplayedNumber(), 1500 - 15);
    frames(1);
    EXPECT_EQ(counter->getDisplayedNumber(), 1500);
}

TEST_F(Pause, MusicFollowsThePanelOnlyWithTheFlag) {
    for (bool music : {true, false}) {
        SCOPED_TRACE(music ? "music on" : "music off");
        TearDown();
        SetUp();
        store().setBool("fwqewe", music);
        play(3);
        audio().clear();
        tapNow(385, 676);
        frames(15);
        EXPECT_EQ(audioCount("pauseMusic"), music ? 1 : 0);
        tapPanel(325, 360);  // Continue
        EXPECT_EQ(audioCount("resumeMusic"), music ? 1 : 0);
        EXPECT_EQ(audioCount("playMusic") + audioCount("stopMusic"), 0);
        EXPECT_FALSE(director().isPaused());
    }
}

// The touch that presses Continue is the panel's: no shot leaves the cannon. The same touch without
// the panel does fire.
TEST_F(Pause, TheTouchOnContinueNeverReachesTheField) {
    GameScene* s = play(2);
    tapNow(385, 676);
    frames(15);
    audio().clear();
    tapPanel(325, 360);
    EXPECT_EQ(clicks(), 1);  // Continue is heard once
    frames(2);
    EXPECT_FALSE(s->isFlying());
    EXPECT_EQ(s->m_shotCount, 1);

    seconds(1);
    const fw::Vec2 p = panelPoint(325, 360);
    tap(p.x, p.y);
    frames(1);
    EXPECT_TRUE(s->isFlying() || s->m_shotCount == 2);
}

// The pause button while paused closes the panel at once.
TEST_F(Pause, ThePauseButtonWhilePausedContinuesAtOnce) {
    play(2);
    tapNow(385, 676);
    frames(15);
    ASSERT_TRUE(director().isPaused());
    m_bar->menuPauseCallback(nullptr);  // the blocker covers the button; its handler is what counts
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(panels(), 0);
    EXPECT_FALSE(m_bar->getChildByTag(ControlLayer::kBlockerTag));
}

// Restart: "highcol" 0, the director running, one click, and the old level moves no more under the
// fade (its advance was due during it).
TEST_F(Pause, RestartStoresHighcolZeroAndClicksOnce) {
    GameScene* s = play(6);
    // The first advance comes rules::kAdvanceFrames running frames after the build: leave it due six
    // frames into the restart's fade (60 frames of play() and 14 of the pause's opening come before).
    frames(rules::kAdvanceFrames - 60 - 14 - 6);
    ASSERT_EQ(store().getInt("highcol"), 0);
    tapNow(385, 676);
    frames(15);
    ASSERT_TRUE(director().isPaused());
    store().setInt("highcol", 92);
    audio().clear();
    tapPanel(233, 360);
    EXPECT_EQ(store().getInt("highcol", -1), 0);
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(director().isTransitioning());
    frames(22);  // the old level still shows and stands still
    EXPECT_EQ(director().getRunningScene(), s);
    EXPECT_EQ(store().getInt("highcol", -1), 0);
    finishTransition();
    EXPECT_EQ(screenAs<GameScene>()->levelNumber, 6);
    EXPECT_NE(screenAs<GameScene>(), s);
    EXPECT_EQ(store().getInt("highcol", -1), 0);
    EXPECT_EQ(clicks(), 1);
}

TEST_F(Pause, HomeReturnsToTheStartScreenWithTheDirectorRunning) {
    play(2);
    tapNow(385, 676);
    frames(15);
    audio().clear();
    tapPanel(140, 360);
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(director().isPaused());
    finishTransition();
    EXPECT_EQ(screen(), "StartLayer");
    EXPECT_FALSE(director().isPaused());
}

}  // namespace
