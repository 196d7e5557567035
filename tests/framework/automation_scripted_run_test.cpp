// The one driver of scripted runs (fw::automation::ScriptedRun): which frames are due, when the script's
// events and dumps happen, and what the end writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FwTestSupport.h"
#include "fw/automation/ScriptedRun.h"

namespace fs = std::filesystem;
using fw::automation::RunOptions;
using fw::automation::ScriptedRun;

namespace {

// Gives each test an empty folder for scripts and dumps, an empty event queue and a running empty
// scene, on top of what FwTest sets up.
class ScriptedRunTest : public fwtest::FwTest {
protected:
    void SetUp() override {
        FwTest::SetUp();
        fw::eventQueue().clear();
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process share the name, hence the removal before the folder is made.
        m_dir = fs::temp_directory_path() / ("qv_scripted_run_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        runEmptyScene();
    }
    void TearDown() override {
        // A run cut short by a limit may leave events behind, and the queue outlives the test.
        fw::eventQueue().clear();
        fs::remove_all(m_dir);
        FwTest::TearDown();
    }

    // Options whose script is `text` (written to the test's folder).
    RunOptions withScript(const std::string& text) {
        RunOptions o;
        o.scriptPath = (m_dir / "script.txt").string();
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before anyone loads it.
        std::ofstream(o.scriptPath) << text;
        return o;
    }
    std::string file(const std::string& name) const { return (m_dir / name).string(); }

    // Runs the loop as a backend does, `limit` frames at the most; what the event queue held before each
    // frame ("" or "down", "up", ...).
    std::vector<std::string> loop(ScriptedRun& run, int limit = 1000) {
        // beforeFrame both decides whether another frame is due and queues the events that belong
        // before it. The limit is tested first, so once it is reached beforeFrame is not called
        // again and no further events or dumps happen.
        std::vector<std::string> before;
        for (int n = 0; n < limit && run.beforeFrame(); ++n) {
            fw::InputEvent e;
            std::string queued;
            // The queue is emptied before mainLoop runs, so the director does not see these
            // events; the loop only records when they were due. Several events in one frame are
            // joined without a space, such as "updown".
            while (fw::eventQueue().pop(e))
                queued += e.type == fw::InputEvent::Type::TouchDown ? "down"
                          : e.type == fw::InputEvent::Type::TouchUp ? "up"
                                                                    : "other";
            before.push_back(queued);
            director().mainLoop();
        }
        return before;
    }

    fs::path m_dir;
};

}  // namespace

TEST_F(ScriptedRunTest, TheScriptsFramesComeFirstThenTheExtraOnesWithEventsBeforeTheirFrame) {
    RunOptions o = withScript("frames 2\ntap 10 10\nframes 1\n");
    o.frames = 3;
    ScriptedRun run;
    std::string error;
    ASSERT_TRUE(run.load(o, error)) << error;
    // Two frames of the script pass without events, the tap's down comes before the third and its
    // up before the fourth, which is the script's last "frames 1". The 3 extra frames follow,
    // making 7.
    const std::vector<std::string> expected = {"", "", "down", "up", "", "", ""};
    EXPECT_EQ(loop(run), expected);
    EXPECT_FALSE(run.beforeFrame());  // stays done
}

TEST_F(ScriptedRunTest, WhatIsWantedIsAScriptExtraFramesADumpOrAScreenshot) {
    struct Case {
        const char* what;
        RunOptions options;
        bool wanted;
    };
    // Each set of options differs from the defaults in one field, so each wish is shown to be
    // enough by itself. Only the options are looked at: "s.txt" is not loaded here.
    RunOptions none, script, frames, dump, shot;
    script.scriptPath = "s.txt";
    frames.frames = 1;
    dump.dumpPath = "-";
    shot.screenshotPath = "a.png";
    const Case cases[] = {{"nothing", none, false},
                          {"a script", script, true},
                          {"extra frames", frames, true},
                          {"a dump", dump, true},
                          {"a screenshot", shot, true}};
    for (const Case& c : cases) EXPECT_EQ(ScriptedRun::wanted(c.options), c.wanted) << c.what;
}

TEST_F(ScriptedRunTest, AfterTheGameEndedTheRestOfTheScriptsDumpsAndTheFinalOnesAreStillWritten) {
    RunOptions o = withScript("frames 1\ndump " + file("a.json") + "\nframes 50\ndump " + file("b.json") + "\n");
    o.dumpPath = file("end.json");
    o.screenshotPath = file("shot.png");
    ScriptedRun run;
    std::string error;
    ASSERT_TRUE(run.load(o, error)) << error;
    // The first frame is the script's "frames 1"; a.json is written on the way to the second, and
    // frames two and three are the start of "frames 50". The dump to b.json is therefore still
    // ahead when the loop stops.
    loop(run, 3);  // the game ends after three frames
    EXPECT_TRUE(fs::exists(file("a.json")));
    EXPECT_FALSE(fs::exists(file("b.json")));

    std::vector<std::string> shots;
    // finish hands the screenshot's path to the callback and takes its result as success or
    // failure. The comma expression records the path and then answers true.
    EXPECT_TRUE(run.finish([&shots](const std::string& path) { return shots.push_back(path), true; }));
    EXPECT_TRUE(fs::exists(file("b.json")));
    EXPECT_TRUE(fs::exists(file("end.json")));
    EXPECT_EQ(shots, std::vector<std::string>{file("shot.png")});
}

TEST_F(ScriptedRunTest, AnOutputThatCannotBeWrittenFailsTheRunButTheOthersAreWritten) {
    struct Case {
        const char* what;
        std::string scriptDump, finalDump;
        bool screenshotWritten;
    };
    // The folder in this path is not created, so opening the file for writing fails.
    const std::string nowhere = file("no-such-folder/x.json");
    const Case cases[] = {{"a dump of the script", nowhere, file("end.json"), true},
                          {"the final dump", file("a.json"), nowhere, true},
                          {"the screenshot", file("a.json"), file("end.json"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the same file names, so leftovers of the previous case would make the
        // checks for existence pass without anything having been written.
        fs::remove(file("a.json"));
        fs::remove(file("end.json"));
        RunOptions o = withScript("dump " + c.scriptDump + "\nframes 1\n");
        o.dumpPath = c.finalDump;
        o.screenshotPath = file("shot.png");
        ScriptedRun run;
        std::string error;
        ASSERT_TRUE(run.load(o, error)) << error;
        loop(run);
        bool shotAsked = false;
        // The result is false whichever of the three outputs failed, and shotAsked proves that a
        // failed dump does not keep the screenshot from being tried.
        EXPECT_FALSE(run.finish([&](const std::string&) { return shotAsked = true, c.screenshotWritten; }));
        EXPECT_TRUE(shotAsked);
        if (c.scriptDump != nowhere) {
            EXPECT_TRUE(fs::exists(c.scriptDump));
        }
        if (c.finalDump != nowhere) {
            EXPECT_TRUE(fs::exists(c.finalDump));
        }
    }
}

TEST_F(ScriptedRunTest, ABadScriptIsRefusedBeforeAnythingRuns) {
    struct Case {
        const char* what;
        std::string text;  // empty: no file at all
        const char* message;
    };
    const Case cases[] = {{"an unknown command", "frames 1\njump 3\n", "script line 2: unknown command 'jump'"},
                          {"a missing file", "", "cannot read script"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions o = withScript(c.text);
        // withScript has written an empty script.txt by now, and an empty script is a valid one,
        // so the path is moved to a file that does not exist.
        if (c.text.empty()) o.scriptPath = file("missing.txt");
        ScriptedRun run;
        std::string error;
        EXPECT_FALSE(run.load(o, error));
        // Only a part is looked for because the message for a missing file also holds the
        // temporary folder, which differs from run to run.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
