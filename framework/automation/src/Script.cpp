// The script language of the automation runner and the player that feeds it to a frame loop.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "TextParse.h"
#include "fw/Log.h"
#include "fw/Platform.h"
#include "fw/automation/Automation.h"
#include "fw/automation/Recording.h"

namespace fw::automation {

namespace {

constexpr long long kMaxFrames = 100000000;  // about 19 days of game time in one command

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n\v\f");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(a, b - a + 1);
}

// `tap` and `key`: the press, one frame, the release.
void pressForOneFrame(ScriptCommand cmd, ScriptCommand::Kind press, ScriptCommand::Kind release,
                      std::vector<ScriptCommand>& out) {
    cmd.kind = press;
    out.push_back(cmd);
    ScriptCommand step = cmd;
    step.kind = ScriptCommand::Kind::Frames;
    step.frames = 1;
    out.push_back(step);
    cmd.kind = release;
    out.push_back(cmd);
}

// Parses one line (comment already removed) into commands; false with `why` set.
bool parseLine(const std::string& line, int lineNumber, std::vector<ScriptCommand>& out, std::string& why) {
    std::vector<std::string> words = splitWords(line);
    if (words.empty()) return true;
    const std::string& name = words[0];
    ScriptCommand cmd;
    cmd.line = lineNumber;

    auto wantArgs = [&](size_t n, const char* form) {
        if (words.size() - 1 == n) return true;
        why = "'" + name + "' " + (n == 0 ? std::string("takes no arguments") : "needs " + std::string(form));
        return false;
    };
    auto point = [&](Vec2& p) {
        if (!wantArgs(2, "X Y")) return false;
        double x = 0, y = 0;
        if (!parseReal(words[1], x) || !parseReal(words[2], y)) {
            why = "'" + name + "' needs two numbers X Y, not '" + words[1] + " " + words[2] + "'";
            return false;
        }
        // Far beyond the screen is still a point; beyond what a float holds is not.
        if (std::fabs(x) > 1e6 || std::fabs(y) > 1e6) {
            why = "'" + name + "' coordinates out of range: '" + words[1] + " " + words[2] + "'";
            return false;
        }
        p = Vec2(float(x), float(y));
        return true;
    };

    auto key = [&](Key& k) {
        if (!wantArgs(1, "a key name")) return false;
        if (keyFromName(words[1], k)) return true;
        why = "'" + name + "' needs a key (left right up down space return tab escape shift), not '" + words[1] + "'";
        return false;
    };

    using K = ScriptCommand::Kind;
    if (name == "frames") {
        if (!wantArgs(1, "a number of frames")) return false;
        long long n = 0;
        if (!parseCount(words[1], kMaxFrames, n)) {
            why = "'frames' needs a whole number from 0 to " + std::to_string(kMaxFrames) + ", not '" + words[1] + "'";
            return false;
        }
        cmd.kind = K::Frames;
        cmd.frames = int(n);
        out.push_back(cmd);
    } else if (name == "wait") {
        if (!wantArgs(1, "a number of seconds")) return false;
        double s = 0;
        if (!parseReal(words[1], s) || s < 0 || s * kFramesPerSecond > double(kMaxFrames)) {
            why = "'wait' needs a number of seconds from 0 up, not '" + words[1] + "'";
            return false;
        }
        cmd.kind = K::Frames;
        cmd.frames = int(std::llround(s * kFramesPerSecond));
        out.push_back(cmd);
    } else if (name == "down" || name == "move" || name == "up" || name == "cancel") {
        if (!point(cmd.point)) return false;
        cmd.kind = name == "down" ? K::Down : name == "move" ? K::Move : name == "up" ? K::Up : K::Cancel;
        out.push_back(cmd);
    } else if (name == "tap") {
        if (!point(cmd.point)) return false;
        pressForOneFrame(cmd, K::Down, K::Up, out);
    } else if (name == "keydown" || name == "keyup") {
        if (!key(cmd.key)) return false;
        cmd.kind = name == "keydown" ? K::KeyDown : K::KeyUp;
        out.push_back(cmd);
    } else if (name == "key") {
        if (!key(cmd.key)) return false;
        pressForOneFrame(cmd, K::KeyDown, K::KeyUp, out);
    } else if (name == "wheel") {
        if (!wantArgs(3, "X Y DY")) return false;
        double dy = 0;
        if (!parseReal(words[3], dy) || std::fabs(dy) > 1e4) {
            why = "'wheel' needs a number of notches DY, not '" + words[3] + "'";
            return false;
        }
        words.pop_back();
        if (!point(cmd.point)) return false;
        cmd.kind = K::Wheel;
        cmd.notches = float(dy);
        out.push_back(cmd);
    } else if (name == "back" || name == "background" || name == "foreground") {
        if (!wantArgs(0, "")) return false;
        cmd.kind = name == "back" ? K::Back : name == "background" ? K::Background : K::Foreground;
        out.push_back(cmd);
    } else if (name == "dump") {
        // The file is the rest of the line, so a name may hold spaces.
        std::string file = trim(trim(line).substr(4));
        if (file.empty()) {
            why = "'dump' needs a file (or -)";
            return false;
        }
        cmd.kind = K::Dump;
        cmd.file = file;
        out.push_back(cmd);
    } else if (name == "clipboard") {
        // Another program copies the rest of the line (spaces inside kept) onto the clipboard.
        cmd.kind = K::Clipboard;
        cmd.file = trim(trim(line).substr(9));
        if (cmd.file.empty()) {
            why = "'clipboard' needs the text to put on the clipboard";
            return false;
        }
        out.push_back(cmd);
    } else {
        why = "unknown command '" + name + "'";
        return false;
    }
    return true;
}

}  // namespace

bool Script::parse(const std::string& text, Script& out, std::string& error) {
    out.m_commands.clear();
    std::vector<ScriptCommand> commands;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::string why;
        if (!parseLine(line, lineNumber, commands, why)) {
            error = "script line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
    }
    out.m_commands = std::move(commands);
    return true;
}

namespace {

// Reads at most kMaxScriptBytes + 1 bytes of an open descriptor; false on a read error.
bool readLimited(int fd, std::string& text) {
    char buf[8192];
    while (text.size() <= Script::kMaxScriptBytes) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    return true;
}

// A script file: only a regular file is read (a folder, a device or a FIFO is refused at once).
bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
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
    ok = ok && S_ISREG(st.st_mode) && readLimited(fd, text);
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

uint64_t Script::totalFrames() const {
    uint64_t n = 0;
    for (const ScriptCommand& c : m_commands)
        if (c.kind == ScriptCommand::Kind::Frames) n += uint64_t(c.frames);
    return n;
}

ScriptPlayer::ScriptPlayer(Script script) : m_script(std::move(script)) {}

int ScriptPlayer::feed() {
    using K = ScriptCommand::Kind;
    const std::vector<ScriptCommand>& cmds = m_script.commands();
    while (m_next < cmds.size()) {
        const ScriptCommand& c = cmds[m_next++];
        m_line = c.line;
        InputEvent e;
        e.point = c.point;
        switch (c.kind) {
            case K::Frames:
                if (c.frames > 0) return c.frames;
                continue;
            case K::Dump:
                if (!writeStateDump(c.file)) m_ok = false;
                continue;
            case K::Clipboard:
                if (RecordingClipboard* clipboard = recordingClipboard())
                    clipboard->fill(c.file);
                else
                    copyToClipboard(c.file);
                continue;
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
        }
        e.key = c.key;
        e.notches = c.notches;
        eventQueue().push(e);
    }
    return -1;
}

}  // namespace fw::automation
