// The field's rules on plain data: groups, loose clusters, snapping, the next colour, score and the
// flight geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "rules/BoardRules.h"

namespace {

// A field from rows of digits ('.' or '0' = free), row 0 first.
FieldGrid field(const std::vector<std::string>& rows) {
    FieldGrid f;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] >= '1' && rows[r][c] <= '6') f.set(int(r), int(c), rows[r][c] - '0');
    return f;
}

TEST(BoardRules, GroupIsFoundBreadthFirstInNeighbourOrder) {
    const FieldGrid f = field({
        "111......",
        ".1.......",
        "..1......",
        "2........",
    });
    // From (0, 1): left, right, then (1, 0) is free, (1, 1) matches; from (1, 1) on (odd row): (2, 1) is
    // free, (2, 2) matches.
    EXPECT_EQ(findSameGroup(f, {0, 1}), (std::vector<RowCol>{{0, 1}, {0, 0}, {0, 2}, {1, 1}, {2, 2}}));
    EXPECT_EQ(findSameGroup(f, {3, 0}), (std::vector<RowCol>{{3, 0}}));
    EXPECT_TRUE(findSameGroup(f, {5, 5}).empty());   // free cell
    EXPECT_TRUE(findSameGroup(f, {20, 0}).empty());  // off the grid
}

TEST(BoardRules, OnlyGroupsOfThreeOrMoreBurst) {
    const FieldGrid two = field({"33.......", "........."});
    EXPECT_TRUE(findBurstGroup(two, {0, 0}).empty());
    const FieldGrid three = field({"333......"});
    EXPECT_EQ(findBurstGroup(three, {0, 2}).size(), 3u);
    const FieldGrid six = field({"444444..."});
    EXPECT_EQ(findBurstGroup(six, {0, 5}).size(), 6u);
}

TEST(BoardRules, LooseCells) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<RowCol> loose;
    };
    const Case cases[] = {
        {"everything hangs", {"12.......", "3........", "4........"}, {}},
        {"a cluster touching only itself",
         {"1........", "2........", ".........", "..56.....", "..6......"},
         {{3, 2}, {3, 3}, {4, 2}}},
        {"row 0 empty: everything falls", {".........", "12.......", "3........"}, {{1, 0}, {1, 1}, {2, 0}}},
        {"held through other colours", {"......1..", "......2..", "......3..", ".....4..."}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(findLooseCells(field(c.rows)), c.loose) << c.name;
}

TEST(BoardRules, SnapTieGoesToTheEarlierNeighbour) {
    // Straight below (4, 3), centre x = 207: (5, 2) at x = 184 and (5, 3) at x = 230 are equally far.
    FieldGrid f;
    f.set(4, 3, 2);
    const fw::Vec2 hit = cellCentreAt(4, 3, 0);
    ASSERT_EQ(hit.x, 207.f);
    const RowCol hitCell(4, 3);
    EXPECT_EQ(chooseSnapCell(f, 207, int(hit.y) - 30, &hitCell, 0), RowCol(5, 2));
    f.set(5, 2, 1);
    EXPECT_EQ(chooseSnapCell(f, 207, int(hit.y) - 30, &hitCell, 0), RowCol(5, 3));
}

TEST(BoardRules, SnapStaysBesideTheHitBubble) {
    // However deep the bubble went in its last step, it snaps next to the bubble it touched.
    FieldGrid f;
    f.set(0, 4, 1);
    const RowCol hitCell(0, 4);
    const RowCol got = chooseSnapCell(f, 253, 600, &hitCell, 0);
    std::vector<RowCol> around;
    GetAround(0, 4, around);
    EXPECT_NE(std::find(around.begin(), around.end(), got), around.end());
}

TEST(BoardRules, SnapNeverTakesAnOccupiedCell) {
    // The hit bubble's neighbours all taken: the nearest free cell instead of the hit cell itself.
    FieldGrid f = field({
        ".111.....",
        "1111.....",
        ".111.....",
    });
    const RowCol hitCell(1, 1);
    const fw::Vec2 at = cellCentreAt(1, 1, 0);
    const RowCol got = chooseSnapCell(f, int(at.x), int(at.y), &hitCell, 0);
    EXPECT_TRUE(IsValidPos(got.row, got.col));
    EXPECT_FALSE(f.occupied(got.row, got.col));
    EXPECT_EQ(got, nearestFreeCell(f, int(at.x), int(at.y), 0));
    // Crossing the top line right beside a row-0 bubble names that bubble's cell: a free one is taken.
    FieldGrid top = field({"....1...."});
    const fw::Vec2 c = cellCentreAt(0, 4, 0);
    const RowCol topCell = chooseSnapCell(top, int(c.x) + 5, 745, nullptr, 0);
    EXPECT_FALSE(top.occupied(topCell.row, topCell.col));
    EXPECT_EQ(topCell, RowCol(0, 5));
    // Without a conflict the top line keeps the nearest cell by position.
    EXPECT_EQ(chooseSnapCell(FieldGrid(), int(c.x), 745, nullptr, 0), RowCol(0, 4));
}

TEST(BoardRules, SnapDistancePrecision) {
    // Single-precision differences, the sum of squares in double, narrowed to float.
    const fw::Vec2 centre(184.f, 691.175f);
    const float dx = 207.f - centre.x, dy = 650.f - centre.y;
    EXPECT_EQ(snapDistance(207, 650, centre), float(double(dx) * dx + double(dy) * dy));
}

TEST(BoardRules, NextKindWalksFromTheNewestBubble) {
    struct Case {
        std::vector<int> kinds;  // oldest first
        std::vector<int> draws;
        int expected;
        size_t drawsUsed;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, {6}, 4, 1},           // 6 % 4 == 2 stops at once on the newest
        {{1, 2, 3, 4}, {0, 1, 2}, 2, 3},     // third newest
        {{1, 2, 3, 4}, {0, 1, 3, 5}, 1, 4},  // nobody stops the walk: the oldest
        {{5}, {7}, 5, 1},
        {{}, {}, 0, 0},  // empty field
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        size_t used = 0;
        const int got = pickNextKind(c.kinds, [&] { return c.draws.at(used++); });
        EXPECT_EQ(got, c.expected) << "case " << i;
        EXPECT_EQ(used, c.drawsUsed) << "case " << i;
    }
}

