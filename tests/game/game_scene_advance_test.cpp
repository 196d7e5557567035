// The timed advance of the field and how it waits for a shot, the warning at the fail line, the fail
// check, and a loss while a shot flies.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/PlaySupport.h"
#include "rules/Rules.h"

namespace {

using gametest::PlayTest;

class GameSceneAdvance : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        s = play(1);
        ASSERT_TRUE(s);
    }
    // Runs frames until the director has run `n` frames since the scene was built.
    static void untilFrame(uint64_t n) {
        while (director().frameCount() < n) frames(1);
    }
    static constexpr uint64_t kFirstAdvance = rules::kAdvanceFrames;
    int overlays() const { return gametest::childrenTagged(s, GameScene::kOverlayTag); }
    GameScene* s = nullptr;
};

TEST_F(GameSceneAdvance, EveryEighteenSeconds) {
    setField(s, {"....1...5"});
    const float ceilingY = s->getChildByTag(GameScene::kCeilingTag)->getPositionY();
    untilFrame(kFirstAdvance - 1);
    EXPECT_EQ(store().getInt("highcol", -1), 0);
    frames(1);
    EXPECT_EQ(store().getInt("highcol", -1), 46);
    EXPECT_EQ(s->m_board[0][4]->getPositionY(), 731.f - 46.f);
    EXPECT_EQ(s->getChildByTag(GameScene::kCeilingTag)->getPositionY(), ceilingY - 46.f);
    EXPECT_EQ(effectCount("sound/dagersnd.wav"), 1);
    // The grid keeps its cells; the conversions follow the offset.
    EXPECT_EQ(getPosByRowAndCol(0, 4).y, s->m_board[0][4]->getPositionY());
    untilFrame(2 * kFirstAdvance);
    EXPECT_EQ(store().getInt("highcol", -1), 92);
}

TEST_F(GameSceneAdvance, DueDuringAFlightRunsAtTheLandingAfterTheSnap) {
    setField(s, {"...11...5"});
    setReady(s, 1);
    Bubble* burst = s->m_board[0][3];
    burst->retain();
    untilFrame(kFirstAdvance - 10);
    audio().clear();
    tap(240, 600);
    bool owed = false;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        owed = owed || (s->isFlying() && s->m_advanceState == 2);
        if (director().frameCount() > kFirstAdvance && !s->isFlying()) break;
    }
    EXPECT_TRUE(owed);
    EXPECT_FALSE(s->isFlying());
    EXPECT_EQ(s->m_advanceState, 0);
    EXPECT_EQ(store().getInt("highcol", -1), 46);
    // The clearing came after the advance: the bursting bubble fades out where the advance put it, and
    // the sounds come in that order; the score is as without the advance.
    EXPECT_FLOAT_EQ(burst->getPositionY(), 731.f - 46.f);
    const std::vector<std::string> played = effects();
    const auto dager = std::find(played.begin(), played.end(), "sound/dagersnd.wav");
    const auto pop = std::find(played.begin(), played.end(), "sound/popexit.mp3");
    ASSERT_NE(dager, played.end());
    ASSERT_NE(pop, played.end());
    EXPECT_LT(dager, pop);
    EXPECT_EQ(s->m_score, 30);
    EXPECT_EQ(boardRows(s, 2), (std::vector<std::string>{"........5", "........."}));
    burst->release();
}

TEST_F(GameSceneAdvance, LandedBubbleMovesWithTheField) {
    setField(s, {"...2....5"});
    setReady(s, 1);
    untilFrame(kFirstAdvance - 10);
    tap(240, 600);
    while (director().frameCount() < kFirstAdvance + 40 && (s->isFlying() || director().frameCount() <= kFirstAdvance))
        frames(1);
    const Bubble* landed = s->m_liveBubbles.back();
    ASSERT_TRUE(landed);
    EXPECT_NEAR(landed->getPositionY(), cellCentreAt(landed->getRowIndex(), landed->getColumnIndex(), 46).y, 1e-3);
}

TEST_F(GameSceneAdvance, TapBelowTheFireLinePostponesAndAShotDropsTheAdvance) {
    setField(s, {"...1....5"});
    setReady(s, 2);
    frames(1);
    tap(240, 200);
    frames(1);
    EXPECT_EQ(s->m_advanceState, 1);
    untilFrame(kFirstAdvance + 5);
    EXPECT_EQ(s->m_advanceState, 2);
    EXPECT_EQ(store().getInt("highcol", -1), 0);
    EXPECT_EQ(effectCount("sound/dagersnd.wav"), 0);
    shoot(s, 240, 600);
    EXPECT_EQ(s->m_advanceState, 0);
    EXPECT_EQ(store().getInt("highcol", -1), 0);  // dropped
    EXPECT_EQ(effectCount("sound/dagersnd.wav"), 0);
    untilFrame(2 * kFirstAdvance + 1);
    EXPECT_EQ(store().getInt("highcol", -1), 46);  // the next one runs as usual
}

