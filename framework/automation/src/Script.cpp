// The script language of scripted runs (one table of commands) and the player that feeds a script to a
// frame loop.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "TextParse.h"
#include "fw/Clipboard.h"
#include "fw/Log.h"
#include "fw/Platform.h"
#include "fw/automation/Recording.h"
#include "fw/automation/Script.h"
#include "fw/automation/StateDump.h"

namespace fw::automation {

namespace {

// Turns script text into a flat list of commands and plays that list into a frame loop.
// Script::load reads and checks the bytes, Script::parse cuts them into lines, and parseLine looks
// up the first word in kCommands and lets ArgumentReader read the rest as the row prescribes.
// ScriptPlayer::feed then walks the list, queueing events until a command needs frames. The usage
// and Markdown texts come from the same table, so a new row shows up in both; a new Kind also
// needs its case in feed.
constexpr long long kMaxFrames = 100000000;  // about 19 days of game time in one command

// Any run of white space separates words, so no word is ever empty and a blank line gives an empty
// list.
std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// The set includes '\r', so a script with Windows line ends reads the same. Text of nothing but
// white space gives an empty string.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n\v\f");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(a, b - a + 1);
}

// `tap`, `key` and `button`: the press, one frame, the release.
void pressForOneFrame(ScriptCommand cmd, ScriptCommand::Kind press, ScriptCommand::Kind release,
                      std::vector<ScriptCommand>& out) {
    // `cmd` is a copy that already holds the point, key or button and the line number, so press
    // and release carry the same values.
    cmd.kind = press;
    out.push_back(cmd);
    ScriptCommand step = cmd;
    step.kind = ScriptCommand::Kind::Frames;
    // The frame in between puts press and release into different frames, instead of both arriving
    // at the start of one.
    step.frames = 1;
    out.push_back(step);
    cmd.kind = release;
    out.push_back(cmd);
}

using K = ScriptCommand::Kind;

// What a command's words are read as.
enum class Arguments { None, Count, Seconds, Point, Key, Button, Stick, Wheel, File, Text };

// A row whose release differs from its kind is expanded by parseLine into three commands; equal
// kinds make one.
struct CommandRow {
    ScriptCommandInfo info;
    Arguments arguments;
    K kind;     // the command, or the press of a pressed-for-one-frame pair
    K release;  // the release of a pair; == kind for a single command
};

// The one table of script commands.
const CommandRow kCommands[] = {
    {{"frames", "N", "run N frames"}, Arguments::Count, K::Frames, K::Frames},
    {{"wait", "S", "run round(S × 60) frames"}, Arguments::Seconds, K::Frames, K::Frames},
    {{"down", "X Y", "a finger goes down at a point"}, Arguments::Point, K::Down, K::Down},
    {{"move", "X Y", "the finger moves to a point"}, Arguments::Point, K::Move, K::Move},
    {{"up", "X Y", "the finger lifts at a point"}, Arguments::Point, K::Up, K::Up},
    {{"cancel", "X Y", "the touch is cancelled at a point"}, Arguments::Point, K::Cancel, K::Cancel},
    {{"tap", "X Y", "`down X Y`, `frames 1`, `up X Y`"}, Arguments::Point, K::Down, K::Up},
    {{"back", "", "the Back key"}, Arguments::None, K::Back, K::Back},
    {{"keydown", "NAME", "a key goes down (NAME: left right up down space return tab escape shift backspace)"},
     Arguments::Key,
     K::KeyDown,
     K::KeyDown},
    {{"keyup", "NAME", "the key comes up"}, Arguments::Key, K::KeyUp, K::KeyUp},
    {{"key", "NAME", "`keydown NAME`, `frames 1`, `keyup NAME`"}, Arguments::Key, K::KeyDown, K::KeyUp},
    {{"wheel", "X Y DY", "the mouse wheel at a point, DY notches (positive up)"}, Arguments::Wheel, K::Wheel, K::Wheel},
    {{"buttondown", "NAME", "a game-pad button goes down (NAME: a b x y start back up down left right)"},
     Arguments::Button,
     K::ButtonDown,
     K::ButtonDown},
    {{"buttonup", "NAME", "the game-pad button comes up"}, Arguments::Button, K::ButtonUp, K::ButtonUp},
    {{"button", "NAME", "`buttondown NAME`, `frames 1`, `buttonup NAME`"},
     Arguments::Button,
     K::ButtonDown,
     K::ButtonUp},
    {{"stick", "X Y", "the game pad's left stick at X (right) and Y (up), each -1..1; `stick 0 0` lets it go"},
     Arguments::Stick,
     K::Stick,
     K::Stick},
    {{"blur", "", "the window or page loses the keyboard focus"}, Arguments::None, K::Blur, K::Blur},
    {{"focus", "", "the window or page regains the keyboard focus"}, Arguments::None, K::Focus, K::Focus},
    {{"fullscreen", "", "the fullscreen key (F11 on the desktop)"}, Arguments::None, K::Fullscreen, K::Fullscreen},
    {{"background", "", "the application leaves the foreground"}, Arguments::None, K::Background, K::Background},
    {{"foreground", "", "the application returns to the foreground"}, Arguments::None, K::Foreground, K::Foreground},
    {{"dump", "FILE", "write the state now (- writes standard output)"}, Arguments::File, K::Dump, K::Dump},
    {{"clipboard", "TEXT", "another program copies TEXT (the rest of the line) onto the clipboard"},
     Arguments::Text,
     K::Clipboard,
     K::Clipboard},
    {{"text", "TEXT", "the player types TEXT (the rest of the line) into the open text field"},
     Arguments::Text,
     K::Text,
     K::Text},
};

// The name must match exactly, capitals included; null means there is no such command.
const CommandRow* findCommand(const std::string& name) {
    for (const CommandRow& row : kCommands)
        if (name == row.info.name) return &row;
    return nullptr;
}

// Reads one command's words into `cmd`; false with `why` set.
class ArgumentReader {
public:
    // Holds references only, so line, words and `why` must outlive the reader, and `words` must
    // not be empty because the name is its first element.
    ArgumentReader(const std::string& line, const std::vector<std::string>& words, std::string& why)
        : m_line(line), m_words(words), m_name(words[0]), m_why(why) {}

