// The autoplayer: every level won from its start through the executable, the report and what the
// overlays stored, the command line's refusals, and the planner's forecasts against the play scene's
// own landings.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay/Autoplay.h"
#include "flows/ExecutableRun.h"
#include "flows/FlowSupport.h"
#include "rules/ShotPlanner.h"
#include "rules/StarRules.h"
#include "rules/Themes.h"
#include "screens/GameScene.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using flowtest::quote;

class AutoplayRun : public flowtest::ExecutableRun {
protected:
    AutoplayRun() : ExecutableRun("qv_autoplay") {}
};

}  // namespace

// Three runs from fresh stores, each with its own clock (and so its own bubble colours): every level is
// won in each, every landing ends where the planner said, and the best of the three reaches three stars
// in most levels.
TEST_F(AutoplayRun, EveryLevelIsWonFromItsStart) {
    std::vector<int> bestStars(76, 0);
    for (const char* clock : {"1700000000", "1700007919", "1700015838"}) {
        SCOPED_TRACE(std::string("clock start ") + clock);
        ASSERT_EQ(
            run(std::string("--headless --autoplay 1-75 --clock-start ") + clock + " --report " + path("report.json")),
            0)
            << m_stderr;
        const json report = readJson("report.json");
        ASSERT_TRUE(report.is_object());
        for (const char* key : {"levels", "won", "lost", "frames", "cpuSeconds"})
            EXPECT_TRUE(report.contains(key)) << key;
        ASSERT_EQ(report["levels"].size(), 75u);

        std::string lost;
        uint64_t levelFrames = 0;
        for (size_t i = 0; i < report["levels"].size(); ++i) {
            const json& l = report["levels"][i];
            const int level = l["level"].get<int>();
            ASSERT_EQ(level, int(i) + 1);
            EXPECT_EQ(l.size(), 6u) << l.dump();
            const int shots = l["shots"].get<int>();
            if (!l["won"].get<bool>()) {
                lost += " " + std::to_string(level) + " (" + std::to_string(shots) + " shots)";
                continue;
            }
            EXPECT_GE(shots, 1) << "level " << level;
            EXPECT_GT(l["score"].get<int>(), 0) << "level " << level;
            const int stars = l["stars"].get<int>();
            EXPECT_EQ(stars, stars::starsForShots(level, shots + 1)) << "level " << level;
            EXPECT_GT(l["frames"].get<uint64_t>(), uint64_t(shots) * 10) << "level " << level;
            levelFrames += l["frames"].get<uint64_t>();
            bestStars[size_t(level)] = std::max(bestStars[size_t(level)], stars);
        }
        EXPECT_TRUE(lost.empty()) << "levels the autoplayer lost:" << lost;
        EXPECT_EQ(report["won"].get<int>(), 75);
        EXPECT_EQ(report["lost"].get<int>(), 0);
        EXPECT_GT(report["frames"].get<uint64_t>(), levelFrames);  // launch and the overlays' waits come on top
        EXPECT_GT(report["cpuSeconds"].get<double>(), 0.0);
        // The planner's forecasts are the game's own rules: every landing ends where it said.
        EXPECT_NE(m_stdout.find(" 0 landings off the forecast"), std::string::npos) << m_stdout;
    }
    int threeStars = 0;
    std::string belowThree;
    for (int level = 1; level <= 75; ++level) {
        if (bestStars[size_t(level)] == 3)
            ++threeStars;
        else
            belowThree += " " + std::to_string(level);
    }
    EXPECT_GE(threeStars, 65) << "levels below three stars in all three runs:" << belowThree;
    std::cout << "[ autoplay ] three stars in " << threeStars
              << " of 75 levels (best of three runs); not in:" << belowThree << "\n";
}

