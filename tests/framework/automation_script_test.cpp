// The automation script language: what is accepted, what it expands to, and the messages that name a
// refused line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fw/Platform.h"
#include "fw/automation/Automation.h"

using fw::automation::Script;
using fw::automation::ScriptCommand;
using K = ScriptCommand::Kind;

namespace {

// A compact spelling of a parsed script, e.g. "down 10 20@1 frames 1@1 up 10 20@1".
std::string describe(const Script& s) {
    // One flat string per script lets a whole expansion be compared at once and read in a failure
    // message. The number after each @ is the source line, so the three commands made from one tap
    // share it.
    std::string out;
    for (const ScriptCommand& c : s.commands()) {
        // The separator goes in front of every command but the first, so an empty script gives an
        // empty string and no stray space.
        if (!out.empty()) out += ' ';
        auto pt = [&](const char* n) {
            char buf[64];
            // %g drops trailing zeros, so 10 prints as "10" and 1.5 as "1.5", just as the expected
            // strings are written.
            std::snprintf(buf, sizeof buf, "%s %g %g", n, double(c.point.x), double(c.point.y));
            return std::string(buf);
        };
        // There is no default case, so a compiler that warns about unhandled enum values can point
        // here when a new kind is added. Without its own case, a command would show only its line
        // number.
        switch (c.kind) {
            case K::Frames: out += "frames " + std::to_string(c.frames); break;
            case K::Down: out += pt("down"); break;
            case K::Move: out += pt("move"); break;
            case K::Up: out += pt("up"); break;
            case K::Cancel: out += pt("cancel"); break;
            case K::Back: out += "back"; break;
            case K::Background: out += "background"; break;
            case K::Foreground: out += "foreground"; break;
            case K::Dump: out += "dump[" + c.file + "]"; break;
            case K::KeyDown: out += std::string("keydown ") + fw::keyName(c.key); break;
            case K::KeyUp: out += std::string("keyup ") + fw::keyName(c.key); break;
            // std::to_string gives six decimals and the first four characters are kept: 1 becomes
            // "1.00" and -2.5 becomes "-2.5". The expected wheel strings depend on this cut.
            case K::Wheel: out += pt("wheel") + " " + std::to_string(c.notches).substr(0, 4); break;
            case K::ButtonDown: out += std::string("buttondown ") + fw::padButtonName(c.button); break;
            case K::ButtonUp: out += std::string("buttonup ") + fw::padButtonName(c.button); break;
            case K::Stick: out += pt("stick"); break;
            case K::Blur: out += "blur"; break;
            case K::Focus: out += "focus"; break;
            case K::Fullscreen: out += "fullscreen"; break;
            // The file field also carries the text of clipboard and text commands, not only the
            // path of a dump.
            case K::Clipboard: out += "clipboard[" + c.file + "]"; break;
            case K::Text: out += "text[" + c.file + "]"; break;
        }
        out += "@" + std::to_string(c.line);
    }
    return out;
}

}  // namespace

// Seconds become frames at 60 a second, rounded to the nearest: 0.5 gives 30. A tap, key or button
// becomes press, one frame, release, so the game sees the press for a frame. Spaces at the ends
// and comments are cut, but spaces inside a file name or text are kept. Blank and comment lines
// still count in the line numbers.
TEST(HeadlessScript, AcceptsEveryCommandAndExpandsTapAndWait) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"# only a comment\n\n   \n", ""},
        {"frames 3", "frames 3@1"},
        {"frames 0", "frames 0@1"},
        {"wait 0.5", "frames 30@1"},
        {"wait 1", "frames 60@1"},
        {"wait 0.01", "frames 1@1"},    // 0.6 frames rounds to 1
        {"wait 0.0083", "frames 0@1"},  // 0.498 frames rounds to 0
        {"wait 18", "frames 1080@1"},
        {"tap 10 20", "down 10 20@1 frames 1@1 up 10 20@1"},
        {"down 1.5 -2\nmove 3 4\nup 5 6\ncancel 7 8", "down 1.5 -2@1 move 3 4@2 up 5 6@3 cancel 7 8@4"},
        {"back\nbackground\nforeground", "back@1 background@2 foreground@3"},
        {"dump out.json", "dump[out.json]@1"},
        {"dump  my state.json  # a comment", "dump[my state.json]@1"},
        {"dump -", "dump[-]@1"},
        {"  frames\t2   # run two\r\nback\r\n", "frames 2@1 back@2"},
        {"\n\nframes 1\n", "frames 1@3"},
        {"keydown left\nkeyup shift", "keydown left@1 keyup shift@2"},
        {"key space", "keydown space@1 frames 1@1 keyup space@1"},
        {"key right\nkey up\nkey down\nkey return\nkey tab\nkey escape",
         "keydown right@1 frames 1@1 keyup right@1 keydown up@2 frames 1@2 keyup up@2 keydown down@3 frames 1@3 "
         "keyup down@3 keydown return@4 frames 1@4 keyup return@4 keydown tab@5 frames 1@5 keyup tab@5 "
         "keydown escape@6 frames 1@6 keyup escape@6"},
        {"wheel 240 400 1", "wheel 240 400 1.00@1"},
        {"wheel 10 20 -2.5", "wheel 10 20 -2.5@1"},
        {"button a\nbuttondown left\nbuttonup start",
         "buttondown a@1 frames 1@1 buttonup a@1 buttondown left@2 buttonup start@3"},
        {"stick 0.5 -1\nstick 0 0", "stick 0.5 -1@1 stick 0 0@2"},
        {"blur\nfocus", "blur@1 focus@2"},
        {"fullscreen", "fullscreen@1"},
        {"clipboard Q1-eNo_-", "clipboard[Q1-eNo_-]@1"},
        {"clipboard   two  words   # a comment", "clipboard[two  words]@1"},
        {"text  My level 2  # a comment\nkey backspace",
         "text[My level 2]@1 keydown backspace@2 frames 1@2 keyup backspace@2"},
    };
    for (const Case& c : cases) {
        Script s;
        std::string error;
        // An ASSERT, because the expansion of a script that was refused says nothing; the parser's
        // own message is printed with the row.
        ASSERT_TRUE(Script::parse(c.text, s, error)) << c.text << " -> " << error;
        EXPECT_EQ(describe(s), c.expected) << c.text;
    }
}

