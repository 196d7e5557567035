// The automation contract shared by every backend that can be driven by a script: the command line.
//
// Command line (parseRunOptions):
//
//   quorvantile [--headless] [--data-dir DIR] [--resources DIR] [--clock-start SECONDS] [--level N]
//               [--script FILE|-] [--frames N] [--dump FILE|-] [--screenshot FILE] [--sample]
//               [--verbose] [--window-size WxH] [--fullscreen] [--stretch] [--host phone|desktop|browser]
//               [--help] [--version]
//
// The script language and its player are in fw/automation/Script.h, the state dump in
// fw/automation/StateDump.h (both included here for the callers that use all three).
#pragma once

#include <string>

#include "fw/automation/Script.h"
#include "fw/automation/StateDump.h"

namespace fw::automation {

// ----- the command line

struct RunOptions {
    bool headless = false;
    bool sample = false;          // run the small sample scene instead of the game
    bool help = false;
    bool version = false;
    std::string dataDir;          // empty: a fresh temporary folder (headless) / the user's data folder (desktop)
    std::string resources;        // empty: the build's default resource folder
    double clockStart = 1700000000.0;  // the wall clock's start, seconds since the epoch
    int level = 0;                // > 0: replace the start screen with this level's play scene at launch
    std::string scriptPath;       // empty: no script; "-": standard input
    int frames = 0;               // frames to run after the script
    std::string dumpPath;         // empty: no dump at the end; "-": standard output
    std::string screenshotPath;   // empty: none; a PNG of the last frame
    bool verbose = false;         // debug log lines to standard error too
    // The desktop window: its first size in points (0: the design's own), fullscreen from the start, and
    // the design stretched over the whole window instead of kept in shape.
    int windowWidth = 0, windowHeight = 0;
    bool fullscreen = false;
    bool stretch = false;
    bool hd = false;              // headless: the double-resolution pictures on a surface of twice the pixels
    // headless: the host the run plays under: "phone" (every host page, the default), "desktop" (no phone
    // pages, a fullscreen switch) or "browser" (no phone pages, no quitting).
    std::string host = "phone";
};

// Parses argv[1..argc-1]. False with `error` set ("unknown option '--jump'", "--frames needs a number")
// on anything it does not understand; the caller prints the error and exits with status 2.
bool parseRunOptions(int argc, char** argv, RunOptions& out, std::string& error);
// The usage text printed by --help.
std::string usageText();

}  // namespace fw::automation
