// The store never loses what is on disk: a copy it cannot read is never written over (no-save mode),
// a flush merges onto what is stored, temporary files are the writer's own, damaged copies pile up
// (capped) instead of replacing one another, and a new data folder is made whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "framework/fixtures/TestFiles.h"
#include "fw/Platform.h"
#include "fw/Store.h"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, fw::Store::Value>;

fw::Store::Value intValue(int i) {
    fw::Store::Value v;
    v.i = i;
    return v;
}

const std::string kProgress = fw::Store::serialize({{"maxlevelpop", intValue(30)}, {"xinxinnumber1", intValue(3)}});

class StoreSafety : public ::testing::Test {
protected:
    void TearDown() override {
        fw::platform().storeMedium.reset();
        fw::Store::instance().clear();
    }
    std::shared_ptr<fw::FileStoreMedium> use(const std::string& folder) {
        auto medium = std::make_shared<fw::FileStoreMedium>(folder);
        fw::platform().storeMedium = medium;
        fw::Store::instance().load();
        return medium;
    }
    fwtest::TempDir dir;
};

Values storedValues(const std::string& path) {
    Values v;
    EXPECT_TRUE(fw::Store::parse(fwtest::readText(path), v)) << path;
    return v;
}

}  // namespace

// Whatever stands in the store's place and cannot be read as a store of ours, the game plays on from
// memory, says so once, and never writes there.
TEST_F(StoreSafety, AStoreThatCannotBeReadIsNeverWrittenOver) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& p) { fs::create_directories(p + "/inside"); }, "folder"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "regular"},
        {"a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "regular"},
        {"over 1 MiB", [](const std::string& p) { fwtest::writeFile(p, kProgress + std::string(1 << 20, '#')); },
         "1 MiB"},
        {"a symlink loop", [](const std::string& p) { fs::create_symlink(p, p); }, "symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fwtest::TempDir folder;
        const std::string path = folder.file("quorvantile.store");
        c.make(path);
        const auto before = fs::symlink_status(path).type();
        fwtest::LogCapture log;
        use(folder.path());
        fw::Store& s = fw::Store::instance();
        EXPECT_TRUE(s.savingDisabled());
        EXPECT_TRUE(s.hasSaveProblem());
        EXPECT_NE(s.saveProblem().find(path), std::string::npos) << s.saveProblem();
        EXPECT_NE(s.saveProblem().find(c.reason), std::string::npos) << s.saveProblem();
        s.setInt("maxlevelpop", 1);
        EXPECT_FALSE(s.flush());
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(s.getInt("maxlevelpop"), 1);  // the run plays on from memory
        ASSERT_EQ(log.count(), 1u) << log.joined();
        EXPECT_NE(log.lines()[0].find(path), std::string::npos);
        EXPECT_EQ(fs::symlink_status(path).type(), before);
        for (const auto& e : fs::directory_iterator(folder.path()))
            EXPECT_EQ(e.path().filename().string().find(".corrupt"), std::string::npos) << e.path();
    }
}

// A store of another user (a run under sudo with umask 077): only meaningful when not root.
TEST_F(StoreSafety, AStoreWithoutReadPermissionKeepsItsProgress) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string path = dir.file("quorvantile.store");
    fwtest::writeFile(path, kProgress);
    ::chmod(path.c_str(), 0);
    use(dir.path());
    EXPECT_TRUE(fw::Store::instance().savingDisabled());
    fw::Store::instance().setInt("maxlevelpop", 1);
    EXPECT_FALSE(fw::Store::instance().flush());
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(fwtest::readText(path), kProgress);
}

TEST_F(StoreSafety, AFolderThatCannotBeWrittenMeansNoSaving) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
    fwtest::writeFile(dir.file("quorvantile.store"), kProgress);
    ::chmod(dir.path().c_str(), 0555);
    use(dir.path());
    fw::Store& s = fw::Store::instance();
    EXPECT_TRUE(s.savingDisabled());
    EXPECT_NE(s.saveProblem().find(dir.path()), std::string::npos) << s.saveProblem();
    EXPECT_EQ(s.getInt("maxlevelpop"), 30);  // what it holds is still played
    ::chmod(dir.path().c_str(), 0755);
}

// The merge of a flush, as a table: stored value, this run's value, whether this run changed it, and
// whether the key is progress (keeps the higher).
TEST(StoreMerge, StoredKeysChangedKeysAndProgress) {
    struct Case {
        const char* key;
        std::optional<int> stored, mine;
        bool changed;
        int expected;
    };
    const Case cases[] = {
        {"highcol", 46, 0, true, 0},             // our own write wins
        {"highcol", 46, 0, false, 46},           // another writer's newer value is kept
        {"maxlevelpop", 7, 4, true, 7},          // progress keeps the higher ...
        {"maxlevelpop", 4, 7, true, 7},
        {"maxlevelpop", 7, 4, false, 7},
        {"maxlevelpop", 4, 7, false, 7},         // ... even against a value we did not change
        {"levelscore3", std::nullopt, 900, true, 900},
        {"xinxinnumber3", 2, std::nullopt, false, 2},  // a key only the other writer has
        {"fdawef", std::nullopt, 1, false, 1},   // a key only we have
    };
    auto progress = [](const std::string& k) {
        return k == "maxlevelpop" || k.rfind("levelscore", 0) == 0 || k.rfind("xinxinnumber", 0) == 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.changed ? " changed" : " unchanged"));
        Values stored, mine;
        if (c.stored) stored[c.key] = intValue(*c.stored);
        if (c.mine) mine[c.key] = intValue(*c.mine);
        std::set<std::string> changed;
        if (c.changed) changed.insert(c.key);
        Values out = fw::Store::merge(stored, mine, changed, progress);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out.at(c.key).i, c.expected);
    }
}

