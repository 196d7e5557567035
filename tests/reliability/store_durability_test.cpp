// The store survives its writer being killed at any moment.
//
// A child process loads the store, then flushes new values in a loop: every flush writes the counter and a
// row of level keys that all carry the same number, and only after flush() has returned does the child
// report the number through a pipe. The parent kills it with SIGKILL at a random moment, again and again,
// on the same store file. After every kill the file must read whole (never torn, empty or unreadable),
// every key must carry the same number, and that number must be the last one reported or the one whose
// flush was under way (reported + 1). The next child carries on from what it finds, so progress is never
// lost across the kills.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "fw/Log.h"
#include "fw/Platform.h"
#include "fw/Store.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLevelKeys = 24;  // makes the file a few hundred bytes, so a torn write would show

std::string levelKey(int i) { return "level " + std::to_string(i) + " stars"; }

// The child: never returns.
[[noreturn]] void writerLoop(const std::string& folder, int reportFd) {
    fw::Platform p;
    p.name = "durability-writer";
    p.storeMedium = std::make_shared<fw::FileStoreMedium>(folder);
    fw::setPlatform(p);
    fw::setLogSink(nullptr);
    fw::Store& store = fw::Store::instance();
    store.load();
    int value = store.getInt("counter", 0);
    // "ready": the store was read; the parent starts its clock from here.
    int ready = -1;
    if (::write(reportFd, &ready, sizeof ready) != sizeof ready) ::_exit(3);
    for (int n = 0; n < 1000000; ++n) {
        ++value;
        store.setInt("counter", value);
        for (int i = 0; i < kLevelKeys; ++i) store.setInt(levelKey(i), value);
        store.setBool("odd", value % 2 != 0);
        if (!store.flush()) ::_exit(4);
        if (::write(reportFd, &value, sizeof value) != sizeof value) ::_exit(5);
    }
    ::_exit(0);
}

struct Round {
    int reported = 0;  // the last value the child reported as flushed (or the start value)
    int flushes = 0;   // flushes it reported this round
};

// Reads the child's reports until the pipe is closed.
void readReports(int fd, Round& round, bool& sawReady) {
    int v;
    while (true) {
        ssize_t n = ::read(fd, &v, sizeof v);
        if (n == 0) return;
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        ASSERT_EQ(n, ssize_t(sizeof v)) << "short report";
        if (v == -1) {
            sawReady = true;
        } else {
            round.reported = v;
            ++round.flushes;
        }
    }
}

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

}  // namespace

TEST(StoreDurability, SurvivesSigkillDuringFlushes) {
    const int kills = envInt("QV_DURABILITY_KILLS", 200);
    const unsigned seed = unsigned(envInt("QV_DURABILITY_SEED", 12345));
    // Its own folder per process: the suite also runs under the phone C-library shims, maybe at the same time.
    fs::path folder = fs::path(QV_BINARY_DIR) / ("reliability-durability-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string storePath = (folder / "quorvantile.store").string();

    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> flushesToWait(0, 3);
    double flushMicros = 200;  // a running estimate of one flush's length
    int expected = 0;          // the counter the store must hold at least
    int roundsWithFlushes = 0, roundsKilledAfterReady = 0;

    for (int k = 0; k < kills; ++k) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            writerLoop(folder.string(), fds[1]);
        }
        ::close(fds[1]);
        // Wait for "ready" and a random number of flushes, then a random moment within the next flush or
        // two, so the kill lands anywhere inside write, fsync and rename. One round in eight kills without
        // waiting at all, during the child's own start-up.
        bool sawReady = false;
        Round round;
        round.reported = expected;
        if (k % 8 != 7) {
            int v = 0;
            ssize_t n = ::read(fds[0], &v, sizeof v);
            sawReady = n == ssize_t(sizeof v) && v == -1;
            ASSERT_TRUE(sawReady) << "the writer did not start (round " << k << ")";
            auto start = std::chrono::steady_clock::now();
            int waitFor = flushesToWait(rng);
            while (round.flushes < waitFor && ::read(fds[0], &v, sizeof v) == ssize_t(sizeof v)) {
                round.reported = v;
                ++round.flushes;
            }
            if (round.flushes > 0) {
                double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
                flushMicros = 0.8 * flushMicros + 0.2 * (us / round.flushes);
            }
            std::uniform_real_distribution<double> within(0.0, 2.0 * flushMicros);
            std::this_thread::sleep_for(std::chrono::microseconds(int64_t(within(rng))));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << k << ": the writer ended by itself with status " << status;
        readReports(fds[0], round, sawReady);
        ::close(fds[0]);
        if (round.flushes > 0) ++roundsWithFlushes;
        if (sawReady) ++roundsKilledAfterReady;

        // The file, read as the game reads it.
        fw::FileStoreMedium medium(folder.string());
        std::optional<std::string> text = medium.load();
        if (!text) {
            // Only before the very first flush can there be no file yet.
            ASSERT_EQ(expected, 0) << "round " << k << ": the store file vanished";
            ASSERT_EQ(round.flushes, 0);
            continue;
        }
        std::map<std::string, fw::Store::Value> values;
        ASSERT_TRUE(fw::Store::parse(*text, values))
            << "round " << k << " (seed " << seed << "): torn or unreadable store file:\n"
            << *text;
        ASSERT_TRUE(values.count("counter")) << "round " << k << ": no counter in\n" << *text;
        int held = values["counter"].i;
        EXPECT_TRUE(held == round.reported || held == round.reported + 1)
            << "round " << k << ": the store holds " << held << ", the last flush reported was " << round.reported;
        ASSERT_EQ(values.size(), size_t(kLevelKeys + 2));
        for (int i = 0; i < kLevelKeys; ++i) ASSERT_EQ(values[levelKey(i)].i, held) << "round " << k;
        ASSERT_EQ(values["odd"].b, held % 2 != 0);
        expected = held;
    }

    // Nothing was ever judged corrupt and set aside.
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find(".corrupt"), std::string::npos) << e.path();
    // The kills really fell among flushes, not only between runs.
    EXPECT_GT(roundsWithFlushes, kills / 2) << "too few rounds reached a flush";
    std::printf("store durability: about %.0f us a flush\n", flushMicros);
    EXPECT_GT(expected, kills) << "progress did not carry over the kills";
    std::printf("store durability: %d kills (%d after start-up, %d during flush loops), final counter %d\n", kills,
                roundsKilledAfterReady, roundsWithFlushes, expected);
    // The game's own load accepts the file too.
    fw::Platform p;
    p.name = "durability-check";
    p.storeMedium = std::make_shared<fw::FileStoreMedium>(folder.string());
    fw::setPlatform(p);
    fw::Store::instance().load();
    EXPECT_EQ(fw::Store::instance().getInt("counter"), expected);
    fw::Store::instance().clear();
    fw::setPlatform(fw::Platform());
    fs::remove_all(folder);
}
