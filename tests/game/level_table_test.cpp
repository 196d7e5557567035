// The facts every built-in layout obeys, checked on the table itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "progress/LevelTable.h"

namespace {

// Reads the flat level blocks directly and through levelRowCount and levelCell, and checks row
// counts, colours, bubble totals, connectivity, sample rows and difficulty. Helpers turn a block
// into numbers or text, while the tests hold the expected values per level band. Levels count from
// 1 and blocks from 0, hence the level - 1 in direct reads, and a cell's index is row * 9 + col
// with 0 meaning empty. Both flood fills, one by colour and one for hanging, step through the same
// neighbour helper. Nothing is shared or modified between tests, so their order is free.
struct Cell {
    int row, col;
};

// Odd rows sit half a cell to the right, so their diagonal neighbours are at c and c + 1, while
// even rows use c - 1 and c. Cell (1, 0) touches (0, 0) and (0, 1) above it; cell (2, 4) touches
// (1, 3) and (1, 4).
std::vector<Cell> around(int r, int c) {
    std::vector<Cell> out;
    auto push = [&](int rr, int cc) {
        // The bound here is 20 rows, more than a block holds, so callers must still test the index
        // against kLevelBlockCells before reading.
        if (rr >= 0 && rr < 20 && cc >= 0 && cc < 9) out.push_back({rr, cc});
    };
    push(r, c - 1);
    push(r, c + 1);
    if (r % 2) {
        push(r - 1, c), push(r + 1, c), push(r - 1, c + 1), push(r + 1, c + 1);
    } else {
        push(r - 1, c - 1), push(r + 1, c - 1), push(r - 1, c), push(r + 1, c);
    }
    return out;
}

int bubbleCount(int level) {
    int n = 0;
    for (int i = 0; i < kLevelBlockCells; ++i) n += kLevelLayouts[level - 1][i] != 0;
    return n;
}

// Indexes ascend, so the last non-zero cell wins; an empty block gives -1.
int lastOccupiedRow(int level) {
    int last = -1;
    for (int i = 0; i < kLevelBlockCells; ++i)
        if (kLevelLayouts[level - 1][i] != 0) last = i / 9;
    return last;
}

// Number of same-coloured connected groups: how many pieces the player has to break up.
int groupCount(int level) {
    std::array<bool, kLevelBlockCells> seen{};
    int groups = 0;
    for (int start = 0; start < kLevelBlockCells; ++start) {
        int kind = kLevelLayouts[level - 1][start];
        if (!kind || seen[start]) continue;
        ++groups;
        std::vector<int> stack{start};
        // Cells are marked when pushed, not when popped, so a cell reached from two neighbours
        // enters the stack once.
        seen[start] = true;
        while (!stack.empty()) {
            int at = stack.back();
            stack.pop_back();
            for (Cell n : around(at / 9, at % 9)) {
                int idx = n.row * 9 + n.col;
                // The range test must come first: it guards both array reads. Cell (16, 6) passes
                // the neighbour bounds but has index 150, one past the block.
                if (idx < kLevelBlockCells && !seen[idx] && kLevelLayouts[level - 1][idx] == kind) {
                    seen[idx] = true;
                    stack.push_back(idx);
                }
            }
        }
    }
    return groups;
}

// Gives one character per cell, which holds because the kinds are single digits.
std::string rowText(int level, int row) {
    std::string s;
    for (int c = 0; c < 9; ++c) s += char('0' + levelCell(level, row, c));
    return s;
}

}  // namespace

TEST(LevelTable, RowCountsByBandAndEmptyTail) {
    for (int level = 1; level <= 100; ++level) {
        // Levels 76 to 100 expect 0 rows, so the loop below starts at cell 0 and demands a wholly
        // empty block. For level 1 it starts at cell 81.
        int expected = level <= 25 ? 9 : level <= 50 ? 10 : level <= 70 ? 11 : level <= 75 ? 12 : 0;
        EXPECT_EQ(levelRowCount(level), expected) << "level " << level;
        for (int i = expected * 9; i < kLevelBlockCells; ++i)
            EXPECT_EQ(kLevelLayouts[level - 1][i], 0) << "level " << level << " cell " << i;
    }
    EXPECT_EQ(levelRowCount(0), 0);
    EXPECT_EQ(levelRowCount(101), 0);
    EXPECT_EQ(levelCell(0, 0, 0), 0);
    EXPECT_EQ(levelCell(101, 0, 0), 0);
    EXPECT_EQ(levelCell(1, 17, 0), 0);  // past the 150 cells of a block
    // Column 9 needs its own check: as a plain index it would land on the first cell of row 1.
    EXPECT_EQ(levelCell(1, 0, 9), 0);
}

TEST(LevelTable, LastOccupiedRowAndValues) {
    for (int level = 1; level <= kPlayableLevels; ++level) {
        // From level 51 on this is one less than the last counted row: levels 51 to 70 have 11
        // rows but end at row 9, and levels 71 to 75 have 12 but end at row 10.
        int expected = level <= 25 ? 8 : level <= 70 ? 9 : 10;
        EXPECT_EQ(lastOccupiedRow(level), expected) << "level " << level;
        for (int i = 0; i < kLevelBlockCells; ++i) {
            int v = kLevelLayouts[level - 1][i];
            EXPECT_TRUE(v >= 0 && v <= 6) << "level " << level << " cell " << i << " holds " << v;
        }
    }
}

TEST(LevelTable, TopRowNeverEmptyAndFullInFortyTwoLevels) {
    int full = 0;
    for (int level = 1; level <= kPlayableLevels; ++level) {
        int inRow0 = 0;
        for (int c = 0; c < 9; ++c) inRow0 += levelCell(level, 0, c) != 0;
        EXPECT_GT(inRow0, 0) << "level " << level;
        full += inRow0 == 9;
    }
    EXPECT_EQ(full, 42);
}