TEST_F(GameSceneAdvance, FiveBubblesCrossingTheFailLineGiveOneOverlay) {
    std::vector<std::string> rows(13, ".........");
    rows[0] = "........5";
    rows[12] = "..11111..";
    setField(s, rows);
    untilFrame(kFirstAdvance - 1);
    EXPECT_FALSE(s->m_gameOver);
    EXPECT_TRUE(s->getChildByTag(GameScene::kWarningTag));  // row 12 lies at 253
    untilFrame(kFirstAdvance + 30);
    EXPECT_TRUE(s->m_gameOver);
    EXPECT_EQ(overlays(), 1);
    EXPECT_EQ(effectCount("sound/failsnd.mp3"), 1);
    EXPECT_EQ(store().getInt("highcol", -1), 0);
    EXPECT_FALSE(s->isScheduled(&GameScene::isFail));
    EXPECT_FALSE(s->isScheduled(&GameScene::updateBubble));
    fw::Node* overlay = s->getChildByTag(GameScene::kOverlayTag);
    ASSERT_TRUE(overlay);
    frames(120);
    EXPECT_EQ(overlay->getPosition(), fw::Vec2(0, 0));
    EXPECT_TRUE(s->getChildByTag(GameScene::kWarningTag));  // the warning stays after a loss
    // Touches no longer fire; the Back key only plays its sound.
    audio().clear();
    tap(240, 600);
    frames(2);
    EXPECT_FALSE(s->isFlying());
    EXPECT_EQ(s->m_shotCount, 1);
    backKey();
    frames(1);
    EXPECT_EQ(effects(), std::vector<std::string>{"sound/buttonsnd.mp3"});
}

TEST_F(GameSceneAdvance, EndOverlaysSlideDownFromAboveTheScreen) {
    struct Case {
        bool won;
        const char* sound;
        int delayFrames;  // then 1.5 s (90 frames) of movement
    };
    for (const Case& c : {Case{false, "sound/failsnd.mp3", 6}, Case{true, "sound/completesnd.mp3", 60}}) {
        SCOPED_TRACE(c.sound);
        director().reset();
        s = play(1);
        ASSERT_TRUE(s);
        s->saveHighCol(92);
        audio().clear();
        c.won ? s->levelCompleteFun() : s->levelFailedFun();
        EXPECT_TRUE(s->m_gameOver);
        EXPECT_EQ(store().getInt("highcol", -1), 0);
        EXPECT_FALSE(s->isScheduled(&GameScene::updateBubble));
        EXPECT_EQ(effects(), std::vector<std::string>{c.sound});
        fw::Node* overlay = s->getChildByTag(GameScene::kOverlayTag);
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->getZOrder(), GameScene::kOverlayDepth);
        frames(c.delayFrames);
        EXPECT_EQ(overlay->getPosition(), fw::Vec2(0, 1280));
        frames(1);
        EXPECT_LT(overlay->getPositionY(), 1280.f);
        float lowest = 1280;
        for (int i = 0; i < 88; ++i) {
            frames(1);
            lowest = std::min(lowest, overlay->getPositionY());
        }
        EXPECT_LT(lowest, -100.f);  // backing out: it passes the top of the screen and comes back
        EXPECT_LT(overlay->getPositionY(), 0.f);
        frames(1);
        EXPECT_EQ(overlay->getPosition(), fw::Vec2(0, 0));
    }
}

TEST_F(GameSceneAdvance, WarningLine) {
    for (auto [y, warns] : {std::pair<float, bool>{271.f, true}, {271.5f, false}}) {
        setField(s, {"....1...5"});
        s->m_board[0][4]->setPosition(253, y);
        frames(30);
        EXPECT_EQ(s->getChildByTag(GameScene::kWarningTag) != nullptr, warns) << y;
        if (warns) {
            const fw::Node* line = s->getChildByTag(GameScene::kWarningTag);
            EXPECT_EQ(line->getPosition(), fw::Vec2(240, 225));
            EXPECT_EQ(line->getZOrder(), GameScene::kWarningDepth);
        }
        s->m_board[0][4]->setPosition(253, 731);
        frames(30);
        EXPECT_FALSE(s->getChildByTag(GameScene::kWarningTag)) << y;
    }
}

TEST_F(GameSceneAdvance, ALossWhileAShotFliesEndsTheFlight) {
    setField(s, {"....1...."});
    setReady(s, 1);
    tap(240, 600);
    frames(3);
    ASSERT_TRUE(s->isFlying());
    // The only field bubble drops below the fail line: the landing would otherwise empty the field.
    s->m_board[0][4]->setPosition(253, 200);
    frames(13);
    EXPECT_TRUE(s->m_gameOver);
    EXPECT_FALSE(s->isFlying());
    const fw::Vec2 stoppedAt = s->m_curReady->getPosition();
    frames(60);
    EXPECT_EQ(s->m_curReady->getPosition(), stoppedAt);
    EXPECT_EQ(s->m_liveBubbles.size(), 1u);
    EXPECT_EQ(overlays(), 1);
    EXPECT_EQ(effectCount("sound/completesnd.mp3"), 0);
}

}  // namespace
