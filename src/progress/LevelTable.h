// The built-in level layouts: 100 blocks of 150 cells (levels 76 to 100 are empty) and the row counts.
// Cell r * 9 + c of block n - 1 is row r, column c of level n: 0 = no bubble, 1 to 6 = the bubble's kind.
#pragma once

constexpr int kLevelTableLevels = 100;
constexpr int kLevelBlockCells = 150;
constexpr int kPlayableLevels = 75;

extern const int kLevelLayouts[kLevelTableLevels][kLevelBlockCells];
extern const int kLevelRowCounts[kLevelTableLevels];

// Rows of a level's layout; 0 for levels without a layout and for numbers outside the table.
int levelRowCount(int level);
// The kind at a cell of a level's layout; 0 outside the table or the block.
int levelCell(int level, int row, int col);
