// Actions: when they end, where they end, how time carries through sequences, easing shapes, pausing,
// and removing nodes from inside call-backs.
#include <cmath>
#include <functional>

#include "FwTestSupport.h"

using namespace fw;
using fwtest::FwTest;
using fwtest::ProbeNode;

namespace {

// Runs actions on nodes of a live scene and checks values, call counts and the number of running
// actions after an exact number of frames. The virtual clock makes a frame a sixtieth of a second,
// so a duration times 60 gives the frame on which an action should end. The fixture puts one probe
// node on the stage; tests add others when they need a second target or a fresh start value. End
// positions are compared exactly, in-between ones with a tolerance. The easing test calls the
// curves directly and needs no scene.
class ActionsTest : public FwTest {
protected:
    void SetUp() override {
        // The base must run first: it resets the director and counts the live nodes before the
        // scene and the probe exist, so nodesLeft() includes both.
        FwTest::SetUp();
        scene = runEmptyScene();
        node = ProbeNode::create("n");
        scene->addChild(node);
    }
    // Neither pointer owns its object: the director holds the scene and the scene holds the node.
    // A test that takes the node off the stage and uses it afterwards must retain it first.
    Scene* scene = nullptr;
    ProbeNode* node = nullptr;
};

struct TimingCase {
    float seconds;
    int frames;  // the frame (counted from the one after runAction) on which the action ends
};

TEST_F(ActionsTest, IntervalActionsEndOnTheFrameTheirDurationReachesAndExactlyOnTarget) {
    // The frame is the duration times 60, rounded up, and at least 1: 0.03 s is 1.8 frames and
    // ends on frame 2, while 0 s still needs one tick.
    const TimingCase cases[] = {{1.f / 60.f, 1}, {0.1f, 6}, {0.2f, 12}, {0.25f, 15}, {0.5f, 30},
                                {0.8f, 48},      {1.f, 60}, {0.03f, 2}, {0.f, 1}};
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The case before left the node on the target; without this reset the not-yet-there check
        // below would fail.
        node->setPosition(0, 0);
        const Vec2 target(123.4f, -56.7f);
        node->runAction(MoveTo::create(c.seconds, target));
        runFrames(c.frames - 1);
        if (c.frames > 1) {
            EXPECT_NE(node->getPosition(), target);
            EXPECT_EQ(node->numberOfRunningActions(), 1u);
        }
        runFrames(1);
        EXPECT_EQ(node->getPosition(), target);  // exact: the last update is update(1)
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, EveryKindEndsExactlyOnItsTargetValue) {
    struct Case {
        const char* name;
        // A factory, so that each action is made just before the node that runs it gets it.
        std::function<Action*()> make;
        std::function<void(Node*)> check;
    };
    const Case cases[] = {
        {"MoveTo", [] { return MoveTo::create(0.3f, Vec2(10.1f, 20.2f)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(10.1f, 20.2f)); }},
        {"ScaleTo", [] { return ScaleTo::create(0.3f, 0.37f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 0.37f);
             EXPECT_EQ(n->getScaleY(), 0.37f);
         }},
        {"ScaleToXY", [] { return ScaleTo::create(0.3f, 2.5f, -1.f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 2.5f);
             EXPECT_EQ(n->getScaleY(), -1.f);
         }},
        {"JumpTo", [] { return JumpTo::create(0.3f, Vec2(-40.f, 7.f), 80.f, 3); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(-40.f, 7.f)); }},
        {"FadeOut", [] { return FadeOut::create(0.3f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeTo", [] { return FadeTo::create(0.3f, 77); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 77); }},
        {"EaseElasticOut", [] { return EaseElasticOut::create(MoveTo::create(0.3f, Vec2(3.3f, 4.4f))); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(3.3f, 4.4f)); }},
        {"EaseBackOut", [] { return EaseBackOut::create(ScaleTo::create(0.3f, 1.7f)); },
         [](Node* n) { EXPECT_EQ(n->getScaleX(), 1.7f); }},
        {"EaseSineIn", [] { return EaseSineIn::create(MoveTo::create(0.3f, Vec2(9.9f, 0.1f))); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(9.9f, 0.1f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeNode* n = ProbeNode::create(c.name);
        // The start values differ from the targets below, so an action that did nothing would fail
        // its check.
        n->setPosition(1, 1);
        n->setOpacity(200);
        scene->addChild(n);
        n->runAction(c.make());
        // 0.3 s at 60 frames a second: the checks run right after the last update.
        runFrames(18);
        c.check(n);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, InBetweenValuesFollowTheirCurves) {
    // A jump peaks at its height half way through each hop.
    node->runAction(JumpTo::create(1.f, Vec2(100, 0), 50, 1));
    runFrames(30);
    EXPECT_NEAR(node->getPositionX(), 50.f, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 50.f, 1e-3);
    // Frame 45 is three quarters of the hop: 4 * 50 * 0.75 * 0.25 = 37.5 on the way down.
    runFrames(15);
    EXPECT_NEAR(node->getPositionY(), 37.5f, 1e-3);

    // Negative heights hop downwards; two hops touch the line again at the half.
    ProbeNode* m = ProbeNode::create("m");
    scene->addChild(m);
    m->runAction(JumpTo::create(1.f, Vec2(0, 0), -20, 2));
    // Each of the two hops takes 30 frames, so frame 15 is the lowest point of the first.
    runFrames(15);
    EXPECT_NEAR(m->getPositionY(), -20.f, 1e-3);
    runFrames(15);
    EXPECT_NEAR(m->getPositionY(), 0.f, 1e-3);

    // An easing that overshoots carries a move past its target before it settles there.
    ProbeNode* o = ProbeNode::create("o");
    scene->addChild(o);
    o->runAction(EaseBackOut::create(MoveTo::create(1.f, Vec2(100, 0))));
    runFrames(48);
    // Frame 48 of 60 is 0.8 of the time, where the curve is above 1, so the node is beyond x = 100
    // here.
    EXPECT_NEAR(o->getPositionX(), 100.f * easeBackOut(0.8f), 1e-3);
    runFrames(12);
    EXPECT_EQ(o->getPosition(), Vec2(100, 0));

    // A fade is linear in opacity.
    ProbeNode* f = ProbeNode::create("f");
    scene->addChild(f);
    f->runAction(FadeOut::create(1.f));
    runFrames(30);
    // Half of 255 is 127.5; the tolerance accepts it rounded either way.
    EXPECT_NEAR(f->getOpacity(), 128, 1);
}

TEST(EasingCurves, HaveTheirShapesAtSamplePoints) {
    struct Case {
        const char* name;
        float t, expected;
        float (*fn)(float);
    };
    // The elastic curve takes a period as well, so this fixes it at 0.3. The lambda captures
    // nothing, which lets the unary plus in the table turn it into the plain function pointer that
    // Case holds.
    auto elastic = [](float t) { return easeElasticOut(t, 0.3f); };
    // The elastic value at 0.5 is 1 + 2^-5 * sin(150 degrees) = 1 + 0.03125 * 0.5 = 1.015625. At
    // 0.075, a quarter of the period, the sine is zero and the curve is exactly 1.
    const Case cases[] = {
        {"sineIn", 0.f, 0.f, easeSineIn},
        {"sineIn", 0.5f, 1.f - std::cos(3.14159265f / 4.f), easeSineIn},
        {"sineIn", 1.f, 1.f, easeSineIn},
        {"backOut", 0.f, 0.f, easeBackOut},
        {"backOut", 0.5f, 1.0876975f, easeBackOut},  // overshoots
        {"backOut", 1.f, 1.f, easeBackOut},
        {"elasticOut", 0.f, 0.f, +elastic},
        {"elasticOut", 0.5f, 1.015625f, +elastic},
        {"elasticOut", 0.075f, 1.f - std::pow(2.f, -0.75f) * 0.f, +elastic},  // zero crossing of the sine
        {"elasticOut", 1.f, 1.f, +elastic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.t));
        EXPECT_NEAR(c.fn(c.t), c.expected, 1e-4);
    }
    // Sine-in starts slow (below the line), back-out ends above it before settling.
    EXPECT_LT(easeSineIn(0.25f), 0.25f);
    EXPECT_GT(easeBackOut(0.8f), 1.f);
    // At 0.2 the elastic curve gives 1 + 2^-2 * 0.5 = 1.125.
    EXPECT_GT(easeElasticOut(0.2f, 0.3f), 1.f);
}

TEST_F(ActionsTest, SequencePassesTheLeftoverTimeToTheNextAction) {
    // 0.025 s is one and a half frames: with the leftover carried the two end on frame 3, not 4.
    node->runAction(Sequence::create(DelayTime::create(0.025f), MoveTo::create(0.025f, Vec2(60, 0))));
    runFrames(1);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    runFrames(1);  // 0.0083 s into the move: a third of it
    EXPECT_NEAR(node->getPositionX(), 20.f, 1e-2);
    runFrames(1);
    EXPECT_EQ(node->getPosition(), Vec2(60, 0));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CallbacksRunOnTheFrameTheActionBeforeThemEnds) {
    node->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(5, 5)), CallFuncN::create(node, &ProbeNode::called)));
    // The move lasts 30 frames, so this stops one short; the next frame must both finish the move
    // and make the call.
    runFrames(29);
    EXPECT_EQ(node->calls, 0);
    runFrames(1);
    EXPECT_EQ(node->calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));

    // A sequence of one call-back runs on the next tick, not at once.
    node->runAction(Sequence::create(CallFuncN::create(node, &ProbeNode::called)));
    EXPECT_EQ(node->calls, 1);
    runFrames(1);
    EXPECT_EQ(node->calls, 2);
    // More frames show that a finished sequence does not call again.
    runFrames(5);
    EXPECT_EQ(node->calls, 2);
}

TEST_F(ActionsTest, AnActionRunFromInsideATickStartsOnTheNextTick) {
    ProbeNode* other = ProbeNode::create("other");
    scene->addChild(other);
    // The inner move is two frames long, so if it also used the tick that started it, the first
    // check would find x = 5 instead of 0.
    node->runAction(Sequence::create(
        CallFunc::createWith(node, [other] { other->runAction(MoveTo::create(2.f / 60.f, Vec2(10, 0))); })));
    runFrames(1);  // the call-back ran during this tick
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
    runFrames(1);
    EXPECT_NEAR(other->getPositionX(), 5.f, 1e-4);
    runFrames(1);
    EXPECT_EQ(other->getPosition(), Vec2(10, 0));
}

TEST_F(ActionsTest, RepeatForeverRestartsWithoutLosingFrames) {
    node->runAction(
        RepeatForever::create(Sequence::create(MoveTo::create(0.1f, Vec2(10, 0)), MoveTo::create(0.1f, Vec2(0, 0)))));
    // Each move takes 6 frames, and a round 12. A frame lost at a restart would leave the node
    // short of its target at the next exact check.
    for (int round = 0; round < 5; ++round) {
        runFrames(6);
        EXPECT_EQ(node->getPosition(), Vec2(10, 0)) << round;
        runFrames(6);
        EXPECT_EQ(node->getPosition(), Vec2(0, 0)) << round;
    }
    // The action does not end by itself, so it still counts as running until it is stopped.
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatedCallbackRunsOncePerRound) {
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.05f), CallFuncN::create(node, &ProbeNode::called))));
    // 0.05 s is 3 frames and the call takes no time, so 30 frames hold 10 rounds.
    runFrames(30);
    EXPECT_EQ(node->calls, 10);
}

