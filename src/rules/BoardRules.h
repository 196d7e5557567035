// The play field's rules as pure functions over plain data: which cells a landed bubble bursts, which
// bubbles lose their hold on the top row, where a stopping bubble snaps, which colour the next bubble
// takes, the score, and the small bits of flight geometry. GameScene's named members call these; they
// touch no node, no store and no clock, so they can be tested and measured alone.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fw/Types.h"
#include "rules/Grid.h"

// The kinds of the bubbles on the field, cell by cell; kNoBubble marks a free cell.
struct FieldGrid {
    static constexpr int8_t kNoBubble = -1;
    std::array<int8_t, grid::kRows * grid::kCols> cells;

    FieldGrid() { cells.fill(kNoBubble); }
    int kind(int row, int col) const { return cells[row * grid::kCols + col]; }
    bool occupied(int row, int col) const { return kind(row, col) != kNoBubble; }
    void set(int row, int col, int kindValue) { cells[row * grid::kCols + col] = int8_t(kindValue); }
    void clear(int row, int col) { set(row, col, kNoBubble); }
    int count() const;
};

// ----- matching and falling

// The same-kind group connected to `start` (breadth first in the order of GetAround): `start` first, then
// the others in the order found. Empty when `start` is off the grid or free.
std::vector<RowCol> findSameGroup(const FieldGrid& field, RowCol start);
// The group of `start` when it holds three bubbles or more, otherwise nothing.
std::vector<RowCol> findBurstGroup(const FieldGrid& field, RowCol start);
// Every occupied cell, in row-major order, that no chain of touching bubbles connects to row 0 (every
// occupied cell when row 0 is empty).
std::vector<RowCol> findLooseCells(const FieldGrid& field);

// The same two rules without heap lists, for hot paths (the autoplayer resolves thousands of landings a
// plan). A CellList has room for the whole grid; a hot path keeps one and fills it again and again.
struct CellList {
    std::array<RowCol, grid::kRows * grid::kCols> cells;
    int count = 0;
    const RowCol* begin() const { return cells.data(); }
    const RowCol* end() const { return cells.data() + count; }
    const RowCol& operator[](int i) const { return cells[size_t(i)]; }
    void push(RowCol rc) { cells[size_t(count++)] = rc; }
};
// The group of findSameGroup, in the same order, into `out`; returns its size.
int findSameGroupInto(const FieldGrid& field, RowCol start, CellList& out);
// Cells as one 9-bit mask per row, bit c for column c.
struct RowMasks {
    std::array<uint16_t, grid::kRows> rows{};
};
RowMasks occupiedRows(const FieldGrid& field);
// The cells of `occupied` that chains of touching cells connect to row 0: findLooseCells' complement.
RowMasks heldRows(const RowMasks& occupied);

// ----- snapping

// The cell a stopping bubble at (x, y) (already truncated to integers) snaps into. Without a hit bubble
// (it crossed the top line) the nearest cell by position; with one, the free neighbour of the hit cell
// nearest to (x, y), earlier neighbours winning ties. When that names a cell that is occupied or off the
// grid, the free on-grid cell nearest to (x, y) is taken instead (first in row-major order on ties), so no
// cell ever holds two bubbles. If the whole grid is full the named cell is returned unchanged.
RowCol chooseSnapCell(const FieldGrid& field, int x, int y, const RowCol* hit, int highcol);
// The squared distance used by the snapping rule: differences in single precision, the sum of squares in
// double precision rounded to single.
inline float snapDistance(int x, int y, const fw::Vec2& centre) {
    float dx = float(x) - centre.x;
    float dy = float(y) - centre.y;
    return float(double(dx) * double(dx) + double(dy) * double(dy));
}
// The free on-grid cell nearest to (x, y); (-1, -1) when none is free.
RowCol nearestFreeCell(const FieldGrid& field, int x, int y, int highcol);

// ----- the next colour

// Walks the kinds of the live bubbles from the newest (the back of the list) to the oldest, drawing one
// random integer per bubble; the first bubble whose draw leaves remainder 2 by 4 gives its kind. When no
// draw stops the walk, the oldest bubble's kind; 0 for an empty field.
template <class Rng>
int pickNextKind(const std::vector<int>& kindsOldestFirst, Rng&& draw) {
    int candidate = 0;
    for (auto it = kindsOldestFirst.rbegin(); it != kindsOldestFirst.rend(); ++it) {
        int r = draw();
        candidate = *it;
        if (r % 4 == 2) return candidate;
    }
    return candidate;
}

