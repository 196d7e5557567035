// The script language of scripted runs: one command a line, '#' starts a comment, blank lines are
// ignored; coordinates are design points (480 x 800, origin lower left). The commands are one table
// (scriptCommandTable): the parser reads by it, and the usage text and the documented list
// (docs/automation.md) are made from it.
//
// Event commands queue their event (fw::eventQueue()) for the start of the next frame and take no time.
// `tap`, `key` and `button` are the press, one frame, the release; `wait` is a number of frames. The whole
// text is validated before anything runs; the first bad line is refused with a message that names it:
// "script line 7: unknown command 'jump'".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fw/Touch.h"
#include "fw/Types.h"

namespace fw::automation {

// One row of the command table: the command's name, its arguments as the usage writes them, and what it
// does.
struct ScriptCommandInfo {
    const char* name;
    const char* arguments;  // "" for none
    const char* meaning;
};
const std::vector<ScriptCommandInfo>& scriptCommandTable();
// The table as the usage text lists it (one command a line, indented).
std::string scriptCommandsUsage();
// The table as the documentation's Markdown table rows: "| `frames N` | run N frames |", one a line.
std::string scriptCommandsMarkdown();

struct ScriptCommand {
    enum class Kind {
        Frames,
        Down,
        Move,
        Up,
        Cancel,
        Back,
        Background,
        Foreground,
        Dump,
        KeyDown,
        KeyUp,
        Wheel,
        ButtonDown,
        ButtonUp,
        Stick,
        Blur,
        Focus,
        Fullscreen,
        Clipboard,
        Text
    };
    Kind kind = Kind::Frames;
    int frames = 0;                   // Frames
    Vec2 point;                       // Down, Move, Up, Cancel, Wheel; Stick: its position
    Key key = Key::Left;              // KeyDown, KeyUp
    PadButton button = PadButton::A;  // ButtonDown, ButtonUp
    float notches = 0;                // Wheel
    std::string file;                 // Dump; Clipboard, Text: the text
    int line = 0;                     // the script line it came from (1-based)
};

class Script {
public:
    // Parses a whole script. `tap`, `key`, `button` and `wait` are expanded into the basic commands.
    // False with `error` naming the first bad line (or the line past kMostCommands); `out` is then left
    // empty.
    static bool parse(const std::string& text, Script& out, std::string& error);
    // Reads a file ("-": standard input) and parses it. False with `error` set (also for an unreadable
    // file: "cannot read script 'x.txt'", for anything but a regular file, and for more than
    // kMaxScriptBytes).
    static bool load(const std::string& path, Script& out, std::string& error);
    static constexpr size_t kMaxScriptBytes = 16u << 20;
    // The most commands a script may make (an hour of play recorded makes a few thousand).
    static constexpr size_t kMostCommands = 1000000;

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

}  // namespace fw::automation
