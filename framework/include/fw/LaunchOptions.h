// The launch options every run understands, whichever backend it picks: one parser for the whole
// command line, used once by main().
//
//   quorvantile [--headless] [--data-dir DIR] [--resources DIR] [--clock-start SECONDS] [--level N]
//               [--level-file FILE | --level-code CODE] [--script FILE|-] [--frames N] [--dump FILE|-]
//               [--screenshot FILE] [--sample] [--verbose] [--hd] [--window-size WxH] [--fullscreen]
//               [--stretch] [--host phone|desktop|browser] [--help] [--version]
//   quorvantile --headless --autoplay FIRST-LAST --report FILE [--data-dir DIR] [--resources DIR]
//               [--clock-start SECONDS]
//   quorvantile --check-level FILE|CODE
//
// The parser checks the form of every value; what a value means to the game (whether level N exists,
// whether a level file is sound) the game checks before anything runs.
#pragma once

#include <string>

namespace fw {

struct LaunchOptions {
    bool headless = false;
    bool sample = false;  // run the small sample scene instead of the game
    bool help = false;
    bool version = false;
    std::string dataDir;               // empty: a fresh temporary folder (headless) / the user's data folder (desktop)
    std::string resources;             // empty: the build's default resource folder
    double clockStart = 1700000000.0;  // the wall clock's start, seconds since the epoch
    int level = 0;                     // > 0: replace the start screen with this level's play scene at launch
    std::string levelFile;             // a player's level file to play at launch instead
    std::string levelCode;             // a player's level share code to play at launch instead
    std::string checkLevel;            // a level file or share code to prove winnable (nothing else runs)
    std::string scriptPath;            // empty: no script; "-": standard input
    int frames = 0;                    // frames to run after the script
    std::string dumpPath;              // empty: no dump at the end; "-": standard output
    std::string screenshotPath;        // empty: none; a PNG of the last frame
    bool verbose = false;              // debug log lines to standard error too
    // The desktop window: its first size in points (0: the design's own), fullscreen from the start, and
    // the design stretched over the whole window instead of kept in shape.
    int windowWidth = 0, windowHeight = 0;
    bool fullscreen = false;
    bool stretch = false;
    bool hd = false;  // headless: the double-resolution pictures on a surface of twice the pixels
    // headless: the host the run plays under: "phone" (every host page, the default), "desktop" (no phone
    // pages, a fullscreen switch) or "browser" (no phone pages, no quitting).
    std::string host = "phone";
    // The autoplayer: the levels FIRST to LAST (autoplayFirst > 0 when asked for) and its report.
    int autoplayFirst = 0, autoplayLast = 0;
    std::string reportPath;

    bool autoplay() const { return autoplayFirst > 0; }
};

// Parses argv[1..argc-1]. False with `error` set ("unknown option '--jump'", "--frames needs a number")
// on anything it does not understand or options that cannot go together; the caller prints the error
// and exits with status 2.
bool parseLaunchOptions(int argc, char** argv, LaunchOptions& out, std::string& error);
// The options part of the --help text.
std::string launchOptionsUsage();

}  // namespace fw
