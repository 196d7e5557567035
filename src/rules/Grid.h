// The field's grid: 20 rows by 9 columns in a hexagonal packing (odd rows shifted half a bubble to the
// right), the conversion between cells and screen points, and the neighbour queries that snapping,
// matching and falling are built on.
//
// The field offset "highcol" (pixels the field has been lowered since the level began) lives in the
// store; the named conversions read it there on every call. The ...At() forms take it as an argument so
// the rules can be tested and run without the store.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fw/Types.h"

struct RowCol {
    int32_t row = 0;
    int32_t col = 0;
    constexpr RowCol() = default;
    constexpr RowCol(int32_t r, int32_t c) : row(r), col(c) {}
    bool operator==(const RowCol& o) const { return row == o.row && col == o.col; }
    bool operator!=(const RowCol& o) const { return !(*this == o); }
};

// For test failure messages: "(row, col)".
template <class Stream>
Stream& operator<<(Stream& os, const RowCol& rc) {
    os << "(" << rc.row << ", " << rc.col << ")";
    return os;
}

namespace grid {
constexpr int kRows = 20;
constexpr int kCols = 9;
constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 800;
constexpr int kBubbleDiameter = 46;  // also the column pitch
constexpr int kBubbleRadius = 23;    // also the shift of odd rows
constexpr int kFirstColumnX = 69;
constexpr double kRowFactor = 0.8657598394923444;
constexpr double kRowPitch = 39.82495261664784;  // 46 * kRowFactor
}  // namespace grid

// The store key of the field offset, and the most it can meaningfully hold (the whole field's height).
constexpr const char* kHighColKey = "highcol";
constexpr int kMostHighCol = grid::kRows * grid::kBubbleDiameter;

// The centre of a cell on the screen, for a given field offset: x in integers; y in double precision,
// narrowed to float at the end. (Inline: snapping measures against it many times a forecast.)
inline fw::Vec2 cellCentreAt(int row, int col, int highcol) {
    using namespace grid;
    int x = kBubbleDiameter * col + kBubbleRadius * (row % 2) + kFirstColumnX;
    double y = double(kScreenHeight) - (double(kBubbleDiameter * row) * kRowFactor + kBubbleRadius) - kBubbleDiameter -
               highcol;
    return fw::Vec2(float(x), float(y));
}
// The cell nearest to a point, with x taken as 46 less than the point's own x (callers pass x - 46).
RowCol rowColAt(int x, int y, int highcol);

// The same conversions, reading "highcol" from the store.
fw::Vec2 getPosByRowAndCol(int row, int col);
RowCol GetRowColByPos(int x, int y);

inline bool IsValidPos(int row, int col) { return row >= 0 && row < grid::kRows && col >= 0 && col < grid::kCols; }
// Append the on-grid neighbours of a cell: left, right, then the rows above and below (see Grid.cpp).
// Nothing is appended for a cell off the grid. Matching uses GetAround, the fall test GetAround2; the two
// give the same cells in the same order.
void GetAround(int row, int col, std::vector<RowCol>& out);
void GetAround2(int row, int col, std::vector<RowCol>& out);

// The same neighbours without a list to fill, for the flood fills and the autoplayer's forecasts, which
// ask thousands of times a landing: a fixed entry per cell, worked out once.
struct CellNeighbours {
    RowCol cells[6];
    int count = 0;
    const RowCol* begin() const { return cells; }
    const RowCol* end() const { return cells + count; }
};
namespace grid {
extern const std::array<CellNeighbours, kRows * kCols + 1> kNeighbourTable;  // the last entry is empty
}
// The on-grid neighbours of a cell in the order of GetAround; none for a cell off the grid.
inline const CellNeighbours& cellNeighbours(int row, int col) {
    return grid::kNeighbourTable[IsValidPos(row, col) ? row * grid::kCols + col : grid::kRows * grid::kCols];
}

// "highcol" from the store (0 when never written).
int getHighCol();
// Stores max(value, 0) under "highcol" and flushes at once.
void storeHighCol(int value);