// ----- score

constexpr int kFallScore = 35;
// Points for bursting n bubbles with the combo as it stood before this landing.
inline int burstScore(int n, int combo) { return n * (combo * 5 + 10); }
// The combo after a landing that burst n bubbles.
inline int comboAfter(int n, int combo) { return n == 0 ? 0 : combo + 1; }
// How long a bubble at height y takes to fall to y = -100 at 600 points a second.
inline float fallSeconds(float y) { return (y + 100.f) / 600.f; }

// ----- flight geometry

constexpr float kFlightStep = 40.f;
constexpr float kLeftWallX = 69.f;
constexpr float kRightWallX = float(grid::kScreenWidth - 23 - 46);  // 411
constexpr float kAimCentreX = float(grid::kScreenWidth / 2);
constexpr float kAimCentreY = 75.f;

// The cannon's rotation (clockwise degrees, 0 = straight up) towards a point.
float aimRotation(float x, float y);
// Whether the bubble at this x is past a side wall (tested before each move).
inline bool pastSideWall(float x) { return x < kLeftWallX || x > kRightWallX; }
// Whether a bubble at height y is above the centre line of row 0.
inline bool aboveTopLine(float y, int highcol) { return y > float(grid::kScreenHeight - 23 - highcol - 46); }
// Whether two circles overlap: differences in single precision, squares and sum in double; strictly
// closer than the sum of the radii.
// (Inline: the flight runs it against every field bubble in every frame.)
inline bool circlesTouch(const fw::Vec2& a, float ra, const fw::Vec2& b, float rb) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    double reach = double(ra + rb);
    return double(dx) * double(dx) + double(dy) * double(dy) < reach * reach;
}
// The unit vector from `from` to `to`.
fw::Vec2 unitDirection(const fw::Vec2& from, const fw::Vec2& to);

// ----- aiming with the keyboard

// Held Left or Right turns the cannon this fast; with Shift held, at this share of it.
constexpr float kKeyAimDegreesPerSecond = 90.f;
constexpr float kKeyAimFineShare = 0.25f;
// The keys turn the cannon no further than a finger can aim from the fire zone's lower corners.
constexpr float kKeyAimLimit = 60.f;
// A keyboard shot lifts its finger this far from the aim centre along the cannon's direction: far enough
// that the flight leaves almost exactly along the barrel, and always inside the fire zone.
constexpr float kKeyFireReach = 1000.f;

// The rotation after `seconds` of turning: `turn` is -1 (left), 0 or +1 (right).
float keyAimRotation(float rotation, int turn, bool fine, float seconds);
// Where the finger of a keyboard shot lifts for a cannon at this rotation.
fw::Vec2 keyFirePoint(float rotation);
// The game pad's left stick (x right, y up) aims straight along its angle, within the keyboard's limits;
// false (rotation untouched) while it rests inside the dead zone.
constexpr float kStickDeadZone = 0.3f;
bool stickAimRotation(const fw::Vec2& stick, float& rotation);

// ----- flight, frame by frame (the play scene's per-frame step and the autoplayer's forecast share these)

// One frame of a flying bubble: it bounces off a side wall it is past (tested on the position before the
// move, so it never sticks in a wall), then moves 40 points along the direction.
inline void stepFlight(fw::Vec2& pos, fw::Vec2& dir) {
    if (pastSideWall(pos.x)) dir.x = -dir.x;
    pos = fw::Vec2(pos.x + kFlightStep * dir.x, pos.y + kFlightStep * dir.y);
}

// Whether and where a flying bubble at `at` stops: kStopsAtTop when it is above the top line (tested
// first), else the index of the newest field bubble it touches (the field's bubbles are numbered 0 to
// count - 1 in order of arrival, `positionOf(i)` giving the centre of bubble i), else kFliesOn.
constexpr int kFliesOn = -2;
constexpr int kStopsAtTop = -1;
template <class PositionOf>
int flightStop(const fw::Vec2& at, int highcol, size_t count, PositionOf&& positionOf) {
    if (aboveTopLine(at.y, highcol)) return kStopsAtTop;
    const float r = float(grid::kBubbleRadius);
    for (size_t i = count; i-- > 0;)
        if (circlesTouch(positionOf(i), r, at, r)) return int(i);
    return kFliesOn;
}

