#include "rules/BoardRules.h"

#include <algorithm>
#include <cassert>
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
    bool test(RowCol rc) const { return in[rc.row * kCols + rc.col]; }
    void add(RowCol rc) { in[rc.row * kCols + rc.col] = true; }
};
}  // namespace

int findSameGroupInto(const FieldGrid& field, RowCol start, CellList& out) {
    out.count = 0;
    if (!IsValidPos(start.row, start.col) || !field.occupied(start.row, start.col)) return 0;
    const int k = field.kind(start.row, start.col);
    CellSet seen;
    out.push(start);
    seen.add(start);
    for (int i = 0; i < out.count; ++i) {
        const RowCol at = out[i];
        for (const RowCol& n : cellNeighbours(at.row, at.col)) {
            if (field.kind(n.row, n.col) == k && !seen.test(n)) {
                seen.add(n);
                out.push(n);
            }
        }
    }
    return out.count;
}

std::vector<RowCol> findSameGroup(const FieldGrid& field, RowCol start) {
    CellList group;
    findSameGroupInto(field, start, group);
    return std::vector<RowCol>(group.begin(), group.end());
}

std::vector<RowCol> findBurstGroup(const FieldGrid& field, RowCol start) {
    std::vector<RowCol> group = findSameGroup(field, start);
    if (group.size() <= 2) group.clear();
    return group;
}

RowMasks occupiedRows(const FieldGrid& field) {
    RowMasks m;
    for (int r = 0; r < kRows; ++r) {
        unsigned bits = 0;
        for (int c = 0; c < kCols; ++c) bits |= unsigned(field.occupied(r, c)) << c;
        m.rows[size_t(r)] = uint16_t(bits);
    }
    return m;
}

namespace {
constexpr unsigned kRowBits = (1u << kCols) - 1;

// `seed` grown along the row through the cells of `cells` it touches.
unsigned spreadAlongRow(unsigned seed, unsigned cells) {
    for (;;) {
        const unsigned grown = (seed | (seed << 1) | (seed >> 1)) & cells;
        if (grown == seed) return seed;
        seed = grown;
    }
}

// The cells of row `row` that touch a cell of `next` in the row above or below: a cell of an odd row
// touches the same column and the one to its right there, a cell of an even row the same column and
// the one to its left.
unsigned touchedFrom(unsigned next, int row) {
    return row % 2 == 1 ? (next | (next >> 1)) : ((next | (next << 1)) & kRowBits);
}
}  // namespace

RowMasks heldRows(const RowMasks& occupied) {
    // Row 0 holds itself. A sweep down the rows has each row take the occupied cells the row above
    // touches (and those beside them along the row); after it no row can take more from the row above.
    // A sweep up does the same from below. Sweeps alternate until one adds nothing: then no row can take
    // more from either side.
    RowMasks held;
    held.rows[0] = occupied.rows[0];
    if (held.rows[0] == 0) return held;
    auto grow = [&](int row, int from) {
        const unsigned cells = occupied.rows[size_t(row)];
        const unsigned have = held.rows[size_t(row)];
        const unsigned reached = touchedFrom(held.rows[size_t(from)], row) & cells & ~have;
        if (reached == 0) return false;
        held.rows[size_t(row)] = uint16_t(spreadAlongRow(have | reached, cells));
        return true;
    };
    auto sweepDown = [&] {
        bool changed = false;
        for (int r = 1; r < kRows; ++r) changed |= grow(r, r - 1);
        return changed;
    };
    auto sweepUp = [&] {
        bool changed = false;
        for (int r = kRows - 2; r >= 0; --r) changed |= grow(r, r + 1);
        return changed;
    };
    sweepDown();
    while (sweepUp() && sweepDown()) {}
    return held;
}

std::vector<RowCol> findLooseCells(const FieldGrid& field) {
    const RowMasks occupied = occupiedRows(field);
    const RowMasks held = heldRows(occupied);
    std::vector<RowCol> loose;
    for (int r = 0; r < kRows; ++r) {
        const unsigned bits = unsigned(occupied.rows[size_t(r)]) & ~unsigned(held.rows[size_t(r)]);
        for (int c = 0; c < kCols; ++c)
            if (bits >> c & 1u) loose.emplace_back(r, c);
    }
    return loose;
}

