/*
 * Rates an attempt in three lookups: level to band, level to threshold, band to margins. It keeps
 * no state, and the award and the displayed shot limits read the same margins, so a change there
 * moves both.
 */
#include "progress/StarRules.h"

namespace stars {

namespace {

// Entry 0 is level 1.
constexpr int kBandOneThresholds[kLevelsPerBand] = {15, 19, 26, 10, 17, 19, 27, 24, 23, 30, 20, 35, 27,
                                                    47, 34, 34, 21, 23, 20, 18, 20, 20, 20, 20, 20};
constexpr int kBandTwoThreshold = 20;
constexpr int kBandThreeThreshold = 25;

struct Margins {
    int three;  // three stars up to T + three
    int two;    // two stars up to T + two
};
// Row 0 belongs to band 1.
constexpr Margins kMargins[3] = {{1, 9}, {0, 11}, {0, 10}};

}  // namespace

int bandOfLevel(int level) {
    if (level < 1 || level > kLastLevel) return 0;
    // Subtracting 1 first keeps level 25 in band 1 and starts band 2 at 26.
    return (level - 1) / kLevelsPerBand + 1;
}

int thresholdOfLevel(int level) {
    switch (bandOfLevel(level)) {
        case 1: return kBandOneThresholds[level - 1];
        case 2: return kBandTwoThreshold;
        case 3: return kBandThreeThreshold;
        default: return 0;
    }
}

int starsForShots(int level, int shotCount) {
    const int band = bandOfLevel(level);
    if (band == 0) return 0;
    const int t = thresholdOfLevel(level);
    const Margins& m = kMargins[band - 1];
    // Level 1 has T = 15: a counter up to 16 earns three stars, 17 to 24 two, 25 or more one.
    if (shotCount <= t + m.three) return 3;
    if (shotCount <= t + m.two) return 2;
    return 1;
}

int mostShotsForStars(int level, int stars) {
    const int band = bandOfLevel(level);
    if (band == 0 || (stars != 2 && stars != 3)) return 0;
    const Margins& m = kMargins[band - 1];
    // The shot counter is one more than the bubbles fired.
    return thresholdOfLevel(level) + (stars == 3 ? m.three : m.two) - 1;
}

}  // namespace stars