TEST_F(ActionsTest, ActionsStandStillOffStageAndWhileTheDirectorIsPaused) {
    ProbeNode* off = ProbeNode::create("off");
    // Without a parent only the autorelease pool holds the node, and the frames below drain it.
    // This reference keeps the node alive until the scene takes it over.
    off->retain();
    off->runAction(MoveTo::create(0.5f, Vec2(30, 0)));
    runFrames(40);
    EXPECT_EQ(off->getPosition(), Vec2(0, 0));  // not on the stage: paused
    scene->addChild(off);
    off->release();
    // Half of the 30-frame move gives x = 15, so none of the 40 frames off the stage were counted.
    runFrames(15);
    EXPECT_NEAR(off->getPositionX(), 15.f, 1e-3);

    director().pause();
    // Far more frames than the move has left, so any time leaking through the pause would show.
    runFrames(100);
    EXPECT_NEAR(off->getPositionX(), 15.f, 1e-3);
    director().resume();
    runFrames(15);
    EXPECT_EQ(off->getPosition(), Vec2(30, 0));
}

TEST_F(ActionsTest, RemovingKeepsOrStopsActionsAsAsked) {
    // Keeps the node alive through both removals; the release at the end pairs with it.
    node->retain();
    node->runAction(MoveTo::create(0.5f, Vec2(30, 0)));
    runFrames(10);
    node->removeFromParentAndCleanup(false);  // kept, paused
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    runFrames(10);
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-3);
    scene->addChild(node);
    // 10 of the 30 frames were used before the removal, so 20 finish the move.
    runFrames(20);
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));

    node->runAction(MoveTo::create(0.5f, Vec2(0, 0)));
    node->removeFromParent();  // cleanup: stopped
    // Checked without running a frame: the cleanup stops the action at once.
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    node->release();
}

