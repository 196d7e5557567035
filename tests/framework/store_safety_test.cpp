// The store never loses what is on disk: a copy it cannot read is never written over (no-save mode),
// a flush merges onto what is stored, temporary files are the writer's own, damaged copies pile up
// (capped) instead of replacing one another, and a new data folder is made whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>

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
        {"highcol", 46, 0, true, 0},     // our own write wins
        {"highcol", 46, 0, false, 46},   // another writer's newer value is kept
        {"maxlevelpop", 7, 4, true, 7},  // progress keeps the higher ...
        {"maxlevelpop", 4, 7, true, 7},
        {"maxlevelpop", 7, 4, false, 7},
        {"maxlevelpop", 4, 7, false, 7},  // ... even against a value we did not change
        {"levelscore3", std::nullopt, 900, true, 900},
        {"xinxinnumber3", 2, std::nullopt, false, 2},  // a key only the other writer has
        {"fdawef", std::nullopt, 1, false, 1},         // a key only we have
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
    fwtest::writeFile(medium->path(),
                      fw::Store::serialize({{"maxlevelpop", intValue(7)}, {"levelscore5", intValue(800)}}));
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
    for (const auto& e : fs::directory_iterator(dir.path()))
        kept += e.path().filename().string().find(".corrupt") != std::string::npos;
    EXPECT_EQ(kept, fw::FileStoreMedium::kKeptDamagedCopies);
    // The newest are the ones kept, each with its own text.
    for (int n = rounds - fw::FileStoreMedium::kKeptDamagedCopies; n < rounds; ++n)
        EXPECT_EQ(fwtest::readText(medium->path() + ".corrupt." + std::to_string(n)), "damage " + std::to_string(n));
    // A gap left by hand is not filled: numbering goes on from the highest.
    fs::remove(medium->path() + ".corrupt." + std::to_string(rounds - 1));
    fwtest::writeFile(medium->path(), "one more");
    fw::Store::instance().load();
    EXPECT_EQ(fwtest::readText(medium->path() + ".corrupt." + std::to_string(rounds - 1)), "one more");
    EXPECT_EQ(fwtest::readText(medium->path() + ".corrupt." + std::to_string(rounds - 2)),
              "damage " + std::to_string(rounds - 2));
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

namespace {

bool isProgress(const std::string& key) { return key == "maxlevelpop" || key.rfind("levelscore", 0) == 0; }
bool isLiveState(const std::string& key) { return key == "highcol"; }

// What another copy of the game does to the file between our flushes.
void otherCopyStores(const std::string& folder, const Values& changes) {
    fw::FileStoreMedium other(folder);
    Values v;
    if (std::optional<std::string> text = other.load()) fw::Store::parse(*text, v);
    for (const auto& [key, value] : changes) v[key] = value;
    ASSERT_TRUE(other.save(fw::Store::serialize(v)));
}

fw::Store::Value boolValue(bool b) {
    fw::Store::Value v;
    v.type = fw::Store::Value::Type::Bool;
    v.b = b;
    return v;
}

}  // namespace

// What another copy stored comes in at this copy's flush and is heard; a set that keeps this copy's value
// is no write over it; the running level's own keys are never taken in, by a flush or by a refresh (the
// browser's storage event).
TEST_F(StoreSafety, AnotherCopysValuesComeInExceptTheRunningLevelsOwn) {
    fwtest::writeFile(dir.file("quorvantile.store"),
                      fw::Store::serialize({{"fwqewe", boolValue(true)}, {"fdawef", boolValue(true)}}));
    use(dir.path());
    fw::Store& s = fw::Store::instance();
    s.setKeepsHigher(isProgress);
    s.setKeepsOwn(isLiveState);
    std::set<std::string> heard;
    s.setOnChangedElsewhere([&](const std::set<std::string>& keys) { heard.insert(keys.begin(), keys.end()); });
    s.setInt("highcol", 46);
    ASSERT_TRUE(s.flush());
    otherCopyStores(dir.path(),
                    {{"fwqewe", boolValue(false)}, {"highcol", intValue(92)}, {"maxlevelpop", intValue(4)}});
    s.setBool("fwqewe", true);  // this copy's value already: no change of ours
    s.setBool("fdawef", false);
    ASSERT_TRUE(s.flush());
    EXPECT_FALSE(s.getBool("fwqewe", true)) << "the other copy's switch came in";
    EXPECT_EQ(s.getInt("maxlevelpop"), 4);
    EXPECT_EQ(s.getInt("highcol"), 46) << "the running level is this copy's own";
    EXPECT_EQ(heard, (std::set<std::string>{"fwqewe", "maxlevelpop"}));
    Values now = storedValues(dir.file("quorvantile.store"));
    EXPECT_FALSE(now.at("fwqewe").b);
    EXPECT_FALSE(now.at("fdawef").b);
    EXPECT_EQ(now.at("highcol").i, 46);
    // The storage event's refresh takes in the same way.
    otherCopyStores(dir.path(), {{"highcol", intValue(138)}, {"fdawef", boolValue(true)}});
    s.refresh();
    EXPECT_EQ(s.getInt("highcol"), 46);
    EXPECT_TRUE(s.getBool("fdawef"));
    // A copy that has no running level takes none from another.
    s.clear();
    s.load();
    otherCopyStores(dir.path(), {{"highcol", intValue(184)}});
    fw::Store::instance().setKeepsOwn(isLiveState);
    s.refresh();
    EXPECT_EQ(s.getInt("highcol", -1), 138) << "what was stored at launch stays what it was";
    s.setKeepsOwn(nullptr);
    s.setOnChangedElsewhere(nullptr);
    s.setKeepsHigher(nullptr);
}

