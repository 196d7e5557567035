/*
 * Answers questions about the bubble field without changing it: which bubbles form a group, which
 * hang loose, which cell a landing bubble takes and where a shot ends. The two group searches grow
 * a list that is both queue and result, with CellSet keeping out repeats. The snapping functions
 * compare squared distances to cell centres and fall back to a search of the whole field. The
 * flight simulation advances a point frame by frame until it makes contact or the frame limit is
 * reached.
 */
#include "gameplay/BoardRules.h"

#include <algorithm>
#include <cmath>

using namespace grid;

int FieldGrid::count() const {
    int n = 0;
    for (int8_t k : cells) n += k != kNoBubble;
    return n;
}

namespace {
// Cells already taken into a list, by index (the lists themselves keep the order found).
struct CellSet {
    std::array<bool, kRows * kCols> in{};
    // The index is not checked, so rc must lie on the board.
    bool test(RowCol rc) const { return in[rc.row * kCols + rc.col]; }
    void add(RowCol rc) { in[rc.row * kCols + rc.col] = true; }
};
}  // namespace

std::vector<RowCol> findSameGroup(const FieldGrid& field, RowCol start) {
    std::vector<RowCol> result;
    // An empty or off-board start gives an empty group, and findBurstGroup passes that on.
    if (!IsValidPos(start.row, start.col) || !field.occupied(start.row, start.col)) return result;
    const int k = field.kind(start.row, start.col);
    CellSet seen;
    result.push_back(start);
    seen.add(start);
    std::vector<RowCol> around;
    around.reserve(6);
    // Goes by index and reads the size afresh each pass, because push_back lengthens the list and
    // may move its storage, which would invalidate iterators.
    for (size_t i = 0; i < result.size(); ++i) {
        around.clear();
        GetAround(result[i].row, result[i].col, around);
        for (const RowCol& n : around) {
            if (field.kind(n.row, n.col) == k && !seen.test(n)) {
                seen.add(n);
                result.push_back(n);
            }
        }
    }
    return result;
}

std::vector<RowCol> findBurstGroup(const FieldGrid& field, RowCol start) {
    std::vector<RowCol> group = findSameGroup(field, start);
    // Two matching bubbles give an empty list; three are returned whole.
    if (group.size() <= 2) group.clear();
    return group;
}

std::vector<RowCol> findLooseCells(const FieldGrid& field) {
    std::vector<RowCol> held;
    CellSet seen;
    for (int c = 0; c < kCols; ++c) {
        if (field.occupied(0, c)) {
            held.emplace_back(0, c);
            seen.add(RowCol(0, c));
        }
    }
    // With no seed nothing is held and everything falls; otherwise grow the held set from row 0.
    std::vector<RowCol> around;
    around.reserve(6);
    for (size_t i = 0; i < held.size(); ++i) {
        around.clear();
        GetAround2(held[i].row, held[i].col, around);
        for (const RowCol& n : around) {
            // Kinds play no part here: a bubble is held through a neighbour of any kind.
            if (field.occupied(n.row, n.col) && !seen.test(n)) {
                seen.add(n);
                held.push_back(n);
            }
        }
    }
    // Filled row by row, unlike the held list; row 0 never appears, since its bubbles are all
    // seeds.
    std::vector<RowCol> loose;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (field.occupied(r, c) && !seen.test(RowCol(r, c))) loose.emplace_back(r, c);
    return loose;
}

// The distance stays squared, which is enough for comparing: offsets of 3 and 4 give 25, not 5.
// Any limit set against it must be squared too.
float snapDistance(int x, int y, const fw::Vec2& centre) {
    float dx = float(x) - centre.x;
    float dy = float(y) - centre.y;
    return float(double(dx) * double(dx) + double(dy) * double(dy));
}

RowCol nearestFreeCell(const FieldGrid& field, int x, int y, int highcol) {
    RowCol best(-1, -1);
    float bestDistance = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (field.occupied(r, c)) continue;
            float d = snapDistance(x, y, cellCentreAt(r, c, highcol));
            // The strict comparison lets the first cell found win a tie, so the lower row index,
            // then the lower column, is preferred. A full field leaves the row at -1.
            if (best.row < 0 || d < bestDistance) {
                best = RowCol(r, c);
                bestDistance = d;
            }
        }
    }
    return best;
}

RowCol chooseSnapCell(const FieldGrid& field, int x, int y, const RowCol* hit, int highcol) {
    RowCol result;
    if (!hit) {
        result = rowColAt(x - kBubbleDiameter, y, highcol);
    } else {
        // A squared limit: a neighbour about 1054 units away or farther is not taken.
        float best = 1111000.f;
        // If no free neighbour qualifies, the hit cell stays as the result, and being occupied it
        // leads to the nearestFreeCell search.
        result = *hit;
        std::vector<RowCol> around;
        around.reserve(6);
        GetAround(hit->row, hit->col, around);
        for (const RowCol& n : around) {
            float d = snapDistance(x, y, cellCentreAt(n.row, n.col, highcol));
            if (d < best && !field.occupied(n.row, n.col)) {
                best = d;
                result = n;
            }
        }
    }
    if (IsValidPos(result.row, result.col) && !field.occupied(result.row, result.col)) return result;
    RowCol free = nearestFreeCell(field, x, y, highcol);
    // On a full field the rejected choice comes back, so the returned cell can be occupied or off
    // the board.
    return free.row < 0 ? result : free;
}

// The angle is 0 straight above the centre, 90 to its right and -90 to its left. For a point 100
// above, atan2(100, 0) is half of pi, so 0.5 * 180 - 90 = 0. Just below the right-hand side it
// jumps to nearly -270.
float aimRotation(float x, float y) {
    float dy = y - kAimCentreY;
    float dx = kAimCentreX - x;
    double turns = std::atan2(double(dy), double(dx)) / 3.1415926;
    return float(turns) * 180.f - 90.f;
}

fw::Vec2 unitDirection(const fw::Vec2& from, const fw::Vec2& to) {
    fw::Vec2 d = to - from;
    float len = d.length();
    // Coinciding points have no direction; the zero vector avoids a division by zero.
    if (len == 0.f) return fw::Vec2(0, 0);
    return fw::Vec2(d.x / len, d.y / len);
}

FlightEnd simulateFlight(fw::Vec2 from, fw::Vec2 dir, const std::vector<fw::Vec2>& positions, int highcol,
                         int maxFrames) {
    // Below lowestY - 47 no field bubble can be within 46 (nor the top line reached, which lies above
    // every bubble): the contact test would find nothing.
    float lowestY = float(grid::kScreenHeight - 23 - highcol - 46);
    for (const fw::Vec2& p : positions) lowestY = std::min(lowestY, p.y);
    FlightEnd end;
    end.at = from;
    for (int frame = 1; frame <= maxFrames; ++frame) {
        stepFlight(end.at, dir);
        end.frames = frame;
        // The step and frame count are already done, so skipping the contact test does not shorten
        // the flight.
        if (end.at.y + 47.f < lowestY) continue;
        end.stop = flightStop(end.at, highcol, positions.size(), [&](size_t i) { return positions[i]; });
        if (end.stop != kFliesOn) return end;
    }
    // Without contact the result holds the position after the last frame.
    return end;
}