// The field bubbles' centres sorted into square buckets by position, so that a contact test looks only at
// the bubbles near the flying one. Built once for a field that stays put (the autoplayer's forecasts fly
// dozens of bubbles over one field).
class ContactIndex {
public:
    explicit ContactIndex(const std::vector<fw::Vec2>& positions);
    // The index of the newest bubble touching a bubble at `at` (flightStop's answer without the top line:
    // the highest index whose circle overlaps), or kFliesOn.
    int newestTouching(const fw::Vec2& at) const;
    // The lowest centre of them all (+infinity for no bubble).
    float lowestY() const { return m_lowestY; }

private:
    // A bucket is wider than a contact distance (46), so every bubble touching one in bucket (bx, by)
    // lies in one of the buckets (bx +- 1, by +- 1). Points off the screen go to its edge buckets.
    static constexpr float kBucketSize = 48.f;
    static constexpr int kBucketsX = grid::kScreenWidth / 48;       // 10
    static constexpr int kBucketsY = grid::kScreenHeight / 48 + 1;  // 17
    struct Entry {
        fw::Vec2 at;
        int index;
    };
    static int bucketOf(float v, int buckets) {
        // Truncation is the floor for what is not clamped to bucket 0.
        const float b = v / kBucketSize;
        return b < 0.f ? 0 : b >= float(buckets - 1) ? buckets - 1 : int(b);
    }
    std::vector<Entry> m_entries;                              // grouped by bucket, row-major, oldest first
    std::array<int32_t, kBucketsX * kBucketsY + 1> m_start{};  // where each bucket's entries begin
    float m_lowestY;
};

// The positions of one flight frame by frame (stepFlight from a start and a direction), worked out as far
// as they are asked for and kept: the path does not depend on the field, so forecasts along the same aim
// over different fields share it.
class FlightPath {
public:
    FlightPath(const fw::Vec2& from, const fw::Vec2& dir) : m_from(from), m_pos(from), m_dir(dir) {}
    const fw::Vec2& from() const { return m_from; }
    // The position after `frame` frames (frame >= 1).
    fw::Vec2 at(int frame) {
        while (int(m_frames.size()) < frame) {
            stepFlight(m_pos, m_dir);
            m_frames.push_back(m_pos);
        }
        return m_frames[size_t(frame - 1)];
    }
    // The first frame from 1 to maxFrames whose position satisfies !(y + 47 < lowestY), or 1 when that
    // cannot be told without looking at every frame. Every frame before it satisfies y + 47 < lowestY.
    int firstFrameNear(float lowestY, int maxFrames);

private:
    fw::Vec2 m_from, m_pos, m_dir;
    std::vector<fw::Vec2> m_frames;
};

// A whole flight, from the cannon to the frame it stops, over field bubbles that stay where they are.
struct FlightEnd {
    fw::Vec2 at;          // the position in the frame it stopped
    int stop = kFliesOn;  // as flightStop; kFliesOn when it had not stopped after the frame limit
    int frames = 0;       // frames flown, the stopping one included
};
// `positions` are the field bubbles' centres in order of arrival. Frames in which the bubble is still
// more than a contact distance below the lowest of them skip the contact test (it cannot hold there).
FlightEnd simulateFlight(fw::Vec2 from, fw::Vec2 dir, const std::vector<fw::Vec2>& positions, int highcol,
                         int maxFrames = 400);
// The same flight along a kept path over an index of the field (the same answer, frame for frame).
FlightEnd simulateFlight(FlightPath& path, const ContactIndex& field, int highcol, int maxFrames = 400);

// ----- the aiming guide

// Where a bubble fired from `from` along `dir` goes over a field that stays where it is, worked out frame
// by frame with the flight's own rules (stepFlight, flightStop, chooseSnapCell): the points of its path
// (the start, the position at each wall bounce, the position in the frame it stops) and the cell it
// snaps into.
struct AimPath {
    std::vector<fw::Vec2> points;
    RowCol cell{-1, -1};
    bool stops = false;  // false when it had not stopped after the frame limit (points then end at the start)
};
// `positions` are the field bubbles' centres in order of arrival and `cells` their cells; `field` the
// kinds of the grid. Fills `out` (its memory is kept from one call to the next).
void traceAim(const fw::Vec2& from, fw::Vec2 dir, const std::vector<fw::Vec2>& positions,
              const std::vector<RowCol>& cells, const FieldGrid& field, int highcol, AimPath& out, int maxFrames = 400);
