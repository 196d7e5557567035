// Many writers on one store: two copies of the game changing different keys at interleaved moments keep
// both changes (progress never goes down), and many processes saving at the same moment never leave a
// torn file, a stray temporary file or a set-aside copy.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fw/Log.h"
#include "fw/Platform.h"
#include "fw/Store.h"

namespace fs = std::filesystem;

namespace {

bool isProgress(const std::string& key) {
    return key == "maxlevelpop" || key.rfind("levelscore", 0) == 0 || key.rfind("xinxinnumber", 0) == 0;
}

void openStore(const std::string& folder) {
    fw::Platform p;
    p.name = "store-writer";
    p.storeMedium = std::make_shared<fw::FileStoreMedium>(folder);
    fw::setPlatform(p);
    fw::setLogSink(nullptr);
    fw::Store::instance().load();
    fw::Store::instance().setKeepsHigher(isProgress);
}

fs::path freshFolder(const char* name) {
    fs::path folder = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::map<std::string, fw::Store::Value> stored(const fs::path& folder) {
    fw::FileStoreMedium medium(folder.string());
    std::map<std::string, fw::Store::Value> values;
    std::optional<std::string> text = medium.load();
    EXPECT_TRUE(text && fw::Store::parse(*text, values)) << (text ? *text : std::string("no store"));
    return values;
}

// A child copy of the game that carries out one step each time the parent writes a byte to it, and
// answers with a byte when the step is done.
struct Writer {
    pid_t pid = -1;
    int command = -1, done = -1;
};

using Step = std::function<void()>;

Writer startWriter(const std::string& folder, const std::vector<Step>& steps) {
    int down[2], up[2];
    EXPECT_EQ(::pipe(down), 0);
    EXPECT_EQ(::pipe(up), 0);
    Writer w;
    w.pid = ::fork();
    if (w.pid == 0) {
        ::close(down[1]);
        ::close(up[0]);
        openStore(folder);
        char c = 0;
        for (const Step& step : steps) {
            if (::read(down[0], &c, 1) != 1) ::_exit(3);
            step();
            if (::write(up[1], &c, 1) != 1) ::_exit(4);
        }
        ::_exit(fw::Store::instance().hasSaveProblem() ? 5 : 0);
    }
    ::close(down[0]);
    ::close(up[1]);
    w.command = down[1];
    w.done = up[0];
    return w;
}

void runStep(const Writer& w) {
    char c = 1;
    ASSERT_EQ(::write(w.command, &c, 1), 1);
    ASSERT_EQ(::read(w.done, &c, 1), 1);
}

void finish(const Writer& w) {
    ::close(w.command);
    ::close(w.done);
    int status = 0;
    ASSERT_EQ(::waitpid(w.pid, &status, 0), w.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
}

Step write(const char* key, int value) {
    return [key, value] {
        fw::Store::instance().setInt(key, value);
        if (!fw::Store::instance().flush()) ::_exit(6);
    };
}

}  // namespace

// Copy A wins levels 4 to 6 while copy B, opened before, sits on theme selection; then B opens its level
// select (which writes "highcol") and saves a sound switch. Nothing A won is lost, and B's own writes stay.
TEST(StoreWriters, TwoCopiesOfTheGameKeepEachOthersProgress) {
    fs::path folder = freshFolder("qv-two-writers");
    {
        // Both start from a store at level 4.
        fw::FileStoreMedium medium(folder.string());
        fw::Store::Value four;
        four.i = 4;
        ASSERT_TRUE(medium.save(fw::Store::serialize({{"maxlevelpop", four}})));
    }
    Writer a = startWriter(folder.string(), {write("levelscore4", 1200), write("xinxinnumber4", 3),
                                             write("maxlevelpop", 7), write("levelscore5", 300)});
    Writer b = startWriter(
        folder.string(), {write("highcol", 0), write("maxlevelpop", 5), write("levelscore5", 900), write("fdawef", 0)});
    for (int i = 0; i < 4; ++i) {
        runStep(a);
        runStep(b);
    }
    finish(a);
    finish(b);
    auto values = stored(folder);
    EXPECT_EQ(values["maxlevelpop"].i, 7);
    EXPECT_EQ(values["levelscore4"].i, 1200);
    EXPECT_EQ(values["xinxinnumber4"].i, 3);
    EXPECT_EQ(values["levelscore5"].i, 900);  // the higher of the two
    EXPECT_EQ(values["highcol"].i, 0);
    EXPECT_EQ(values["fdawef"].i, 0);
    fs::remove_all(folder);
}

// Writers that save at the same moment, 2,000 saves in all, while the parent reads the file as fast as
// it can: every read is whole, every writer's last value is there, and nothing is left beside the store.
TEST(StoreWriters, TwoThousandSimultaneousSavesNeverTearTheStore) {
    constexpr int kWriters = 8, kSavesEach = 250;
    fs::path folder = freshFolder("qv-many-writers");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(go[1]);
            openStore(folder.string());
            char c;
            if (::read(go[0], &c, 1) != 0) ::_exit(3);  // all start when the pipe closes
            const std::string key = "levelscore" + std::to_string(w + 1);
            for (int n = 1; n <= kSavesEach; ++n) {
                fw::Store::instance().setInt(key, n);
                fw::Store::instance().setInt("highcol", n);
                // A save that finds the store held is kept and tried again (here at once, as often as
                // it takes within a few seconds: these writers do nothing but save).
                fw::Store& store = fw::Store::instance();
                for (int tries = 0; !store.flush() && !store.flushBeforeExit(); ++tries)
                    if (tries == 20) ::_exit(4);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    int reads = 0, running = kWriters;
    fw::FileStoreMedium medium(folder.string());
    while (running > 0) {
        std::optional<std::string> text = medium.load();
        std::map<std::string, fw::Store::Value> values;
        if (text) {
            ASSERT_TRUE(fw::Store::parse(*text, values)) << "torn store after " << reads << " reads:\n" << *text;
        }
        ++reads;
        int status = 0;
        pid_t ended = ::waitpid(-1, &status, WNOHANG);
        if (ended > 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
            --running;
        }
    }
    auto values = stored(folder);
    for (int w = 1; w <= kWriters; ++w) EXPECT_EQ(values["levelscore" + std::to_string(w)].i, kSavesEach) << w;
    EXPECT_EQ(values["highcol"].i, kSavesEach);
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "quorvantile.store" || name == "quorvantile.store.lock") << name;
    }
    std::printf("store writers: %d x %d saves, %d whole reads meanwhile\n", kWriters, kSavesEach, reads);
    fs::remove_all(folder);
}