TEST_F(AutoplayRun, ALevelPlayedStoresWhatTheOverlaysStore) {
    const std::string data = (m_dir / "data").string();
    ASSERT_EQ(run("--headless --autoplay 1-2 --report " + path("report.json") + " --data-dir " + quote(data)), 0)
        << m_stderr;
    const json report = readJson("report.json");
    ASSERT_EQ(report["levels"].size(), 2u);
    ASSERT_EQ(run("--headless --data-dir " + quote(data) + " --dump " + path("dump.json")), 0) << m_stderr;
    const json store = readJson("dump.json")["store"];
    EXPECT_EQ(store.value("maxlevelpop", 0), 3);
    EXPECT_EQ(store.value("highcol", -1), 0);
    for (const json& l : report["levels"]) {
        const std::string n = std::to_string(l["level"].get<int>());
        EXPECT_EQ(store.value("xinxinnumber" + n, 0), l["stars"].get<int>()) << n;
        EXPECT_EQ(store.value("levelscore" + n, 0), l["score"].get<int>()) << n;
    }
}

// Progress that could not be kept in the data folder asked for is no success: the report says so and
// why, and the exit status is 1 (a folder nobody may write into, and one whose store another program
// holds all the while).
TEST_F(AutoplayRun, ProgressThatWasNotSavedIsReportedAndFailsTheRun) {
    if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no /proc";
    ASSERT_EQ(run("--headless --autoplay 1-1 --report " + path("report.json") + " --data-dir /proc/self"), 1);
    EXPECT_NE(m_stderr.find("progress was not saved"), std::string::npos) << m_stderr;
    const json report = readJson("report.json");
    EXPECT_EQ(report["progressSaved"], false);
    EXPECT_NE(report["saveProblem"].get<std::string>().find("/proc/self"), std::string::npos) << report.dump();
    EXPECT_EQ(report["won"], 1) << "the level itself was played";

    const std::string data = (m_dir / "data").string();
    ASSERT_EQ(run("--headless --autoplay 1-1 --report " + path("saved.json") + " --data-dir " + quote(data)), 0)
        << m_stderr;
    EXPECT_EQ(readJson("saved.json")["progressSaved"], true);
}

