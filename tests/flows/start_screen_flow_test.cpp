// The start screen and the pages it slides over itself: the toggles and their sounds, More, the Back
// key's order, the exit page and the more-games page over it; and the background and foreground
// handlers.
#include "flows/FlowSupport.h"
#include "rules/AFEUserDefaultManager.h"
#include "screens/ControlLayer.h"
#include "screens/LayerExitGame.h"
#include "screens/LayerMoreGames.h"
#include "screens/StartLayer.h"

namespace {

using flowtest::FlowTest;
using StartScreen = FlowTest;

const fw::Vec2 kMusic(182, 276), kSound(69, 336), kMore(414, 333);

struct Flags {
    bool music, sound;
};

void expectToggles(const StartLayer* s, Flags f) {
    EXPECT_EQ(s->m_musicOnMenu->isVisible(), f.music);
    EXPECT_EQ(s->m_musicOffMenu->isVisible(), !f.music);
    EXPECT_EQ(s->m_soundOnMenu->isVisible(), f.sound);
    EXPECT_EQ(s->m_soundOffMenu->isVisible(), !f.sound);
}

TEST_F(StartScreen, LoadsTheKeyAndTheSheetsAndPlaysTheTitleMusic) {
    launch();
    const uint32_t key[4] = {fw::getTextureKeyPart(0), fw::getTextureKeyPart(1), fw::getTextureKeyPart(2),
                             fw::getTextureKeyPart(3)};
    EXPECT_NE(key[0] | key[1] | key[2] | key[3], 0u);
    ASSERT_FALSE(audio().records().empty());
    EXPECT_EQ(audio().records().front().op, "playMusic");
    EXPECT_EQ(audio().records().front().file, "sound/welcomebgsnd.mp3");
    EXPECT_TRUE(audio().records().front().loop);
    expectToggles(screenAs<StartLayer>(), {true, true});
    // The banner is shown and placed at position 2.
    EXPECT_EQ(bridgeCount("CPP_showBanner"), 1);
    ASSERT_EQ(bridgeCount("CPP_resetBannerPosition"), 1);
    EXPECT_EQ(bridge().records().back().args.at(0).i, 2);
}

// Each toggle, from each state of both flags: the click is heard only while effects are on at the
// moment of the press, the store holds the new pair, and the music follows its switch.
TEST_F(StartScreen, TogglesStoreTheFlagsAndClickOnlyWhileEffectsAreOn) {
    struct Case {
        const char* name;
        Flags before;
        fw::Vec2 tapAt;
        Flags after;
        int clicks;
        const char* musicOp;  // the music call the press makes, or null
    };
    const Case cases[] = {
        {"music off", {true, true}, kMusic, {false, true}, 1, "pauseMusic"},
        {"music on", {false, true}, kMusic, {true, true}, 1, "playMusic"},
        {"music on, effects off", {false, false}, kMusic, {true, false}, 0, "playMusic"},
        {"effects off", {true, true}, kSound, {true, false}, 1, nullptr},
        {"effects on", {true, false}, kSound, {true, true}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        storeInt("maxlevelpop", 1);
        store().setBool("fwqewe", c.before.music);
        store().setBool("fdawef", c.before.sound);
        launch();
        StartLayer* s = screenAs<StartLayer>();
        ASSERT_TRUE(s);
        expectToggles(s, c.before);
        audio().clear();
        tapNow(c.tapAt.x, c.tapAt.y);
        EXPECT_EQ(clicks(), c.clicks);
        expectToggles(s, c.after);
        EXPECT_EQ(store().getBool("fwqewe", true), c.after.music);
        EXPECT_EQ(store().getBool("fdawef", true), c.after.sound);
        const AFEUserDefaultManager* settings = AFEUserDefaultManager::sharedAFEUserDefaultManager();
        EXPECT_EQ(settings->m_musicOn, c.after.music);
        EXPECT_EQ(settings->m_soundOn, c.after.sound);
        EXPECT_EQ(audioCount("playMusic") + audioCount("pauseMusic"), c.musicOp ? 1 : 0);
        if (c.musicOp) {
            EXPECT_EQ(audioCount(c.musicOp), 1);
        }
    }
}

TEST_F(StartScreen, BothFlagsOffIsSilentUntilEffectsAreSwitchedOn) {
    store().setBool("fwqewe", false);
    store().setBool("fdawef", false);
    launch();
    EXPECT_EQ(audioCount("playMusic"), 0);
    EXPECT_EQ(audioCount("pauseMusic"), 1);
    expectToggles(screenAs<StartLayer>(), {false, false});
    tapNow(kMore.x, kMore.y);  // opens the page, silently
    tapNow(kMore.x, kMore.y);  // and closes it again
    seconds(1);
    tapNow(kSound.x, kSound.y);  // effects on: this press is not heard
    EXPECT_EQ(clicks(), 0);
    tapNow(kSound.x, kSound.y);  // effects off again: heard
    EXPECT_EQ(clicks(), 1);
}

TEST_F(StartScreen, TogglesMatchTheFlagsAfterComingBack) {
    launch();
    tapNow(kMusic.x, kMusic.y);  // music off
    tapNow(297, 273);            // How-to
    finishTransition();
    backNow();  // back to a fresh start screen
    finishTransition();
    StartLayer* s = screenAs<StartLayer>();
    ASSERT_TRUE(s);
    expectToggles(s, {false, true});
}

// More, More: the page slides up and straight out again; it is removed half a second after the second
// press and the banner is shown again; each press is heard once.
TEST_F(StartScreen, MoreTwiceOpensAndClosesThePage) {
    launch();
    StartLayer* s = screenAs<StartLayer>();
    audio().clear();
    bridge().clear();
    tapNow(kMore.x, kMore.y);
    ASSERT_TRUE(s->m_moreGames);
    EXPECT_EQ(s->m_moreGames->getScaleX(), 0.6666667f);
    EXPECT_EQ(s->m_moreGames->getScaleY(), 0.625f);
    EXPECT_EQ(s->m_moreGames->getZOrder(), StartLayer::kMorePageDepth);
    tapNow(kMore.x, kMore.y);
    EXPECT_EQ(clicks(), 2);
    ASSERT_TRUE(s->m_moreGames);  // still sliding out
    frames(28);
    EXPECT_TRUE(s->m_moreGames);
    frames(2);
    EXPECT_FALSE(s->m_moreGames);
    EXPECT_EQ(bridgeCount("CPP_showBanner"), 1);
    EXPECT_EQ(clicks(), 2);
}

// The Back key closes an open more-games page before anything else, once per press; a press while it
// slides out is heard and starts the slide again, and the page is still removed once.
TEST_F(StartScreen, BackClosesTheMorePageFirstAndOnce) {
    launch();
    StartLayer* s = screenAs<StartLayer>();
    tapNow(kMore.x, kMore.y);
    seconds(1);
    EXPECT_EQ(s->m_moreGames->getPosition(), fw::Vec2(0, 0));
    audio().clear();
    bridge().clear();
    backNow();
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(s->m_exitGame);
    EXPECT_EQ(bridgeCount("CPP_showOfferWall"), 0);
    backNow();  // while it slides out: heard, and no exit page
    EXPECT_EQ(clicks(), 2);
    EXPECT_FALSE(s->m_exitGame);
    seconds(1);
    EXPECT_FALSE(s->m_moreGames);
    EXPECT_FALSE(s->m_exitGame);
    EXPECT_EQ(bridgeCount("CPP_showBanner"), 1);
}

TEST_F(StartScreen, BackOpensAndClosesTheExitPage) {
    launch();
    StartLayer* s = screenAs<StartLayer>();
    audio().clear();
    bridge().clear();
    backNow();
    ASSERT_TRUE(s->m_exitGame);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(bridgeCount("CPP_showOfferWall"), 1);
    EXPECT_EQ(s->m_exitGame->getZOrder(), StartLayer::kExitPageDepth);
    seconds(0.5);
    EXPECT_EQ(s->m_exitGame->getPosition(), fw::Vec2(0, 0));

    bridge().clear();
    backNow();
    EXPECT_EQ(clicks(), 2);
    // The banner comes back at once, not at the end of the slide.
    EXPECT_EQ(bridgeCount("CPP_showBanner"), 1);
    EXPECT_EQ(bridgeCount("CPP_resetBannerPosition"), 1);
    EXPECT_TRUE(s->m_exitGame);
    seconds(0.5);
    EXPECT_FALSE(s->m_exitGame);
    EXPECT_EQ(clicks(), 2);
}

TEST_F(StartScreen, ExitPageButtons) {
    launch();
    StartLayer* s = screenAs<StartLayer>();
    backNow();
    seconds(0.6);
    bridge().clear();
    tapNow(240, 410);  // the promotion
    ASSERT_EQ(bridgeCount("CPP_showMoreGames"), 1);
    EXPECT_EQ(bridge().records().back().args.at(0).s, promotedPackage(1));

    audio().clear();
    tapNow(395, 40);  // cancel: slides away, heard once
    EXPECT_EQ(clicks(), 1);
    seconds(0.6);
    EXPECT_FALSE(s->m_exitGame);
    EXPECT_FALSE(director().isEnded());

    backNow();
    seconds(0.6);
    tapNow(85, 40);  // exit
    EXPECT_TRUE(director().isEnded());
}

// The more-games page over the exit page: only the page hears the Back key, which closes it while the
// exit page stays; the start screen takes the key again once the page is gone.
TEST_F(StartScreen, MorePageOverTheExitPage) {
    launch();
    StartLayer* s = screenAs<StartLayer>();
    backNow();
    seconds(0.6);
    LayerExitGame* exitPage = s->m_exitGame;
    ASSERT_TRUE(exitPage);
    tapNow(240, 40);  // the exit page's More
    ASSERT_TRUE(exitPage->m_moreGamesPage);
    EXPECT_LT(exitPage->m_moreGamesPage->getPosition().y, -1200.f);  // comes up from (0, -1280)
    EXPECT_FALSE(s->isKeypadEnabled());
    seconds(0.6);
    EXPECT_EQ(exitPage->m_moreGamesPage->getPosition(), fw::Vec2(0, 0));

    audio().clear();
    backNow();
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(s->m_exitGame, exitPage);
    EXPECT_FALSE(s->isKeypadEnabled());
    seconds(0.6);
    EXPECT_FALSE(exitPage->m_moreGamesPage);
    EXPECT_TRUE(s->isKeypadEnabled());
    EXPECT_EQ(s->m_exitGame, exitPage);

    backNow();  // now the start screen closes the exit page
    seconds(0.6);
    EXPECT_FALSE(s->m_exitGame);
}

// ----- background and foreground

TEST_F(StartScreen, BackgroundAndForegroundPauseAndResumeTheMusicOnlyWithTheFlag) {
    for (bool music : {true, false}) {
        SCOPED_TRACE(music ? "music on" : "music off");
        TearDown();
        SetUp();
        store().setBool("fwqewe", music);
        launch();
        audio().clear();
        push(fw::InputEvent::Type::Background, 0, 0);
        frames(1);
        EXPECT_FALSE(director().isAnimating());
        EXPECT_EQ(audioCount("pauseMusic"), music ? 1 : 0);
        const uint64_t frameBefore = director().frameCount();
        frames(10);  // the loop stands: nothing is ticked or drawn
        EXPECT_EQ(director().frameCount(), frameBefore + 10);
        push(fw::InputEvent::Type::Foreground, 0, 0);
        frames(1);
        EXPECT_TRUE(director().isAnimating());
        EXPECT_EQ(audioCount("resumeMusic"), music ? 1 : 0);
        EXPECT_EQ(audio().records().size(), music ? 2u : 0u);
        // Each handler names its event; the resume is logged only when it happens.
        EXPECT_TRUE(logHas("applicationDidEnterBackground"));
        EXPECT_TRUE(logHas("applicationWillEnterForeground"));
        EXPECT_EQ(logHas("resuming the background music"), music);
    }
}

TEST_F(StartScreen, ForegroundUnderThePausePanelKeepsTheMusicPaused) {
    launch();
    show(GameScene::create(3));
    seconds(1);
    tapNow(385, 676);
    seconds(0.5);
    ASSERT_TRUE(director().isPaused());
    ASSERT_TRUE(ControlLayer::isPausePanelShown());
    audio().clear();
    push(fw::InputEvent::Type::Background, 0, 0);
    push(fw::InputEvent::Type::Foreground, 0, 0);
    frames(1);
    EXPECT_EQ(audioCount("resumeMusic"), 0);
    const fw::Vec2 cont = flowtest::panelPoint(325, 360);
    tapNow(cont.x, cont.y);
    EXPECT_EQ(audioCount("resumeMusic"), 1);
    EXPECT_FALSE(director().isPaused());
}

}  // namespace