// The 1 MiB limit holds on writing: a flush that would pass it refuses new keys that are not progress
// first, then this run's other changes that are not progress; when even that is too large, nothing is
// written and the last good file stays. Every file left loads.
TEST_F(StoreSafety, TheSizeLimitHoldsOnWriting) {
    const std::string path = dir.file("quorvantile.store");
    // Filler keys up to a few bytes under the limit.
    Values full{{"maxlevelpop", intValue(5)}, {"levelscore1", intValue(7)}, {"note", intValue(1)}};
    const std::string pad(200, 'k');
    size_t size = fw::Store::serialize(full).size();
    for (int n = 0; size < fw::FileStoreMedium::kMaxStoreBytes - 300; ++n) {
        const std::string key = pad + std::to_string(n);
        full[key] = intValue(0);
        size += std::string("int " + key + " 0\n").size();
    }
    const size_t room = fw::FileStoreMedium::kMaxStoreBytes - fw::Store::serialize(full).size();
    fwtest::writeFile(path, fw::Store::serialize(full));
    use(dir.path());
    fw::Store& s = fw::Store::instance();
    s.setKeepsHigher(isProgress);
    fwtest::LogCapture log;
    struct Case {
        const char* name;
        std::string key;
        int value;
        bool written;
    };
    const Case cases[] = {
        {"a new key that is not progress", std::string(room, 'n'), 1, false},
        {"progress beside it", "levelscore1", 123456789, true},
        {"a new progress key", "levelscore2", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.setInt(c.key, c.value);
        s.flush();
        const std::string text = fwtest::readText(path);
        EXPECT_LE(text.size(), fw::FileStoreMedium::kMaxStoreBytes);
        Values now;
        ASSERT_TRUE(fw::Store::parse(text, now));
        EXPECT_EQ(now.count(c.key) != 0, c.written);
        EXPECT_EQ(s.getInt(c.key), c.value) << "memory keeps it either way";
    }
    EXPECT_NE(log.joined().find("new keys not saved"), std::string::npos);
    // Progress that cannot fit even so: nothing written, the good file stays, and it is said.
    const std::string before = fwtest::readText(path);
    for (int n = 3; n < 500; ++n) s.setInt("levelscore" + std::to_string(n), 1000000000 + n);
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(fwtest::readText(path) == before) << "the last good file stays";
    EXPECT_TRUE(s.hasSaveProblem());
    EXPECT_NE(log.joined().find("last good contents"), std::string::npos);
    s.setKeepsHigher(nullptr);
}

// Planted names cannot stop a damaged store from being set aside: after ".corrupt.999999999" the next
// copy is ".corrupt.1000000000"; where the next number would make too long a name, the lowest free one.
// The log says what was done only once it was done.
TEST_F(StoreSafety, PlantedCopyNamesNeverStopSettingAside) {
    struct Case {
        const char* name;
        std::string planted, expected;
    };
    const std::string longest = ".corrupt." + std::string(255 - std::string("quorvantile.store.corrupt.").size(), '9');
    const Case cases[] = {
        {"nine nines", ".corrupt.999999999", ".corrupt.1000000000"},
        {"a name as long as the folder allows", longest, ".corrupt.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fwtest::TempDir folder;
        fwtest::writeFile(folder.file("quorvantile.store" + c.planted), "planted");
        fwtest::writeFile(folder.file("quorvantile.store"), "damaged");
        fwtest::LogCapture log;
        use(folder.path());
        EXPECT_EQ(fwtest::readText(folder.file("quorvantile.store" + c.expected)), "damaged") << log.joined();
        EXPECT_EQ(fwtest::readText(folder.file("quorvantile.store" + c.planted)), "planted");
        fw::Store::instance().setInt("maxlevelpop", 2);
        EXPECT_TRUE(fw::Store::instance().flush());
        EXPECT_FALSE(fw::Store::instance().hasSaveProblem());
    }
}

// A store file that is a symlink (kept in a synced folder, say) is written through to its target; the
// link stays a link. A link to nowhere is refused with a line that says so, and nothing is written.
TEST_F(StoreSafety, ASymlinkedStoreIsWrittenThrough) {
    fs::create_directories(dir.file("elsewhere"));
    const std::string target = dir.file("elsewhere/real.store");
    fwtest::writeFile(target, kProgress);
    fs::create_directories(dir.file("data"));
    const std::string link = dir.file("data/quorvantile.store");
    fs::create_symlink(target, link);
    use(dir.file("data"));
    fw::Store& s = fw::Store::instance();
    s.setInt("levelscore1", 900);
    ASSERT_TRUE(s.flush());
    EXPECT_TRUE(fs::is_symlink(link));
    Values now = storedValues(target);
    EXPECT_EQ(now.at("levelscore1").i, 900);
    EXPECT_EQ(now.at("maxlevelpop").i, 30);

    fs::remove(target);
    fwtest::LogCapture log;
    s.setInt("levelscore1", 901);
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(fs::is_symlink(link)) << "never silently detached";
    EXPECT_NE(log.joined().find("symlink"), std::string::npos) << log.joined();
}