    // Fills the argument fields only; kind and line are set by parseLine. Arguments start at word
    // 1, since word 0 is the command's name.
    bool read(Arguments kind, ScriptCommand& cmd) {
        switch (kind) {
            case Arguments::None: return wantArgs(0, "");
            case Arguments::Count: return count(cmd.frames);
            case Arguments::Seconds: return seconds(cmd.frames);
            case Arguments::Point: return wantArgs(2, "X Y") && point(1, cmd.point);
            case Arguments::Key: return key(cmd.key);
            case Arguments::Button: return button(cmd.button);
            case Arguments::Stick: return stick(cmd.point);
            case Arguments::Wheel: return wheel(cmd);
            case Arguments::File: return file(cmd.file);
            case Arguments::Text: return text(cmd.file);
        }
        return false;
    }

private:
    const std::string& m_line;
    const std::vector<std::string>& m_words;
    const std::string& m_name;
    std::string& m_why;

    // Always returns false, so a caller can set the message and refuse in one expression: "'tap'
    // needs X Y".
    bool fail(const std::string& why) {
        m_why = "'" + m_name + "' " + why;
        return false;
    }
    bool wantArgs(size_t n, const char* form) {
        // The count must match exactly, so extra words are refused too: `tap 10` has one argument
        // and `tap 10 20 30` three, and neither passes for two.
        if (m_words.size() - 1 == n) return true;
        return fail(n == 0 ? std::string("takes no arguments") : "needs " + std::string(form));
    }
    bool count(int& frames) {
        long long n = 0;
        if (!wantArgs(1, "a number of frames")) return false;
        if (!parseCount(m_words[1], kMaxFrames, n))
            return fail("needs a whole number from 0 to " + std::to_string(kMaxFrames) + ", not '" + m_words[1] + "'");
        // kMaxFrames fits a 32-bit int, so the narrowing loses nothing.
        frames = int(n);
        return true;
    }
    bool seconds(int& frames) {
        double s = 0;
        if (!wantArgs(1, "a number of seconds")) return false;
        // The limit is tested on the double, before rounding, so the conversion to int below
        // cannot overflow.
        if (!parseReal(m_words[1], s) || s < 0 || s * kFramesPerSecond > double(kMaxFrames))
            return fail("needs a number of seconds from 0 up, not '" + m_words[1] + "'");
        // Rounds to the nearest frame: at 60 frames a second `wait 0.25` gives 15, `wait 0.01`
        // gives 1 (from 0.6) and `wait 0.005` gives 0 (from 0.3).
        frames = int(std::llround(s * kFramesPerSecond));
        return true;
    }
    // Reads two words from `first` on without checking that they exist; callers must have called
    // wantArgs before.
    bool point(size_t first, Vec2& p) {
        double x = 0, y = 0;
        const std::string both = m_words[first] + " " + m_words[first + 1];
        if (!parseReal(m_words[first], x) || !parseReal(m_words[first + 1], y))
            return fail("needs two numbers X Y, not '" + both + "'");
        // Far beyond the screen is still a point; beyond what a float holds is not.
        if (std::fabs(x) > 1e6 || std::fabs(y) > 1e6) return fail("coordinates out of range: '" + both + "'");
        p = Vec2(float(x), float(y));
        return true;
    }
    bool key(Key& k) {
        if (!wantArgs(1, "a key name")) return false;
        if (keyFromName(m_words[1], k)) return true;
        return fail("needs a key (left right up down space return tab escape shift backspace), not '" + m_words[1] +
                    "'");
    }
    bool button(PadButton& b) {
        if (!wantArgs(1, "a button name")) return false;
        if (padButtonFromName(m_words[1], b)) return true;
        return fail("needs a button (a b x y start back up down left right), not '" + m_words[1] + "'");
    }
    bool stick(Vec2& p) {
        if (!wantArgs(2, "X Y") || !point(1, p)) return false;
        // Tested after point() has made floats of the numbers, so a value that rounds to exactly 1
        // still passes. `p` is already written when this refuses, but parseLine then drops the
        // whole command.
        if (std::fabs(p.x) > 1.f || std::fabs(p.y) > 1.f)
            return fail("needs X and Y from -1 to 1, not '" + m_words[1] + " " + m_words[2] + "'");
        return true;
    }
    // The notches, word 3, are checked before the point in words 1 and 2, so with both wrong the
    // message is about DY.
    bool wheel(ScriptCommand& cmd) {
        double dy = 0;
        if (!wantArgs(3, "X Y DY")) return false;
        if (!parseReal(m_words[3], dy) || std::fabs(dy) > 1e4)
            return fail("needs a number of notches DY, not '" + m_words[3] + "'");
        cmd.notches = float(dy);
        return point(1, cmd.point);
    }
    // There is no word count to check here. For `dump my state.json` the trimmed line loses its
    // first 4 characters, the name, and the second trim leaves "my state.json". A '#' can't be
    // part of the name, as the comment is cut off before.
    bool file(std::string& out) {
        // The file is the rest of the line, so a name may hold spaces.
        out = trim(trim(m_line).substr(m_name.size()));
        return !out.empty() || fail("needs a file (or -)");
    }
    // Works on the line rather than on the words, because splitting would lose double spaces:
    // `text a  b` keeps both. The result goes into the command's `file` field, which feed reads
    // back as the text.
    bool text(std::string& out) {
        // The rest of the line, spaces inside kept.
        out = trim(trim(m_line).substr(m_name.size()));
        return !out.empty() ||
               fail(m_name == "text" ? "needs the text to type" : "needs the text to put on the clipboard");
    }
};

// Parses one line (comment already removed) into commands; false with `why` set.
bool parseLine(const std::string& line, int lineNumber, std::vector<ScriptCommand>& out, std::string& why) {
    std::vector<std::string> words = splitWords(line);
    // A blank line, or one that held only a comment, is valid and adds nothing.
    if (words.empty()) return true;
    const CommandRow* row = findCommand(words[0]);
    if (!row) {
        why = "unknown command '" + words[0] + "'";
        return false;
    }
    ScriptCommand cmd;
    cmd.line = lineNumber;
    // Nothing has been added to `out` yet, so a refused line leaves no half of a command behind.
    if (!ArgumentReader(line, words, why).read(row->arguments, cmd)) return false;
    if (row->release != row->kind) {
        pressForOneFrame(cmd, row->kind, row->release, out);
        return true;
    }
    cmd.kind = row->kind;
    out.push_back(cmd);
    return true;
}

// Tests the first character of the arguments, so a command without any gets no trailing space.
std::string usageForm(const ScriptCommandInfo& info) {
    std::string form = info.name;
    if (*info.arguments) form += std::string(" ") + info.arguments;
    return form;
}

}  // namespace

