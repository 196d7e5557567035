// The quick forms of the field rules against the plain ones they stand in for: the contact index against
// the scan over every bubble, flights along a kept path against the frame-by-frame flight, and the
// row-mask fall rule against a flood fill over the neighbour lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "rules/BoardRules.h"

namespace {

// The newest bubble touching one at `at`, by the scan over all of them.
int newestTouchingByScan(const std::vector<fw::Vec2>& positions, const fw::Vec2& at) {
    for (size_t i = positions.size(); i-- > 0;)
        if (circlesTouch(positions[i], 23, at, 23)) return int(i);
    return kFliesOn;
}

// Field layouts: the centres of every cell of rows [0, rows) with the field lowered by `highcol`, in a
// shuffled order of arrival, plus extra points.
std::vector<fw::Vec2> cellsField(int rows, int highcol, unsigned seed, const std::vector<fw::Vec2>& extra = {}) {
    std::vector<fw::Vec2> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid::kCols; ++c) out.push_back(cellCentreAt(r, c, highcol));
    std::mt19937 rng(seed);
    std::shuffle(out.begin(), out.end(), rng);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

struct FieldCase {
    std::string name;
    std::vector<fw::Vec2> positions;
};

std::vector<FieldCase> fieldCases() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-80.f, 560.f), y(-120.f, 900.f);
    std::vector<fw::Vec2> scattered;
    for (int i = 0; i < 150; ++i) scattered.emplace_back(x(rng), y(rng));
    return {
        {"empty", {}},
        {"one bubble", {fw::Vec2(240, 500)}},
        {"full grid", cellsField(grid::kRows, 0, 1)},
        {"ten rows lowered", cellsField(10, 92, 2)},
        // Bubbles on top of one another (the newest wins) and on the lines between buckets.
        {"stacked and on bucket lines",
         cellsField(4, 0, 3,
                    {fw::Vec2(240, 600), fw::Vec2(240, 600), fw::Vec2(48, 48), fw::Vec2(96, 480),
                     fw::Vec2(47.999f, 95.999f), fw::Vec2(144.001f, 432.f)})},
        // Anywhere, off the screen too (a field that has fallen or bubbles in motion).
        {"scattered", scattered},
    };
}

TEST(ContactIndex, AnswersAsTheScanOverEveryBubble) {
    for (const FieldCase& field : fieldCases()) {
        SCOPED_TRACE(field.name);
        const ContactIndex index(field.positions);
        int touching = 0;
        // A dense lattice over and around the screen...
        for (float qy = -150.f; qy < 950.f; qy += 6.1f) {
            for (float qx = -100.f; qx < 580.f; qx += 5.3f) {
                const fw::Vec2 at(qx, qy);
                const int expected = newestTouchingByScan(field.positions, at);
                ASSERT_EQ(index.newestTouching(at), expected) << "at (" << qx << ", " << qy << ")";
                touching += expected != kFliesOn;
            }
        }
        // ...and points just inside and just outside the contact distance of each bubble.
        for (const fw::Vec2& p : field.positions) {
            for (float d : {45.999f, 46.f, 46.001f}) {
                for (const fw::Vec2& at : {fw::Vec2(p.x + d, p.y), fw::Vec2(p.x - d, p.y), fw::Vec2(p.x, p.y + d),
                                           fw::Vec2(p.x, p.y - d), fw::Vec2(p.x + d * 0.7071f, p.y - d * 0.7071f)}) {
                    ASSERT_EQ(index.newestTouching(at), newestTouchingByScan(field.positions, at))
                        << "at (" << at.x << ", " << at.y << ")";
                }
            }
        }
        if (!field.positions.empty()) {
            EXPECT_GT(touching, 0) << "the lattice touches the field somewhere";
        }
        float lowest = INFINITY;
        for (const fw::Vec2& p : field.positions) lowest = std::min(lowest, p.y);
        EXPECT_EQ(index.lowestY(), lowest);
    }
}

