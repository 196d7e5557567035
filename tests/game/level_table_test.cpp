// The built-in levels: each one read from its file by the game's own reader and held to the format's
// rules and to the facts every designed layout obeys (per level), and the one place that pins the
// totals of the designed set.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "rules/BoardRules.h"
#include "rules/LevelFormat.h"
#include "rules/Levels.h"
#include "rules/Themes.h"

namespace {

constexpr int kCells = levels::kLayoutCells;

int cellOf(int level, int i) { return levels::levelCell(level, i / 9, i % 9); }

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
    for (int i = 0; i < kCells; ++i) n += cellOf(level, i) != 0;
    return n;
}

int lastOccupiedRow(int level) {
    int last = -1;
    for (int i = 0; i < kCells; ++i)
        if (cellOf(level, i) != 0) last = i / 9;
    return last;
}

// Number of same-coloured connected groups: how many pieces the player has to break up.
int groupCount(int level) {
    std::array<bool, kCells> seen{};
    int groups = 0;
    for (int start = 0; start < kCells; ++start) {
        int kind = cellOf(level, start);
        if (!kind || seen[start]) continue;
        ++groups;
        std::vector<int> stack{start};
        seen[start] = true;
        while (!stack.empty()) {
            int at = stack.back();
            stack.pop_back();
            for (Cell n : around(at / 9, at % 9)) {
                int idx = n.row * 9 + n.col;
                if (idx < kCells && !seen[idx] && cellOf(level, idx) == kind) {
                    seen[idx] = true;
                    stack.push_back(idx);
                }
            }
        }
    }
    return groups;
}

std::string rowText(int level, int row) {
    std::string s;
    for (int c = 0; c < 9; ++c) s += char('0' + levels::levelCell(level, row, c));
    return s;
}

std::string levelFile(int level) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.txt", level);
    return std::string(QV_RESOURCES) + "/levels/" + name;
}

}  // namespace

// ----- every level

TEST(BuiltinLevels, EachIsItsFileAndKeepsTheFormatsRules) {
    ASSERT_GT(levels::builtinCount(), 0);
    for (int level = 1; level <= levels::builtinCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelLayout file, table;
        std::string error;
        ASSERT_TRUE(levelformat::loadLevelFile(levelFile(level), file, error)) << error;
        ASSERT_TRUE(levels::layoutOf(level, table));
        EXPECT_EQ(file.rows, table.rows);
        EXPECT_EQ(file.cells, table.cells);
        EXPECT_TRUE(levelformat::checkLayout(table, "level", error)) << error;
        // Its share code gives it back.
        LevelLayout decoded;
        ASSERT_TRUE(levelformat::decodeCode(levelformat::encodeCode(table), decoded, error)) << error;
        EXPECT_EQ(decoded, table);
    }
    char after[16];
    std::snprintf(after, sizeof after, "%03d.txt", levels::builtinCount() + 1);
    EXPECT_FALSE(std::ifstream(std::string(QV_RESOURCES) + "/levels/" + after)) << "a level file no theme holds";
}

TEST(BuiltinLevels, EveryBubbleHangsFromTheTopRowAndRowsEndInTheirTheme) {
    for (int level = 1; level <= levels::builtinCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        FieldGrid field;
        for (int r = 0; r < levels::levelRowCount(level); ++r)
            for (int c = 0; c < 9; ++c)
                if (int k = levels::levelCell(level, r, c)) field.set(r, c, k);
        EXPECT_TRUE(findLooseCells(field).empty());
        EXPECT_GE(levels::levelRowCount(level), 1);
        EXPECT_LE(levels::levelRowCount(level), rules::kMaxLevelRows);
        EXPECT_NE(themes::themeOfLevel(level), 0);
    }
    EXPECT_EQ(levels::levelRowCount(0), 0);
    EXPECT_EQ(levels::levelRowCount(levels::builtinCount() + 1), 0);
    EXPECT_EQ(levels::levelCell(0, 0, 0), 0);
    EXPECT_EQ(levels::levelCell(1, rules::kMaxLevelRows, 0), 0);
    EXPECT_EQ(levels::levelCell(1, 0, 9), 0);
}

TEST(Themes, FollowOnFromEachOtherAndNameTheirPicturesAndBand) {
    ASSERT_GE(themes::count(), 1);
    int next = 1;
    for (int t = 1; t <= themes::count(); ++t) {
        SCOPED_TRACE("theme " + std::to_string(t));
        const themes::Theme* theme = themes::theme(t);
        ASSERT_TRUE(theme);
        EXPECT_EQ(theme->first, next);
        EXPECT_GE(theme->last, theme->first);
        next = theme->last + 1;
        EXPECT_STRNE(theme->background, "");
        EXPECT_STRNE(theme->music, "");
        EXPECT_STRNE(theme->page, "");
        EXPECT_GE(theme->band, 1);
        EXPECT_LE(theme->band, rules::kStarBandCount);
        EXPECT_EQ(themes::themeOfLevel(theme->first), t);
        EXPECT_EQ(themes::themeOfLevel(theme->last), t);
    }
    EXPECT_EQ(themes::lastLevel(), levels::builtinCount());
    EXPECT_EQ(themes::theme(0), nullptr);
    EXPECT_EQ(themes::theme(themes::count() + 1), nullptr);
    EXPECT_EQ(themes::themeOfLevel(themes::lastLevel() + 1), 0);
}