TEST(HeadlessScript, RefusesBadLinesNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"frames 1\nframes 2\nback\nfoo\nback\nback\njump 3", "script line 4: unknown command 'foo'"},
        {"frames 1\n\n\n\n\n\njump", "script line 7: unknown command 'jump'"},
        {"Frames 1", "script line 1: unknown command 'Frames'"},
        {"frames", "script line 1: 'frames' needs a number of frames"},
        {"frames 1 2", "script line 1: 'frames' needs a number of frames"},
        {"frames -1", "script line 1: 'frames' needs a whole number from 0 to 100000000, not '-1'"},
        {"frames 1.5", "script line 1: 'frames' needs a whole number from 0 to 100000000, not '1.5'"},
        {"frames 0x10", "script line 1: 'frames' needs a whole number from 0 to 100000000, not '0x10'"},
        {"frames 999999999999", "script line 1: 'frames' needs a whole number from 0 to 100000000, not '999999999999'"},
        {"wait -1", "script line 1: 'wait' needs a number of seconds from 0 up, not '-1'"},
        {"wait soon", "script line 1: 'wait' needs a number of seconds from 0 up, not 'soon'"},
        {"wait inf", "script line 1: 'wait' needs a number of seconds from 0 up, not 'inf'"},
        {"tap 10", "script line 1: 'tap' needs X Y"},
        {"down 1 2 3", "script line 1: 'down' needs X Y"},
        {"move a b", "script line 1: 'move' needs two numbers X Y, not 'a b'"},
        {"up 1 nan", "script line 1: 'up' needs two numbers X Y, not '1 nan'"},
        {"cancel 1e999 0", "script line 1: 'cancel' needs two numbers X Y, not '1e999 0'"},
        {"back now", "script line 1: 'back' takes no arguments"},
        {"background 1", "script line 1: 'background' takes no arguments"},
        {"dump", "script line 1: 'dump' needs a file (or -)"},
        {"dump # nothing", "script line 1: 'dump' needs a file (or -)"},
        {"key", "script line 1: 'key' needs a key name"},
        {"keydown left right", "script line 1: 'keydown' needs a key name"},
        {"keyup Left",
         "script line 1: 'keyup' needs a key (left right up down space return tab escape shift backspace), not 'Left'"},
        {"key f11",
         "script line 1: 'key' needs a key (left right up down space return tab escape shift backspace), not 'f11'"},
        {"wheel 1 2", "script line 1: 'wheel' needs X Y DY"},
        {"clipboard", "script line 1: 'clipboard' needs the text to put on the clipboard"},
        {"clipboard   # nothing", "script line 1: 'clipboard' needs the text to put on the clipboard"},
        {"text", "script line 1: 'text' needs the text to type"},
        {"text    # nothing", "script line 1: 'text' needs the text to type"},
        {"wheel 1 2 up", "script line 1: 'wheel' needs a number of notches DY, not 'up'"},
        {"wheel 1 2 1e9", "script line 1: 'wheel' needs a number of notches DY, not '1e9'"},
        {"wheel x 2 1", "script line 1: 'wheel' needs two numbers X Y, not 'x 2'"},
        {"button", "script line 1: 'button' needs a button name"},
        {"button z", "script line 1: 'button' needs a button (a b x y start back up down left right), not 'z'"},
        {"buttondown A", "script line 1: 'buttondown' needs a button (a b x y start back up down left right), not 'A'"},
        {"stick 1", "script line 1: 'stick' needs X Y"},
        {"stick 1.5 0", "script line 1: 'stick' needs X and Y from -1 to 1, not '1.5 0'"},
        {"stick 0 nan", "script line 1: 'stick' needs two numbers X Y, not '0 nan'"},
        {"blur now", "script line 1: 'blur' takes no arguments"},
        {"focus 1", "script line 1: 'focus' takes no arguments"},
        {"fullscreen on", "script line 1: 'fullscreen' takes no arguments"},
    };
    for (const Case& c : cases) {
        // A new script for each row, so that being empty afterwards is about this parse alone.
        // Clearing a script that already held commands has its own test further down.
        Script s;
        std::string error;
        EXPECT_FALSE(Script::parse(c.text, s, error)) << c.text;
        // The whole message is compared, so rewording one in the parser, or adding a key or button
        // name to its lists, means changing the rows here too.
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(s.empty()) << "a refused script keeps nothing: " << c.text;
    }
}