// Built on the first call and kept, so the returned reference stays valid; the rows share the
// string literals of kCommands.
const std::vector<ScriptCommandInfo>& scriptCommandTable() {
    static const std::vector<ScriptCommandInfo> table = [] {
        std::vector<ScriptCommandInfo> rows;
        for (const CommandRow& row : kCommands) rows.push_back(row.info);
        return rows;
    }();
    return table;
}

std::string scriptCommandsUsage() {
    std::string text;
    for (const ScriptCommandInfo& info : scriptCommandTable()) {
        std::string form = usageForm(info);
        // Pads the form so that the meanings line up: "frames N" has 8 characters and grows to 18.
        // A form of 18 or more would still get one space.
        form.resize(std::max<size_t>(form.size() + 1, 18), ' ');
        std::string meaning = info.meaning;
        // The backquotes are Markdown and are dropped from the plain text; scriptCommandsMarkdown
        // keeps them.
        meaning.erase(std::remove(meaning.begin(), meaning.end(), '`'), meaning.end());
        text += "  " + form + meaning + "\n";
    }
    return text;
}

// Nothing is escaped, so a '|' in a row's texts would split its table cell.
std::string scriptCommandsMarkdown() {
    std::string text;
    for (const ScriptCommandInfo& info : scriptCommandTable())
        text += "| `" + usageForm(info) + "` | " + info.meaning + " |\n";
    return text;
}

