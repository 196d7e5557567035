#include "rules/LevelCheck.h"

#include <algorithm>
#include <vector>

#include "gameplay/BoardRules.h"
#include "gameplay/Grid.h"
#include "rules/Rules.h"
#include "rules/ShotPlanner.h"

namespace levelcheck {

namespace {

// Where the ready bubble sits on the cannon.
const fw::Vec2 kCannon(float(grid::kScreenWidth) / 2.f, 115.f);
// A touch waits this many frames after the one before (the play scene's touch guard).
constexpr int kGuardFrames = int(rules::kTouchGuardMs * rules::kFramesPerSecond / 1000.f + 0.999f);
// A touch takes a frame down and a frame up; after a landing (and a swap) the bubbles hop into place
// before the next shot is aimed.
constexpr int kTouchFrames = 2;
constexpr int kHopFrames = int(rules::kHopSeconds * rules::kFramesPerSecond + 0.999f);

// The park-miller generator: small, fixed across platforms.
struct Draws {
    uint32_t state;
    explicit Draws(uint32_t seed) : state(seed % 2147483647u == 0 ? 1u : seed % 2147483647u) {}
    int operator()() {
        state = uint32_t(uint64_t(state) * 48271u % 2147483647u);
        return int(state);
    }
};

struct Field {
    FieldGrid grid;
    std::vector<RowCol> cells;  // the live bubbles in order of arrival
    int highcol = 0;
};

Field fieldOf(const LevelLayout& layout) {
    Field f;
    for (int r = 0; r < layout.rows && r < grid::kRows; ++r)
        for (int c = 0; c < grid::kCols; ++c)
            if (const int kind = layout.cell(r, c)) {
                f.grid.set(r, c, kind);
                f.cells.emplace_back(r, c);
            }
    return f;
}

planner::PlanField planFieldOf(const Field& f) {
    planner::PlanField p;
    p.grid = f.grid;
    p.highcol = f.highcol;
    p.cells = f.cells;
    p.positions.reserve(f.cells.size());
    for (const RowCol& rc : f.cells) p.positions.push_back(cellCentreAt(rc.row, rc.col, f.highcol));
    p.held = findLooseCells(f.grid).empty();
    return p;
}

int nextKind(const Field& f, Draws& draws) {
    std::vector<int> kinds;
    kinds.reserve(f.cells.size());
    for (const RowCol& rc : f.cells) kinds.push_back(f.grid.kind(rc.row, rc.col));
    return pickNextKind(kinds, draws);
}

bool belowFailLine(const Field& f) {
    for (const RowCol& rc : f.cells)
        if (cellCentreAt(rc.row, rc.col, f.highcol).y < rules::kFailY) return true;
    return false;
}

}  // namespace

PlayResult playLevel(const LevelLayout& layout, uint32_t seed, int shotLimit, int advanceFrames) {
    PlayResult result;
    Field field = fieldOf(layout);
    Draws draws(seed);
    int ready = nextKind(field, draws);
    int wait = nextKind(field, draws);
    int frames = 0;
    int advances = 0;
    bool swapped = false;  // at most one swap a shot, as the autoplayer
    while (result.shots < shotLimit) {
        planner::PlanContext context;
        const int nextAdvance = (advances + 1) * advanceFrames;
        context.advanceSoon = frames + kGuardFrames * 2 >= nextAdvance;
        const planner::PlanField plan = planFieldOf(field);
        const planner::ShotChoice choice =
            planner::chooseShot(plan, kCannon, ready, kCannon, swapped ? -1 : wait, context);
        if (choice.swap) {
            std::swap(ready, wait);
            frames += std::max(kGuardFrames, kTouchFrames + kHopFrames);
            swapped = true;
            continue;  // plan again with the swapped bubbles
        }
        swapped = false;
        const planner::ShotForecast& shot = choice.forecast;
        ++result.shots;
        frames += std::max(kGuardFrames, kTouchFrames + shot.flightFrames + kHopFrames);
        if (shot.landed) {
            // The bubbles that stay keep their order; the landed one is the newest.
            Field after;
            after.grid = shot.after;
            after.highcol = field.highcol;
            for (const RowCol& rc : field.cells)
                if (after.grid.occupied(rc.row, rc.col)) after.cells.push_back(rc);
            if (after.grid.occupied(shot.cell.row, shot.cell.col)) after.cells.push_back(shot.cell);
            field = after;
        }
        if (field.cells.empty()) {
            result.won = true;
            break;
        }
        // The advances that came due by now (one owed to a landing runs at it).
        while (frames >= (advances + 1) * advanceFrames) {
            ++advances;
            field.highcol += rules::kAdvanceStep;
        }
        if (belowFailLine(field)) break;
        ready = wait;
        wait = nextKind(field, draws);
    }
    result.frames = frames;
    return result;
}

CheckResult checkLevel(const LevelLayout& layout, int tries, int advanceFrames) {
    CheckResult out;
    for (int seed = 1; seed <= tries; ++seed) {
        const PlayResult r = playLevel(layout, uint32_t(seed), kShotLimit, advanceFrames);
        ++out.tries;
        if (r.won && (!out.won || r.shots < out.shots)) {
            out.won = true;
            out.shots = r.shots;
        }
    }
    return out;
}

}  // namespace levelcheck
