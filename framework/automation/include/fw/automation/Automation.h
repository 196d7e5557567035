// The automation contract shared by every backend that can be driven by a script: the command line, the
// script language, the player that feeds a script to the frame loop, and the JSON state dump.
//
// Command line (parseRunOptions):
//
//   quorvantile [--headless] [--data-dir DIR] [--resources DIR] [--clock-start SECONDS] [--level N]
//               [--script FILE|-] [--frames N] [--dump FILE|-] [--screenshot FILE] [--sample]
//               [--verbose] [--window-size WxH] [--fullscreen] [--stretch] [--host phone|desktop|browser]
//               [--help] [--version]
//
// Script (Script::parse): one command a line, '#' starts a comment, blank lines are ignored.
// Coordinates are design points (480 x 800, origin lower left).
//
//   frames N                          run N frames (N >= 0)
//   wait S                            run round(S * 60) frames (S >= 0, seconds)
//   down X Y / move X Y / up X Y / cancel X Y     one finger
//   tap X Y                           down X Y, frames 1, up X Y
//   back                              the Back key
//   keydown NAME / keyup NAME         a key (left right up down space return tab escape shift)
//   key NAME                          keydown NAME, frames 1, keyup NAME
//   wheel X Y DY                      the mouse wheel at a point, DY notches (positive up)
//   background / foreground           the application leaves / returns to the foreground
//   dump FILE                         write the state now ('-' = standard output)
//
// Event commands queue their event (fw::eventQueue()) for the start of the next frame and take no time.
// The whole text is validated before anything runs; the first bad line is refused with a message that
// names it: "script line 7: unknown command 'jump'".
//
// State (dumpStateJson): {frame, time, director {paused, animating, ended, transitioning}, scene (node
// tree or null), store {key: number|boolean}, audio [...], bridge [...], log [...]} plus every block
// registered through fw/Automation.h. The audio and bridge lists come from the recording devices of
// fw/automation/Recording.h when the platform has them installed (the desktop wraps its own devices in
// them), otherwise they are empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fw/Touch.h"
#include "fw/Types.h"

namespace fw {
class Node;
}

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

// ----- the script

struct ScriptCommand {
    enum class Kind { Frames, Down, Move, Up, Cancel, Back, Background, Foreground, Dump, KeyDown, KeyUp, Wheel };
    Kind kind = Kind::Frames;
    int frames = 0;      // Frames
    Vec2 point;          // Down, Move, Up, Cancel, Wheel
    Key key = Key::Left;  // KeyDown, KeyUp
    float notches = 0;   // Wheel
    std::string file;    // Dump
    int line = 0;        // the script line it came from (1-based)
};

class Script {
public:
    // Parses a whole script. `tap` and `wait` are expanded into the basic commands. False with `error`
    // naming the first bad line; `out` is then left empty.
    static bool parse(const std::string& text, Script& out, std::string& error);
    // Reads a file ("-": standard input) and parses it. False with `error` set (also for an unreadable
    // file: "cannot read script 'x.txt'", for anything but a regular file, and for more than
    // kMaxScriptBytes).
    static bool load(const std::string& path, Script& out, std::string& error);
    static constexpr size_t kMaxScriptBytes = 16u << 20;

    const std::vector<ScriptCommand>& commands() const { return m_commands; }
    bool empty() const { return m_commands.empty(); }
    // Frames the whole script runs.
    uint64_t totalFrames() const;

private:
    std::vector<ScriptCommand> m_commands;
};

// Plays a script into the frame loop, one step at a time, so any backend's loop can drive it:
//
//     ScriptPlayer player(script);
//     for (int n; (n = player.feed()) >= 0;)
//         for (int i = 0; i < n && !director.isEnded(); ++i) director.mainLoop();
//
// feed() handles the commands up to the next one that takes time: event commands are queued, dumps are
// written at once. It returns how many frames to run before calling it again (>= 1), or -1 once the
// script is finished. A dump that cannot be written is logged and remembered (ok() turns false), and the
// script carries on.
class ScriptPlayer {
public:
    explicit ScriptPlayer(Script script);
    int feed();
    bool finished() const { return m_next >= m_script.commands().size(); }
    bool ok() const { return m_ok; }
    // The line of the command handled last (0 before the first).
    int currentLine() const { return m_line; }

private:
    Script m_script;
    size_t m_next = 0;
    int m_line = 0;
    bool m_ok = true;
};

// ----- the state dump

// One node and its subtree: {type, tag, z, x, y, scaleX, scaleY, rotation, opacity, visible, image?,
// children}.
std::string dumpNodeJson(const Node* node);
// The whole state (see the top of this file), pretty-printed.
std::string dumpStateJson();
// Writes dumpStateJson() to a file ("-": standard output). False with one log line when it cannot.
bool writeStateDump(const std::string& path);

}  // namespace fw::automation
