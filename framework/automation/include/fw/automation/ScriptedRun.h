// The one driver of a scripted run, shared by every backend's frame loop (the headless runner, the
// desktop window): the script is checked before anything runs, the loop asks before each frame whether
// another one is due, and the outputs are written at the end.
//
//     ScriptedRun run;
//     if (!run.load(options, error)) ...;                 // exit status 2, nothing has run
//     while (run.beforeFrame() && !director.isEnded()) director.mainLoop();
//     bool written = run.finish(writeScreenshot);
//
// The frames are the script's, then the extra frames of --frames. Once the game has ended no more frames
// run, but the rest of the script is still read and its dumps are still written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fw/automation/Automation.h"

namespace fw::automation {

class ScriptedRun {
public:
    // True when the options ask for a scripted run at all: a script, extra frames, a dump or a screenshot.
    static bool wanted(const RunOptions& options);

    // Reads and checks the script the options name (none: an empty script). False with `error` naming
    // the file or the first bad line.
    bool load(const RunOptions& options, std::string& error);
    // Before each frame: queues the script's events and writes its dumps that are due now. False once the
    // script and the extra frames are done (then no frame is due).
    bool beforeFrame();
    // After the loop: the rest of the script's dumps, the final dump and the screenshot through
    // `writeScreenshot` (may be empty when no screenshot was asked for). False when any of them could not
    // be written (the others are still written) or when this run's progress could not be kept (the store
    // is in no-save mode or its last flush failed: one line on standard error says so).
    bool finish(const std::function<bool(const std::string& path)>& writeScreenshot);

private:
    ScriptPlayer m_player{Script()};
    std::string m_dumpPath;
    std::string m_screenshotPath;
    int m_pending = 0;  // frames of the script's current step still to run
    bool m_scriptDone = false;
    int m_extraFrames = 0;  // --frames still to run after the script
};

// The screenshot of a run whose renderer records its frames (the headless platform): the last frame
// drawn, rasterised; before any frame, what stands on the stage now. False with one log line.
bool writeRecordedScreenshot(const std::string& path);

}  // namespace fw::automation
