// The terminal stays quiet: a game played headless prints nothing of its debug lines (they stay in the
// dump's log), --verbose prints them, and a damaged install's warnings are printed, each once.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "flows/ExecutableRun.h"

namespace {

class QuietLog : public flowtest::ExecutableRun {
protected:
    QuietLog() : ExecutableRun("qv_quiet") {}
};

const std::string kPlay = "frames 30\ntap 240 500\nwait 2\ntap 120 190\nframes 5\nback\nwait 0.5\n";

TEST_F(QuietLog, DebugLinesOnlyWithVerboseWarningsOnce) {
    ASSERT_EQ(run("--headless --level 1 --dump " + path("quiet.json"), kPlay), 0);
    EXPECT_EQ(m_stderr, "") << "a game played as usual prints nothing";
    const nlohmann::json dump = readJson("quiet.json");
    bool logged = false;
    for (const auto& line : dump["log"]) logged = logged || line.get<std::string>().rfind("-----pos.y", 0) == 0;
    EXPECT_TRUE(logged) << "the debug lines are still in the dump's log";

    ASSERT_EQ(run("--headless --level 1 --verbose", kPlay), 0);
    EXPECT_NE(m_stderr.find("-----pos.y: 500.000000"), std::string::npos) << m_stderr;

    // Without its pictures the game names every missing file, once.
    run("--headless --resources " + path("nothing-here") + " --frames 5");
    EXPECT_NE(m_stderr.find("property list not found: bubblewelcome.plist"), std::string::npos) << m_stderr;
    std::istringstream lines(m_stderr);
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(seen.insert(line).second) << "printed twice: " << line;
}

}  // namespace