TEST_F(AutoplayRun, BadArgumentsExitWithTwoAndSayWhy) {
    const std::string report = " --report " + path("r.json");
    const std::pair<std::string, std::string> cases[] = {
        {"--headless --autoplay", "needs a range"},
        {"--headless --autoplay" + report, "FIRST-LAST"},  // "--report" is no range
        {"--headless --autoplay 0-3" + report, "FIRST-LAST"},
        {"--headless --autoplay 5-2" + report, "FIRST-LAST"},
        {"--headless --autoplay 1-" + std::to_string(themes::lastLevel() + 1) + report, "FIRST-LAST"},
        {"--headless --autoplay one-two" + report, "FIRST-LAST"},
        {"--headless --autoplay 3-" + report, "FIRST-LAST"},
        {"--headless --autoplay 1-5", "--report"},
        {"--headless --autoplay 1-5 --report", "--report needs"},
        {"--headless --autoplay 1-5 --frames 3" + report, "unknown option '--frames'"},
        {"--headless --autoplay 1-5 --clock-start soon" + report, "--clock-start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(run(c.first), 2);
        EXPECT_NE(m_stderr.find(c.second), std::string::npos) << m_stderr;
        EXPECT_FALSE(fs::exists(m_dir / "r.json"));
    }
}

// A report that cannot be written, or a data folder that cannot be used, stops the run before it plays,
// with one line that names the file, and exit status 1.
TEST_F(AutoplayRun, UnusableFilesExitWithOneAndNameThem) {
    std::ofstream(m_dir / "plain-file") << "x";
    const std::pair<std::string, std::string> cases[] = {
        {"--headless --autoplay 1-75 --report " + path("no/such/folder/r.json"), "no/such/folder/r.json"},
        {"--headless --autoplay 1-75 --report " + path("r.json") + " --data-dir " + path("plain-file"), "plain-file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(run(c.first), 1);
        EXPECT_NE(m_stderr.find(c.second), std::string::npos) << m_stderr;
        EXPECT_EQ(m_stdout.find("won"), std::string::npos) << "nothing was played: " << m_stdout;
        EXPECT_FALSE(fs::exists(m_dir / "r.json"));
    }
}

TEST(AutoplayArguments, ReadsRangeReportAndSessionOptions) {
    struct Case {
        std::vector<std::string> args;
        int first, last;
        std::string dataDir, resources;
        double clockStart;
    };
    const Case cases[] = {
        {{"--headless", "--autoplay", "1-75", "--report", "r.json"}, 1, 75, "", "", 1700000000.0},
        {{"--autoplay", "7", "--report", "r.json"}, 7, 7, "", "", 1700000000.0},
        {{"--report", "r.json", "--autoplay", "26-50", "--data-dir", "d", "--resources", "res", "--clock-start",
          "12.5"},
         26,
         50,
         "d",
         "res",
         12.5},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"quorvantile"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        fw::LaunchOptions launch;
        AutoplayOptions options;
        std::string error;
        ASSERT_TRUE(fw::parseLaunchOptions(int(argv.size()), argv.data(), launch, error)) << error;
        ASSERT_TRUE(autoplayOptionsOf(launch, options, error)) << error;
        EXPECT_EQ(options.first, c.first);
        EXPECT_EQ(options.last, c.last);
        EXPECT_EQ(launch.reportPath, "r.json");
        EXPECT_EQ(options.dataDir, c.dataDir);
        EXPECT_EQ(options.resources, c.resources);
        EXPECT_DOUBLE_EQ(options.clockStart, c.clockStart);
    }
}

TEST(AutoplayReportText, HasTheContractsFieldsInOrder) {
    AutoplayReport report;
    report.levels.push_back({3, true, 12, 3, 1450, 600, 0});
    report.levels.push_back({4, false, 30, 0, 900, 2000, 0});
    report.won = report.lost = 1;
    report.frames = 2900;
    report.cpuSeconds = 0.25;
    const json j = json::parse(autoplayReportJson(report));
    EXPECT_EQ(j, json::parse(R"({"levels": [
        {"level": 3, "won": true, "shots": 12, "stars": 3, "score": 1450, "frames": 600},
        {"level": 4, "won": false, "shots": 30, "stars": 0, "score": 900, "frames": 2000}],
        "won": 1, "lost": 1, "frames": 2900, "cpuSeconds": 0.25, "progressSaved": true})"));
    EXPECT_EQ(json::parse(autoplayReportJson(AutoplayReport()))["levels"], json::array());
    report.progressSaved = false;
    report.saveProblem = "progress cannot be saved: \"x\"";
    const json unsaved = json::parse(autoplayReportJson(report));
    EXPECT_EQ(unsaved["progressSaved"], false);
    EXPECT_EQ(unsaved["saveProblem"], "progress cannot be saved: \"x\"");
}

// In the test's own process: a level is played on the autoplayer's own session, and the framework is left
// as it was found (drawing on again, no scene, the session's devices gone).
TEST(AutoplayInProcess, APlayLeavesTheFrameworkAsItFoundIt) {
    fw::setLogSink(nullptr);
    AutoplayOptions options;
    options.first = options.last = 1;
    options.resources = QV_RESOURCES;
    const AutoplayReport report = playLevels(options);
    fw::setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    ASSERT_TRUE(report.launched);
    ASSERT_EQ(report.levels.size(), 1u);
    EXPECT_TRUE(report.levels[0].won);
    EXPECT_TRUE(fw::Director::instance().isDrawing());
    EXPECT_EQ(fw::Director::instance().getRunningScene(), nullptr);
    EXPECT_EQ(fw::platform().clock, nullptr);
    EXPECT_EQ(fw::platform().storeMedium, nullptr);
}

// ----- the planner against the play scene

namespace {

class AutoplayForecast : public flowtest::FlowTest {
protected:
    // Fires the ready bubble at `aim` by touch and waits until it has landed and the next one sits in the
    // cannon, the touch guard open again.
    void fire(const fw::Vec2& aim) {
        down(aim.x, aim.y);
        move(aim.x, aim.y);
        frames(1);
        up(aim.x, aim.y);
        frames(1);
        for (int i = 0; i < 200 && m_scene->isFlying(); ++i) frames(1);
        frames(40);
    }
    GameScene* m_scene = nullptr;
};

}  // namespace

// Shots across the whole fire zone, straight and off the walls, over a level's field as it changes:
// the forecast cell, bursts, falls and score are what the scene then does.
TEST_F(AutoplayForecast, ForecastsAreTheScenesLandings) {
    launch();
    int bursts = 0, falls = 0;
    for (int level : {1, 40, 75}) {
        SCOPED_TRACE("level " + std::to_string(level));
        m_scene = GameScene::create(level);
        show(m_scene);
        const std::vector<fw::Vec2> aims = planner::candidateAims(fw::Vec2(240, 115), 11);
        for (int shot = 0; shot < 14 && !m_scene->m_gameOver; ++shot) {
            SCOPED_TRACE("shot " + std::to_string(shot));
            const planner::PlanField field = planFieldOf(*m_scene);
            ASSERT_EQ(m_scene->m_curReady->getPosition(), fw::Vec2(240, 115));
            const fw::Vec2 aim = aims[size_t(shot * 7) % aims.size()];
            const int kind = m_scene->m_curReady->getBubbleColor();
            const planner::ShotForecast f = planner::forecastShot(field, m_scene->m_curReady->getPosition(), aim, kind);
            const int scoreBefore = m_scene->m_score, comboBefore = m_scene->m_combo;
            fire(aim);
            ASSERT_TRUE(f.landed);
            EXPECT_EQ(m_scene->fieldGrid().cells, f.after.cells);
            EXPECT_EQ(m_scene->m_score - scoreBefore, burstScore(f.burst, comboBefore) + kFallScore * f.fell);
            if (f.burst == 0) {
                EXPECT_EQ(m_scene->fieldGrid().kind(f.cell.row, f.cell.col), kind);
            }
            bursts += f.burst > 0;
            falls += f.fell > 0;
        }
    }
    // The shots above burst groups and dropped clusters, not only stuck.
    EXPECT_GE(bursts, 3);
    EXPECT_GE(falls, 1);
}

// The choice: a win in one shot is taken, and the waiting bubble is swapped in when only it can burst.
TEST_F(AutoplayForecast, ChoosesTheWinAndSwapsForTheBetterBubble) {
    planner::PlanField field;
    field.highcol = 0;
    // Row 0: two bubbles of kind 2 with a gap at column 2, where a third makes all three burst.
    for (int c : {0, 1}) field.grid.set(0, c, 2);
    for (int c : {0, 1}) {
        field.cells.emplace_back(0, c);
        field.positions.push_back(cellCentreAt(0, c, 0));
    }
    const fw::Vec2 cannon(240, 115);
    planner::PlanContext context;
    const planner::ShotChoice win = planner::chooseShot(field, cannon, 2, cannon, 5, context);
    EXPECT_FALSE(win.swap);
    ASSERT_TRUE(win.forecast.landed);
    EXPECT_EQ(win.forecast.after.count(), 0) << "the shot that clears the field";
    EXPECT_EQ(planner::forecastShot(field, cannon, win.aim, 2).after.count(), 0);

    const planner::ShotChoice swap = planner::chooseShot(field, cannon, 5, cannon, 2, context);
    EXPECT_TRUE(swap.swap);
    EXPECT_EQ(swap.forecast.after.count(), 0);
}

// Every aim the planner tries ends in the fire zone, on the screen and below the control bar.
TEST(AutoplayAims, StayInTheFireZone) {
    const std::vector<fw::Vec2> aims = planner::candidateAims(fw::Vec2(240, 115), 121);
    ASSERT_EQ(aims.size(), 121u);
    for (const fw::Vec2& a : aims) {
        EXPECT_GE(a.y, 215.f);
        EXPECT_LE(a.y, 600.f);
        EXPECT_GE(a.x, 0.f);
        EXPECT_LE(a.x, 480.f);
    }
    // From the flattest to the left of the screen's bottom-right corner to the flattest to the right.
    EXPECT_GT(aims.front().x, 400.f);
    EXPECT_LT(aims.back().x, 80.f);
}
