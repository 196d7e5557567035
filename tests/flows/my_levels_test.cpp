// The player's levels through the game's screens, as a player reaches them: the page after the worlds,
// the list, the editor (paint, undo, check, save, share, test and back), delete, import from the
// clipboard, and what a win leaves in the store and on the list. Every run is a script of taps on the
// executable, the positions taken from the screens' own constants.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "flows/ExecutableRun.h"
#include "rules/Grid.h"
#include "rules/LevelCheck.h"
#include "rules/LevelFormat.h"
#include "rules/Levels.h"
#include "rules/PlayerLevels.h"
#include "screens/LayerThemeSelect.h"
#include "screens/LevelEditorLayer.h"
#include "screens/MyLevelsLayer.h"

namespace {

using json = nlohmann::json;
using Editor = LevelEditorLayer;
using List = MyLevelsLayer;

std::string tap(float x, float y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nframes 3\n"; }
std::string tapCell(int row, int col) {
    const fw::Vec2 p = Editor::cellPosition(row, col);
    return tap(p.x, p.y);
}
// A drag over a whole row of cells, one stroke.
std::string dragRow(int row) {
    const fw::Vec2 a = Editor::cellPosition(row, 0), b = Editor::cellPosition(row, 8);
    return "down " + std::to_string(a.x) + " " + std::to_string(a.y) + "\nframes 1\nmove " + std::to_string(b.x) + " " +
           std::to_string(b.y) + "\nframes 1\nup " + std::to_string(b.x) + " " + std::to_string(b.y) + "\nframes 3\n";
}
std::string paint(int kind) { return tap(Editor::kPaletteX0 + Editor::kPalettePitch * float(kind), Editor::kPaletteY); }
std::string editorButton(int column, float y) { return tap(Editor::kButtonX[column], y); }
std::string listButton(int column, float y) { return tap(List::kButtonX[column], y); }
// A tap that changes the screen, and the change.
std::string leave(const std::string& tapping) { return tapping + "wait 1\n"; }
std::string chooseRow(int index) { return tap(List::kRowX, List::kFirstRowY - List::kRowPitch * float(index)); }

// From the start screen to the page of the player's levels, and in.
std::string toMyLevels() {
    std::string s = "wait 3\ntap 240 415\nwait 2\n";
    for (int page = 1; page < LayerThemeSelect::myLevelsPage(); ++page)
        s += "down 300 400\nframes 1\nmove 200 400\nframes 1\nup 200 400\nwait 1\n";
    return s + "tap 240 400\nwait 2\n";
}

const std::string kUndo = editorButton(0, Editor::kButtonsY1), kCheck = editorButton(1, Editor::kButtonsY1),
                  kTest = leave(editorButton(2, Editor::kButtonsY1)), kSave = editorButton(1, Editor::kButtonsY2),
                  kShare = editorButton(2, Editor::kButtonsY2), kNew = leave(listButton(0, List::kButtonsY1)),
                  kPlay = leave(listButton(1, List::kButtonsY1)), kDelete = listButton(1, List::kButtonsY2),
                  kImport = listButton(2, List::kButtonsY2);
const std::string kEditorBack = tap(70, Editor::kButtonsY2);

// The texts or the pictures of the nodes that show (an invisible node hides what it holds).
void collect(const json& node, const std::string& key, std::vector<std::string>& out, bool textsOnly) {
    if (!node.value("visible", true)) return;
    const std::string image = node.value("image", "");
    if (textsOnly ? node.value("type", "") == "GlyphText" : !image.empty())
        out.push_back(textsOnly ? image.substr(5) : image);
    for (const json& c : node.value("children", json::array())) collect(c, key, out, textsOnly);
}
std::vector<std::string> texts(const json& dump) {
    std::vector<std::string> out;
    collect(dump["scene"], "image", out, true);
    return out;
}
int countImage(const json& dump, const std::string& image) {
    std::vector<std::string> all;
    collect(dump["scene"], "image", all, false);
    return int(std::count(all.begin(), all.end(), image));
}
bool hasText(const json& dump, const std::string& text) {
    for (const std::string& t : texts(dump))
        if (t == text) return true;
    return false;
}
// What the screen's lines say, one after the other (a message over several lines reads as one).
bool says(const json& dump, const std::string& text) {
    std::string all;
    for (const std::string& t : texts(dump)) all += " " + t;
    return all.find(" " + text) != std::string::npos;
}
std::string screenOf(const json& dump) { return dump["scene"]["children"][0].value("type", ""); }

LevelLayout parse(const std::string& text) {
    LevelLayout layout;
    std::string error;
    EXPECT_TRUE(levelformat::parseLevelText(text, "t", layout, error)) << error;
    return layout;
}

class MyLevels : public flowtest::ExecutableRun {
protected:
    MyLevels() : ExecutableRun("qv_my_levels") {}
    void SetUp() override {
        ExecutableRun::SetUp();
        std::filesystem::create_directories(m_dir / "data" / "levels");
    }
    int play(const std::string& script) { return run("--headless --data-dir " + path("data"), script); }
    std::filesystem::path levelFile(const std::string& name) const { return m_dir / "data" / "levels" / name; }
    void writeLevel(const std::string& name, const std::string& text) {
        std::ofstream(levelFile(name), std::ios::binary) << text;
    }
    json dumpNamed(const std::string& name) { return readJson(name); }
    std::string dumpTo(const std::string& name) const { return "dump " + (m_dir / name).string() + "\n"; }
};

TEST_F(MyLevels, TheEditorPaintsUndoesChecksSavesSharesAndTestsWithTheLayoutKept) {
    // Row 1 of red by a drag, two blue bubbles below by taps; the second undone.
    std::string s = toMyLevels() + kNew + dragRow(0) + paint(2) + tapCell(1, 0) + tapCell(1, 1) + kUndo;
    s += dumpTo("painted.json") + kCheck + dumpTo("checked.json") + kSave + kShare + dumpTo("shared.json");
    s += kTest + "wait 1\n" + dumpTo("testing.json") + "back\nwait 2\n" + dumpTo("back.json");
    s += kEditorBack + "wait 2\n" + dumpTo("list.json");
    ASSERT_EQ(play(s), 0) << m_stderr;

    LevelLayout expected = parse("name: Level 1\n111111111\n200000000\n");
    const json painted = dumpNamed("painted.json");
    EXPECT_EQ(screenOf(painted), "LevelEditorLayer");
    EXPECT_TRUE(hasText(painted, "Level 1*: 10 bubbles, 2 rows")) << painted["scene"].dump().substr(0, 200);

    const levelcheck::CheckResult check = levelcheck::checkLevel(expected);
    ASSERT_TRUE(check.won);
    EXPECT_TRUE(says(dumpNamed("checked.json"),
                     "Winnable in " + std::to_string(check.shots) + (check.shots == 1 ? " shot." : " shots.")));

    EXPECT_EQ(flowtest::readFile(levelFile("Level 1.txt")), levelformat::levelText(expected));
    const json shared = dumpNamed("shared.json");
    const std::string code = levelformat::encodeCode(expected);
    ASSERT_EQ(shared["clipboard"]["copies"].size(), 1u);
    EXPECT_EQ(shared["clipboard"]["copies"][0]["text"], code);
    EXPECT_TRUE(hasText(shared, "Level 1: 10 bubbles, 2 rows")) << "saved: no mark";

    const json testing = dumpNamed("testing.json");
    ASSERT_TRUE(testing["game"].is_object());
    EXPECT_EQ(testing["game"]["level"], levels::kCustomLevel);
    EXPECT_EQ(testing["game"]["board"][0], "111111111");
    EXPECT_EQ(testing["game"]["board"][1], "2........");

    const json back = dumpNamed("back.json");
    EXPECT_EQ(screenOf(back), "LevelEditorLayer");
    EXPECT_TRUE(hasText(back, "Level 1: 10 bubbles, 2 rows"));
    EXPECT_EQ(countImage(back, "bubble_1.png"), 9 + 1) << "nine on the field and one in the palette";
    EXPECT_EQ(countImage(back, "bubble_2.png"), 1 + 1);

    const json list = dumpNamed("list.json");
    EXPECT_EQ(screenOf(list), "MyLevelsLayer");
    EXPECT_TRUE(hasText(list, "Level 1"));
    EXPECT_EQ(countImage(list, "ml_tick.png"), 1) << "proven winnable";
}

TEST_F(MyLevels, BackFromAnUnsavedLevelAsksTwiceAndSavesNothing) {
    const std::string s = toMyLevels() + kNew + tapCell(0, 4) + kEditorBack + "wait 1\n" + dumpTo("asked.json") +
                          kEditorBack + "wait 2\n" + dumpTo("left.json");
    ASSERT_EQ(play(s), 0) << m_stderr;
    const json asked = dumpNamed("asked.json");
    EXPECT_EQ(screenOf(asked), "LevelEditorLayer");
    EXPECT_TRUE(says(asked, "Not saved. Tap Back again to leave without saving."));
    EXPECT_EQ(screenOf(dumpNamed("left.json")), "MyLevelsLayer");
    EXPECT_TRUE(std::filesystem::is_empty(m_dir / "data" / "levels"));
}

TEST_F(MyLevels, DeleteTakesTwoTapsAndADamagedFileIsNamedAndKept) {
    writeLevel("Alpha.txt", "name: Alpha\n333333333\n");
    writeLevel("Broken.txt", "name: Broken\n33333333\n");
    const std::string s = toMyLevels() + dumpTo("opened.json") + chooseRow(0) + kDelete + dumpTo("asked.json") +
                          kDelete + dumpTo("deleted.json");
    ASSERT_EQ(play(s), 0) << m_stderr;
    const json opened = dumpNamed("opened.json");
    EXPECT_TRUE(hasText(opened, "Alpha"));
    EXPECT_TRUE(says(opened, "level file Broken.txt line 2: row has 8 cells, want 9")) << texts(opened).size();
    EXPECT_TRUE(says(dumpNamed("asked.json"), "Tap Delete again to delete Alpha."));
    const json deleted = dumpNamed("deleted.json");
    EXPECT_TRUE(says(deleted, "Deleted Alpha."));
    EXPECT_FALSE(hasText(deleted, "Alpha"));
    EXPECT_FALSE(std::filesystem::exists(levelFile("Alpha.txt")));
    EXPECT_TRUE(std::filesystem::exists(levelFile("Broken.txt"))) << "a damaged file is never removed";
}

TEST_F(MyLevels, ImportTakesACodeFromTheClipboardOnceAndNamesWhatIsWrong) {
    const LevelLayout layout = parse("456456456\n654654650\n");
    const std::string code = levelformat::encodeCode(layout);
    struct Step {
        std::string clipboard;  // empty: leave it as it is
        std::string said;
    } steps[] = {
        {"", "Type the level's code (Q1-...):"},  // nothing to paste: the code is typed (Escape leaves it)
        {"Q1-!!", "level code: not valid base64url"},
        {"  " + code + "  ", "Imported as Imported 1."},
        {code, "Already here as Imported 1."},
    };
    std::string s = toMyLevels();
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (!steps[i].clipboard.empty()) s += "clipboard " + steps[i].clipboard + "\n";
        s += kImport + dumpTo("step" + std::to_string(i) + ".json");
        if (i == 0) s += "key escape\nframes 3\n";
    }
    ASSERT_EQ(play(s), 0) << m_stderr;
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_TRUE(says(dumpNamed("step" + std::to_string(i) + ".json"), steps[i].said)) << i;
    LevelLayout named = layout;
    named.name = "Imported 1";
    EXPECT_EQ(flowtest::readFile(levelFile("Imported 1.txt")), levelformat::levelText(named));
}

// Five levels a page; the page buttons show only where there is a page to go to.
TEST_F(MyLevels, LevelsPastFiveAreOnTheNextPage) {
    for (const char* name : {"A1", "A2", "A3", "A4", "A5", "B1", "B2"})
        writeLevel(std::string(name) + ".txt", "name: " + std::string(name) + "\n111111111\n");
    const std::string next = tap(List::kNextPageX, List::kPageButtonsY),
                      previous = tap(List::kPreviousPageX, List::kPageButtonsY);
    const std::string s = toMyLevels() + dumpTo("first.json") + next + chooseRow(1) + dumpTo("second.json") + previous +
                          dumpTo("back.json");
    ASSERT_EQ(play(s), 0) << m_stderr;
    const json first = dumpNamed("first.json"), second = dumpNamed("second.json"), back = dumpNamed("back.json");
    EXPECT_TRUE(hasText(first, "A5"));
    EXPECT_FALSE(hasText(first, "B1"));
    EXPECT_EQ(countImage(first, "ml_prev1.png"), 0);
    EXPECT_EQ(countImage(first, "ml_next1.png"), 1);
    EXPECT_TRUE(hasText(second, "B2"));
    EXPECT_FALSE(hasText(second, "A1"));
    EXPECT_TRUE(says(second, "B2: 1 row, winnable in"));
    EXPECT_EQ(countImage(second, "ml_next1.png"), 0);
    EXPECT_TRUE(hasText(back, "A1"));
}

// The Back key of a test leaves for the editor whatever is showing: the field, the pause panel, the
// panel of a win.
TEST_F(MyLevels, TheBackKeyOfATestReturnsToTheEditorFromPlayThePauseAndAWin) {
    writeLevel("One row.txt", "name: One row\n111111111\n");
    const struct {
        const char* what;
        const char* during;
    } cases[] = {
        {"playing", "wait 1\n"},
        {"paused", "wait 1\ntap 385 676\nwait 1\n"},
        {"won", "wait 1\ntap 240 600\nwait 6\n"},
    };
    std::string s = toMyLevels() + chooseRow(0) + leave(listButton(2, List::kButtonsY1));
    for (const auto& c : cases) s += kTest + c.during + "back\nwait 2\n" + dumpTo(std::string(c.what) + ".json");
    ASSERT_EQ(play(s), 0) << m_stderr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const json d = dumpNamed(std::string(c.what) + ".json");
        EXPECT_EQ(screenOf(d), "LevelEditorLayer");
        EXPECT_FALSE(d["director"]["paused"].get<bool>());
        EXPECT_TRUE(hasText(d, "One row: 9 bubbles, 1 row"));
    }
    EXPECT_EQ(flowtest::readFile(levelFile("One row.txt")), "name: One row\n111111111\n") << "nothing saved";
}