// A script's commands are capped (a tap makes three), so a large script cannot take memory without bound.
TEST(HeadlessScript, RefusesMoreCommandsThanTheCap) {
    // The smallest number of taps that passes the cap. With a cap of 10 it would be 10 / 3 + 1 = 4
    // taps, or 12 commands, while 3 taps make 9 and still fit.
    const size_t taps = fw::automation::Script::kMostCommands / 3 + 1;
    std::string text;
    // Each line "tap 1 1" with its line break is 8 characters; the resize below relies on the same
    // length.
    text.reserve(taps * 8);
    for (size_t i = 0; i < taps; ++i) text += "tap 1 1\n";
    fw::automation::Script script;
    std::string error;
    EXPECT_FALSE(fw::automation::Script::parse(text, script, error));
    // The line named is the last one, as that is the tap whose commands no longer fit.
    EXPECT_EQ(error, "script line " + std::to_string(taps) + ": more than " +
                         std::to_string(fw::automation::Script::kMostCommands) +
                         " commands (taps and keys count three)");
    EXPECT_TRUE(script.empty());
    // Takes off exactly the last line, and the same script object is used again to show that a
    // refusal does not spoil it for the next parse.
    text.resize(text.size() - 8);  // one tap fewer fits
    EXPECT_TRUE(fw::automation::Script::parse(text, script, error)) << error;
}

TEST(HeadlessScript, AFailedParseLeavesAPreviouslyParsedScriptEmpty) {
    Script s;
    std::string error;
    ASSERT_TRUE(Script::parse("frames 5\ntap 1 2", s, error));
    // 5 frames plus the one inside the tap. The script is known to hold commands here, so finding
    // it empty later shows that the failed parse cleared it.
    EXPECT_EQ(s.totalFrames(), 6u);
    EXPECT_FALSE(Script::parse("frames 5\nfly", s, error));
    EXPECT_TRUE(s.empty());
}

TEST(HeadlessScript, LoadNamesAMissingFile) {
    Script s;
    std::string error;
    EXPECT_FALSE(Script::load("/nonexistent/folder/script.txt", s, error));
    // There is no line number in this message, because the file could not be opened and no line
    // was read.
    EXPECT_EQ(error, "cannot read script '/nonexistent/folder/script.txt'");
}

TEST(HeadlessScript, PlayerQueuesEventsBeforeTheFramesThatFollowThem) {
    Script s;
    std::string error;
    ASSERT_TRUE(
        Script::parse("down 1 2\nframes 0\nmove 3 4\nframes 2\ntap 5 6\nback\nkey tab\nwheel 7 8 -1\n", s, error))
        << error;
    // The queue is shared by the process, so events left by an earlier test would otherwise turn
    // up in the first drain.
    fw::eventQueue().clear();
    fw::automation::ScriptPlayer player(s);

    // Empties the queue after each feed, so every check sees only what that one call put in.
    auto drain = [] {
        std::vector<fw::InputEvent::Type> types;
        fw::InputEvent e;
        while (fw::eventQueue().pop(e)) types.push_back(e.type);
        return types;
    };
    using T = fw::InputEvent::Type;
    // A single call goes through the down, the empty wait and the move, and stops at the first
    // command that takes time. Both events are therefore waiting before the two frames run.
    EXPECT_EQ(player.feed(), 2);  // "frames 0" takes no time
    EXPECT_EQ(drain(), (std::vector<T>{T::TouchDown, T::TouchMove}));
    EXPECT_EQ(player.feed(), 1);  // the tap's frame
    EXPECT_EQ(drain(), (std::vector<T>{T::TouchDown}));
    // The call starts again just after the tap's frame, so the release comes first, followed by
    // the back event and the key press, all ahead of the key's own frame.
    EXPECT_EQ(player.feed(), 1);  // the key's frame
    EXPECT_EQ(drain(), (std::vector<T>{T::TouchUp, T::Back, T::KeyDown}));
    // The end is reported by -1, yet this same call still queues what came after the last frame:
    // the key release and the wheel turn. A caller must not take -1 to mean that nothing was
    // queued.
    EXPECT_EQ(player.feed(), -1);
    std::vector<fw::InputEvent> last;
    for (fw::InputEvent e; fw::eventQueue().pop(e);) last.push_back(e);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].type, T::KeyUp);
    EXPECT_EQ(last[0].key, fw::Key::Tab);
    EXPECT_EQ(last[1].type, T::Wheel);
    EXPECT_EQ(last[1].point, fw::Vec2(7, 8));
    EXPECT_EQ(last[1].notches, -1.f);
    EXPECT_TRUE(player.finished());
    EXPECT_TRUE(player.ok());
    // Asking again after the end is allowed and gives the same answer.
    EXPECT_EQ(player.feed(), -1);
}

