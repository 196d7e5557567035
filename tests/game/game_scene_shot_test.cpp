// Shooting on a prepared field: aiming, flight and the wall bounce, stopping, snapping, swapping, the
// next colour, bursting, falling and the score.
#include <gtest/gtest.h>

#include <algorithm>

#include "fw/Particles.h"
#include "game/PlaySupport.h"
#include "widgets/AFENumber.h"
#include "widgets/FirePop.h"

namespace {

using gametest::PlayTest;

class GameSceneShot : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        s = play(1);
        ASSERT_TRUE(s);
        frames(1);
    }
    GameScene* s = nullptr;
};

TEST_F(GameSceneShot, StraightUp) {
    setField(s, {"....1...5"});
    tap(240, 600);
    frames(1);
    EXPECT_TRUE(s->isFlying());
    EXPECT_EQ(s->m_direction, fw::Vec2(0, 1));
    EXPECT_EQ(s->cannon()->getRotation(), 0.f);
    EXPECT_EQ(s->m_shotCount, 2);
    EXPECT_EQ(s->m_curReady->getPosition(), fw::Vec2(240, 155));  // one step of 40
}

TEST_F(GameSceneShot, AShotFiredWhileTheNewBubbleStillHopsFliesStraight) {
    setField(s, {"........5"});
    setReady(s, 1);
    tap(240, 600);  // claimed in frame A; the shot reaches the top line in frame A + 16
    frames(29);
    ASSERT_FALSE(s->isFlying());
    tap(240, 600);  // claimed in frame A + 30, half a second later; the hop lasts until A + 34
    frames(1);
    ASSERT_TRUE(s->isFlying());
    const fw::Vec2 d = s->m_direction;
    for (int i = 0; i < 6 && s->isFlying(); ++i) {
        const fw::Vec2 before = s->m_curReady->getPosition();
        frames(1);
        if (!s->isFlying()) break;
        EXPECT_FLOAT_EQ(s->m_curReady->getPositionY(), before.y + 40.f * d.y) << "frame " << i;
    }
}

TEST_F(GameSceneShot, FlattestShotBouncesOffTheLeftWall) {
    setField(s, {"........5"});
    tap(0, 215);
    frames(1);
    ASSERT_TRUE(s->isFlying());
    const fw::Vec2 start = s->m_direction;
    EXPECT_LT(start.x, 0.f);
    EXPECT_NEAR(start.y, 100.f / 260.f, 1e-6f);
    bool bounced = false;
    for (int i = 0; i < 12 && s->isFlying() && !bounced; ++i) {
        const fw::Vec2 before = s->m_curReady->getPosition();
        frames(1);
        if (before.x < 69.f) {
            bounced = true;
            EXPECT_EQ(s->m_direction.x, -start.x);
            EXPECT_EQ(s->m_direction.y, start.y);  // the vertical speed is kept
            EXPECT_FLOAT_EQ(s->m_curReady->getPositionX(), before.x + 40.f * -start.x);
        } else {
            EXPECT_EQ(s->m_direction, start);
        }
    }
    EXPECT_TRUE(bounced);
}

TEST_F(GameSceneShot, TheNewestOfTwoTouchedBubblesIsHit) {
    for (bool leftFirst : {true, false}) {
        setField(s, {});
        place(s, 3, leftFirst ? 3 : 4, 1);
        Bubble* b = place(s, 3, leftFirst ? 4 : 3, 2);
        const float y = getPosByRowAndCol(3, 3).y;
        s->m_curReady->setPosition(253, y - 30);  // 37.8 from both centres
        EXPECT_TRUE(s->isCollision());
        EXPECT_EQ(s->m_hitBubble, b) << "the one added last";
    }
}

TEST_F(GameSceneShot, TopLineComesFirst) {
    setField(s, {"...1....."});
    s->m_curReady->setPosition(207, 740);  // above the top line and touching (0, 3)
    EXPECT_TRUE(s->isCollision());
    EXPECT_EQ(s->m_hitBubble, nullptr);
}

