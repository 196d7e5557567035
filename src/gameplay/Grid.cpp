#include "gameplay/Grid.h"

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
void appendIfValid(int row, int col, std::vector<RowCol>& out) {
    if (IsValidPos(row, col)) out.emplace_back(row, col);
}

// Left, right; then for an odd row the cells straight above and below followed by those up-right and
// down-right; for an even row those up-left and down-left followed by straight above and below.
void around(int r, int c, std::vector<RowCol>& out) {
    if (!IsValidPos(r, c)) return;
    if (c > 0) appendIfValid(r, c - 1, out);
    if (c < kCols - 1) appendIfValid(r, c + 1, out);
    if (r % 2 == 1) {
        appendIfValid(r - 1, c, out);
        appendIfValid(r + 1, c, out);
        if (c < kCols - 1) {
            appendIfValid(r - 1, c + 1, out);
            appendIfValid(r + 1, c + 1, out);
        }
    } else {
        if (c > 0) {
            appendIfValid(r - 1, c - 1, out);
            appendIfValid(r + 1, c - 1, out);
        }
        appendIfValid(r - 1, c, out);
        appendIfValid(r + 1, c, out);
    }
}
}  // namespace

void GetAround(int row, int col, std::vector<RowCol>& out) { around(row, col, out); }
void GetAround2(int row, int col, std::vector<RowCol>& out) { around(row, col, out); }
