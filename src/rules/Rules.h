// The rule values of play, in one place: every screen, the autoplayer, the level checker, the tests and
// the how-to-play picture (tools/resgen/help.py reads this file) take them from here.
#pragma once

#include "fw/Types.h"

namespace rules {

// Frames a second of game time (the framework's fixed step).
constexpr int kFramesPerSecond = fw::kFramesPerSecond;

// The field moves down kAdvanceStep points every kAdvanceInterval seconds of play.
constexpr float kAdvanceInterval = 18.f;
constexpr int kAdvanceStep = 46;
// Frames from a level's start to its first timed advance.
constexpr int kAdvanceFrames = int(kAdvanceInterval * kFramesPerSecond);
// The countdown ring shows this long before an advance that will move the field.
constexpr float kWarningLeadSeconds = 3.f;
// A bubble at or below the warning height lights the red line; one below the fail line loses the level.
constexpr float kWarningY = 271.f;
constexpr float kFailY = 225.f;
// A touch that starts sooner than this after the last one the play scene let through is refused.
constexpr float kTouchGuardMs = 500.f;
// Seconds a bubble takes to hop onto the cannon (after a landing, and both bubbles on a swap).
constexpr float kHopSeconds = 0.3f;

// ----- stars

// A won level's stars from the play scene's shot counter S (one more than the bubbles fired) and the
// level's threshold T: three when S <= T + three, two when S <= T + two, else one.
struct StarMargins {
    int three;
    int two;
};
// A star band: the thresholds of its levels (a flat one when `perLevel` is null) and its margins. The
// theme table names each theme's band.
struct StarBand {
    const int* perLevel;  // the threshold of the band's n-th level at [n - 1], or null
    int perLevelCount;
    int threshold;  // the threshold of the levels perLevel does not cover
    StarMargins margins;
};
constexpr int kBandOneThresholds[] = {15, 19, 26, 10, 17, 19, 27, 24, 23, 30, 20, 35, 27,
                                      47, 34, 34, 21, 23, 20, 18, 20, 20, 20, 20, 20};
constexpr StarBand kStarBands[] = {
    {kBandOneThresholds, int(sizeof kBandOneThresholds / sizeof kBandOneThresholds[0]), 20, {1, 9}},
    {nullptr, 0, 20, {0, 11}},
    {nullptr, 0, 25, {0, 10}},
};
constexpr int kStarBandCount = int(sizeof kStarBands / sizeof kStarBands[0]);

// ----- levels

// A level has 1 to kMaxLevelRows rows of grid::kCols cells at the start.
constexpr int kMaxLevelRows = 12;
constexpr int kLevelColumns = 9;
constexpr int kBubbleKinds = 6;

}  // namespace rules
