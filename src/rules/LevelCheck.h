// Whether a level can be won: the shot planner plays it on a plain model of the play field, under the
// game's own rules (flight, snapping, bursts, falls, the next colour drawn from the bubbles on the field,
// the field lowered every rules::kAdvanceInterval of play, the fail line). A win found is a witness: a
// sequence of shots and draws the game can produce that clears the field. No win found means none of the
// tries won, not that no win exists.
//
// Time is counted as a player spends it: every touch waits out the touch guard, a shot also its flight.
// The draws come from a seeded generator; each try has its own seed, and the fewest shots of the tries
// that won is the answer (the level's star threshold for a player's level).
#pragma once

#include <cstdint>

#include "rules/LevelFormat.h"
#include "rules/Rules.h"

namespace levelcheck {

struct PlayResult {
    bool won = false;
    int shots = 0;   // bubbles fired
    int frames = 0;  // frames of play the model counted
};

// A try gives up after this many shots: what bounds the check's time whatever the level.
constexpr int kShotLimit = 400;

// One try with the draws of `seed`; gives up after `shotLimit` shots. The field is lowered every
// `advanceFrames` frames of play (the rule's interval unless a caller asks what another would do).
PlayResult playLevel(const LevelLayout& layout, uint32_t seed, int shotLimit = kShotLimit,
                     int advanceFrames = rules::kAdvanceFrames);

struct CheckResult {
    bool won = false;
    int shots = 0;  // the fewest shots of a winning try
    int tries = 0;
};

// kTries tries (seeds 1 to kTries).
constexpr int kTries = 6;
CheckResult checkLevel(const LevelLayout& layout, int tries = kTries, int advanceFrames = rules::kAdvanceFrames);

}  // namespace levelcheck