TEST_F(GameSceneShot, SnapTieUnderFourThreeGoesToFiveTwo) {
    for (bool fiveTwoTaken : {false, true}) {
        setField(s, {});
        Bubble* hit = place(s, 4, 3, 2);
        Bubble* beside = fiveTwoTaken ? place(s, 5, 2, 3) : nullptr;
        Bubble* away = place(s, 0, 0, 4);
        setReady(s, 1);
        s->m_curReady->setPosition(207, getPosByRowAndCol(4, 3).y - 40);
        s->m_hitBubble = hit;
        s->adjustBubblePosition();
        const RowCol expected = fiveTwoTaken ? RowCol(5, 3) : RowCol(5, 2);
        EXPECT_EQ(s->m_board[expected.row][expected.col], s->m_curReady);
        EXPECT_EQ(s->m_curReady->getRowIndex(), expected.row);
        EXPECT_EQ(s->m_curReady->getColumnIndex(), expected.col);
        EXPECT_EQ(s->m_curReady->getPosition(), getPosByRowAndCol(expected.row, expected.col));
        EXPECT_EQ(s->m_liveBubbles.back(), s->m_curReady);
        // The occupied neighbours of the landed bubble are jolted, nothing else.
        EXPECT_EQ(hit->numberOfRunningActions(), 1u);
        EXPECT_EQ(beside ? beside->numberOfRunningActions() : 1u, 1u);
        EXPECT_EQ(away->numberOfRunningActions(), 0u);
        frames(2);
        EXPECT_LT(hit->getScale(), 1.f);
        frames(4);  // four steps of 0.02 s
        EXPECT_EQ(hit->getScale(), 1.f);
        EXPECT_EQ(hit->numberOfRunningActions(), 0u);
    }
}

TEST_F(GameSceneShot, TwoSwapsRestoreTheBubbles) {
    setReady(s, 1);
    setWait(s, 2);
    Bubble* ready = s->m_curReady;
    Bubble* wait = s->m_curWait;
    tap(376, 129);
    frames(30);
    EXPECT_EQ(s->m_curReady, wait);
    EXPECT_EQ(wait->getPosition(), fw::Vec2(240, 115));
    EXPECT_EQ(ready->getPosition(), fw::Vec2(376, 129));
    tap(240, 115);
    frames(3);
    tap(376, 129);  // a quick second swap while the hop is still under way
    frames(30);
    EXPECT_EQ(s->m_curReady, wait);
    EXPECT_EQ(wait->getPosition(), fw::Vec2(240, 115));
    EXPECT_EQ(ready->getPosition(), fw::Vec2(376, 129));
    EXPECT_EQ(effectCount("sound/buttonsnd.mp3"), 3);
    EXPECT_EQ(s->m_advanceState, 0);  // the buttons took the touches
    EXPECT_EQ(s->m_shotCount, 1);
}

// How far a hopping bubble is above (positive) or below the straight line between the two slots.
float aboveSlotLine(const fw::Vec2& p) {
    const fw::Vec2 ready(240, 115), wait(376, 129);
    return p.y - (wait.y + (p.x - wait.x) * (ready.y - wait.y) / (ready.x - wait.x));
}

TEST_F(GameSceneShot, HopsBetweenTheSlots) {
    // A swap: the new ready bubble dips (height -50), the new waiting one rises (+50); 0.3 s each.
    Bubble* ready = s->m_curReady;
    Bubble* wait = s->m_curWait;
    tap(376, 129);
    frames(1);
    float readyMin = 0, readyMax = 0, waitMin = 0, waitMax = 0;
    for (int i = 0; i < 17; ++i) {
        readyMin = std::min(readyMin, aboveSlotLine(wait->getPosition()));
        readyMax = std::max(readyMax, aboveSlotLine(wait->getPosition()));
        waitMin = std::min(waitMin, aboveSlotLine(ready->getPosition()));
        waitMax = std::max(waitMax, aboveSlotLine(ready->getPosition()));
        frames(1);
    }
    EXPECT_LT(readyMin, -10.f);
    EXPECT_LE(readyMax, 0.01f);
    EXPECT_GT(waitMax, 10.f);
    EXPECT_GE(waitMin, -0.01f);
    EXPECT_EQ(wait->getPosition(), fw::Vec2(240, 115));
    EXPECT_EQ(ready->getPosition(), fw::Vec2(376, 129));
    // After a landing the waiting bubble rises into the cannon (+70) and a new one pops up beside it.
    setField(s, {"........5"});
    settle();
    Bubble* next = s->m_curWait;
    shoot(s, 240, 600);
    ASSERT_EQ(s->m_curReady, next);
    Bubble* fresh = s->m_curWait;
    EXPECT_EQ(fresh->getPosition(), fw::Vec2(376, 129));
    EXPECT_EQ(fresh->getZOrder(), GameScene::kBubbleDepth);
    EXPECT_EQ(fresh->getTag(), GameScene::kBubbleTag);
    float nextMin = 0, nextMax = 0;
    for (int i = 0; i < 17; ++i) {
        frames(1);
        nextMin = std::min(nextMin, aboveSlotLine(next->getPosition()));
        nextMax = std::max(nextMax, aboveSlotLine(next->getPosition()));
        if (i == 0) {
            EXPECT_LT(fresh->getScale(), 0.2f);
        }
    }
    EXPECT_GT(nextMax, 10.f);
    EXPECT_GE(nextMin, -0.01f);
    frames(1);
    EXPECT_EQ(next->getPosition(), fw::Vec2(240, 115));
    EXPECT_LT(fresh->getScale(), 1.f);
    frames(13);  // 0.0001 s + 0.5 s: 31 frames after the landing
    EXPECT_EQ(fresh->getScale(), 1.f);
}

