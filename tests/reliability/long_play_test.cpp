// Long play: nothing piles up while levels are played one after another.
//
// NodesReturnToBaselineBetweenScenes (every run): in one session, each of the 75 levels is played by taps
// until it ends (or for a while), then the start screen is shown again; every time, the count of live
// nodes is the start screen's own count, as it was after the launch.
//
// TwentyPassesOfTheAutoplay (QV_LONGPLAY=1, as tools/reliability.sh longplay runs it): the autoplay plays
// all 75 levels QV_LONGPLAY_PASSES times (default 20) in this one process. After the first pass, the
// resident memory grows by less than 1 MB over the rest, and every pass leaves no node alive.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "ReliabilitySupport.h"
#include "screens/GameScene.h"
#include "screens/StartLayer.h"

#include "autoplay/Autoplay.h"

using reliability::GameSession;

namespace {

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Plays a level by taps at random points of the field (below the control bar's pause button) until it
// ends or `frameLimit` frames have run.
void playByTaps(GameScene* game, std::mt19937& rng, int frameLimit) {
    std::uniform_real_distribution<float> x(40.f, 440.f), y(330.f, 600.f);
    for (int f = 0; f < frameLimit && !game->m_gameOver;) {
        if (!game->isFlying()) GameSession::tap(x(rng), y(rng));
        GameSession::frames(20);
        f += 22;
    }
}

}  // namespace

TEST(LongPlay, NodesReturnToBaselineBetweenScenes) {
    GameSession session(QV_RESOURCES);
    ASSERT_TRUE(session.launched());
    ASSERT_TRUE(GameSession::show(StartLayer::scene()));
    GameSession::frames(2);
    const size_t baseline = fw::Node::liveNodeCount();
    std::mt19937 rng(7);
    for (int level = 1; level <= 75; ++level) {
        GameScene* game = GameScene::create(level);
        ASSERT_TRUE(GameSession::show(game)) << "level " << level;
        playByTaps(game, rng, 600);
        ASSERT_FALSE(fw::Director::instance().isPaused()) << "level " << level;
        if (level % 3 == 0 && !game->m_gameOver) game->levelFailedFun();
        if (level % 3 == 1 && !game->m_gameOver) game->levelCompleteFun();
        GameSession::frames(120);  // the end overlays slide in
        ASSERT_TRUE(GameSession::show(StartLayer::scene()));
        GameSession::settle();
        GameSession::frames(2);
        EXPECT_EQ(fw::Node::liveNodeCount(), baseline) << "after level " << level;
    }
}

TEST(LongPlay, TwentyPassesOfTheAutoplay) {
    if (!std::getenv("QV_LONGPLAY")) GTEST_SKIP() << "a long run: set QV_LONGPLAY=1 (tools/reliability.sh longplay)";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "resident memory means nothing under AddressSanitizer";
#endif
    const int passes = envInt("QV_LONGPLAY_PASSES", 20);
    fw::setLogSink(nullptr);
    AutoplayOptions options;
    options.first = 1;
    options.last = 75;
    options.resources = QV_RESOURCES;
    const size_t nodesBefore = fw::Node::liveNodeCount();
    long afterFirst = 0, highest = 0;
    for (int pass = 1; pass <= passes; ++pass) {
        AutoplayReport report = playLevels(options);
        ASSERT_TRUE(report.launched) << "pass " << pass;
        ASSERT_EQ(report.levels.size(), 75u) << "pass " << pass;
        EXPECT_EQ(fw::Node::liveNodeCount(), nodesBefore) << "nodes left alive after pass " << pass;
        long rss = residentBytes();
        if (pass == 1) afterFirst = rss;
        highest = std::max(highest, rss);
        std::printf("long play: pass %d: %d won, %d lost, %llu frames, resident %.2f MB\n", pass, report.won,
                    report.lost, (unsigned long long)report.frames, rss / 1048576.0);
    }
    fw::setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    std::printf("long play: resident memory grew by %.3f MB after the first pass\n",
                (highest - afterFirst) / 1048576.0);
    EXPECT_LT(highest - afterFirst, 1024L * 1024L) << "resident memory grew after the first pass";
}