TEST(BoardRules, ScoringExample) {
    int combo = 0, score = 0;
    score += burstScore(3, combo) + 2 * kFallScore;
    combo = comboAfter(3, combo);
    EXPECT_EQ(score, 100);
    EXPECT_EQ(combo, 1);
    EXPECT_EQ(burstScore(4, combo), 60);
    combo = comboAfter(4, combo);
    EXPECT_EQ(combo, 2);
    EXPECT_EQ(burstScore(0, combo), 0);
    EXPECT_EQ(comboAfter(0, combo), 0);
    EXPECT_EQ(burstScore(6, 0), 60);
}

TEST(BoardRules, FallDurations) {
    EXPECT_FLOAT_EQ(fallSeconds(500.f), 1.0f);
    EXPECT_FLOAT_EQ(fallSeconds(200.f), 0.5f);
}

TEST(BoardRules, Aiming) {
    EXPECT_EQ(aimRotation(240, 600), 0.f);
    EXPECT_LT(aimRotation(100, 600), 0.f);
    EXPECT_GT(aimRotation(400, 600), 0.f);
    EXPECT_NEAR(aimRotation(0, 215), -59.74356f, 1e-3f);  // atan2(140, 240) in degrees, minus 90
    // Below the aim centre the cannon still follows.
    EXPECT_NEAR(aimRotation(240, 0), -180.f, 1e-3f);
}

TEST(BoardRules, FlightGeometry) {
    EXPECT_EQ(unitDirection({240, 115}, {240, 600}), fw::Vec2(0, 1));
    const fw::Vec2 flat = unitDirection({240, 115}, {0, 215});
    EXPECT_NEAR(flat.y, 100.f / 260.f, 1e-6f);
    EXPECT_TRUE(pastSideWall(68.9f));
    EXPECT_FALSE(pastSideWall(69.f));
    EXPECT_FALSE(pastSideWall(411.f));
    EXPECT_TRUE(pastSideWall(411.1f));
    EXPECT_TRUE(aboveTopLine(731.5f, 0));
    EXPECT_FALSE(aboveTopLine(731.f, 0));
    EXPECT_TRUE(aboveTopLine(640.f, 92));
    // Exactly 46 apart does not touch.
    EXPECT_FALSE(circlesTouch({100, 100}, 23, {146, 100}, 23));
    EXPECT_TRUE(circlesTouch({100, 100}, 23, {145.99f, 100}, 23));
}

}  // namespace