TEST_F(GameSceneShot, NoSwapWhileFlyingOrAfterTheEnd) {
    setField(s, {"....1...5"});
    tap(240, 600);
    frames(1);
    ASSERT_TRUE(s->isFlying());
    Bubble* flying = s->m_curReady;
    tap(376, 129);
    frames(1);
    EXPECT_EQ(s->m_curReady, flying);
    EXPECT_EQ(effectCount("sound/buttonsnd.mp3"), 0);
    frames(30);
    s->levelFailedFun();
    Bubble* ready = s->m_curReady;
    tap(376, 129);
    frames(2);
    EXPECT_EQ(s->m_curReady, ready);
    EXPECT_EQ(effectCount("sound/buttonsnd.mp3"), 0);
}

TEST_F(GameSceneShot, AGroupOfTwoBurstsNothing) {
    setField(s, {"...1....5"});
    setReady(s, 1);
    s->m_combo = 2;
    audio().clear();
    shoot(s, 240, 600);
    EXPECT_EQ(boardRows(s, 1)[0], "...11...5");
    EXPECT_EQ(effectCount("sound/popexit.mp3"), 1);
    EXPECT_EQ(effectCount("sound/bubbleconnectsnd.mp3"), 0);
    EXPECT_EQ(s->m_combo, 0);
    EXPECT_EQ(s->m_score, 0);
    EXPECT_EQ(s->m_liveBubbles.size(), 3u);
}

TEST_F(GameSceneShot, AChainOfSix) {
    setField(s, {"5..33333."});
    setReady(s, 3);
    audio().clear();
    shoot(s, 240, 600);
    EXPECT_EQ(boardRows(s, 2), (std::vector<std::string>{"5........", "........."}));
    EXPECT_EQ(effectCount("sound/bubbleconnectsnd.mp3"), 6);
    EXPECT_EQ(effectCount("sound/popexit.mp3"), 1);
    EXPECT_EQ(s->m_score, 60);
    EXPECT_EQ(s->m_combo, 1);
    EXPECT_FALSE(s->m_gameOver);
    frames(30);
    EXPECT_EQ(s->m_scoreLabel->getDisplayedNumber(), 60);
}

TEST_F(GameSceneShot, ScoringExample) {
    // Burst 3 (the fired one and two of row 0) and drop the two that hung from them.
    setField(s, {"...11...5", "..2......", "..2......"});
    setReady(s, 1);
    shoot(s, 240, 600);
    EXPECT_EQ(s->m_score, 100);
    EXPECT_EQ(s->m_combo, 1);
    EXPECT_EQ(boardRows(s, 3), (std::vector<std::string>{"........5", ".........", "........."}));
    settle();
    // Burst 4 with the combo at 1: 4 x 15.
    setField(s, {"..111...5"});
    setReady(s, 1);
    shoot(s, 240, 600);
    EXPECT_EQ(s->m_score, 160);
    EXPECT_EQ(s->m_combo, 2);
    settle();
    // Nothing bursts: no points, the combo is gone.
    setField(s, {"...22...5"});
    setReady(s, 1);
    shoot(s, 240, 600);
    EXPECT_EQ(s->m_score, 160);
    EXPECT_EQ(s->m_combo, 0);
    EXPECT_EQ(s->m_shotCount, 4);
}

