#include "rules/Grid.h"

#include <algorithm>
#include <array>

#include "fw/Store.h"

using namespace grid;

RowCol rowColAt(int x, int y, int highcol) {
    // The distance below the top line in single precision, truncated towards zero...
    float tf = float(kScreenHeight) - float(y) - float(kBubbleDiameter) - float(highcol);
    int t = int(tf);
    // ...then row and column in double precision, each truncated towards zero.
    int row = int(double(t - kBubbleRadius) / kRowPitch + 0.5);
    int col = int(double(x - kBubbleRadius * (row % 2) - kBubbleRadius) / double(kBubbleDiameter) + 0.5);
    return RowCol(row, col);
}

// Held to the field's own height: a stored value outside it cannot push the field away or overflow.
int getHighCol() { return std::clamp(fw::Store::instance().getInt(kHighColKey, 0), 0, kMostHighCol); }

void storeHighCol(int value) {
    fw::Store& store = fw::Store::instance();
    store.setInt(kHighColKey, value < 0 ? 0 : value);
    store.flush();
}

fw::Vec2 getPosByRowAndCol(int row, int col) { return cellCentreAt(row, col, getHighCol()); }

RowCol GetRowColByPos(int x, int y) { return rowColAt(x, y, getHighCol()); }

namespace {
// Left, right; then for an odd row the cells straight above and below followed by those up-right and
// down-right; for an even row those up-left and down-left followed by straight above and below.
constexpr CellNeighbours neighboursOf(int r, int c) {
    CellNeighbours n;
    auto addIfValid = [&n](int row, int col) {
        if (row >= 0 && row < kRows && col >= 0 && col < kCols) n.cells[n.count++] = RowCol(row, col);
    };
    if (c > 0) addIfValid(r, c - 1);
    if (c < kCols - 1) addIfValid(r, c + 1);
    if (r % 2 == 1) {
        addIfValid(r - 1, c);
        addIfValid(r + 1, c);
        if (c < kCols - 1) {
            addIfValid(r - 1, c + 1);
            addIfValid(r + 1, c + 1);
        }
    } else {
        if (c > 0) {
            addIfValid(r - 1, c - 1);
            addIfValid(r + 1, c - 1);
        }
        addIfValid(r - 1, c);
        addIfValid(r + 1, c);
    }
    return n;
}

constexpr std::array<CellNeighbours, kRows * kCols + 1> neighbourTable() {
    std::array<CellNeighbours, kRows * kCols + 1> t{};
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) t[size_t(row * kCols + col)] = neighboursOf(row, col);
    return t;
}

void around(int r, int c, std::vector<RowCol>& out) {
    const CellNeighbours& n = cellNeighbours(r, c);
    out.insert(out.end(), n.begin(), n.end());
}
}  // namespace

// A constant initialiser: filled before any code runs, so there is no start-up order to mind.
const std::array<CellNeighbours, kRows* kCols + 1> grid::kNeighbourTable = neighbourTable();

void GetAround(int row, int col, std::vector<RowCol>& out) { around(row, col, out); }
void GetAround2(int row, int col, std::vector<RowCol>& out) { around(row, col, out); }