TEST(ContactIndex, FlightsAlongAKeptPathAreTheFrameByFrameFlights) {
    const fw::Vec2 cannon(240, 115);
    // Directions up the fire zone, off both walls, flat, straight up, downwards and none at all.
    std::vector<fw::Vec2> dirs;
    for (int i = 0; i <= 40; ++i) {
        const float a = 0.3f + 2.54f * float(i) / 40.f;
        dirs.emplace_back(std::cos(a), std::sin(a));
    }
    for (const fw::Vec2& d : {fw::Vec2(0, 1), fw::Vec2(1, 0), fw::Vec2(0.6f, -0.8f), fw::Vec2(0, 0), fw::Vec2(-1, 0)})
        dirs.push_back(d);
    std::vector<FlightPath> kept;
    for (const fw::Vec2& d : dirs) kept.emplace_back(cannon, d);

    int stops = 0, tops = 0;
    for (const FieldCase& field : fieldCases()) {
        SCOPED_TRACE(field.name);
        const ContactIndex index(field.positions);
        for (int highcol : {0, 92, 400}) {
            for (int maxFrames : {400, 12, 1, 0}) {
                for (size_t i = 0; i < dirs.size(); ++i) {
                    SCOPED_TRACE(testing::Message()
                                 << "direction " << i << " highcol " << highcol << " frames " << maxFrames);
                    const FlightEnd expected = simulateFlight(cannon, dirs[i], field.positions, highcol, maxFrames);
                    // The same path over every field (frames kept from earlier flights) and a fresh one.
                    FlightPath fresh(cannon, dirs[i]);
                    for (FlightPath* path : {&kept[i], &fresh}) {
                        const FlightEnd got = simulateFlight(*path, index, highcol, maxFrames);
                        ASSERT_EQ(got.at, expected.at);
                        ASSERT_EQ(got.stop, expected.stop);
                        ASSERT_EQ(got.frames, expected.frames);
                    }
                    stops += expected.stop >= 0;
                    tops += expected.stop == kStopsAtTop;
                }
            }
        }
    }
    // The flights above stopped on bubbles and at the top line, not only flew on.
    EXPECT_GT(stops, 100);
    EXPECT_GT(tops, 20);
}

// The loose cells by a flood fill from row 0 over GetAround2, in row-major order.
std::vector<RowCol> looseByFloodFill(const FieldGrid& field) {
    std::vector<bool> held(grid::kRows * grid::kCols, false);
    std::vector<RowCol> queue;
    for (int c = 0; c < grid::kCols; ++c)
        if (field.occupied(0, c)) {
            held[size_t(c)] = true;
            queue.emplace_back(0, c);
        }
    for (size_t i = 0; i < queue.size(); ++i) {
        std::vector<RowCol> around;
        GetAround2(queue[i].row, queue[i].col, around);
        for (const RowCol& n : around) {
            const size_t k = size_t(n.row * grid::kCols + n.col);
            if (field.occupied(n.row, n.col) && !held[k]) {
                held[k] = true;
                queue.push_back(n);
            }
        }
    }
    std::vector<RowCol> loose;
    for (int r = 0; r < grid::kRows; ++r)
        for (int c = 0; c < grid::kCols; ++c)
            if (field.occupied(r, c) && !held[size_t(r * grid::kCols + c)]) loose.emplace_back(r, c);
    return loose;
}

FieldGrid fromRows(const std::vector<std::string>& rows) {
    FieldGrid f;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] != '.') f.set(int(r), int(c), rows[r][c] - '0');
    return f;
}

TEST(FallRule, RowMasksFindTheCellsTheFloodFillFinds) {
    std::vector<FieldGrid> fields = {
        FieldGrid(),
        fromRows({".........", "111111111"}),  // nothing in row 0: everything falls
        // A chain that climbs back up: down the right edge, along the bottom, up the left edge.
        fromRows(
            {"1........", "1........", "1........", "1........", "1111111.1", "........1", "........1", "111111111"}),
        // Odd rows touch the column to their right above and below, even rows the one to their left.
        fromRows({"1........", "1........", ".1.......", ".1.......", "..1......", "2........", "2........"}),
        fromRows({"........1", "........1", "........1", ".......1.", "........2", ".......2.", "......2.."}),
        // A snake that turns back up more than once.
        fromRows({"1........", "1..111...", "1..1.1...", "1..1.1..1", "1..1.1..1", "1111.1111"}),
    };
    std::mt19937 rng(11);
    for (int density : {20, 45, 60, 75, 90}) {
        for (int n = 0; n < 60; ++n) {
            FieldGrid f;
            const int rows = 1 + int(rng() % grid::kRows);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < grid::kCols; ++c)
                    if (int(rng() % 100) < density) f.set(r, c, int(rng() % 6));
            fields.push_back(f);
        }
    }
    int withLoose = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE("field " + std::to_string(i));
        const std::vector<RowCol> expected = looseByFloodFill(fields[i]);
        ASSERT_EQ(findLooseCells(fields[i]), expected);
        withLoose += !expected.empty();
    }
    EXPECT_GT(withLoose, 50) << "the fields above drop something often";
}

}  // namespace
