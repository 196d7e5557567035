#include "shell/autoplay/ShotPlanner.h"

#include <algorithm>
#include <cmath>

#include "gameplay/GameScene.h"

namespace autoplay {

namespace {

constexpr float kPi = 3.14159265358979f;
// The fire zone as the planner uses it: touches end at y >= 216 (the scene fires from 215 up) and stay
// below 600, well clear of the pause button at the top right; x stays on the screen.
constexpr float kAimLeft = 1.f, kAimRight = 479.f, kAimBottom = 216.f, kAimTop = 600.f;
constexpr float kFailLine = GameScene::kFailY;

void removeCells(FieldGrid& field, const std::vector<RowCol>& cells) {
    for (const RowCol& rc : cells) field.clear(rc.row, rc.col);
}

int lowestRow(const FieldGrid& field) {
    for (int r = grid::kRows - 1; r >= 0; --r)
        for (int c = 0; c < grid::kCols; ++c)
            if (field.occupied(r, c)) return r;
    return -1;
}

int kindCount(const FieldGrid& field) {
    bool seen[8] = {};
    int n = 0;
    for (int8_t k : field.cells)
        if (k >= 0 && k < 8 && !seen[k]) {
            seen[k] = true;
            ++n;
        }
    return n;
}

bool hasNeighbour(const FieldGrid& field, RowCol cell) {
    std::vector<RowCol> around;
    GetAround(cell.row, cell.col, around);
    for (const RowCol& n : around)
        if (field.occupied(n.row, n.col)) return true;
    return false;
}

struct Best {
    double value = -1e300;
    fw::Vec2 aim;
    ShotForecast forecast;
};

// The best of the forecast landings for a bubble of `kind`. Neighbouring aims often end in the same
// cell; each cell is resolved and judged once.
Best bestShot(const PlanField& field, const std::vector<fw::Vec2>& aims, const std::vector<ShotForecast>& landings,
              int kind, const PlanContext& context) {
    Best best;
    struct Judged {
        RowCol cell;
        double value;
    };
    std::vector<Judged> judged;
    judged.reserve(landings.size());
    size_t bestIndex = landings.size();
    for (size_t i = 0; i < landings.size(); ++i) {
        const ShotForecast& landing = landings[i];
        double value = -1e6;
        if (landing.landed) {
            auto it = std::find_if(judged.begin(), judged.end(), [&](const Judged& j) { return j.cell == landing.cell; });
            if (it != judged.end()) {
                value = it->value;
            } else {
                ShotForecast f = landing;
                resolveLanding(field, kind, f);
                value = judgeShot(f, field, context);
                judged.push_back({landing.cell, value});
            }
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
        best.forecast = landings[bestIndex];
        resolveLanding(field, kind, best.forecast);
    }
    return best;
}

std::vector<ShotForecast> landingsOf(const PlanField& field, const fw::Vec2& from, const std::vector<fw::Vec2>& aims) {
    std::vector<ShotForecast> out;
    out.reserve(aims.size());
    for (const fw::Vec2& aim : aims) out.push_back(forecastLanding(field, from, aim));
    return out;
}

}  // namespace

PlanField planFieldOf(const GameScene& scene) {
    PlanField field;
    field.grid = scene.fieldGrid();
    field.highcol = scene.getHighCol();
    field.positions.reserve(scene.m_liveBubbles.size());
    field.cells.reserve(scene.m_liveBubbles.size());
    for (const Bubble* b : scene.m_liveBubbles) {
        field.positions.push_back(b->getPosition());
        field.cells.emplace_back(b->getRowIndex(), b->getColumnIndex());
    }
    field.held = findLooseCells(field.grid).empty();
    return field;
}

ShotForecast forecastLanding(const PlanField& field, const fw::Vec2& from, const fw::Vec2& aim) {
    ShotForecast out;
    const FlightEnd end = simulateFlight(from, unitDirection(from, aim), field.positions, field.highcol);
    out.flightFrames = end.frames;
    if (end.stop == kFliesOn) return out;
    const RowCol* hit = end.stop >= 0 ? &field.cells[size_t(end.stop)] : nullptr;
    const RowCol cell = chooseSnapCell(field.grid, int(end.at.x), int(end.at.y), hit, field.highcol);
    if (!IsValidPos(cell.row, cell.col) || field.grid.occupied(cell.row, cell.col)) return out;
    out.landed = true;
    out.cell = cell;
    return out;
}

void resolveLanding(const PlanField& field, int kind, ShotForecast& shot) {
    shot.after = field.grid;
    shot.burst = shot.fell = 0;
    if (!shot.landed) return;
    shot.after.set(shot.cell.row, shot.cell.col, kind);
    std::vector<RowCol> group = findSameGroup(shot.after, shot.cell);
    shot.group = int(group.size());
    if (group.size() <= 2) {
        // Nothing bursts. A bubble that joins a field hanging from row 0 in row 0 or beside another
        // bubble only adds hold: nothing can fall (the fall rule would find nothing).
        if (field.held && (shot.cell.row == 0 || hasNeighbour(field.grid, shot.cell))) return;
        group.clear();
    }
    removeCells(shot.after, group);
    const std::vector<RowCol> loose = findLooseCells(shot.after);
    removeCells(shot.after, loose);
    shot.burst = int(group.size());
    shot.fell = int(loose.size());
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
    const FieldGrid& after = shot.after;
    const int left = after.count();
    if (left == 0) return 1e6;

    // A bubble below the fail line ends the level at the next check.
    const int lowest = lowestRow(after);
    const int highcol = before.highcol + (context.advanceSoon ? GameScene::kAdvanceStep : 0);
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
        std::vector<RowCol> around;
        GetAround(shot.cell.row, shot.cell.col, around);
        for (const RowCol& n : around)
            if (after.occupied(n.row, n.col) && after.kind(n.row, n.col) != kind) value -= 0.75;
        value -= 0.25 * shot.cell.row;
    }
    // Every colour gone from the field is one the next bubbles can no longer take: the bubbles still to
    // come all match something.
    value += 10.0 * (kindCount(before.grid) - kindCount(after));
    // Keep the lowest bubble well above the fail line: two steps of the field are a comfortable margin.
    const float margin = lowestY - kFailLine;
    const float comfortable = 2.f * GameScene::kAdvanceStep;
    if (margin < comfortable) value -= 0.4 * (comfortable - margin);
    return value;
}

ShotChoice chooseShot(const PlanField& field, const fw::Vec2& readyAt, int readyKind, const fw::Vec2& readyHome,
                      int waitKind, const PlanContext& context) {
    constexpr int kAims = 81;
    const std::vector<fw::Vec2> readyAims = candidateAims(readyAt, kAims);
    const std::vector<ShotForecast> readyLandings = landingsOf(field, readyAt, readyAims);
    const Best ready = bestShot(field, readyAims, readyLandings, readyKind, context);
    ShotChoice choice;
    choice.aim = ready.aim;
    choice.value = ready.value;
    choice.forecast = ready.forecast;
    if (waitKind >= 0 && waitKind != readyKind) {
        // The waiting bubble would fly from the cannon; when the ready bubble sits there, the flights are
        // the same.
        const bool sameStart = readyAt == readyHome;
        const std::vector<fw::Vec2> waitAims = sameStart ? readyAims : candidateAims(readyHome, kAims);
        const std::vector<ShotForecast> waitLandings =
            sameStart ? std::vector<ShotForecast>() : landingsOf(field, readyHome, waitAims);
        const Best wait = bestShot(field, waitAims, sameStart ? readyLandings : waitLandings, waitKind, context);
        if (wait.value > ready.value + 0.5) {
            choice.swap = true;
            choice.value = wait.value;
            choice.forecast = wait.forecast;
        }
    }
    return choice;
}

}  // namespace autoplay
