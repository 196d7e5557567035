// The autoplayer: plays levels headless through the same touches a player makes and reports how each
// one went.
//
//   quorvantile --headless --autoplay FIRST-LAST --report FILE [--data-dir DIR] [--resources DIR]
//               [--clock-start SECONDS]
//
// From a fresh store (or the one in --data-dir) the game is launched once; then each level is launched
// the way --level does (its play scene replaces the running screen) and played: before every shot the
// planner (rules/ShotPlanner.h, a part of the game's rules) forecasts candidate aims with the game's own rules and the
// best is fired with a touch that ends in the fire zone, after a tap on the waiting bubble when that one is the better
// shot. Between shots it waits until the flight has landed, the bubbles have hopped into place and the play scene's
// touch guard accepts a new touch. After the level ends it runs until the level-complete overlay has saved the score
// and the unlock.
//
// Report (JSON): {levels: [{level, won, shots, stars, score, frames}], won, lost, frames, cpuSeconds}.
// shots = the play scene's shot counter minus one; stars by the level-complete overlay's rule (0 for a
// lost level); frames = frames from the level's scene starting until its end (win or loss); the total
// frames count every frame run, launch and the overlays' waits included; cpuSeconds is the process's
// CPU time for the whole run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fw/LaunchOptions.h"
#include "rules/ShotPlanner.h"

class GameScene;

struct AutoplayOptions {
    int first = 1;
    int last = 1;
    std::string dataDir;    // empty: a fresh temporary folder
    std::string resources;  // empty: the resource root stays as it is
    double clockStart = 1700000000.0;
};

struct AutoplayLevelResult {
    int level = 0;
    bool won = false;
    int shots = 0;
    int stars = 0;
    int score = 0;
    uint64_t frames = 0;
    int forecastMisses = 0;  // landings that did not end where the planner said (not in the report)
};

struct AutoplayReport {
    std::vector<AutoplayLevelResult> levels;
    int won = 0;
    int lost = 0;
    uint64_t frames = 0;
    double cpuSeconds = 0;
    bool launched = false;  // false: the game could not be launched (nothing was played)
    // False when the data folder was asked for and the progress could not be kept in it; then why.
    bool progressSaved = true;
    std::string saveProblem;
};

// Plays the levels on a headless platform of its own (set up and torn down here).
AutoplayReport playLevels(const AutoplayOptions& options);
// The report as JSON text.
std::string autoplayReportJson(const AutoplayReport& report);
// The autoplayer's options from the launch options (--autoplay FIRST-LAST, --report FILE and the session's
// options): false with `error` set when the range reaches past the built-in levels.
bool autoplayOptionsOf(const fw::LaunchOptions& launch, AutoplayOptions& options, std::string& error);

// The executable's entry for --autoplay (`defaultResources`: the resource folder when --resources names
// none): 0 when the run completed (lost levels included), 2 on bad arguments, 1 when the game could not
// be launched or the report could not be written.
int runAutoplay(const fw::LaunchOptions& launch, const std::string& defaultResources);

// The planner's snapshot of a play scene's field.
planner::PlanField planFieldOf(const GameScene& scene);