RowCol nearestFreeCell(const FieldGrid& field, int x, int y, int highcol) {
    RowCol best(-1, -1);
    float bestDistance = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (field.occupied(r, c)) continue;
            float d = snapDistance(x, y, cellCentreAt(r, c, highcol));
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
        float best = 1111000.f;
        result = *hit;
        for (const RowCol& n : cellNeighbours(hit->row, hit->col)) {
            float d = snapDistance(x, y, cellCentreAt(n.row, n.col, highcol));
            if (d < best && !field.occupied(n.row, n.col)) {
                best = d;
                result = n;
            }
        }
    }
    if (IsValidPos(result.row, result.col) && !field.occupied(result.row, result.col)) return result;
    RowCol free = nearestFreeCell(field, x, y, highcol);
    return free.row < 0 ? result : free;
}

float aimRotation(float x, float y) {
    float dy = y - kAimCentreY;
    float dx = kAimCentreX - x;
    double turns = std::atan2(double(dy), double(dx)) / 3.1415926;
    return float(turns) * 180.f - 90.f;
}

float keyAimRotation(float rotation, int turn, bool fine, float seconds) {
    const float speed = kKeyAimDegreesPerSecond * (fine ? kKeyAimFineShare : 1.f);
    const float turned = rotation + float(turn) * speed * seconds;
    return std::max(-kKeyAimLimit, std::min(kKeyAimLimit, turned));
}

fw::Vec2 keyFirePoint(float rotation) {
    // Rotation 0 points straight up, clockwise positive: the direction is (sin, cos) of the rotation.
    const double radians = double(rotation) * 3.14159265358979 / 180.0;
    return fw::Vec2(kAimCentreX + float(std::sin(radians)) * kKeyFireReach,
                    kAimCentreY + float(std::cos(radians)) * kKeyFireReach);
}

bool stickAimRotation(const fw::Vec2& stick, float& rotation) {
    if (stick.length() < kStickDeadZone) return false;
    // Rotation 0 is straight up and clockwise positive, as for the keys; a stick pushed below the
    // horizontal aims at its side's limit.
    const float degrees = float(std::atan2(double(stick.x), double(std::max(stick.y, 0.f))) * 180.0 / 3.14159265358979);
    rotation = std::max(-kKeyAimLimit, std::min(kKeyAimLimit, degrees));
    return true;
}

fw::Vec2 unitDirection(const fw::Vec2& from, const fw::Vec2& to) {
    fw::Vec2 d = to - from;
    float len = d.length();
    if (len == 0.f) return fw::Vec2(0, 0);
    return fw::Vec2(d.x / len, d.y / len);
}

ContactIndex::ContactIndex(const std::vector<fw::Vec2>& positions) : m_lowestY(INFINITY) {
    // Counted into buckets, then laid out bucket by bucket, each in order of arrival.
    std::vector<int> bucket(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const fw::Vec2& p = positions[i];
        m_lowestY = std::min(m_lowestY, p.y);
        bucket[i] = bucketOf(p.y, kBucketsY) * kBucketsX + bucketOf(p.x, kBucketsX);
        ++m_start[size_t(bucket[i]) + 1];
    }
    for (size_t b = 1; b < m_start.size(); ++b) m_start[b] += m_start[b - 1];
    std::array<int32_t, kBucketsX* kBucketsY + 1> fill = m_start;
    m_entries.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) m_entries[size_t(fill[size_t(bucket[i])]++)] = {positions[i], int(i)};
}

