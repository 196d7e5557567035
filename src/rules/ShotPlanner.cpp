#include "rules/ShotPlanner.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "rules/Rules.h"

namespace planner {

namespace {

constexpr float kPi = 3.14159265358979f;
// The fire zone as the planner uses it: touches end at y >= 216 (the scene fires from 215 up) and stay
// below 600, well clear of the pause button at the top right; x stays on the screen.
constexpr float kAimLeft = 1.f, kAimRight = 479.f, kAimBottom = 216.f, kAimTop = 600.f;
constexpr float kFailLine = rules::kFailY;

int lowestRow(const FieldGrid& field, int from = grid::kRows - 1) {
    for (int r = from; r >= 0; --r)
        for (int c = 0; c < grid::kCols; ++c)
            if (field.occupied(r, c)) return r;
    return -1;
}

// Bubbles of each kind 0..7 (the kinds the planner tells apart).
using KindTally = std::array<int, 8>;

KindTally kindTally(const FieldGrid& field) {
    KindTally n{};
    for (int8_t k : field.cells)
        if (k >= 0 && k < 8) ++n[size_t(k)];
    return n;
}

int kindsPresent(const KindTally& tally) {
    return int(std::count_if(tally.begin(), tally.end(), [](int n) { return n > 0; }));
}

int kindCount(const FieldGrid& field) { return kindsPresent(kindTally(field)); }

bool hasNeighbour(const FieldGrid& field, RowCol cell) {
    for (const RowCol& n : cellNeighbours(cell.row, cell.col))
        if (field.occupied(n.row, n.col)) return true;
    return false;
}

// What a plan works out once about the field before the shot: every landing it judges starts from it.
struct PlanBasis {
    const PlanField& field;
    ContactIndex contacts;
    RowMasks occupied;  // the occupied cells
    int count;          // bubbles on the field
    KindTally kinds;    // and of each kind
    int kindsBefore;    // kinds on the field
    int lowestBefore;   // the lowest occupied row (-1 for none)
    explicit PlanBasis(const PlanField& f)
        : field(f),
          contacts(f.positions),
          occupied(occupiedRows(f.grid)),
          count(f.grid.count()),
          kinds(kindTally(f.grid)),
          kindsBefore(kindsPresent(kinds)),
          lowestBefore(lowestRow(f.grid)) {}
};

// The planner's aims from one start with the flight along each. The paths do not depend on the field
// and nearly every plan starts from the cannon: they are kept for the next plan from the same start.
struct AimPaths {
    fw::Vec2 from;
    std::vector<fw::Vec2> aims;
    std::vector<FlightPath> paths;
};

AimPaths& aimPathsFrom(const fw::Vec2& from, int count) {
    // Two starts (the ready bubble's and the cannon's); the one asked for last is never the one replaced,
    // so a plan can hold both.
    thread_local std::array<AimPaths, 2> kept;
    thread_local size_t replaceNext = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!kept[i].aims.empty() && kept[i].from == from && int(kept[i].aims.size()) == count) {
            replaceNext = 1 - i;
            return kept[i];
        }
    }
    AimPaths& k = kept[replaceNext];
    replaceNext = 1 - replaceNext;
    k.from = from;
    k.aims = candidateAims(from, count);
    k.paths.clear();
    k.paths.reserve(k.aims.size());
    for (const fw::Vec2& aim : k.aims) k.paths.emplace_back(from, unitDirection(from, aim));
    return k;
}

// The figures judgeShot weighs besides the forecast itself.
struct Outcome {
    int left = 0;       // bubbles on the field after the landing
    int lowest = -1;    // the lowest occupied row after it
    int kindsGone = 0;  // kinds on the field before, less those after
};

Outcome outcomeOf(const ShotForecast& shot, const PlanField& before) {
    Outcome o;
    o.left = shot.after.count();
    o.lowest = lowestRow(shot.after);
    o.kindsGone = kindCount(before.grid) - kindCount(shot.after);
    return o;
}

// A landing as the planner keeps it before judging: where and how quickly.
struct Landing {
    bool landed = false;  // false: the flight never stopped, or found no free cell
    RowCol cell;
    int flightFrames = 0;
};

// A forecast holding only the landing, before resolveLanding.
ShotForecast forecastOf(const Landing& landing) {
    ShotForecast f;
    f.landed = landing.landed;
    f.cell = landing.cell;
    f.flightFrames = landing.flightFrames;
    return f;
}

// Where a bubble flying along `path` comes to rest.
Landing landingOver(const PlanField& field, const ContactIndex& contacts, FlightPath& path) {
    Landing out;
    const FlightEnd end = simulateFlight(path, contacts, field.highcol);
    out.flightFrames = end.frames;
    if (end.stop == kFliesOn) return out;
    const RowCol* hit = end.stop >= 0 ? &field.cells[size_t(end.stop)] : nullptr;
    const RowCol cell = chooseSnapCell(field.grid, int(end.at.x), int(end.at.y), hit, field.highcol);
    if (!IsValidPos(cell.row, cell.col) || field.grid.occupied(cell.row, cell.col)) return out;
    out.landed = true;
    out.cell = cell;
    return out;
}

