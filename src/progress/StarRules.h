// The stars a won level earns: the threshold table of the 75 levels and the margins of its three bands,
// as pure functions over plain numbers.
//
// Band b (1 to 3) covers the levels 25(b - 1) + 1 to 25b. With the level's threshold T and the play
// scene's shot counter S (one more than the bubbles fired):
//
//   band 1: three stars when S <= T + 1, two when S <= T + 9, else one
//   band 2: three stars when S <= T,     two when S <= T + 11, else one
//   band 3: three stars when S <= T,     two when S <= T + 10, else one
#pragma once

namespace stars {

constexpr int kLevelsPerBand = 25;
constexpr int kLastLevel = 75;

// 1 to 3 for a level of 1 to 75, 0 otherwise.
int bandOfLevel(int level);
// The level's threshold T; 0 for a level outside 1 to 75.
int thresholdOfLevel(int level);
// Stars (1 to 3) for the shot counter S on the level; 0 for a level outside 1 to 75 (no stars are given).
int starsForShots(int level, int shotCount);
// The most bubbles a player may fire on the level and still earn `stars` (2 or 3): one less than the
// highest shot counter the band's margin allows. 0 for a level outside 1 to 75 or another star count.
int mostShotsForStars(int level, int stars);

}  // namespace stars
