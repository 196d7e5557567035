/*
 * Rates a won level by going from level to theme to star band, then comparing the shot counter
 * with the band's threshold plus a margin. A level without a usable band gets 0 from bandOfLevel,
 * null from bandOf and 0 from the public functions.
 */
#include "progress/StarRules.h"

#include "rules/Levels.h"
#include "rules/Rules.h"
#include "rules/Themes.h"

namespace stars {

namespace {
const rules::StarBand* bandOf(int level) {
    const int b = bandOfLevel(level);
    return b >= 1 && b <= rules::kStarBandCount ? &rules::kStarBands[b - 1] : nullptr;
}
}  // namespace

int bandOfLevel(int level) {
    if (level == levels::kCustomLevel && levels::customPlannerShots() <= 0) return 0;
    const themes::Theme* theme = themes::theme(themes::themeOfLevel(level));
    if (!theme || theme->band < 1 || theme->band > rules::kStarBandCount) return 0;
    return theme->band;
}

int thresholdOfLevel(int level) {
    const rules::StarBand* band = bandOf(level);
    if (!band) return 0;
    if (level == levels::kCustomLevel) return levels::customPlannerShots() + 1;
    // The band's per-level thresholds count from the theme's first level.
    const themes::Theme* theme = themes::theme(themes::themeOfLevel(level));
    // The theme cannot be null here, since bandOf found a band through it. If it starts at level
    // 16, level 18 has index 2; indexes past the per-level list use the band's common threshold.
    const int index = level - theme->first;
    return index < band->perLevelCount ? band->perLevel[index] : band->threshold;
}

int starsForShots(int level, int shotCount) {
    const rules::StarBand* band = bandOf(level);
    if (!band) return 0;
    const int t = thresholdOfLevel(level);
    if (shotCount <= t + band->margins.three) return 3;
    if (shotCount <= t + band->margins.two) return 2;
    return 1;
}

int mostShotsForStars(int level, int stars) {
    const rules::StarBand* band = bandOf(level);
    // With T = 20 and a margin of 2, the counter may reach 22, which is 21 bubbles fired.
    if (!band || (stars != 2 && stars != 3)) return 0;
    // The shot counter is one more than the bubbles fired.
    return thresholdOfLevel(level) + (stars == 3 ? band->margins.three : band->margins.two) - 1;
}

}  // namespace stars
