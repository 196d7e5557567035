// The stars a won level earns, as pure functions over plain numbers: the level's theme names its star
// band (rules::kStarBands in rules/Rules.h), which gives the level's threshold T and the band's margins.
// With the play scene's shot counter S (one more than the bubbles fired): three stars when
// S <= T + three, two when S <= T + two, else one.
//
// A player's level (levels::kCustomLevel) takes the band of its theme, with T one more than the shots the
// planner won it in (so matching the planner is the shot counter the band's three stars start from).
#pragma once

namespace stars {

// The level's star band (1 first) from its theme; 0 for a number without a star table (no theme, or a
// player's level the planner has not won).
int bandOfLevel(int level);
// The level's threshold T; 0 for a level without a star table.
int thresholdOfLevel(int level);
// Stars (1 to 3) for the shot counter S on the level; 0 for a level without a star table (no stars are
// given).
int starsForShots(int level, int shotCount);
// The most bubbles a player may fire on the level and still earn `stars` (2 or 3): one less than the
// highest shot counter the band's margin allows. 0 for a level without a star table or another count.
int mostShotsForStars(int level, int stars);

}  // namespace stars
