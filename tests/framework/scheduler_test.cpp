// The scheduler: firing intervals with the remainder carried, repeats and delays, order within a tick,
// (un)scheduling from inside callbacks, pausing by target and by the director.
#include <functional>

#include "FwTestSupport.h"

using namespace fw;
using fwtest::FwTest;
using fwtest::ProbeNode;

namespace {

class SchedulerTest : public FwTest {
protected:
    Scheduler& sched() { return director().scheduler(); }
    // Frame numbers (1-based, counted from the first frame after scheduling) on which `fired` grew.
    std::vector<int> firingFrames(int frames, const int& fired) {
        std::vector<int> at;
        int before = fired;
        for (int f = 1; f <= frames; ++f) {
            runFrames(1);
            if (fired != before) at.push_back(f);
            before = fired;
        }
        return at;
    }
    int token = 0;  // a target for keys
    void member(float) {}
};

CallbackKey keyOf(const void* target, int n) {
    CallbackKey k;
    k.target = target;
    k.member[0] = static_cast<unsigned char>(n);
    return k;
}

TEST_F(SchedulerTest, IntervalsFireEveryWholeNumberOfFramesWithoutDrift) {
    struct Case {
        float interval;
        int period;  // frames between firings
    };
    const Case cases[] = {{0.5f, 30},      {0.2f, 12}, {18.f, 1080}, {0.016666667f, 1},
                          {1.f / 60.f, 1}, {0.f, 1},   {0.1f, 6},    {2.5f, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        director().reset();
        int fired = 0;
        sched().schedule(
            keyOf(&token, 1), [&](float) { ++fired; }, c.interval);
        const int firings = c.period == 1080 ? 3 : 40;
        std::vector<int> at = firingFrames(c.period * firings, fired);
        ASSERT_EQ(at.size(), size_t(firings));
        for (int i = 0; i < firings; ++i) ASSERT_EQ(at[size_t(i)], (i + 1) * c.period) << "firing " << i;
    }
}

TEST_F(SchedulerTest, RepeatCountsAndDelays) {
    int fired = 0;
    // Fires repeat + 1 times; the delay postpones the first firing.
    sched().schedule(
        keyOf(&token, 1), [&](float) { ++fired; }, 0.5f, 2, 1.f);
    EXPECT_EQ(firingFrames(300, fired), (std::vector<int>{90, 120, 150}));
    EXPECT_FALSE(sched().isScheduled(keyOf(&token, 1)));

    fired = 0;
    sched().scheduleOnce(
        keyOf(&token, 2), [&](float) { ++fired; }, 2.5f);
    EXPECT_EQ(firingFrames(400, fired), (std::vector<int>{150}));
    EXPECT_EQ(sched().timerCount(), 0u);
}

TEST_F(SchedulerTest, CallbackGetsTheTimeSinceItLastFired) {
    std::vector<float> got;
    sched().schedule(
        keyOf(&token, 1), [&](float dt) { got.push_back(dt); }, 0.5f);
    sched().scheduleUpdate(&token, [&](float dt) { got.push_back(dt); });
    runFrames(30);
    ASSERT_EQ(got.size(), 31u);
    EXPECT_NEAR(got.front(), 1.f / 60.f, 1e-7);
    EXPECT_NEAR(got.back(), 0.5f, 1e-5);
}

// A timer of interval 0 fires every frame and is told one frame's time each time (after its delay, the
// time since it was due), never the time piled up since it was scheduled.
TEST_F(SchedulerTest, AnEveryFrameTimerGetsEachFramesTime) {
    std::vector<float> plain, delayed;
    sched().schedule(
        keyOf(&token, 1), [&](float dt) { plain.push_back(dt); }, 0.f);
    sched().schedule(
        keyOf(&token, 2), [&](float dt) { delayed.push_back(dt); }, 0.f, -1, 0.1f);
    runFrames(60);
    ASSERT_EQ(plain.size(), 60u);
    for (float dt : plain) ASSERT_NEAR(dt, 1.f / 60.f, 1e-6);
    ASSERT_EQ(delayed.size(), 55u);
    EXPECT_NEAR(delayed.front(), 0.1f, 1e-5);
    for (size_t i = 1; i < delayed.size(); ++i) ASSERT_NEAR(delayed[i], 1.f / 60.f, 1e-6);
}

TEST_F(SchedulerTest, SchedulingAnExistingKeyOnlyChangesTheInterval) {
    int first = 0, second = 0;
    sched().schedule(
        keyOf(&token, 1), [&](float) { ++first; }, 0.5f);
    runFrames(10);
    sched().schedule(
        keyOf(&token, 1), [&](float) { ++second; }, 0.25f);
    runFrames(5);  // 15 frames accumulated: 0.25 s reached
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(sched().timerCount(), 1u);
}

TEST_F(SchedulerTest, OrderInsideATickIsActionsThenUpdatesByPriorityThenTimers) {
    std::vector<std::string> order;
    Scene* scene = runEmptyScene();
    ProbeNode* n = ProbeNode::create("n");
    scene->addChild(n);
    int a = 0, b = 0, c = 0;
    sched().schedule(
        keyOf(&a, 1), [&](float) { order.push_back("timer1"); }, 0.f);
    sched().schedule(
        keyOf(&a, 2), [&](float) { order.push_back("timer2"); }, 0.f);
    sched().scheduleUpdate(
        &a, [&](float) { order.push_back("update+5"); }, 5);
    sched().scheduleUpdate(
        &b, [&](float) { order.push_back("update-1"); }, -1);
    sched().scheduleUpdate(
        &c, [&](float) { order.push_back("update+5b"); }, 5);
    n->runAction(Sequence::create(CallFunc::createWith(n, [&] { order.push_back("action"); })));
    runFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"action", "update-1", "update+5", "update+5b", "timer1", "timer2"}));
}

