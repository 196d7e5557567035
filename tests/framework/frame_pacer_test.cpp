// Game frames as real time brings them due: the game's speed on any screen rate, stalls, pauses.
#include <gtest/gtest.h>

#include <vector>

#include "fw/FramePacer.h"

namespace {

// Calls the pacer `calls` times, `interval` seconds apart, starting right after a restart at 100 s.
std::vector<int> framesPerCall(double interval, int calls) {
    fw::FramePacer pacer;
    pacer.restart(100.0);
    std::vector<int> out;
    for (int i = 0; i < calls; ++i) out.push_back(pacer.framesDue(100.0 + interval * i));
    return out;
}

int sum(const std::vector<int>& v) {
    int total = 0;
    for (int n : v) total += n;
    return total;
}

TEST(FramePacer, KeepsTheGameAtSixtyFramesASecondOnAnyScreenRate) {
    struct Case {
        double hz;
        int firstCalls[4];  // frames of the first four calls
    };
    const Case cases[] = {
        {30, {1, 2, 2, 2}},
        {60, {1, 1, 1, 1}},
        {90, {1, 0, 1, 1}},
        {120, {1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        // Ten seconds of host frames, the first call at the restart.
        std::vector<int> frames = framesPerCall(1.0 / c.hz, int(c.hz * 10) + 1);
        EXPECT_NEAR(sum(frames), 601, 1);
        EXPECT_EQ(std::vector<int>(c.firstCalls, c.firstCalls + 4),
                  std::vector<int>(frames.begin(), frames.begin() + 4));
    }
}

TEST(FramePacer, AHostFrameALittleEarlyStillRunsItsFrame) {
    fw::FramePacer pacer;
    pacer.restart(0);
    EXPECT_EQ(1, pacer.framesDue(0));
    // 1.5 ms early, then late by as much: one frame each, none lost or doubled.
    EXPECT_EQ(1, pacer.framesDue(1.0 / 60 - 0.0015));
    EXPECT_EQ(1, pacer.framesDue(2.0 / 60));
    EXPECT_EQ(0, pacer.framesDue(2.0 / 60 + 0.005));
}

TEST(FramePacer, AfterAStallRunsAtMostFourFramesAndDoesNotCatchUp) {
    fw::FramePacer pacer;
    pacer.restart(0);
    pacer.framesDue(0);
    EXPECT_EQ(fw::FramePacer::kMaxFramesAtOnce, pacer.framesDue(2.0));  // two seconds late
    EXPECT_EQ(0, pacer.framesDue(2.005));                               // nothing of them is owed
    EXPECT_EQ(1, pacer.framesDue(2.0 + 1.0 / 60));
}

TEST(FramePacer, SkipToDropsTheTimeAwayAndTimeGoingBackRunsNothing) {
    fw::FramePacer pacer;
    pacer.restart(0);
    pacer.framesDue(0);
    pacer.skipTo(30.0);  // back from the background after half a minute
    EXPECT_EQ(0, pacer.framesDue(30.0));
    EXPECT_EQ(1, pacer.framesDue(30.0 + 1.0 / 60));
    EXPECT_EQ(0, pacer.framesDue(29.0));  // a clock that stepped back
    EXPECT_EQ(1, pacer.framesDue(29.0 + 1.0 / 60));
}

}  // namespace
