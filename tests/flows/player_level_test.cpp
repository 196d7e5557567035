// A player's level from the command line: --level-file and --level-code play it (scripts and dumps as
// for --level), --check-level says whether it can be won, and bad input is refused before anything runs.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "flows/ExecutableRun.h"
#include "rules/LevelCheck.h"
#include "rules/LevelFormat.h"
#include "rules/Levels.h"

namespace {

using flowtest::quote;
using json = nlohmann::json;

class PlayerLevel : public flowtest::ExecutableRun {
protected:
    PlayerLevel() : ExecutableRun("qv_player_level") {}
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return path(name);
    }
};

bool showsImage(const json& node, const std::string& image) {
    if (node.value("image", "") == image) return true;
    for (const json& c : node.value("children", json::array()))
        if (showsImage(c, image)) return true;
    return false;
}

// Ten rows, every one holding bubbles (an odd row's last cell stays empty), so the dump shows each of them.
const std::vector<std::string> kTenRowsRows = {"123456123", "234561230", "345612345", "456123450", "561234561",
                                               "612345610", "123456123", "234561230", "000345000", "000450000"};

std::string tenRowsText() {
    std::string text = "name: Ten rows\n# a comment\n";
    for (const std::string& row : kTenRowsRows) text += row + "\n";
    return text;
}

TEST_F(PlayerLevel, AFileAndItsCodePlayTheirRowsInTheThemeOfTheirRowCount) {
    LevelLayout layout;
    std::string error;
    ASSERT_TRUE(levelformat::parseLevelText(tenRowsText(), "t", layout, error)) << error;
    const std::vector<std::string> runs = {"--level-file " + write("ten.txt", tenRowsText()),
                                           "--level-code " + quote(levelformat::encodeCode(layout))};
    for (const std::string& how : runs) {
        SCOPED_TRACE(how);
        ASSERT_EQ(run("--headless " + how + " --dump " + path("d.json"), "wait 1\n"), 0) << m_stderr;
        const json d = readJson("d.json");
        const json& game = d["game"];
        ASSERT_TRUE(game.is_object());
        EXPECT_EQ(game["level"], levels::kCustomLevel);
        EXPECT_EQ(game["rowCount"], 10);
        // The board shows an empty cell as '.': row for row, the file's rows and then empty ones.
        for (size_t r = 0; r < game["board"].size(); ++r) {
            std::string want = r < kTenRowsRows.size() ? kTenRowsRows[r] : "000000000";
            std::replace(want.begin(), want.end(), '0', '.');
            EXPECT_EQ(game["board"][r], want) << "row " << r;
        }
        EXPECT_GE(game["board"].size(), kTenRowsRows.size());
        EXPECT_TRUE(showsImage(d["scene"], "spritebg2.png")) << "ten rows play in the second theme";
    }
}

// A win keeps the best stars and score under keys made from the code and unlocks no built-in level.
TEST_F(PlayerLevel, AWinIsStoredUnderTheCodesKeys) {
    const std::string file = write("row.txt", "111111111\n");
    ASSERT_EQ(run("--headless --level-file " + file + " --dump " + path("d.json"), "wait 1\ntap 240 600\nwait 6\n"), 0)
        << m_stderr;
    const json d = readJson("d.json");
    LevelLayout layout;
    std::string error;
    ASSERT_TRUE(levelformat::parseLevelText("111111111\n", "t", layout, error));
    const std::string suffix = levels::codeKeySuffix(levelformat::encodeCode(layout));
    const json& store = d["store"];
    EXPECT_EQ(store.value("xinxinnumber:" + suffix, 0), 3) << store.dump();
    EXPECT_GT(store.value("levelscore:" + suffix, 0), 0);
    EXPECT_EQ(store.value("maxlevelpop", 1), 1);
    EXPECT_FALSE(store.contains("levelscore1000"));
}

TEST_F(PlayerLevel, BadInputIsRefusedBeforeAnythingRuns) {
    const std::string shortRow = write("short.txt", "222222222\n11111111\n");
    const std::pair<std::string, std::string> cases[] = {
        {"--level-file " + shortRow,
         "level file " + (m_dir / "short.txt").string() + " line 2: row has 8 cells, want 9"},
        {"--level-file " + path("missing.txt"), "level file " + (m_dir / "missing.txt").string() + ": cannot read it"},
        {"--level-code Q1-abcde", "level code: not valid base64url"},
        {"--level-code Q9-", "level code: does not start with Q1-"},
        {"--level-code " + quote("Q1-" + std::string(5000, 'A')), "level code: longer than 4 KiB"},
        {"--level-file " + shortRow + " --level-code Q1-x", "--level-file and --level-code both name the level"},
        {"--level 3 --level-code Q1-x", "--level and --level-code both name the level"},
        {"--level-code=", "--level-code needs a level code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        for (const char* backend : {"--headless ", ""}) {
            EXPECT_EQ(run(std::string(backend) + c.first + " --dump " + path("d.json")), 2);
            EXPECT_NE(m_stderr.find(c.second), std::string::npos) << m_stderr;
            EXPECT_EQ(std::count(m_stderr.begin(), m_stderr.end(), '\n'), 1) << "one line: " << m_stderr;
            EXPECT_FALSE(std::filesystem::exists(m_dir / "d.json"));
        }
    }
}

// tests/flows/levels/unwinnable.txt: a twelve-row level the level check finds no win for under the shipped
// rule values (found by a seeded search). Whether a level can be won depends on the advance interval, so
// with other rule values the fixture may be won: the exit-1 case is then left out (the check's own test,
// LevelCheck.NoWinWhenTheFieldComesDownTooFast, pins the interval it uses).
const std::string kUnwinnable = QV_SOURCE_DIR "/tests/flows/levels/unwinnable.txt";

bool unwinnableUnderTheseRules() {
    LevelLayout layout;
    std::string error;
    return levelformat::loadLevelFile(kUnwinnable, layout, error) && !levelcheck::checkLevel(layout).won;
}

TEST_F(PlayerLevel, CheckLevelSaysWinnableNoWinOrWhatIsWrong) {
    struct Case {
        std::string arg;
        int status;
        std::string out;
    };
    LevelLayout layout;
    std::string error;
    ASSERT_TRUE(levelformat::parseLevelText("112233000\n", "t", layout, error));
    const Case cases[] = {
        {write("row.txt", "111111111\n"), 0, "9 bubbles, 1 row\nwinnable in 1 shots\n"},
        {quote(levelformat::encodeCode(layout)), 0, "6 bubbles, 1 row\nwinnable in "},
        {quote(QV_SOURCE_DIR "/resources/levels/001.txt"), 0, "62 bubbles, 9 rows\nwinnable in "},
        {write("bad.txt", "000000000\n111111111\n"), 2, ""},
        {"Q1-!", 2, ""},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (unwinnableUnderTheseRules()) all.push_back({quote(kUnwinnable), 1, "102 bubbles, 12 rows\nno win found\n"});
    for (const Case& c : all) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(run("--check-level " + c.arg), c.status) << m_stderr;
        EXPECT_NE(m_stdout.find(c.out), std::string::npos) << m_stdout;
        if (c.status == 2) {
            EXPECT_TRUE(m_stdout.empty());
            EXPECT_EQ(std::count(m_stderr.begin(), m_stderr.end(), '\n'), 1) << m_stderr;
        }
    }
    EXPECT_EQ(run("--check-level " + write("row.txt", "111111111\n") + " --headless"), 2);
    EXPECT_NE(m_stderr.find("unknown option '--headless' with --check-level"), std::string::npos) << m_stderr;
}

}  // namespace