// Line by line out of the text (no copy of it), the commands capped: a script's size in memory stays a
// small multiple of its file's.
bool Script::parse(const std::string& text, Script& out, std::string& error) {
    // Cleared first, and filled only after the last line has passed, so a refused script leaves
    // `out` empty.
    out.m_commands.clear();
    std::vector<ScriptCommand> commands;
    std::string line;
    int lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // The last line needs no newline. If it has one, `start` lands on the text's size and the
        // loop ends without counting a further empty line.
        if (end == std::string::npos) end = text.size();
        ++lineNumber;
        // The comment sign is looked for within the line only: looking on to the end of the text would
        // make a long script without comments take time in the square of its length.
        const char* first = text.data() + start;
        const void* hash = std::memchr(first, '#', end - start);
        // Reuses the buffer of `line`. From "tap 1 2 # here" it keeps "tap 1 2 ", and parseLine
        // ignores the space at the end.
        line.assign(first, hash ? size_t(static_cast<const char*>(hash) - first) : end - start);
        start = end + 1;
        std::string why;
        if (!parseLine(line, lineNumber, commands, why)) {
            error = "script line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
        // Tested after each line, and one line adds at most three commands, so the list passes the
        // limit by no more than three before it is refused. Exactly kMostCommands is accepted.
        if (commands.size() > kMostCommands) {
            error = "script line " + std::to_string(lineNumber) + ": more than " + std::to_string(kMostCommands) +
                    " commands (taps and keys count three)";
            return false;
        }
    }
    // Gives back the spare room left by growing, since the list lives as long as the script.
    commands.shrink_to_fit();
    out.m_commands = std::move(commands);
    return true;
}

namespace {

// Reads at most kMaxScriptBytes + 1 bytes of an open descriptor; false on a read error.
bool readLimited(int fd, std::string& text) {
    char buf[8192];
    // Goes on until the text is longer than the limit, so load can tell a script that is too long
    // from one that just fits. The last read may pass the limit by up to one buffer; endless input
    // still stops here.
    while (text.size() <= Script::kMaxScriptBytes) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal that interrupts the read is no failure; the read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    return true;
}

// A script file: only a regular file is read (a folder, a device or a FIFO is refused at once).
bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    // O_NONBLOCK lets the open of a FIFO without a writer return instead of waiting, so the type
    // check below is reached. O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = "cannot read script '" + path + "'";
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        error = "cannot read script '" + path + "': " + std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        error = "script '" + path + "' is not a regular file";
    // The tests run in this order so that nothing is read from anything but a regular file.
    ok = ok && S_ISREG(st.st_mode) && readLimited(fd, text);
    // Success clears the error. On failure a message that is already there stays, and an empty
    // one, as after a failed read, becomes the general text.
    if (ok || error.empty()) error = ok ? "" : "cannot read script '" + path + "'";
    ::close(fd);
    return ok;
}

}  // namespace