TEST_F(ActionsTest, StopByTagAndLookUp) {
    Action* a = MoveTo::create(1.f, Vec2(1, 1));
    a->setTag(7);
    node->runAction(a);
    node->runAction(ScaleTo::create(1.f, 2.f));
    EXPECT_EQ(node->getActionByTag(7), a);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    // Only the tagged move was stopped; the scaling goes on.
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, ACallbackMayRemoveItsOwnNodeAndOthers) {
    ProbeNode* victim = ProbeNode::create("victim");
    scene->addChild(victim);
    victim->runAction(MoveTo::create(1.f, Vec2(9, 9)));
    // The call-back removes the node whose sequence is still running, with a move left to do, and
    // a second node that is 6 frames into a 60-frame move. Neither action may touch its node
    // afterwards.
    node->runAction(Sequence::create(MoveTo::create(0.1f, Vec2(1, 1)),
                                     CallFuncN::createWith(node,
                                                           [victim](Node* n) {
                                                               victim->removeFromParent();
                                                               n->removeFromParent();
                                                           }),
                                     MoveTo::create(0.1f, Vec2(2, 2))));
    runFrames(6);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    runFrames(10);
    EXPECT_EQ(nodesLeft(), 1u);  // only the scene
}

TEST_F(ActionsTest, CallbacksKeepTheirTargetUntilTheyRun) {
    ProbeNode* target = ProbeNode::create("t");
    target->retain();
    Action* call = CallFuncN::create(target, &ProbeNode::called);
    // Must be checked before a frame runs, since the loop drains the pool.
    EXPECT_EQ(target->referenceCount(), 3);  // ours, the pool's, the call-back's
    // The action runs on one node but calls another: its target is the one given at creation.
    node->runAction(call);
    runFrames(1);
    EXPECT_EQ(target->calls, 1);
    EXPECT_EQ(target->referenceCount(), 1);  // pool drained, call-back done
    target->release();
    EXPECT_EQ(nodesLeft(), 2u);  // scene and node
}

