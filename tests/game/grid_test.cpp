// The field's grid: cell centres, the way back from a point to its cell, the grid's bounds, the
// neighbour orders and the stored field offset.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "fw/Store.h"
#include "rules/Grid.h"

namespace {

class GridTest : public ::testing::Test {
protected:
    void SetUp() override { fw::Store::instance().clear(); }
    void TearDown() override { fw::Store::instance().clear(); }
};

struct CentreCase {
    int row, col, highcol;
    float x, y;
};

TEST_F(GridTest, CellCentres) {
    const CentreCase cases[] = {
        {0, 0, 0, 69.f, 731.f},       {0, 8, 0, 437.f, 731.f},     {1, 0, 0, 92.f, 691.175f},
        {1, 8, 0, 460.f, 691.175f},   {19, 8, 0, 460.f, -25.674f}, {12, 4, 0, 253.f, 253.1006f},
        {13, 4, 0, 276.f, 213.2756f}, {0, 0, 92, 69.f, 639.f},     {1, 8, 92, 460.f, 599.175f},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell (" << c.row << ", " << c.col << ") highcol " << c.highcol);
        fw::Store::instance().setInt(kHighColKey, c.highcol);
        const fw::Vec2 p = getPosByRowAndCol(c.row, c.col);
        EXPECT_EQ(p.x, c.x);
        EXPECT_NEAR(p.y, c.y, 0.0005f);
        EXPECT_EQ(p, cellCentreAt(c.row, c.col, c.highcol));
    }
}

TEST_F(GridTest, RowHeightIsComputedInDoublePrecision) {
    // The y of every row is the double-precision value narrowed once; a float chain drifts off it.
    for (int row = 0; row < grid::kRows; ++row) {
        const double y = 800.0 - (double(46 * row) * 0.8657598394923444 + 23) - 46 - 138;
        EXPECT_EQ(cellCentreAt(row, 0, 138).y, float(y)) << "row " << row;
    }
}

TEST_F(GridTest, EveryCentreMapsBackToItsCell) {
    for (int highcol : {0, 46, 92, 322}) {
        fw::Store::instance().setInt(kHighColKey, highcol);
        for (int r = 0; r < grid::kRows; ++r) {
            for (int c = 0; c < grid::kCols; ++c) {
                const fw::Vec2 p = getPosByRowAndCol(r, c);
                EXPECT_EQ(GetRowColByPos(int(p.x) - 46, int(p.y)), RowCol(r, c))
                    << "cell (" << r << ", " << c << ") highcol " << highcol;
            }
        }
    }
}

TEST_F(GridTest, PointToCellTruncatesTowardsZero) {
    // Above row 0 and left of column 0 the formulas give small negative fractions, which truncate to 0.
    EXPECT_EQ(rowColAt(29 - 46, 770, 0), RowCol(0, 0));
    // The x shift of one column: a caller that forgets the 46 lands one column to the right.
    EXPECT_EQ(rowColAt(69, 731, 0), RowCol(0, 1));
    // Far below the field the result lies off the grid.
    EXPECT_FALSE(IsValidPos(rowColAt(200, -200, 0).row, 0));
}

TEST_F(GridTest, ValidPositions) {
    const std::tuple<int, int, bool> cases[] = {{19, 8, true}, {0, 0, true},   {20, 0, false},
                                                {0, 9, false}, {-1, 0, false}, {0, -1, false}};
    for (auto [r, c, valid] : cases) EXPECT_EQ(IsValidPos(r, c), valid) << r << ", " << c;
}

TEST_F(GridTest, NeighbourOrders) {
    struct Case {
        RowCol cell;
        std::vector<RowCol> around;
    };
    const Case cases[] = {
        {{0, 0}, {{0, 1}, {1, 0}}},
        {{0, 8}, {{0, 7}, {1, 7}, {1, 8}}},
        {{1, 8}, {{1, 7}, {0, 8}, {2, 8}}},
        {{1, 0}, {{1, 1}, {0, 0}, {2, 0}, {0, 1}, {2, 1}}},
        {{2, 4}, {{2, 3}, {2, 5}, {1, 3}, {3, 3}, {1, 4}, {3, 4}}},
        {{3, 4}, {{3, 3}, {3, 5}, {2, 4}, {4, 4}, {2, 5}, {4, 5}}},
        {{19, 0}, {{19, 1}, {18, 0}, {18, 1}}},
        {{20, 0}, {}},
        {{0, -1}, {}},
    };
    for (const Case& c : cases) {
        std::vector<RowCol> a, b;
        GetAround(c.cell.row, c.cell.col, a);
        GetAround2(c.cell.row, c.cell.col, b);
        EXPECT_EQ(a, c.around) << "cell (" << c.cell.row << ", " << c.cell.col << ")";
        EXPECT_EQ(b, c.around) << "cell (" << c.cell.row << ", " << c.cell.col << ")";
    }
}

TEST_F(GridTest, NeighboursAppendToWhatIsThere) {
    std::vector<RowCol> out{{7, 7}};
    GetAround(0, 0, out);
    EXPECT_EQ(out, (std::vector<RowCol>{{7, 7}, {0, 1}, {1, 0}}));
}

TEST_F(GridTest, StoredFieldOffset) {
    EXPECT_EQ(getHighCol(), 0);  // never written
    const uint64_t flushes = fw::Store::instance().flushCount();
    storeHighCol(-46);
    EXPECT_EQ(fw::Store::instance().getInt(kHighColKey, -1), 0);
    EXPECT_EQ(fw::Store::instance().flushCount(), flushes + 1);
    storeHighCol(92);
    EXPECT_EQ(getHighCol(), 92);
}

}  // namespace