namespace {

// The text between the README's (or a docs/ page's) markers of the script command table.
std::string documentedCommands(std::string& where) {
    namespace fs = std::filesystem;
    // The README is put first, so its table is used even if a page under docs has one as well.
    std::vector<fs::path> pages = {fs::path(QV_SOURCE_DIR) / "README.md"};
    // Iterating over a folder that does not exist would throw, so docs is looked at only when it
    // is there.
    if (fs::is_directory(fs::path(QV_SOURCE_DIR) / "docs"))
        for (const auto& entry : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "docs"))
            if (entry.path().extension() == ".md") pages.push_back(entry.path());
    // The begin marker includes its line break and the end marker does not. The text between them
    // thus starts at the table's header row and ends with the line break of its last row, which an
    // exact comparison needs.
    const std::string begin = "<!-- script commands: begin -->\n", end = "<!-- script commands: end -->";
    for (const fs::path& page : pages) {
        // A page that cannot be opened reads as empty text, has no markers and is passed over like
        // any other page without them.
        std::ifstream in(page);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t a = text.find(begin), b = text.find(end);
        // Both markers must be present and in this order, otherwise the length worked out below
        // would wrap round to a huge unsigned number.
        if (a == std::string::npos || b == std::string::npos || b < a) continue;
        where = page.filename().string();
        // The begin marker is 32 characters long. Found at 100 with the end marker at 500, the
        // table starts at 132 and is 500 - 100 - 32 = 368 characters long.
        return text.substr(a + begin.size(), b - a - begin.size());
    }
    // Empty means that no page has the block; the caller reports this as a failure of its own
    // before comparing anything.
    return {};
}

}  // namespace

// The documentation's list of script commands is the parser's table, row for row; the usage text names
// every command, and every row of the table parses.
TEST(HeadlessScript, TheDocumentedCommandsAreTheParsersTable) {
    std::string where;
    const std::string documented = documentedCommands(where);
    ASSERT_FALSE(documented.empty()) << "no '<!-- script commands: begin -->' block in README.md or docs/";
    // The comparison is exact, so the two header lines, the order of the rows and the last line
    // break must all match. When the parser's table changes, the page has to change with it.
    EXPECT_EQ(documented, "| command | meaning |\n|---|---|\n" + fw::automation::scriptCommandsMarkdown())
        << "in " << where << ": write the rows of fw::automation::scriptCommandsMarkdown() there";
    const std::string usage = fw::automation::scriptUsageText();
    for (const auto& row : fw::automation::scriptCommandTable()) {
        // The two spaces in front tie the match to the start of a word, so "up" is not found
        // merely because "keyup" is listed.
        EXPECT_NE(usage.find(std::string("  ") + row.name), std::string::npos) << row.name;
        std::string line = row.name;
        const std::string args = row.arguments;
        // Adds the simplest valid arguments for the kind the row declares; a row that matches none
        // of these is tried bare. A new kind of argument needs a line here, or its command will be
        // parsed without one.
        if (args == "N" || args == "S") line += " 1";
        if (args == "X Y") line += " 0 0";
        if (args == "X Y DY") line += " 0 0 1";
        // Both families declare NAME but accept different names: key, keydown and keyup get
        // "left", and the button commands get "a".
        if (args == "NAME") line += std::string(row.name).find("key") == 0 ? " left" : " a";
        // A dash is a valid target for a dump, and parsing alone writes nothing, so no file is
        // left behind.
        if (args == "FILE") line += " -";
        if (args == "TEXT") line += " Q1-x";
        Script s;
        std::string error;
        EXPECT_TRUE(Script::parse(line, s, error)) << line << ": " << error;
    }
}
