// The level check's model on small fields: the wins it finds are the fewest shots of its tries, and a
// field that comes down faster than it can be cleared gives no win.
#include <gtest/gtest.h>

#include <string>

#include "rules/LevelCheck.h"
#include "rules/LevelFormat.h"

namespace {

LevelLayout layoutOf(const std::string& text) {
    LevelLayout l;
    std::string error;
    EXPECT_TRUE(levelformat::parseLevelText(text, "t", l, error)) << error;
    return l;
}

TEST(LevelCheck, WinsAndTheirShots) {
    struct Case {
        const char* rows;
        int shots;
    };
    const Case cases[] = {
        {"111111111\n", 1},  // one kind: the first shot bursts the row
        {"110000000\n", 1},  // a pair and the third bubble
        {"100000000\n", 2},  // one bubble: a pair first, then the burst
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const levelcheck::CheckResult r = levelcheck::checkLevel(layoutOf(c.rows));
        EXPECT_TRUE(r.won);
        EXPECT_EQ(r.shots, c.shots);
        EXPECT_EQ(r.tries, levelcheck::kTries);
    }
}

// The fixture of the command-line test, with the field coming down every 18 s: no try wins it, and every
// try ends below the fail line long before the shot limit. Twice as slow a field lets it be won.
TEST(LevelCheck, NoWinWhenTheFieldComesDownTooFast) {
    LevelLayout l;
    std::string error;
    ASSERT_TRUE(levelformat::loadLevelFile(QV_SOURCE_DIR "/tests/flows/levels/unwinnable.txt", l, error)) << error;
    constexpr int kEighteenSeconds = 18 * 60;
    EXPECT_FALSE(levelcheck::checkLevel(l, levelcheck::kTries, kEighteenSeconds).won);
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        const levelcheck::PlayResult r = levelcheck::playLevel(l, seed, 400, kEighteenSeconds);
        EXPECT_FALSE(r.won);
        EXPECT_LT(r.shots, 400);
    }
    EXPECT_TRUE(levelcheck::checkLevel(l, levelcheck::kTries, 4 * kEighteenSeconds).won);
}

}  // namespace
