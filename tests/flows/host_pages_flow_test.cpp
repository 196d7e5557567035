// What the screens offer by the host they run under: a phone host shows every page of the host (More, the
// promotion on the exit page, the more-games pages); the desktop shows none of them and asks a plain
// "Quit / Cancel" on the Back key; the browser, whose page cannot close itself, asks nothing at all. And
// the fail panel: why the level was lost and its score, under any host.
#include "flows/FlowSupport.h"
#include "fw/HostBridge.h"
#include "screens/LayerExitGame.h"
#include "screens/LevelFailedLayer.h"
#include "screens/StartLayer.h"
#include "widgets/AFENumber.h"

namespace {

using flowtest::FlowTest;

struct Host {
    const char* name;
    fw::HostOffers offers;
};
const Host kPhone{"phone", {true, true}};
const Host kDesktop{"desktop", {false, true}};
const Host kBrowser{"browser", {false, false}};

class HostPages : public FlowTest, public ::testing::WithParamInterface<Host> {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        bridge().setOffers(GetParam().offers);
    }
    bool phone() const { return GetParam().offers.phonePages; }
    StartLayer* start() { return screenAs<StartLayer>(); }
    // Whether any node under `n` shows the picture.
    static bool shows(const fw::Node* n, const std::string& image) {
        if (n->isVisible() && n->imageName() == image) return true;
        for (const fw::Node* c : n->getChildren())
            if (shows(c, image)) return true;
        return false;
    }
    LevelFailedLayer* lose(int level, int score) {
        launch();
        GameScene* s = GameScene::create(level);
        show(s);
        s->m_score = score;
        s->levelFailedFun();
        fw::Node* holder = s->getChildByTag(GameScene::kOverlayTag);
        seconds(2);
        return holder ? dynamic_cast<LevelFailedLayer*>(holder->getChildren().front()) : nullptr;
    }
};

// More on the start screen: shown and opening its page only under a phone host; elsewhere there is no
// button to press and a tap where it would be does nothing.
TEST_P(HostPages, StartScreenOffersMoreOnlyUnderAPhoneHost) {
    launch();
    ASSERT_TRUE(start());
    EXPECT_EQ(start()->m_moreMenu != nullptr, phone());
    EXPECT_EQ(shows(start(), "bubblemorebtn1.png"), phone());
    tapNow(414, 333);
    seconds(1);
    EXPECT_EQ(start()->m_moreGames != nullptr, phone());
    EXPECT_EQ(bridgeCount("CPP_showMoreGames"), 0);
}

// The Back key on the start screen: the promotion page under a phone host (with the offer wall), a plain
// confirmation on the desktop (Quit and Cancel, no promotion, no more-games button, no host page asked
// for), and only the click in a browser.
TEST_P(HostPages, BackOnTheStartScreenAsksWhatTheHostCanDo) {
    launch();
    bridge().clear();
    const int clicksBefore = clicks();
    backNow();
    seconds(1);
    EXPECT_EQ(clicks(), clicksBefore + 1);
    LayerExitGame* page = start()->m_exitGame;
    if (!GetParam().offers.quit) {
        EXPECT_FALSE(page);
        EXPECT_TRUE(bridge().records().empty());
        return;
    }
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_plain, !phone());
    EXPECT_EQ(page->m_moreMenu != nullptr, phone());
    EXPECT_EQ(bridgeCount("CPP_showOfferWall"), phone() ? 1 : 0);
    for (const char* promotion : {"exit/bgbgbg.jpg", "exit/promptbg.png", "exit/exitmorebtn1.png"})
        EXPECT_EQ(shows(page, promotion), phone()) << promotion;
    EXPECT_EQ(shows(page, "exit/quitprompt.png"), !phone());
    EXPECT_EQ(shows(page, "exit/exitquitbtn1.png"), !phone());

    // Where the promotion and More would be, taps reach nothing of the host's.
    tapNow(240, 410);
    tapNow(240, 40);
    seconds(1);
    EXPECT_EQ(bridgeCount("CPP_showMoreGames"), phone() ? 1 : 0);
    EXPECT_EQ(page->m_moreGamesPage != nullptr, phone());
}

// The fail panel says why, shows the level's score, and offers More only under a phone host (without it,
// home and replay still answer where they stand).
TEST_P(HostPages, TheFailPanelExplainsTheLossAndShowsTheScore) {
    LevelFailedLayer* o = lose(7, 1230);
    ASSERT_TRUE(o);
    EXPECT_TRUE(shows(o, "failreason.png"));
    const auto* score = dynamic_cast<const AFENumber*>(o->getChildByTag(LevelFailedLayer::kScoreTag));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->getDisplayedNumber(), 1230);
    EXPECT_EQ(o->m_moreMenu != nullptr, phone());
    EXPECT_EQ(shows(o, "morebtn1.png"), phone());
    bridge().clear();
    tapNow(232, 303);  // where More stands under a phone host
    seconds(1);
    EXPECT_EQ(o->m_moreGames != nullptr, phone());
    EXPECT_EQ(bridgeCount("CPP_resetBannerPosition"), phone() ? 1 : 0);

    const fw::Vec2 replay = o->m_replayMenu->getPosition();
    tapNow(replay.x, replay.y);
    finishTransition();
    ASSERT_EQ(screen(), "GameScene");
    EXPECT_EQ(screenAs<GameScene>()->levelNumber, 7);
}

// The desktop's plain confirmation: Cancel slides it away, Quit ends the game.
TEST_F(FlowTest, ThePlainQuitConfirmationCancelsAndQuits) {
    bridge().setOffers(kDesktop.offers);
    launch();
    StartLayer* start = screenAs<StartLayer>();
    ASSERT_TRUE(start);
    backNow();
    seconds(1);
    ASSERT_TRUE(start->m_exitGame);
    tapNow(334, 342);  // Cancel
    seconds(1);
    EXPECT_FALSE(start->m_exitGame);
    EXPECT_FALSE(director().isEnded());
    backNow();
    seconds(1);
    ASSERT_TRUE(start->m_exitGame);
    tapNow(146, 342);  // Quit
    EXPECT_TRUE(director().isEnded());
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostPages, ::testing::Values(kPhone, kDesktop, kBrowser),
                         [](const ::testing::TestParamInfo<Host>& p) { return std::string(p.param.name); });

}  // namespace
