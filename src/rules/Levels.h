// The levels the game plays: the built-in ones (constant data made at build time from
// resources/levels/NNN.txt by tools/level_table.cmake) and one player's level at a time (opened from a
// level file, a share code or the editor), which plays under the number kCustomLevel.
#pragma once

#include <cstdint>
#include <string>

#include "rules/LevelFormat.h"
#include "rules/Rules.h"

namespace levels {

constexpr int kLayoutCells = rules::kMaxLevelRows * rules::kLevelColumns;

// The generated table (its definitions are in the build's generated source).
extern const int kBuiltinCount;
extern const int kBuiltinRows[];
extern const int8_t kBuiltinCells[][kLayoutCells];

// The number a player's level plays under: past every built-in level, so nothing that follows on from a
// level (the next level, the unlock) can reach it or come from it.
constexpr int kCustomLevel = 1000;

// Built-in levels are 1 to builtinCount().
int builtinCount();
bool isBuiltin(int level);
// Whether the level has a layout: a built-in one, or kCustomLevel once a player's level is set.
bool hasLayout(int level);

// Rows of a level's layout at the start; 0 for a number without a layout.
int levelRowCount(int level);
// The kind at a cell of a level's layout (0 = no bubble, 1 to 6); 0 outside the layout.
int levelCell(int level, int row, int col);
// A level's layout as the format holds it (a built-in one has no name or author); false without one.
bool layoutOf(int level, LevelLayout& out);

// The player's level that kCustomLevel plays: its layout and the shots the planner won it in (0 when
// unknown: no star table). Replaces the one set before.
void setCustomLevel(const LevelLayout& layout, int plannerShots);
void clearCustomLevel();
// The planner's shots for the player's level (0 when unknown or none is set).
int customPlannerShots();
// The share code of the player's level ("" when none is set): its store keys derive from it.
const std::string& customCode();

// The store keys of a level's best score and stars: "levelscore%d" and "xinxinnumber%d" for a built-in
// level, "levelscore:" and "xinxinnumber:" with a hash of the share code (16 hex digits) for a player's
// level, so the same layout keeps its record however it was opened.
std::string scoreKey(int level);
std::string starsKey(int level);
std::string codeKeySuffix(const std::string& code);
// The keys of a player's level by its share code, whether or not it is the one set now.
std::string scoreKeyOfCode(const std::string& code);
std::string starsKeyOfCode(const std::string& code);

}  // namespace levels