TEST_F(GameSceneShot, EmptyingRowZeroDropsEverythingAndWinsInTheSameFrame) {
    setField(s, {"...11....", "..2......", "..2......"});
    setReady(s, 1);
    Bubble* hanging = s->m_board[2][2];
    hanging->retain();
    audio().clear();
    tap(240, 600);
    bool wonOnLandingFrame = false;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        if (!s->isFlying()) {
            wonOnLandingFrame = s->m_gameOver;
            break;
        }
    }
    EXPECT_TRUE(wonOnLandingFrame);
    EXPECT_TRUE(s->m_liveBubbles.empty());
    fw::Node* overlay = s->getChildByTag(GameScene::kOverlayTag);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->getPosition(), fw::Vec2(0, 1280));
    EXPECT_EQ(overlay->getZOrder(), GameScene::kOverlayDepth);
    EXPECT_EQ(effectCount("sound/completesnd.mp3"), 1);
    EXPECT_EQ(store().getInt("highcol", -1), 0);
    EXPECT_EQ(s->m_score, 3 * 10 + 2 * 35);
    EXPECT_TRUE(hanging->getParent());  // still falling
    // With the field empty the new waiting bubble is of kind 0.
    EXPECT_EQ(s->m_curWait->getBubbleColor(), 0);
    EXPECT_EQ(s->m_curWait->imageName(), "bubble_0.png");
    frames(120);
    EXPECT_FALSE(hanging->getParent());
    hanging->release();
    // The overlay has slid in: 1 s delay and 1.5 s of movement.
    frames(60);
    EXPECT_EQ(overlay->getPosition(), fw::Vec2(0, 0));
    // After the win touches no longer fire; the Back key only plays its sound.
    settle();
    audio().clear();
    tap(240, 600);
    frames(2);
    EXPECT_FALSE(s->isFlying());
    backKey();
    frames(1);
    EXPECT_EQ(effects(), std::vector<std::string>{"sound/buttonsnd.mp3"});
}

TEST_F(GameSceneShot, FallDurations) {
    for (auto [y, frameCount] : {std::pair<float, int>{500.f, 60}, {200.f, 30}}) {
        Bubble* b = s->addBubble(1);
        b->setPosition(100, y);
        s->addChild(b);
        b->retain();
        const int score = s->m_score;
        s->downBubbleAction(b);
        EXPECT_EQ(s->m_score, score + 35);
        frames(frameCount - 1);
        EXPECT_TRUE(b->getParent()) << y;
        EXPECT_GT(b->getPositionY(), -100.f);
        frames(1);
        EXPECT_FALSE(b->getParent()) << y;
        EXPECT_EQ(b->getPosition(), fw::Vec2(100, -100));
        b->release();
    }
}

TEST_F(GameSceneShot, BurstAnimationRemovesTheSprite) {
    setField(s, {"666.....5"});
    Bubble* b = s->m_board[0][0];
    b->retain();
    fw::clearLog();
    s->execClearBubble(b);
    EXPECT_EQ(s->m_board[0][0], nullptr);
    EXPECT_FALSE(s->isLive(b));
    // Kind 6 shows the effect of file 0 (or names it in its log line when the file is not there).
    bool effectNamed = logHas("par/effect_bubble_0.plist");
    for (const fw::Node* c : s->getChildren())
        effectNamed = effectNamed || c->imageName().find("effect_bubble_0") != std::string::npos;
    EXPECT_TRUE(effectNamed);
    frames(12);
    EXPECT_LT(b->getOpacity(), 255);
    EXPECT_TRUE(b->getParent());
    frames(2);  // 0.01 s + 0.2 s = 13 frames
    EXPECT_FALSE(b->getParent());
    b->release();
}

TEST_F(GameSceneShot, BurstEffectsByKindAtTruncatedPlaces) {
    // Row 1 lies at y = 691.175: the effects sit at 691, at depth 1; kind 6 uses file 0.
    for (int kind = 1; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        const char k = char('0' + kind);
        setField(s, {"........5", std::string(3, k) + "......"});
        const size_t before = s->getChildrenCount();
        s->execClearBubble(s->m_board[1][0]);
        std::vector<fw::Vec2> at;
        for (const fw::Node* c : s->getChildren()) {
            if (!dynamic_cast<const fw::ParticleSystem*>(c)) continue;
            EXPECT_EQ(c->imageName(), "par/effect_bubble_" + std::to_string(kind == 6 ? 0 : kind) + ".plist");
            EXPECT_EQ(c->getZOrder(), 1);
            at.push_back(c->getPosition());
        }
        EXPECT_EQ(at, (std::vector<fw::Vec2>{{92, 691}, {138, 691}, {184, 691}}));
        EXPECT_EQ(s->getChildrenCount(), before + 3);
        frames(120);  // bursts and effects are gone
    }
}

}  // namespace
