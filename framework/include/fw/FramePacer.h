// Game frames of kFrameInterval (1/60 s) as real time brings them due, for a backend whose host calls it at the host's
// own rate (the browser's animation frames, the phone's drawing thread): a 30 Hz screen runs two game frames a call, a
// 120 Hz screen one every other call, so the game keeps its speed on any screen.
//
//     FramePacer pacer;
//     pacer.restart(clock.monotonicSeconds());
//     each host frame: for (int n = pacer.framesDue(clock.monotonicSeconds()); n > 0; --n) director.mainLoop();
//
// A frame due within kEarlySeconds of a call runs in it (host frames jitter). After a stall longer than
// kMaxFramesAtOnce frames the game carries on from where it was instead of racing to catch up.
#pragma once

#include "fw/Types.h"

namespace fw {

class FramePacer {
public:
    static constexpr double kEarlySeconds = 0.002;
    static constexpr int kMaxFramesAtOnce = 4;

    // Starts counting afresh at `now` (seconds of a monotonic clock); the first call after it runs one frame.
    void restart(double now);
    // Carries on from `now` with nothing owed: the time before it (a pause, a frozen page) is not run.
    void skipTo(double now);
    // The game frames to run at `now`, 0 to kMaxFramesAtOnce. Time that goes backwards counts as none.
    int framesDue(double now);

private:
    double m_last = 0;  // the clock at the previous call
    double m_owed = 0;  // game time that has come due but not run yet
    bool m_started = false;
};

}  // namespace fw