// A win on a player's level keeps its stars under its code's key; the list shows them, and the level
// complete panel's way home leads back to the list.
TEST_F(MyLevels, AWinShowsItsStarsOnTheList) {
    writeLevel("One row.txt", "name: One row\n111111111\n");
    const std::string s =
        toMyLevels() + chooseRow(0) + kPlay + "wait 1\ntap 240 600\nwait 6\nback\nwait 2\n" + dumpTo("after.json");
    ASSERT_EQ(play(s), 0) << m_stderr;
    const json after = dumpNamed("after.json");
    const std::string key = levels::starsKeyOfCode(levelformat::encodeCode(parse("111111111\n")));
    EXPECT_EQ(after["store"].value(key, 0), 3) << after["store"].dump();
    EXPECT_EQ(screenOf(after), "MyLevelsLayer");
    EXPECT_EQ(countImage(after, "starstar.png"), 3);
    EXPECT_EQ(after["store"].value("maxlevelpop", 1), 1) << "a player's level unlocks nothing";
}

// ----- by the keys and by the pad alone

// One press a word (return, escape, the arrows; "shift" holds Shift over the next Tab), as keys or as the
// pad's buttons (A for Return, B for Back, the D-pad for the arrows).
std::string pressed(const std::string& words, bool pad) {
    std::istringstream in(words);
    std::string word, s;
    while (in >> word) {
        if (!pad)
            s += "key " + word + "\n";
        else
            s += "button " + (word == "return" ? std::string("a") : word == "escape" ? std::string("b") : word) + "\n";
        s += "frames 3\n";
        if (word == "return" || word == "escape") s += "wait 1\n";  // a screen may change
    }
    return s;
}
std::string times(int n, const std::string& word) {
    std::string s;
    for (int i = 0; i < n; ++i) s += " " + word;
    return s;
}

