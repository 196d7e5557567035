#include "gameplay/Grid.h"

#include <array>

#include "fw/Store.h"

using namespace grid;

fw::Vec2 cellCentreAt(int row, int col, int highcol) {
    // x in integers; y in double precision, narrowed to float at the end.
    int x = kBubbleDiameter * col + kBubbleRadius * (row % 2) + kFirstColumnX;
    double y = double(kScreenHeight) - (double(kBubbleDiameter * row) * kRowFactor + kBubbleRadius) -
               kBubbleDiameter - highcol;
    return fw::Vec2(float(x), float(y));
}

RowCol rowColAt(int x, int y, int highcol) {
    // The distance below the top line in single precision, truncated towards zero...
    float tf = float(kScreenHeight) - float(y) - float(kBubbleDiameter) - float(highcol);
    int t = int(tf);
    // ...then row and column in double precision, each truncated towards zero.
    int row = int(double(t - kBubbleRadius) / kRowPitch + 0.5);
    int col = int(double(x - kBubbleRadius * (row % 2) - kBubbleRadius) / double(kBubbleDiameter) + 0.5);
    return RowCol(row, col);
}

int getHighCol() { return fw::Store::instance().getInt(kHighColKey, 0); }

void storeHighCol(int value) {
    fw::Store& store = fw::Store::instance();
    store.setInt(kHighColKey, value < 0 ? 0 : value);
    store.flush();
}

fw::Vec2 getPosByRowAndCol(int row, int col) { return cellCentreAt(row, col, getHighCol()); }

RowCol GetRowColByPos(int x, int y) { return rowColAt(x, y, getHighCol()); }

bool IsValidPos(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

namespace {
// The on-grid neighbours of one cell, in the order below.
struct Neighbours {
    RowCol cells[6];
    int count = 0;
    void addIfValid(int row, int col) {
        if (IsValidPos(row, col)) cells[count++] = RowCol(row, col);
    }
};

// Left, right; then for an odd row the cells straight above and below followed by those up-right and
// down-right; for an even row those up-left and down-left followed by straight above and below.
Neighbours neighboursOf(int r, int c) {
    Neighbours n;
    if (c > 0) n.addIfValid(r, c - 1);
    if (c < kCols - 1) n.addIfValid(r, c + 1);
    if (r % 2 == 1) {
        n.addIfValid(r - 1, c);
        n.addIfValid(r + 1, c);
        if (c < kCols - 1) {
            n.addIfValid(r - 1, c + 1);
            n.addIfValid(r + 1, c + 1);
        }
    } else {
        if (c > 0) {
            n.addIfValid(r - 1, c - 1);
            n.addIfValid(r + 1, c - 1);
        }
        n.addIfValid(r - 1, c);
        n.addIfValid(r + 1, c);
    }
    return n;
}

// The flood fills ask for neighbours thousands of times a landing: every cell's list is worked out once.
void around(int r, int c, std::vector<RowCol>& out) {
    if (!IsValidPos(r, c)) return;
    static const std::array<std::array<Neighbours, kCols>, kRows> table = [] {
        std::array<std::array<Neighbours, kCols>, kRows> t{};
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kCols; ++col) t[row][col] = neighboursOf(row, col);
        return t;
    }();
    const Neighbours& n = table[r][c];
    out.insert(out.end(), n.cells, n.cells + n.count);
}
}  // namespace

void GetAround(int row, int col, std::vector<RowCol>& out) { around(row, col, out); }
void GetAround2(int row, int col, std::vector<RowCol>& out) { around(row, col, out); }
