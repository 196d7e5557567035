// Determinism: one scripted session (tests/flows/pinned/level5.txt) gives, run after run, the whole
// state dump committed beside it, byte for byte. A change that alters what a player or a script sees
// shows here first; when the change is meant, pin the new dump with
//
//     QV_PIN_UPDATE=1 ctest --test-dir build -R Determinism
//
// and commit tests/flows/pinned/level5.dump.json with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ExecutableRun.h"

using flowtest::quote;
using flowtest::readFile;

namespace {

const std::string kPinned = QV_SOURCE_DIR "/tests/flows/pinned/";

// The first line on which two texts differ, both sides shown; empty when they are equal.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected), b(actual);
    std::string lineA, lineB;
    for (int number = 1;; ++number) {
        const bool moreA = bool(std::getline(a, lineA)), moreB = bool(std::getline(b, lineB));
        if (!moreA && !moreB) return {};
        if (moreA != moreB || lineA != lineB)
            return "line " + std::to_string(number) + ":\n  pinned: " + (moreA ? lineA : "(end)") +
                   "\n  now:    " + (moreB ? lineB : "(end)");
    }
}

class Determinism : public flowtest::ExecutableRun {
protected:
    Determinism() : ExecutableRun("qv_determinism") {}

    // The session's dump, written to `name` in the test's folder.
    std::string playPinnedSession(const std::string& name) {
        const std::string args =
            "--headless --level 5 --script " + quote(kPinned + "level5.txt") + " --dump " + path(name);
        EXPECT_EQ(run(args), 0) << m_stderr;
        return readFile(m_dir / name);
    }
};

TEST_F(Determinism, APinnedSessionGivesTheCommittedDumpEveryTime) {
    const std::string first = playPinnedSession("first.json");
    const std::string second = playPinnedSession("second.json");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(firstDifference(first, second), "") << "two runs of one script differ";

    const std::string pinnedPath = kPinned + "level5.dump.json";
    if (std::getenv("QV_PIN_UPDATE")) {
        std::ofstream(pinnedPath, std::ios::binary | std::ios::trunc) << first;
        GTEST_SKIP() << "pinned the new dump in " << pinnedPath;
    }
    const std::string pinned = readFile(pinnedPath);
    ASSERT_FALSE(pinned.empty()) << pinnedPath << " is missing";
    EXPECT_EQ(firstDifference(pinned, first), "")
        << "the session's dump is not the pinned one (" << pinnedPath << "); when the change is meant, pin it "
        << "again with QV_PIN_UPDATE=1 ctest -R Determinism";
}

}  // namespace