// Another writer's keys survive our flush, and come into our memory with it.
TEST_F(StoreSafety, AFlushWritesOntoWhatAnotherWriterStored) {
    auto medium = use(dir.path());
    fw::Store& s = fw::Store::instance();
    s.setKeepsHigher([](const std::string& k) { return k == "maxlevelpop"; });
    s.setInt("maxlevelpop", 4);
    ASSERT_TRUE(s.flush());
    // Meanwhile another copy of the game wins levels 4 to 6.
    fwtest::writeFile(medium->path(), fw::Store::serialize({{"maxlevelpop", intValue(7)}, {"levelscore5", intValue(800)}}));
    s.setInt("highcol", 0);
    ASSERT_TRUE(s.flush());
    Values onDisk = storedValues(medium->path());
    EXPECT_EQ(onDisk.at("maxlevelpop").i, 7);
    EXPECT_EQ(onDisk.at("levelscore5").i, 800);
    EXPECT_EQ(onDisk.at("highcol").i, 0);
    EXPECT_EQ(s.getInt("maxlevelpop"), 7);
    EXPECT_EQ(s.getInt("levelscore5"), 800);
    s.setKeepsHigher(nullptr);
}

// A symlink at any temporary name is never followed; temporary files of a writer that died go.
TEST_F(StoreSafety, TemporaryFilesAreTheWritersOwn) {
    const std::string victim = dir.file("victim.txt");
    fwtest::writeFile(victim, "keep me");
    auto medium = use(dir.path());
    fs::create_symlink(victim, medium->path() + ".tmp");
    fs::create_symlink(victim, medium->path() + "." + std::to_string(::getpid()) + "-1.tmp");
    fwtest::writeFile(medium->path() + ".4242-7.tmp", "left by a writer killed mid-save");
    fw::Store::instance().setInt("a", 1);
    ASSERT_TRUE(fw::Store::instance().flush());
    EXPECT_EQ(fwtest::readText(victim), "keep me");
    EXPECT_EQ(storedValues(medium->path()).at("a").i, 1);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"quorvantile.store", "quorvantile.store.lock", "victim.txt"}));
}

// Every damaged copy is kept under a name of its own, never over an earlier one, the newest few of them.
TEST_F(StoreSafety, DamagedCopiesNeverOverwriteOneAnotherAndAreCapped) {
    auto medium = use(dir.path());
    const int rounds = fw::FileStoreMedium::kKeptDamagedCopies + 5;
    for (int n = 0; n < rounds; ++n) {
        fwtest::writeFile(medium->path(), "damage " + std::to_string(n));
        fw::Store::instance().load();
    }
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) kept += e.path().filename().string().find(".corrupt") != std::string::npos;
    EXPECT_EQ(kept, fw::FileStoreMedium::kKeptDamagedCopies);
    // The newest are the ones kept, each with its own text.
    for (int n = rounds - fw::FileStoreMedium::kKeptDamagedCopies; n < rounds; ++n)
        EXPECT_EQ(fwtest::readText(medium->path() + ".corrupt." + std::to_string(n)), "damage " + std::to_string(n));
    // A gap left by hand is not filled: numbering goes on from the highest.
    fs::remove(medium->path() + ".corrupt." + std::to_string(rounds - 1));
    fwtest::writeFile(medium->path(), "one more");
    fw::Store::instance().load();
    EXPECT_EQ(fwtest::readText(medium->path() + ".corrupt." + std::to_string(rounds - 1)), "one more");
    EXPECT_EQ(fwtest::readText(medium->path() + ".corrupt." + std::to_string(rounds - 2)), "damage " + std::to_string(rounds - 2));
}

TEST_F(StoreSafety, ANewDataFolderIsMadeWithItsParents) {
    std::string error;
    const std::string folder = dir.file("a/b/c");
    ASSERT_TRUE(fw::makeDataFolder(folder, error)) << error;
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fw::makeDataFolder(folder, error)) << "an existing folder is fine";
    fwtest::writeFile(dir.file("file"), "x");
    EXPECT_FALSE(fw::makeDataFolder(dir.file("file"), error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    EXPECT_FALSE(fw::makeDataFolder(dir.file("file/sub"), error));
}

// Damaged on disk after it was read (another program, a bad disk): the next flush keeps the damaged copy
// aside before writing this run's values.
TEST_F(StoreSafety, ACopyDamagedSinceItWasReadIsSetAsideByTheNextFlush) {
    const std::string path = dir.file("quorvantile.store");
    fwtest::writeFile(path, kProgress);
    use(dir.path());
    fwtest::writeFile(path, "garbage written meanwhile");
    fw::Store::instance().setInt("highcol", 0);
    ASSERT_TRUE(fw::Store::instance().flush());
    EXPECT_EQ(fwtest::readText(path + ".corrupt"), "garbage written meanwhile");
    Values now = storedValues(path);
    EXPECT_EQ(now.at("maxlevelpop").i, 30);  // what this run had read is written back
    EXPECT_EQ(now.at("highcol").i, 0);
}

// A folder no one may write into, root included (a process's own folder in /proc): nothing is saved, and
// the reason names the folder.
TEST_F(StoreSafety, AFolderNobodyMayWriteMeansNoSaving) {
    if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no /proc";
    fwtest::LogCapture log;
    use("/proc/self");
    fw::Store& s = fw::Store::instance();
    EXPECT_TRUE(s.savingDisabled());
    EXPECT_NE(s.saveProblem().find("/proc/self"), std::string::npos) << s.saveProblem();
    s.setInt("maxlevelpop", 3);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.getInt("maxlevelpop"), 3);
    EXPECT_EQ(log.count(), 1u) << log.joined();
}