class MyLevelsByKeys : public MyLevels, public ::testing::WithParamInterface<bool> {};

// Into My levels, New, three cells of red painted, the palette's third kind chosen and one cell painted
// with it, Save, and back to the list: by the keys, and by the pad. The field's Up and Down keep a
// cell's column across the hexagonal rows.
TEST_P(MyLevelsByKeys, MakeAndSaveALevel) {
    const bool pad = GetParam();
    std::string s = "wait 3\n" + pressed("return right right right return", pad) + dumpTo("list.json");
    s += pressed("return", pad) + dumpTo("editor.json");
    s += pressed("return right return down return", pad) + dumpTo("painted.json");
    s += pressed(times(11, "down") + " right right return" + times(11, "up") + " return", pad);
    s += pressed(times(13, "down") + " return", pad) + dumpTo("saved.json");
    s += pressed("escape", pad) + dumpTo("back.json");
    ASSERT_EQ(play(s), 0) << m_stderr;

    const json list = dumpNamed("list.json");
    EXPECT_EQ(screenOf(list), "MyLevelsLayer");
    EXPECT_EQ(list["focus"].value("image", ""), "ml_new1.png") << "no levels yet: the keys start on New";
    const json editor = dumpNamed("editor.json");
    EXPECT_EQ(screenOf(editor), "LevelEditorLayer");
    ASSERT_TRUE(editor["focus"].is_object());
    EXPECT_TRUE(editor["focus"]["ring"].get<bool>());
    const fw::Vec2 first = Editor::cellPosition(0, 0);
    EXPECT_FLOAT_EQ(editor["focus"]["x"].get<float>() + editor["focus"]["width"].get<float>() / 2, first.x);
    EXPECT_FLOAT_EQ(editor["focus"]["y"].get<float>() + editor["focus"]["height"].get<float>() / 2, first.y);
    EXPECT_TRUE(hasText(dumpNamed("painted.json"), "Level 1*: 3 bubbles, 2 rows"));

    const json saved = dumpNamed("saved.json");
    EXPECT_TRUE(says(saved, "Saved as Level 1.txt."));
    EXPECT_EQ(flowtest::readFile(levelFile("Level 1.txt")), "name: Level 1\n110000000\n010300000\n");
    const json back = dumpNamed("back.json");
    EXPECT_EQ(screenOf(back), "MyLevelsLayer");
    EXPECT_TRUE(hasText(back, "Level 1"));
    EXPECT_EQ(back["focus"].value("image", ""), "ml_row.png") << "the keys start on the level just saved";
}