// resolveLanding, also tallying the outcome as it goes: every bubble taken off is one of `before`'s
// (the landing cell is free there), so the counts follow from the bubbles removed. `group` is room for
// the flood fill.
Outcome resolveCounting(const PlanBasis& basis, int kind, ShotForecast& shot, CellList& group) {
    const PlanField& field = basis.field;
    shot.after = field.grid;
    shot.burst = shot.fell = 0;
    Outcome o;
    o.left = basis.count;
    o.lowest = basis.lowestBefore;
    if (!shot.landed) return o;
    FieldGrid& after = shot.after;
    RowMasks occupied = basis.occupied;
    KindTally kinds = basis.kinds;
    auto take = [&](int row, int col) {
        const int k = after.kind(row, col);
        if (k >= 0 && k < 8) --kinds[size_t(k)];
        after.clear(row, col);
        occupied.rows[size_t(row)] &= uint16_t(~(1u << col));
    };
    after.set(shot.cell.row, shot.cell.col, kind);
    if (after.occupied(shot.cell.row, shot.cell.col)) {
        occupied.rows[size_t(shot.cell.row)] |= uint16_t(1u << shot.cell.col);
        o.left += 1;
        o.lowest = std::max(o.lowest, int(shot.cell.row));
    }
    if (kind >= 0 && kind < 8) ++kinds[size_t(kind)];
    const int lowestAfterLanding = o.lowest;

    shot.group = findSameGroupInto(after, shot.cell, group);
    if (group.count <= 2) {
        // Nothing bursts. A bubble that joins a field hanging from row 0 in row 0 or beside another
        // bubble only adds hold: nothing can fall (the fall rule would find nothing).
        if (field.held && (shot.cell.row == 0 || hasNeighbour(field.grid, shot.cell))) {
            o.kindsGone = basis.kindsBefore - kindsPresent(kinds);
            return o;
        }
        group.count = 0;
    }
    for (const RowCol& rc : group) take(rc.row, rc.col);
    shot.burst = group.count;
    const RowMasks held = heldRows(occupied);
    for (int r = 0; r < grid::kRows; ++r) {
        unsigned loose = unsigned(occupied.rows[size_t(r)]) & ~unsigned(held.rows[size_t(r)]);
        for (int c = 0; loose != 0; ++c, loose >>= 1)
            if (loose & 1u) {
                take(r, c);
                ++shot.fell;
            }
    }
    o.left -= shot.burst + shot.fell;
    // Only rows at or above the lowest one can still hold a bubble.
    if (shot.burst + shot.fell > 0) o.lowest = lowestRow(after, lowestAfterLanding);
    o.kindsGone = basis.kindsBefore - kindsPresent(kinds);
    return o;
}

double judgeOutcome(const ShotForecast& shot, const Outcome& outcome, const PlanField& before,
                    const PlanContext& context);

struct Best {
    double value = -1e300;
    fw::Vec2 aim;
    ShotForecast forecast;
};

// The best of the forecast landings for a bubble of `kind`. Neighbouring aims often end in the same
// cell; each cell is resolved and judged once.
Best bestShot(const PlanBasis& basis, const std::vector<fw::Vec2>& aims, const std::vector<Landing>& landings, int kind,
              const PlanContext& context) {
    Best best;
    std::array<bool, grid::kRows * grid::kCols> judged{};
    std::array<double, grid::kRows * grid::kCols> judgedValue;
    size_t bestIndex = landings.size();
    ShotForecast f;
    CellList group;
    for (size_t i = 0; i < landings.size(); ++i) {
        const Landing& landing = landings[i];
        double value = -1e6;
        if (landing.landed) {
            const size_t cell = size_t(landing.cell.row * grid::kCols + landing.cell.col);
            if (!judged[cell]) {
                f = forecastOf(landing);
                const Outcome outcome = resolveCounting(basis, kind, f, group);
                judgedValue[cell] = judgeOutcome(f, outcome, basis.field, context);
                judged[cell] = true;
            }
            value = judgedValue[cell];
        }
        // Among equal landings the quicker flight wins (fewer frames until the next shot).
        value -= landing.flightFrames * 1e-4;
        if (value > best.value) {
            best.value = value;
            bestIndex = i;
        }
    }
    if (bestIndex < landings.size()) {
        best.aim = aims[bestIndex];
        best.forecast = forecastOf(landings[bestIndex]);
        resolveCounting(basis, kind, best.forecast, group);
    }
    return best;
}

std::vector<Landing> landingsOf(const PlanBasis& basis, AimPaths& paths) {
    std::vector<Landing> out;
    out.reserve(paths.paths.size());
    for (FlightPath& path : paths.paths) out.push_back(landingOver(basis.field, basis.contacts, path));
    return out;
}

}  // namespace

ShotForecast forecastLanding(const PlanField& field, const fw::Vec2& from, const fw::Vec2& aim) {
    FlightPath path(from, unitDirection(from, aim));
    return forecastOf(landingOver(field, ContactIndex(field.positions), path));
}