// ----- the shipped set: its totals, pinned here and nowhere else

// The one case that holds the shipped levels' totals on purpose (how many levels, which theme holds each,
// their rows and bubbles): every other test reads them from the level and theme tables. Adding a level
// or a theme fails here alone; bring this pin up to the new set.
TEST(ShippedLevels, PinnedTotals) {
    ASSERT_EQ(levels::builtinCount(), 75) << "the shipped set changed: update this pin";
    ASSERT_EQ(themes::count(), 3) << "the shipped themes changed: update this pin";
    int total = 0, full = 0;
    for (int level = 1; level <= 75; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_EQ(themes::themeOfLevel(level), (level - 1) / 25 + 1);
        EXPECT_EQ(levels::levelRowCount(level), level <= 25 ? 9 : level <= 50 ? 10 : level <= 70 ? 11 : 12);
        EXPECT_EQ(lastOccupiedRow(level), level <= 25 ? 8 : level <= 70 ? 9 : 10);
        const int n = bubbleCount(level);
        total += n;
        if (level != 5) {
            EXPECT_GT(n, 45);
        }
        if (level != 75) {
            EXPECT_LT(n, 88);
        }
        int inRow0 = 0;
        for (int c = 0; c < 9; ++c) inRow0 += levels::levelCell(level, 0, c) != 0;
        full += inRow0 == 9;
        for (int r = 1; r < levels::levelRowCount(level); r += 2)
            EXPECT_EQ(levels::levelCell(level, r, 8), level == 68 && r == 7 ? 6 : 0) << "row " << r;
        std::set<int> kinds;
        for (int i = 0; i < kCells; ++i)
            if (int v = cellOf(level, i)) kinds.insert(v);
        const std::set<int> expected =
            (level == 2 || level == 23) ? std::set<int>{1, 2, 3, 5, 6} : std::set<int>{1, 2, 3, 4, 5, 6};
        EXPECT_EQ(kinds, expected);
    }
    EXPECT_EQ(bubbleCount(5), 45);
    EXPECT_EQ(bubbleCount(75), 88);
    EXPECT_EQ(bubbleCount(1), 62);
    EXPECT_EQ(total, 5169);
    EXPECT_EQ(full, 42);
}

TEST(DesignedLevels, FixedLayouts) {
    struct Row {
        int level, row;
        const char* text;
    };
    const Row rows[] = {
        {1, 0, "222222222"},   {1, 8, "002555200"},   {26, 0, "555266222"},  {26, 9, "555225550"},
        {51, 0, "011261660"},  {51, 9, "003005000"},  {51, 10, "000000000"}, {71, 0, "011222110"},
        {71, 10, "000020000"}, {71, 11, "000000000"}, {75, 0, "066515660"},  {75, 10, "441161144"},
    };
    for (const Row& r : rows) EXPECT_EQ(rowText(r.level, r.row), r.text) << "level " << r.level << " row " << r.row;
}

// Each theme grows harder: its last level has more groups to break up than its first, and the
// trend through the theme rises (rank correlation of group count with position well above zero).
TEST(DesignedLevels, ThemesGrowHarder) {
    for (int theme = 1; theme <= themes::count(); ++theme) {
        if (themes::levelCount(theme) != 25) continue;  // the designed themes
        std::vector<int> g;
        for (int i = 1; i <= 25; ++i) g.push_back(groupCount(themes::levelOf(theme, i)));
        EXPECT_LT(g.front(), g.back()) << "theme " << theme;
        // Spearman's rho with average ranks for ties.
        std::vector<double> rank(25);
        for (int i = 0; i < 25; ++i) {
            int less = 0, equal = 0;
            for (int j = 0; j < 25; ++j) less += g[j] < g[i], equal += g[j] == g[i];
            rank[i] = less + (equal + 1) / 2.0;
        }
        double mean = 13, num = 0, den1 = 0, den2 = 0;
        for (int i = 0; i < 25; ++i) {
            num += (rank[i] - mean) * (i + 1 - mean);
            den1 += (rank[i] - mean) * (rank[i] - mean);
            den2 += (i + 1 - mean) * (i + 1 - mean);
        }
        EXPECT_GT(num / std::sqrt(den1 * den2), 0.7) << "theme " << theme;
    }
}