TEST(LevelTable, OddRowsLeaveTheNinthCellEmptySaveLevel68) {
    for (int level = 1; level <= kPlayableLevels; ++level)
        for (int r = 1; r < levelRowCount(level); r += 2) {
            int v = levelCell(level, r, 8);
            if (level == 68 && r == 7) {
                EXPECT_EQ(v, 6);
            } else {
                EXPECT_EQ(v, 0) << "level " << level << " row " << r;
            }
        }
}

TEST(LevelTable, BubbleCountsAndTotal) {
    int total = 0;
    for (int level = 1; level <= kPlayableLevels; ++level) {
        int n = bubbleCount(level);
        total += n;
        // The strict bounds skip levels 5 and 75, which makes them the sole holders of the minimum
        // 45 and the maximum 88.
        if (level != 5) {
            EXPECT_GT(n, 45) << "level " << level;
        }
        if (level != 75) {
            EXPECT_LT(n, 88) << "level " << level;
        }
    }
    EXPECT_EQ(bubbleCount(5), 45);
    EXPECT_EQ(bubbleCount(75), 88);
    EXPECT_EQ(bubbleCount(1), 62);
    EXPECT_EQ(total, 5169);
}

TEST(LevelTable, ColoursPerLevel) {
    for (int level = 1; level <= kPlayableLevels; ++level) {
        std::set<int> kinds;
        for (int i = 0; i < kLevelBlockCells; ++i)
            if (int v = kLevelLayouts[level - 1][i]) kinds.insert(v);
        // Levels 2 and 23 lack kind 4. Comparing whole sets catches a missing kind as well as an
        // extra one.
        std::set<int> expected = (level == 2 || level == 23) ? std::set<int>{1, 2, 3, 5, 6}
                                                             : std::set<int>{1, 2, 3, 4, 5, 6};
        EXPECT_EQ(kinds, expected) << "level " << level;
    }
}

TEST(LevelTable, EveryBubbleHangsFromTheTopRow) {
    for (int level = 1; level <= kPlayableLevels; ++level) {
        std::array<bool, kLevelBlockCells> reached{};
        std::vector<int> stack;
        // The fill starts from all occupied top cells at once; in row 0 the column is also the
        // index. Unlike groupCount it ignores colour, since any bubble can hold another.
        for (int c = 0; c < 9; ++c)
            if (levelCell(level, 0, c)) reached[c] = true, stack.push_back(c);
        while (!stack.empty()) {
            int at = stack.back();
            stack.pop_back();
            for (Cell n : around(at / 9, at % 9)) {
                int idx = n.row * 9 + n.col;
                if (idx < kLevelBlockCells && !reached[idx] && kLevelLayouts[level - 1][idx]) {
                    reached[idx] = true;
                    stack.push_back(idx);
                }
            }
        }
        for (int i = 0; i < kLevelBlockCells; ++i)
            if (kLevelLayouts[level - 1][i]) {
                EXPECT_TRUE(reached[i]) << "level " << level << " row " << i / 9 << " col " << i % 9 << " is loose";
            }
    }
}

// Samples the first and last rows of bands, including the counted but empty rows 10 of level 51
// and 11 of level 71.
TEST(LevelTable, FixedLayouts) {
    struct Row {
        int level, row;
        const char* text;
    };
    const Row rows[] = {
        {1, 0, "222222222"},  {1, 8, "002555200"},  {26, 0, "555266222"}, {26, 9, "555225550"},
        {51, 0, "011261660"}, {51, 9, "003005000"}, {51, 10, "000000000"}, {71, 0, "011222110"},
        {71, 10, "000020000"}, {71, 11, "000000000"}, {75, 0, "066515660"}, {75, 10, "441161144"},
    };
    for (const Row& r : rows) EXPECT_EQ(rowText(r.level, r.row), r.text) << "level " << r.level << " row " << r.row;
}

// Each theme grows harder: its last level has more groups to break up than its first, and the
// trend through the theme rises (rank correlation of group count with position well above zero).
TEST(LevelTable, ThemesGrowHarder) {
    for (int theme = 1; theme <= 3; ++theme) {
        std::vector<int> g;
        for (int i = 1; i <= 25; ++i) g.push_back(groupCount(25 * (theme - 1) + i));
        EXPECT_LT(g.front(), g.back()) << "theme " << theme;
        // Spearman's rho with average ranks for ties.
        std::vector<double> rank(25);
        for (int i = 0; i < 25; ++i) {
            int less = 0, equal = 0;
            for (int j = 0; j < 25; ++j) less += g[j] < g[i], equal += g[j] == g[i];
            // Tied values share the mean of the places they fill, and equal includes the value
            // itself. With 3 smaller values and 2 equal ones the rank is 3 + 1.5 = 4.5, the middle
            // of places 4 and 5. Dividing by 2.0 keeps the half.
            rank[i] = less + (equal + 1) / 2.0;
        }
        // Both ranks and positions run over 1 to 25, and averaging ties keeps the sum, so 13 is
        // the mean of each.
        double mean = 13, num = 0, den1 = 0, den2 = 0;
        for (int i = 0; i < 25; ++i) {
            num += (rank[i] - mean) * (i + 1 - mean);
            den1 += (rank[i] - mean) * (rank[i] - mean);
            den2 += (i + 1 - mean) * (i + 1 - mean);
        }
        EXPECT_GT(num / std::sqrt(den1 * den2), 0.7) << "theme " << theme;
    }
}