TEST_F(SchedulerTest, ChangesFromInsideCallbacks) {
    int self = 0, later = 0, victim = 0;
    sched().schedule(
        keyOf(&token, 1),
        [&](float) {
            ++self;
            sched().unschedule(keyOf(&token, 1));  // itself
            sched().unschedule(keyOf(&token, 3));  // one later in this same tick
            // scheduled now, first runs on the next tick
            sched().schedule(
                keyOf(&token, 2), [&](float) { ++later; }, 0.f);
            sched().scheduleUpdate(&later, [&](float) { ++later; });
        },
        0.f);
    sched().schedule(
        keyOf(&token, 3), [&](float) { ++victim; }, 0.f);
    runFrames(1);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(victim, 0);  // unscheduled before its turn in the same tick
    EXPECT_EQ(later, 0);
    runFrames(1);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(victim, 0);
    EXPECT_EQ(later, 2);

    // A one-shot may schedule its own key again from inside its call.
    int again = 0;
    std::function<void(float)> once = [&](float) {
        if (++again < 3) sched().scheduleOnce(keyOf(&token, 9), once, 0.1f);
    };
    sched().scheduleOnce(keyOf(&token, 9), once, 0.1f);
    runFrames(30);
    EXPECT_EQ(again, 3);
}

TEST_F(SchedulerTest, PausedTargetsAndThePausedDirectorKeepTheirRemainder) {
    int fired = 0;
    sched().schedule(
        keyOf(&token, 1), [&](float) { ++fired; }, 0.5f);
    runFrames(20);
    sched().pauseTarget(&token);
    EXPECT_TRUE(sched().isTargetPaused(&token));
    runFrames(100);
    EXPECT_EQ(fired, 0);
    sched().resumeTarget(&token);
    runFrames(9);
    EXPECT_EQ(fired, 0);
    runFrames(1);  // 20 + 10 frames of running time
    EXPECT_EQ(fired, 1);

    director().pause();
    runFrames(100);
    EXPECT_EQ(fired, 1);
    director().resume();
    runFrames(30);
    EXPECT_EQ(fired, 2);

    // A timer scheduled paused waits for its target to be resumed.
    int waiting = 0;
    sched().schedule(
        keyOf(&waiting, 1), [&](float) { ++waiting; }, 0.f, -1, 0.f, true);
    runFrames(5);
    EXPECT_EQ(waiting, 0);
    sched().resumeTarget(&waiting);
    runFrames(5);
    EXPECT_EQ(waiting, 5);
}

TEST_F(SchedulerTest, NodeTimersFollowTheStage) {
    Scene* scene = runEmptyScene();
    RefPtr<ProbeNode> held(ProbeNode::create("n"));
    ProbeNode* n = held.get();
    n->schedule(&ProbeNode::tick, 0.5f);  // before it is on the stage: counts from entering
    EXPECT_TRUE(n->isScheduled(&ProbeNode::tick));
    runFrames(100);
    EXPECT_EQ(n->ticks, 0);
    scene->addChild(n);
    runFrames(29);
    EXPECT_EQ(n->ticks, 0);
    runFrames(1);
    EXPECT_EQ(n->ticks, 1);

    n->retain();
    n->removeFromParentAndCleanup(false);  // off the stage: paused, still scheduled
    runFrames(60);
    EXPECT_EQ(n->ticks, 1);
    EXPECT_TRUE(n->isScheduled(&ProbeNode::tick));
    scene->addChild(n);
    runFrames(30);
    EXPECT_EQ(n->ticks, 2);
    n->removeFromParent();  // cleanup: unscheduled
    EXPECT_FALSE(n->isScheduled(&ProbeNode::tick));
    n->release();

    // Scheduled on the director's scheduler directly, not paused: runs whatever the stage.
    RefPtr<ProbeNode> heldWidget(ProbeNode::create("widget"));
    ProbeNode* widget = heldWidget.get();
    sched().schedule(
        CallbackKey::of(widget, &ProbeNode::tick), [widget](float dt) { widget->tick(dt); }, 0.016666667f, -1, 0.f,
        false);
    runFrames(3);
    EXPECT_EQ(widget->ticks, 3);
    sched().unscheduleAllForTarget(widget);
}

TEST_F(SchedulerTest, ANodeMayRemoveItselfFromItsOwnTimer) {
    Scene* scene = runEmptyScene();
    ProbeNode* n = ProbeNode::create("n");
    scene->addChild(n);
    n->onTick = [n] { n->removeFromParent(); };
    n->schedule(&ProbeNode::tick, 0.f);
    n->scheduleUpdate();
    runFrames(3);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(nodesLeft(), 1u);
    EXPECT_EQ(sched().timerCount(), 0u);
}

}  // namespace