int ContactIndex::newestTouching(const fw::Vec2& at) const {
    // Whatever touches lies less than 46 away on each axis, so within one bucket in each direction.
    const int bx = bucketOf(at.x, kBucketsX), by = bucketOf(at.y, kBucketsY);
    const int x0 = std::max(bx - 1, 0), x1 = std::min(bx + 1, kBucketsX - 1);
    const int y0 = std::max(by - 1, 0), y1 = std::min(by + 1, kBucketsY - 1);
    const float r = float(grid::kBubbleRadius);
    int newest = kFliesOn;
    for (int y = y0; y <= y1; ++y) {
        // Buckets x0..x1 of one row lie side by side.
        const int from = m_start[size_t(y * kBucketsX + x0)], to = m_start[size_t(y * kBucketsX + x1 + 1)];
        for (int e = from; e < to; ++e) {
            const Entry& entry = m_entries[size_t(e)];
            if (entry.index > newest && circlesTouch(entry.at, r, at, r)) newest = entry.index;
        }
    }
    return newest;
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
        if (end.at.y + 47.f < lowestY) continue;
        end.stop = flightStop(end.at, highcol, positions.size(), [&](size_t i) { return positions[i]; });
        if (end.stop != kFliesOn) return end;
    }
    return end;
}

int FlightPath::firstFrameNear(float lowestY, int maxFrames) {
    // Only the x direction ever turns, so with dir.y >= 0 every step adds a non-negative amount to y and
    // y never falls: the frames far below form a prefix of the path, found by halving.
    if (!(m_dir.y >= 0.f) || maxFrames < 1) return 1;
    auto far = [&](int frame) { return m_frames[size_t(frame - 1)].y + 47.f < lowestY; };
    while (int(m_frames.size()) < maxFrames && (m_frames.empty() || far(int(m_frames.size()))))
        at(int(m_frames.size()) + 1);
    const int n = std::min(int(m_frames.size()), maxFrames);
    if (far(n)) return n;  // then n is maxFrames
    int lo = 1, hi = n;    // the first frame that is not far lies in [lo, hi]
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (far(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

FlightEnd simulateFlight(FlightPath& path, const ContactIndex& field, int highcol, int maxFrames) {
    // As above, frame for frame, with the positions taken from the path; the frames the path can tell are
    // far below the field are passed over at once (the loop would skip each of them).
    const float lowestY = std::min(float(grid::kScreenHeight - 23 - highcol - 46), field.lowestY());
    FlightEnd end;
    end.at = path.from();
    for (int frame = path.firstFrameNear(lowestY, maxFrames); frame <= maxFrames; ++frame) {
        end.at = path.at(frame);
        end.frames = frame;
        if (end.at.y + 47.f < lowestY) continue;
        end.stop = aboveTopLine(end.at.y, highcol) ? kStopsAtTop : field.newestTouching(end.at);
        if (end.stop != kFliesOn) return end;
    }
    return end;
}

void traceAim(const fw::Vec2& from, fw::Vec2 dir, const std::vector<fw::Vec2>& positions,
              const std::vector<RowCol>& cells, const FieldGrid& field, int highcol, AimPath& out, int maxFrames) {
    assert(positions.size() == cells.size());
    out.points.clear();
    out.points.push_back(from);
    out.cell = RowCol(-1, -1);
    out.stops = false;
    // As simulateFlight: frames far below the lowest bubble cannot touch anything.
    float lowestY = float(grid::kScreenHeight - 23 - highcol - 46);
    for (const fw::Vec2& p : positions) lowestY = std::min(lowestY, p.y);
    fw::Vec2 at = from;
    for (int frame = 1; frame <= maxFrames; ++frame) {
        const fw::Vec2 before = at;
        const float dirX = dir.x;
        stepFlight(at, dir);
        if (dir.x != dirX) out.points.push_back(before);  // it bounced off a wall from there
        if (at.y + 47.f < lowestY) continue;
        const int stop = flightStop(at, highcol, positions.size(), [&](size_t i) { return positions[i]; });
        if (stop == kFliesOn) continue;
        out.points.push_back(at);
        out.cell =
            chooseSnapCell(field, int(at.x), int(at.y), stop == kStopsAtTop ? nullptr : &cells[size_t(stop)], highcol);
        out.stops = true;
        return;
    }
    out.points.resize(1);
}
