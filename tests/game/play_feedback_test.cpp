// The play feedback on top of the rules: the aiming guide names the cell the shot lands in and follows
// the finger, the descent warning shows exactly in the last seconds before an advance that moves the
// field, and each landing that earns points floats them up.
#include <cmath>

#include <gtest/gtest.h>

#include "game/PlaySupport.h"
#include "rules/Rules.h"
#include "screens/ControlLayer.h"
#include "widgets/AimGuide.h"
#include "widgets/DescentWarning.h"
#include "widgets/FirePop.h"
#include "widgets/ScorePopups.h"

namespace {

using gametest::PlayTest;
using Type = fw::InputEvent::Type;

class PlayFeedback : public PlayTest {
protected:
    GameScene* s = nullptr;
    void start(int level) {
        s = play(level);
        ASSERT_TRUE(s);
        settle();
    }
    const AimPath* aim() const { return s->shownAim(); }
    bool warningShown() const { return s->descentWarning()->isVisible(); }
    // Presses at a point and lets one frame pass.
    static void press(float x, float y) {
        push(Type::TouchDown, x, y);
        frames(1);
    }
    static void moveTo(float x, float y) {
        push(Type::TouchMove, x, y);
        frames(1);
    }
};

// For a table of aims over three fields, straight, off one wall and off both: the guide's cell is where
// the bubble lands once the finger lifts, and its path bends once per bounce.
TEST_F(PlayFeedback, GuideCellIsWhereTheShotLands) {
    struct Aim {
        float x, y;
        int bounces;
    };
    struct Case {
        int level;
        std::vector<Aim> aims;  // fired one after another on the same field
    };
    const Case cases[] = {
        {1, {{240, 600, 0}, {150, 450, 0}, {20, 260, 1}, {470, 240, 1}, {0, 215, 2}, {480, 216, 2}}},
        {26, {{330, 700, 0}, {0, 230, 1}, {480, 300, 1}, {0, 215, 1}, {100, 400, 0}}},
        {75, {{240, 500, 0}, {470, 260, 1}, {10, 240, 1}, {480, 215, 1}, {0, 215, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        TearDown();
        SetUp();
        start(c.level);
        for (const Aim& a : c.aims) {
            SCOPED_TRACE(testing::Message() << "aim " << a.x << ", " << a.y);
            press(240, 600);
            moveTo(a.x, a.y);
            ASSERT_TRUE(aim());
            const RowCol guided = aim()->cell;
            EXPECT_EQ(int(aim()->points.size()) - 2, a.bounces);
            EXPECT_EQ(aim()->points.front(), s->m_curReady->getPosition());
            Bubble* shot = s->m_curReady;
            shot->retain();
            push(Type::TouchUp, a.x, a.y);
            frames(1);
            ASSERT_TRUE(s->isFlying());
            for (int i = 0; i < 120 && s->isFlying(); ++i) frames(1);
            EXPECT_EQ(RowCol(shot->getRowIndex(), shot->getColumnIndex()), guided);
            shot->release();
            ASSERT_FALSE(s->m_gameOver);
            settle();
        }
    }
}

// The guide shows while a claimed touch is down in the fire zone, with no shot in the air and the level
// going on, and follows the finger from frame to frame.
TEST_F(PlayFeedback, GuideShowsAndHidesWithTheTouch) {
    start(1);
    EXPECT_FALSE(aim());
    press(240, 600);
    ASSERT_TRUE(aim());
    const fw::Vec2 straightEnd = aim()->points.back();
    moveTo(150, 450);
    ASSERT_TRUE(aim());
    EXPECT_NE(aim()->points.back(), straightEnd);
    EXPECT_GT(s->aimGuide()->dotCount(), 5);

    struct Step {
        Type type;
        float x, y;
        bool shown;
    };
    const Step steps[] = {
        {Type::TouchMove, 240, 214, false},  // into the cannon's strip: a lift there would not fire
        {Type::TouchMove, 240, 215, true},   // the strip's edge fires
        {Type::TouchMove, 240, 1231, false}, {Type::TouchMove, 300, 500, true}, {Type::TouchCancel, 300, 500, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(testing::Message() << st.x << ", " << st.y);
        push(st.type, st.x, st.y);
        frames(1);
        EXPECT_EQ(aim() != nullptr, st.shown);
    }

    // A touch refused by the half-second guard shows nothing.
    press(300, 500);
    EXPECT_FALSE(aim());
    push(Type::TouchUp, 300, 500);
    frames(1);
    settle();

    // Lifting fires: nothing while the shot flies, nor after it lands until a finger comes down again.
    press(300, 500);
    EXPECT_TRUE(aim());
    push(Type::TouchUp, 300, 500);
    frames(1);
    EXPECT_TRUE(s->isFlying());
    EXPECT_FALSE(aim());
    settle();
    EXPECT_FALSE(s->isFlying());
    EXPECT_FALSE(aim());

    // A level that ends under the finger takes the guide away.
    press(300, 500);
    EXPECT_TRUE(aim());
    s->levelFailedFun();
    frames(1);
    EXPECT_FALSE(aim());
}

// Turning the cannon with Left or Right shows the guide along the cannon while the key is held; it stays
// after the key comes up until the shot, and Space then lands the bubble in the guide's cell.
TEST_F(PlayFeedback, GuideFollowsTheKeyboardAim) {
    start(26);
    auto key = [](Type type, fw::Key k) {
        fw::InputEvent e;
        e.type = type;
        e.key = k;
        fw::eventQueue().push(e);
    };
    key(Type::KeyDown, fw::Key::Left);
    frames(20);
    ASSERT_TRUE(aim());
    const fw::Vec2 end = aim()->points.back();
    frames(10);
    ASSERT_TRUE(aim());
    EXPECT_NE(aim()->points.back(), end);  // it turned on with the cannon
    key(Type::KeyUp, fw::Key::Left);
    frames(1);
    ASSERT_TRUE(aim());  // still shown: the player sees where Space will send the bubble
    const RowCol guided = aim()->cell;
    Bubble* shot = s->m_curReady;
    shot->retain();
    key(Type::KeyDown, fw::Key::Space);
    frames(1);
    key(Type::KeyUp, fw::Key::Space);
    ASSERT_TRUE(s->isFlying());
    EXPECT_FALSE(aim());
    for (int i = 0; i < 120 && s->isFlying(); ++i) frames(1);
    EXPECT_EQ(RowCol(shot->getRowIndex(), shot->getColumnIndex()), guided);
    shot->release();
}

// After a key or stick aim the guide stays for 3 s without a key, and goes at once on a touch; another key
// keeps it 3 s more. The stick points the cannon straight along its angle, within the keys' limits.
TEST_F(PlayFeedback, GuideLingersThreeSecondsAfterAKeyAimUnlessTheFingerComes) {
    auto event = [](Type type, fw::Key k) {
        fw::InputEvent e;
        e.type = type;
        e.key = k;
        fw::eventQueue().push(e);
    };
    auto stick = [](float x, float y) {
        fw::InputEvent e;
        e.type = Type::Stick;
        e.point = fw::Vec2(x, y);
        fw::eventQueue().push(e);
    };
    start(26);
    event(Type::KeyDown, fw::Key::Right);
    frames(10);
    event(Type::KeyUp, fw::Key::Right);
    frames(int(GameScene::kKeyGuideHold * 60) - 5);
    EXPECT_TRUE(aim()) << "shown just under 3 s after the last turn";
    event(Type::KeyDown, fw::Key::Shift);  // any key keeps it
    frames(60);
    event(Type::KeyUp, fw::Key::Shift);
    EXPECT_TRUE(aim());
    frames(int(GameScene::kKeyGuideHold * 60));
    EXPECT_FALSE(aim()) << "gone 3 s after the last key";

    stick(0.5f, 0.5f);
    frames(1);
    EXPECT_FLOAT_EQ(s->cannon()->getRotation(), 45.f);
    EXPECT_TRUE(aim());
    stick(-1.f, -0.2f);  // below the horizontal: the left limit
    frames(1);
    EXPECT_FLOAT_EQ(s->cannon()->getRotation(), -kKeyAimLimit);
    stick(0.1f, 0.1f);  // inside the dead zone: the cannon stays
    frames(1);
    EXPECT_FLOAT_EQ(s->cannon()->getRotation(), -kKeyAimLimit);
    push(Type::TouchDown, 240, 100);  // the finger in the cannon's strip: it neither aims nor fires
    frames(1);
    push(Type::TouchUp, 240, 100);
    frames(1);
    EXPECT_FALSE(aim()) << "a touch ends the keys' guide";
}

// Over a whole advance interval the warning shows in exactly the frames with 0 < nextAdvanceIn <= 3, and
// the ring fills as it goes.
TEST_F(PlayFeedback, WarningInTheLastThreeSecondsBeforeAnAdvance) {
    start(1);
    int shownFrames = 0, lastStep = -1;
    bool stepsRise = true;
    float highcol = float(s->getHighCol());
    for (int i = 0; i < 2 * rules::kAdvanceFrames; ++i) {
        frames(1);
        const double left = s->nextAdvanceIn();
        ASSERT_GT(left, 0.0);
        ASSERT_LE(left, rules::kAdvanceInterval + 1e-6);
        const bool inLead = left <= 3.0 + 1e-6;
        ASSERT_EQ(warningShown(), inLead) << "frame " << i << " left " << left;
        if (warningShown()) {
            ++shownFrames;
            stepsRise = stepsRise && s->descentWarning()->shownStep() >= lastStep;
            lastStep = s->descentWarning()->shownStep();
        } else {
            lastStep = -1;
        }
    }
    EXPECT_EQ(shownFrames, 2 * 3 * 60);
    EXPECT_TRUE(stepsRise);
    EXPECT_EQ(float(s->getHighCol()), highcol + 2 * GameScene::kAdvanceStep);
}

// An advance that will not move the field gives no warning: a touch ended below the fire line puts it
// off, a shot in the air does too, and so does the end of the level. A paused game keeps its countdown.
TEST_F(PlayFeedback, NoWarningBeforeAnAdvanceThatWillNotMoveTheField) {
    start(1);
    auto untilLeft = [&](double seconds) {
        while (s->nextAdvanceIn() > seconds + 1e-6) frames(1);
    };
    // Runs until the timer has fired once more.
    auto pastTheAdvance = [&] {
        double left = s->nextAdvanceIn();
        for (frames(1); s->nextAdvanceIn() < left; frames(1)) left = s->nextAdvanceIn();
    };
    untilLeft(2.0);
    EXPECT_TRUE(warningShown());
    tap(240, 150);  // below the fire line: the advance is owed to a landing that has not come
    frames(1);
    EXPECT_EQ(s->m_advanceState, 1);
    EXPECT_FALSE(warningShown());
    const int before = s->getHighCol();
    pastTheAdvance();
    EXPECT_EQ(s->getHighCol(), before);  // it did not move, as the warning said
    EXPECT_EQ(s->m_advanceState, 2);

    untilLeft(2.5);
    EXPECT_TRUE(warningShown());
    tap(240, 600);  // a shot: no warning while it flies, back once it has landed
    frames(1);
    EXPECT_TRUE(s->isFlying());
    EXPECT_FALSE(warningShown());
    while (s->isFlying()) frames(1);
    frames(1);
    EXPECT_EQ(warningShown(), s->nextAdvanceIn() <= 3.0);

    director().pause();
    const double paused = s->nextAdvanceIn();
    frames(30);
    EXPECT_EQ(s->nextAdvanceIn(), paused);
    director().resume();

    s->levelCompleteFun();
    frames(1);
    EXPECT_FALSE(warningShown());
    EXPECT_LT(s->nextAdvanceIn(), 0.0);
}

// One timing for all three signs of the next drop: the control bar's meter fills from the last advance to
// the next at all times, the HURRY banner shows exactly with the warning, and both are drawn under the
// bubbles and the aiming guide, so they never cover the aim. The meter goes when the level ends.
TEST_F(PlayFeedback, DropMeterAndHurryBannerFollowTheAdvance) {
    start(1);
    const fw::Node* banner = nullptr;
    for (const fw::Node* c : s->descentWarning()->getChildren())
        if (c->imageName() == DescentWarning::kBannerFrame) banner = c;
    ASSERT_TRUE(banner);
    EXPECT_LT(s->descentWarning()->getZOrder(), GameScene::kBubbleDepth);
    EXPECT_LT(s->descentWarning()->getZOrder(), GameScene::kAimGuideDepth);
    const fw::Node* meter = s->m_controlLayer->getChildByTag(ControlLayer::kMeterTag);
    ASSERT_TRUE(meter);
    // The fill picture grows by whole points of its width, so most frames leave the bar as it was.
    const fw::Node* fillPicture = meter->getChildren().empty() ? nullptr : meter->getChildren().front();
    ASSERT_TRUE(fillPicture);
    const float width = fillPicture->getContentSize().width;
    float lastFill = -1.f, lastScale = fillPicture->getScaleX();
    int wraps = 0, steps = 0;
    for (int i = 0; i < rules::kAdvanceFrames + 30; ++i) {
        frames(1);
        const double left = s->nextAdvanceIn();
        const float fill = s->m_controlLayer->shownDropFill();
        ASSERT_FLOAT_EQ(fill, DescentWarning::meterFill(left, GameScene::kAdvanceInterval)) << "frame " << i;
        ASSERT_TRUE(meter->isVisible());
        ASSERT_EQ(warningShown() && banner->isVisible(), DescentWarning::shownFor(left, true)) << "frame " << i;
        wraps += fill < lastFill;
        lastFill = fill;
        const float scale = fillPicture->getScaleX();
        ASSERT_FLOAT_EQ(scale * width, std::floor(fill * width)) << "frame " << i;
        steps += scale != lastScale;
        lastScale = scale;
    }
    EXPECT_EQ(wraps, 1);  // it emptied once, at the advance
    EXPECT_LE(steps, 2 * int(width) + 2) << "the bar changes once a point, not every frame";
    s->levelCompleteFun();
    frames(1);
    EXPECT_LT(s->m_controlLayer->shownDropFill(), 0.f);
    EXPECT_FALSE(meter->isVisible());
}

TEST_F(PlayFeedback, RingStepsFromEmptyToFull) {
    const std::pair<double, int> cases[] = {{3.0, 0},   {2.75, 1},      {2.76, 0}, {1.5, 6},
                                            {0.25, 11}, {1.0 / 60, 11}, {0.0, 12}};
    for (const auto& [left, step] : cases) EXPECT_EQ(DescentWarning::ringStep(left), step) << left;
    EXPECT_FALSE(DescentWarning::shownFor(3.02, true));
    EXPECT_TRUE(DescentWarning::shownFor(3.0, true));
    EXPECT_FALSE(DescentWarning::shownFor(1.0, false));
    EXPECT_FALSE(DescentWarning::shownFor(-1.0, true));
    const std::pair<double, float> fills[] = {{18.0, 0.f}, {9.0, 0.5f}, {0.0, 1.f}, {20.0, 0.f}, {-1.0, -1.f}};
    for (const auto& [left, fill] : fills) EXPECT_FLOAT_EQ(DescentWarning::meterFill(left, 18.0), fill) << left;
}

// Each landing that earns points floats them up from where the bubble landed, and a second clearing
// landing in a row says "Combo ×2"; the labels are gone after about a second.
TEST_F(PlayFeedback, PointsFloatUpFromTheLanding) {
    start(1);
    auto labels = [&] {
        std::vector<std::vector<std::string>> out;
        for (const fw::Node* label : s->scorePopups()->getChildren()) {
            std::vector<std::string> names;
            for (const fw::Node* part : label->getChildren()) names.push_back(part->imageName());
            out.push_back(names);
        }
        return out;
    };
    // Three bursts and the two hanging below them fall: 3 x 10 + 2 x 35 = 100.
    setField(s, {"11.....55", "3........", "2........"});
    setReady(s, 1);
    shoot(s, 240 - 80, 700);
    ASSERT_EQ(s->m_score, 100);
    EXPECT_EQ(labels(), (std::vector<std::vector<std::string>>{ScorePopups::pointsFrames(100)}));
    EXPECT_EQ(ScorePopups::pointsFrames(100),
              (std::vector<std::string>{"ptsplus.png", "pts1.png", "pts0.png", "pts0.png"}));
    const fw::Node* label = s->scorePopups()->getChildren().front();
    const float startY = label->getPositionY();
    frames(30);
    EXPECT_GT(label->getPositionY(), startY);
    frames(40);
    EXPECT_TRUE(labels().empty());

    settle();
    setField(s, {"......555"});
    setReady(s, 5);
    s->m_combo = 1;
    shoot(s, 480, 700);
    ASSERT_EQ(s->m_combo, 2);
    EXPECT_EQ(labels(),
              (std::vector<std::vector<std::string>>{ScorePopups::pointsFrames(60), ScorePopups::comboFrames(2)}));

    // A landing that earns nothing floats nothing.
    frames(70);
    settle();
    setField(s, {"5........"});
    setReady(s, 1);
    shoot(s, 300, 700);
    EXPECT_TRUE(labels().empty());
}

}  // namespace