void resolveLanding(const PlanField& field, int kind, ShotForecast& shot) {
    CellList group;
    resolveCounting(PlanBasis(field), kind, shot, group);
}

ShotForecast forecastShot(const PlanField& field, const fw::Vec2& from, const fw::Vec2& aim, int kind) {
    ShotForecast out = forecastLanding(field, from, aim);
    resolveLanding(field, kind, out);
    return out;
}

std::vector<fw::Vec2> candidateAims(const fw::Vec2& from, int count) {
    // The flattest rays still end inside the zone: towards its bottom corners.
    const float minAngle = std::atan2(kAimBottom + 1.f - from.y, kAimRight - from.x);
    const float maxAngle = std::atan2(kAimBottom + 1.f - from.y, kAimLeft - from.x);
    std::vector<fw::Vec2> aims;
    aims.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const float a = count == 1 ? kPi / 2 : minAngle + (maxAngle - minAngle) * float(i) / float(count - 1);
        const float dx = std::cos(a), dy = std::sin(a);
        float t = (kAimTop - from.y) / dy;
        if (dx > 1e-6f) t = std::min(t, (kAimRight - from.x) / dx);
        if (dx < -1e-6f) t = std::min(t, (kAimLeft - from.x) / dx);
        fw::Vec2 p(from.x + dx * t, from.y + dy * t);
        p.x = std::min(kAimRight, std::max(kAimLeft, p.x));
        p.y = std::min(kAimTop, std::max(kAimBottom, p.y));
        aims.push_back(p);
    }
    return aims;
}

double judgeShot(const ShotForecast& shot, const PlanField& before, const PlanContext& context) {
    if (!shot.landed) return -1e6;
    return judgeOutcome(shot, outcomeOf(shot, before), before, context);
}

namespace {
double judgeOutcome(const ShotForecast& shot, const Outcome& outcome, const PlanField& before,
                    const PlanContext& context) {
    if (!shot.landed) return -1e6;
    const FieldGrid& after = shot.after;
    if (outcome.left == 0) return 1e6;

    // A bubble below the fail line ends the level at the next check.
    const int lowest = outcome.lowest;
    const int highcol = before.highcol + (context.advanceSoon ? rules::kAdvanceStep : 0);
    const float lowestY = cellCentreAt(lowest, 0, highcol).y;
    if (lowestY < kFailLine) return -1e5 + lowestY;

    // Bubbles that fall cost no shot of their own: worth more than those burst.
    double value = 10.0 * shot.burst + 25.0 * shot.fell;
    if (shot.burst == 0) {
        // A bubble that bursts nothing is a shot spent: much better where it pairs with its own colour
        // (the next shot of that colour bursts it), and where it covers few bubbles of other colours.
        value -= 4;
        const int kind = after.kind(shot.cell.row, shot.cell.col);
        if (shot.group >= 2) value += 8;
        for (const RowCol& n : cellNeighbours(shot.cell.row, shot.cell.col))
            if (after.occupied(n.row, n.col) && after.kind(n.row, n.col) != kind) value -= 0.75;
        value -= 0.25 * shot.cell.row;
    }
    // Every colour gone from the field is one the next bubbles can no longer take: the bubbles still to
    // come all match something.
    value += 10.0 * outcome.kindsGone;
    // Keep the lowest bubble well above the fail line: two steps of the field are a comfortable margin.
    const float margin = lowestY - kFailLine;
    const float comfortable = 2.f * rules::kAdvanceStep;
    if (margin < comfortable) value -= 0.4 * (comfortable - margin);
    return value;
}
}  // namespace

ShotChoice chooseShot(const PlanField& field, const fw::Vec2& readyAt, int readyKind, const fw::Vec2& readyHome,
                      int waitKind, const PlanContext& context) {
    constexpr int kAims = 81;
    const PlanBasis basis(field);
    AimPaths& readyPaths = aimPathsFrom(readyAt, kAims);
    const std::vector<Landing> readyLandings = landingsOf(basis, readyPaths);
    const Best ready = bestShot(basis, readyPaths.aims, readyLandings, readyKind, context);
    ShotChoice choice;
    choice.aim = ready.aim;
    choice.value = ready.value;
    choice.forecast = ready.forecast;
    if (waitKind >= 0 && waitKind != readyKind) {
        // The waiting bubble would fly from the cannon; when the ready bubble sits there, the flights are
        // the same.
        const bool sameStart = readyAt == readyHome;
        const Best wait = sameStart ? bestShot(basis, readyPaths.aims, readyLandings, waitKind, context) : [&] {
            AimPaths& waitPaths = aimPathsFrom(readyHome, kAims);
            return bestShot(basis, waitPaths.aims, landingsOf(basis, waitPaths), waitKind, context);
        }();
        if (wait.value > ready.value + 0.5) {
            choice.swap = true;
            choice.value = wait.value;
            choice.forecast = wait.forecast;
        }
    }
    return choice;
}

}  // namespace planner
