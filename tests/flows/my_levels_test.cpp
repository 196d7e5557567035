// The player's levels through the game's screens, as a player reaches them: the page after the worlds,
// the list, the editor (paint, undo, check, save, share, test and back), delete, import from the
// clipboard, and what a win leaves in the store and on the list. Every run is a script of taps on the
// executable, the positions taken from the screens' own constants.
#include <filesystem>
#include <string>
#include <vector>

#include "flows/ExecutableRun.h"
#include "gameplay/Grid.h"
#include "menus/LayerThemeSelect.h"
#include "menus/LevelEditorLayer.h"
#include "menus/MyLevelsLayer.h"
#include "progress/PlayerLevels.h"
#include "rules/LevelCheck.h"
#include "rules/LevelFormat.h"
#include "rules/Levels.h"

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
        {"", "Nothing to import: copy a level code (Q1-...) first."},
        {"Q1-!!", "level code: not valid base64url"},
        {"  " + code + "  ", "Imported as Imported 1."},
        {code, "Already here as Imported 1."},
    };
    std::string s = toMyLevels();
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (!steps[i].clipboard.empty()) s += "clipboard " + steps[i].clipboard + "\n";
        s += kImport + dumpTo("step" + std::to_string(i) + ".json");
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

}  // namespace