bool Script::load(const std::string& path, Script& out, std::string& error) {
    std::string text;
    if (path == "-") {
        if (!readLimited(STDIN_FILENO, text)) {
            error = "cannot read the script from standard input";
            return false;
        }
    } else if (!readScriptFile(path, text, error)) {
        return false;
    }
    // A script of exactly the limit passes. The shift turns bytes into MiB: 16777216 becomes 16.
    if (text.size() > kMaxScriptBytes) {
        error = "script '" + path + "' is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        error = "script '" + path + "' is not text";
        return false;
    }
    return parse(text, out, error);
}

// Only Frames commands count, the one inside a `tap` included: a `tap` and a `wait 0.5` make 1 +
// 30 = 31. The sum needs 64 bits, as a few commands at kMaxFrames exceed 32.
uint64_t Script::totalFrames() const {
    uint64_t n = 0;
    for (const ScriptCommand& c : m_commands)
        if (c.kind == ScriptCommand::Kind::Frames) n += uint64_t(c.frames);
    return n;
}

ScriptPlayer::ScriptPlayer(Script script) : m_script(std::move(script)) {}

int ScriptPlayer::feed() {
    const std::vector<ScriptCommand>& cmds = m_script.commands();
    while (m_next < cmds.size()) {
        // The index moves on before the command is handled, so the next call resumes behind it.
        // finished() can therefore be true while the frames of a last Frames command are still to
        // be run.
        const ScriptCommand& c = cmds[m_next++];
        m_line = c.line;
        // A new event for each command, so no text or point is left over from the one before.
        InputEvent e;
        e.point = c.point;
        switch (c.kind) {
            case K::Frames:
                // `frames 0` and `wait 0` are passed over, which keeps the promise that a returned
                // count is at least 1.
                if (c.frames > 0) return c.frames;
                continue;
            case K::Dump:
                // Written at once, while events queued just before still wait for the next frame:
                // a `dump` straight after `down` shows the state before the touch. One failure
                // keeps ok() false for the rest of the run.
                if (!writeStateDump(c.file)) m_ok = false;
                continue;
            case K::Clipboard:
                // Takes effect now, not through the event queue. A recorder is filled directly,
                // not through setText, which would note a copy.
                if (RecordingClipboard* clipboard = recordingClipboard())
                    clipboard->fill(c.file);
                else
                    copyToClipboard(c.file);
                continue;
            case K::Text:
                e.type = InputEvent::Type::Text;
                e.text = c.file;
                break;
            case K::Down: e.type = InputEvent::Type::TouchDown; break;
            case K::Move: e.type = InputEvent::Type::TouchMove; break;
            case K::Up: e.type = InputEvent::Type::TouchUp; break;
            case K::Cancel: e.type = InputEvent::Type::TouchCancel; break;
            case K::Back: e.type = InputEvent::Type::Back; break;
            case K::Background: e.type = InputEvent::Type::Background; break;
            case K::Foreground: e.type = InputEvent::Type::Foreground; break;
            case K::KeyDown: e.type = InputEvent::Type::KeyDown; break;
            case K::KeyUp: e.type = InputEvent::Type::KeyUp; break;
            case K::Wheel: e.type = InputEvent::Type::Wheel; break;
            case K::ButtonDown: e.type = InputEvent::Type::ButtonDown; break;
            case K::ButtonUp: e.type = InputEvent::Type::ButtonUp; break;
            case K::Stick: e.type = InputEvent::Type::Stick; break;
            case K::Blur: e.type = InputEvent::Type::FocusLost; break;
            case K::Focus: e.type = InputEvent::Type::FocusGained; break;
            case K::Fullscreen: e.type = InputEvent::Type::Fullscreen; break;
        }
        // Copied for every queued event, whatever its type; a command that doesn't use a field
        // passes its default.
        e.key = c.key;
        e.button = c.button;
        e.notches = c.notches;
        eventQueue().push(e);
    }
    // The index stays at the end, so further calls return -1 again.
    return -1;
}

}  // namespace fw::automation