// The list and the editor left by Back alone: an unsaved level asks first, and the list goes back to
// the page of the player's levels.
TEST_P(MyLevelsByKeys, BackAsksBeforeLosingALevelThenLeaves) {
    const bool pad = GetParam();
    std::string s = "wait 3\n" + pressed("return right right right return return return", pad);
    s += pressed("escape", pad) + dumpTo("asked.json") + pressed("escape", pad) + dumpTo("list.json");
    s += pressed("escape", pad) + dumpTo("themes.json");
    ASSERT_EQ(play(s), 0) << m_stderr;
    const json asked = dumpNamed("asked.json");
    EXPECT_EQ(screenOf(asked), "LevelEditorLayer");
    EXPECT_TRUE(says(asked, "Not saved. Tap Back again to leave without saving."));
    EXPECT_EQ(screenOf(dumpNamed("list.json")), "MyLevelsLayer");
    EXPECT_EQ(screenOf(dumpNamed("themes.json")), "LayerThemeSelect");
    EXPECT_TRUE(std::filesystem::is_empty(m_dir / "data" / "levels"));
}

INSTANTIATE_TEST_SUITE_P(KeysAndPad, MyLevelsByKeys, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Pad" : "Keys"; });

// ----- typed text: renaming a level, typing a code

TEST_F(MyLevels, RenamingByTypedTextKeepsTheLevelAndRefusesWhatWouldLoseOne) {
    writeLevel("Alpha.txt", "name: Alpha\n111111111\n");
    writeLevel("Beta.txt", "name: Beta\n222222222\n");
    writeLevel("Broken.txt", "name: Broken\n2222\n");
    const std::string forty(40, 'x');
    struct Step {
        const char* what;
        std::string typing;  // script lines while the field is open
        std::string said;
    } steps[] = {
        {"escape cancels, the screen stays", "text Gamma\nkey escape\n", "Alpha: 1 row"},
        {"the pad's B cancels", "text Gamma\nbutton b\n", "Alpha: 1 row"},
        {"a name another level has", pressed(times(5, "backspace"), false) + "text Beta\nkey return\n",
         "Another level is called Beta already: choose another name."},
        {"the name of a damaged level's file", pressed(times(5, "backspace"), false) + "text Broken\nkey return\n",
         "A level file Broken.txt is here already: choose another name."},
        {"an empty name", pressed(times(5, "backspace"), false) + "key return\n",
         "A level needs a name: it stays Alpha."},
        {"forty characters at most", "text " + forty + "yyyy\nkey return\n",
         "Renamed to Alpha" + forty.substr(5) + "."},
        {"Backspace and the pad's A", pressed(times(40, "backspace"), false) + "text Castle 7\nbutton a\n",
         "Renamed to Castle 7."},
    };
    std::string s = toMyLevels();
    for (size_t i = 0; i < std::size(steps); ++i) {
        // The first tap on the level says what it is, the second asks for its name.
        s += chooseRow(1) + chooseRow(0) + chooseRow(0) + dumpTo("asked" + std::to_string(i) + ".json") +
             steps[i].typing + "frames 3\n" + dumpTo("step" + std::to_string(i) + ".json");
    }
    ASSERT_EQ(play(s), 0) << m_stderr;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].what);
        const json asked = dumpNamed("asked" + std::to_string(i) + ".json");
        EXPECT_TRUE(says(asked, "A new name for the level:"));
        EXPECT_FALSE(asked.contains("focus")) << "the field has the keys: no ring elsewhere";
        const json after = dumpNamed("step" + std::to_string(i) + ".json");
        EXPECT_EQ(screenOf(after), "MyLevelsLayer");
        EXPECT_TRUE(says(after, steps[i].said));
        EXPECT_FALSE(says(after, "A new name for the level:")) << "the field is gone";
    }
    EXPECT_EQ(flowtest::readFile(levelFile("Castle 7.txt")), "name: Castle 7\n111111111\n");
    EXPECT_EQ(flowtest::readFile(levelFile("Beta.txt")), "name: Beta\n222222222\n");
    EXPECT_EQ(flowtest::readFile(levelFile("Broken.txt")), "name: Broken\n2222\n");
    EXPECT_FALSE(std::filesystem::exists(levelFile("Alpha.txt")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "data" / "levels"),
                            std::filesystem::directory_iterator()),
              3);
}

TEST_F(MyLevels, ACodeTypedImportsAndSoDoesOnePastedIntoTheField) {
    const LevelLayout layout = parse("123456123\n012345610\n");
    const std::string code = levelformat::encodeCode(layout);
    // Not a code on the clipboard: the field opens (Ctrl+V on the desktop types the clipboard as text).
    const std::string s = toMyLevels() + "clipboard some words\n" + kImport + "text " + code.substr(0, 5) + "\ntext " +
                          code.substr(5) + "\n" + dumpTo("typed.json") + "key return\nframes 3\n" +
                          dumpTo("imported.json") + kImport + "text Q1-!!\nkey return\nframes 3\n" + dumpTo("bad.json");
    ASSERT_EQ(play(s), 0) << m_stderr;
    EXPECT_TRUE(says(dumpNamed("typed.json"), "Type the level's code (Q1-...):"));
    EXPECT_TRUE(says(dumpNamed("imported.json"), "Imported as Imported 1."));
    LevelLayout named = layout;
    named.name = "Imported 1";
    EXPECT_EQ(flowtest::readFile(levelFile("Imported 1.txt")), levelformat::levelText(named));
    EXPECT_TRUE(says(dumpNamed("bad.json"), "level code: not valid base64url"));
}

}  // namespace
