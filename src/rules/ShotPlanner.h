// The shot planner, a part of the game's rules: forecasts where a bubble fired at a point lands and what the landing
// bursts and drops, with the play field's own flight, snapping, burst and fall rules (BoardRules.h) run on
// a copy of the field, and picks the aim (and whether to swap in the waiting bubble first) that leaves
// the best field.
//
// Nothing here touches a node, the store or the clock: the planner sees a snapshot of the field
// (PlanField: the autoplayer takes one from a play scene, the level checker from its own simulation)
// and hands back a touch point. The autoplayer and the level checker (rules/LevelCheck.h) use it.
#pragma once

#include <vector>

#include "fw/Types.h"
#include "gameplay/BoardRules.h"
#include "gameplay/Grid.h"

namespace planner {

// The field as the play scene holds it at the moment of a shot.
struct PlanField {
    FieldGrid grid;                   // kinds by cell
    std::vector<fw::Vec2> positions;  // the live bubbles' centres, in order of arrival
    std::vector<RowCol> cells;        // their cells, in the same order
    int highcol = 0;                  // how far the field has been lowered
    bool held = true;                 // every bubble hangs from row 0 (as after every landing)
};

// What one shot would do.
struct ShotForecast {
    bool landed = false;  // false: the flight never stopped, or found no free cell (the bubble is lost)
    RowCol cell;          // where it snaps
    int burst = 0;        // bubbles burst, the fired one included
    int fell = 0;         // bubbles that lose their hold and fall
    int group = 0;        // the same-coloured group the bubble joins, itself included (before any burst)
    int flightFrames = 0;
    FieldGrid after;  // the field once the landing is over
};

// Fires a bubble of `kind` from `from` towards the touch point `aim`, as the play scene does.
ShotForecast forecastShot(const PlanField& field, const fw::Vec2& from, const fw::Vec2& aim, int kind);
// The two halves of a forecast: the flight and the snap (`landed`, `cell`, `flightFrames`)...
ShotForecast forecastLanding(const PlanField& field, const fw::Vec2& from, const fw::Vec2& aim);
// ...and what a bubble of `kind` entering the field at the landing's cell bursts and drops.
void resolveLanding(const PlanField& field, int kind, ShotForecast& shot);

// The touch points the planner tries: rays from `from`, evenly spread over the angles the fire zone
// allows, each ending inside the zone and clear of the control bar's pause button.
std::vector<fw::Vec2> candidateAims(const fw::Vec2& from, int count);

// How the level stands, for judging a field.
struct PlanContext {
    bool advanceSoon = false;  // the field will move down one step before the next shot can land
};

// A plain number for how good the field after a shot is (higher is better); the win dominates, a loss
// is worse than anything else.
double judgeShot(const ShotForecast& shot, const PlanField& before, const PlanContext& context);

struct ShotChoice {
    bool swap = false;  // tap the waiting bubble first (then plan again from the new ready bubble)
    fw::Vec2 aim;       // the touch point for the ready bubble (when not swapping)
    double value = 0;
    ShotForecast forecast;
};

// The best shot for the ready bubble, or a swap when the waiting bubble's best shot is better.
ShotChoice chooseShot(const PlanField& field, const fw::Vec2& readyAt, int readyKind, const fw::Vec2& readyHome,
                      int waitKind, const PlanContext& context);

}  // namespace planner