TEST_F(ActionsTest, AnimateShowsEachFrameInTurnAndKeepsTheLast) {
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i) {
        Texture* t = Texture::createFromPixels(1, 1, std::vector<uint8_t>(4, 255), "pic" + std::to_string(i));
        ASSERT_NE(t, nullptr);
        frames.push_back(SpriteFrame::createWithTexture(t, "frame" + std::to_string(i)));
    }
    Sprite* s = Sprite::createWithSpriteFrame(frames[0]);
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    s->runAction(Animate::create(frames, 0.1f));
    std::vector<SpriteFrame*> seen;
    // Three pictures of 6 frames each take 18 frames; the 6 beyond that show that the last one
    // stays.
    for (int i = 0; i < 24; ++i) {
        runFrames(1);
        // Adds a picture only when it changes, so the list equals the input only if each was shown
        // in order, with none skipped or repeated.
        if (seen.empty() || seen.back() != s->getSpriteFrame()) seen.push_back(s->getSpriteFrame());
    }
    EXPECT_EQ(seen, frames);
    EXPECT_EQ(s->getSpriteFrame(), frames[2]);
    // An unknown frame name gives no action at all, so a caller has to expect null.
    EXPECT_EQ(Animate::createWithFrameNames({"no such frame.png"}, 0.1f), nullptr);
    EXPECT_FALSE(logLines().empty());
}

}  // namespace
