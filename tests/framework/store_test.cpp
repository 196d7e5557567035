// The key-value store: the text format, corrupt files set aside, the file medium's atomic replacement
// and failing flushes that keep the values.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "framework/fixtures/TestFiles.h"
#include "fw/Platform.h"
#include "fw/Store.h"

namespace {

using Values = std::map<std::string, fw::Store::Value>;

// The type is set rather than left to the default, since sameValues compares types and serialize
// starts each line with the type's word.
fw::Store::Value intValue(int i) {
    fw::Store::Value v;
    v.type = fw::Store::Value::Type::Int;
    v.i = i;
    return v;
}

fw::Store::Value boolValue(bool b) {
    fw::Store::Value v;
    v.type = fw::Store::Value::Type::Bool;
    v.b = b;
    return v;
}

// Equal sizes plus every key of a found in b mean the same set of keys, so no second loop from b
// to a is needed.
bool sameValues(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    for (const auto& e : a) {
        auto it = b.find(e.first);
        if (it == b.end() || it->second.type != e.second.type) return false;
        // The type picks the one field that counts: i for Int, b otherwise. The other field may
        // differ without making the values unequal.
        if (e.second.type == fw::Store::Value::Type::Int ? it->second.i != e.second.i : it->second.b != e.second.b)
            return false;
    }
    return true;
}

// A medium in memory that can be told to fail.
class MemoryMedium : public fw::StoreMedium {
public:
    // Unset means nothing is stored yet. That is not the same as an empty string, which read()
    // would report as Loaded and parse refuses.
    std::optional<std::string> text;
    // Makes update() fail at its last step, after the merge has run, as a disk that refuses the
    // write would.
    bool failSaves = false;
    int setAsides = 0;
    fw::StoreRead read() override {
        fw::StoreRead r;
        if (text) {
            r.status = fw::StoreRead::Status::Loaded;
            r.text = *text;
        }
        return r;
    }
    // The merge gets what is stored at this moment, not what was there at load, so a test can
    // change text in between and have the next flush meet it. The old text stays in place on both
    // failing paths.
    bool update(const Merge& merge) override {
        fw::StoreWrite w = merge(read());
        // A merge result without text is a decision not to write, so it reports false before
        // failSaves is even looked at.
        if (!w.text) return false;
        if (failSaves) {
            // Keep the words "set aside" and "written" out of this line:
            // TheLogClaimsASetAsideOnlyOnceItWasDone searches the whole log for them after a
            // failed save.
            fw::log("memory store refuses to save");
            return false;
        }
        text = w.text;
        return true;
    }
    // Drops the damaged text instead of keeping it, so a read() after this finds nothing stored.
    // The name returned is only a label.
    std::string setAside() override {
        ++setAsides;
        text.reset();
        return "memory.corrupt";
    }
    // AFailedFlushIsASaveProblemUntilAFlushSucceeds looks for this word in the store's
    // saveProblem().
    std::string describe() const override { return "memory"; }
};

class StoreTest : public ::testing::Test {
protected:
    // The store and the platform outlive each test, so a medium or value left here would show up
    // in the next one.
    void TearDown() override {
        fw::platform().storeMedium.reset();
        fw::Store::instance().clear();
    }
    // Loads at once, so whatever the medium should hold at launch must be put there before this
    // call. A null medium is allowed and leaves the store in memory only.
    void useMedium(std::shared_ptr<fw::StoreMedium> medium) {
        fw::platform().storeMedium = std::move(medium);
        fw::Store::instance().load();
    }
};

}  // namespace

TEST(StoreFormat, PinnedText) {
    Values v{{"maxlevelpop", intValue(3)}, {"fdawef", boolValue(true)}, {"levelscore12", intValue(-5)}};
    // The lines come out in key order, whatever the order of insertion or the type, because Values
    // is a std::map. The last line counts the entries, here 3.
    EXPECT_EQ(fw::Store::serialize(v),
              "quorvantile-store 1\n"
              "bool fdawef true\n"
              "int levelscore12 -5\n"
              "int maxlevelpop 3\n"
              "end 3\n");
    // Even an empty store has a header and a count, which tells it apart from an empty file, a
    // case CorruptTextIsRefused expects to fail.
    EXPECT_EQ(fw::Store::serialize({}), "quorvantile-store 1\nend 0\n");
}

TEST(StoreFormat, RoundTripWithOddKeys) {
    Values v;
    // Some keys are words of the format itself (end, int, the header), which must not be taken for
    // structure. "%41" would come back as "A" if the percent sign were not escaped. The nul key
    // needs its length of 8 spelled out, or the string would stop after "nul".
    const std::string keys[] = {"plain_key.1-2",
                                "with space",
                                "100%",
                                "line\nbreak",
                                "tab\there",
                                "end",
                                "int",
                                "quorvantile-store",
                                "\xc3\xa4\xe2\x82\xac",
                                std::string("nul\0byte", 8),
                                "%41"};
    int n = 0;
    // Odd n gives a bool, true only when n is also a multiple of 3 (3 and 9). Even n gives a
    // negative int. So "with space", n = 2, is stored as int -15838, and "100%", n = 3, as true.
    for (const std::string& k : keys) v[k] = (++n % 2) ? boolValue(n % 3 == 0) : intValue(n * -7919);
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int expression either.
    v["min"] = intValue(-2147483647 - 1);
    v["max"] = intValue(2147483647);
    std::string text = fw::Store::serialize(v);
    // The space after the key in the searched text shows that the escaped key ends there and its
    // value follows.
    EXPECT_NE(text.find("int with%20space "), std::string::npos) << text;
    EXPECT_NE(text.find(" 100%25 "), std::string::npos) << text;
    Values back;
    ASSERT_TRUE(fw::Store::parse(text, back)) << text;
    EXPECT_TRUE(sameValues(v, back));
}

TEST(StoreFormat, CorruptTextIsRefused) {
    const std::string good = "quorvantile-store 1\nint a 1\nbool b false\nend 2\n";
    Values check;
    // Several cases below are cut from or added to this text, so it must parse first, or their
    // refusal would prove nothing.
    ASSERT_TRUE(fw::Store::parse(good, check));
    // Most cases break one rule of an otherwise good text. "truncated" drops 7 characters: the 6
    // of the end line and the newline before it. 2147483648 is one past the largest int, while
    // 00000000001 would fit and is refused for its form. A slash in a key has to be written as
    // %2F.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"garbage", "\x89PNG\r\n\x1a\n garbage"},
        {"no header", "int a 1\nend 1\n"},
        {"other version", "quorvantile-store 2\nend 0\n"},
        {"truncated", good.substr(0, good.size() - 7)},
        {"no final newline", good.substr(0, good.size() - 1)},
        {"wrong count", "quorvantile-store 1\nint a 1\nend 2\n"},
        {"negative count", "quorvantile-store 1\nend -1\n"},
        {"bad type", "quorvantile-store 1\nfloat a 1.5\nend 1\n"},
        {"bad int", "quorvantile-store 1\nint a 1x\nend 1\n"},
        {"int overflow", "quorvantile-store 1\nint a 2147483648\nend 1\n"},
        {"long int", "quorvantile-store 1\nint a 00000000001\nend 1\n"},
        {"bad bool", "quorvantile-store 1\nbool a yes\nend 1\n"},
        {"extra word", "quorvantile-store 1\nint a 1 2\nend 1\n"},
        {"double space", "quorvantile-store 1\nint  a 1\nend 1\n"},
        {"raw odd key", "quorvantile-store 1\nint a/b 1\nend 1\n"},
        {"bad escape", "quorvantile-store 1\nint a%4 1\nend 1\n"},
        {"bad hex", "quorvantile-store 1\nint a%zz 1\nend 1\n"},
        {"duplicate key", "quorvantile-store 1\nint a 1\nint a 2\nend 2\n"},
        {"after end", good + "int c 3\n"},
        {"blank line", "quorvantile-store 1\n\nend 0\n"},
        {"carriage return", "quorvantile-store 1\r\nend 0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Starts with an entry so that the check for emptiness means something: a refused text
        // must clear the output, not leave old or half-read values in it.
        Values out{{"stale", intValue(1)}};
        EXPECT_FALSE(fw::Store::parse(c.second, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(StoreTest, ValuesAndDefaults) {
    useMedium(nullptr);
    fw::Store& s = fw::Store::instance();
    EXPECT_EQ(s.getInt("maxlevelpop"), 0);
    EXPECT_EQ(s.getInt("maxlevelpop", 7), 7);
    EXPECT_TRUE(s.getBool("fdawef", true));
    // Reading a missing key with a default, as just done, must not create it.
    EXPECT_FALSE(s.has("fdawef"));
    s.setInt("maxlevelpop", 4);
    s.setBool("fdawef", false);
    EXPECT_EQ(s.getInt("maxlevelpop", 7), 4);
    EXPECT_FALSE(s.getBool("fdawef", true));
    // A key read as the other type converts rather than inventing a value.
    EXPECT_TRUE(s.getBool("maxlevelpop"));
    // The key exists, so its false reads as 0 and the default of 9 is not used.
    EXPECT_EQ(s.getInt("fdawef", 9), 0);
    s.setInt("fdawef", 2);  // retyped
    EXPECT_EQ(s.values().at("fdawef").type, fw::Store::Value::Type::Int);
    EXPECT_TRUE(s.flush());  // without a medium the store lives in memory only
}

TEST_F(StoreTest, FileRoundTripCreatesTheFolder) {
    fwtest::TempDir dir;
    std::string folder = dir.file("a/b/c");
    auto medium = std::make_shared<fw::FileStoreMedium>(folder);
    useMedium(medium);
    fw::Store& s = fw::Store::instance();
    EXPECT_TRUE(s.values().empty());  // missing file: empty store
    s.setInt("levelscore30", 12345);
    s.setBool("fwqewe", false);
    // Holds a space, a slash and a percent sign, which the file below must show as %20, %2F and
    // %25.
    s.setInt("odd key/%", -1);
    // Compared as a difference because the store is shared by all tests and its count may not
    // start at 0.
    uint64_t flushes = s.flushCount();
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(s.flushCount(), flushes + 1);
    EXPECT_EQ(medium->path(), folder + "/quorvantile.store");
    EXPECT_EQ(fwtest::readText(medium->path()),
              "quorvantile-store 1\nbool fwqewe false\nint levelscore30 12345\nint odd%20key%2F%25 -1\nend 3\n");
    EXPECT_FALSE(std::filesystem::exists(medium->path() + ".tmp"));

    // Memory is emptied first, so the values checked next can only have come from the file.
    s.clear();
    s.load();
    EXPECT_EQ(s.getInt("levelscore30"), 12345);
    // The default is the opposite of the stored value, so a lost key would be noticed.
    EXPECT_FALSE(s.getBool("fwqewe", true));
    EXPECT_EQ(s.getInt("odd key/%"), -1);

    // A second flush replaces the file as a whole.
    s.setInt("levelscore30", 1);
    ASSERT_TRUE(s.flush());
    Values onDisk;
    ASSERT_TRUE(fw::Store::parse(fwtest::readText(medium->path()), onDisk));
    EXPECT_EQ(onDisk.at("levelscore30").i, 1);
    // Still three: the changed key replaced its line and the two untouched keys were written
    // again.
    EXPECT_EQ(onDisk.size(), 3u);
}

TEST_F(StoreTest, CorruptFileIsSetAsideAndTheStoreStartsEmpty) {
    const std::pair<const char*, std::string> cases[] = {
        {"garbage", "\x01\x02 not a store at all"},
        {"truncated", "quorvantile-store 1\nint maxlevelpop 5\n"},
        {"wrong count", "quorvantile-store 1\nint maxlevelpop 5\nend 4\n"},
        {"bad line", "quorvantile-store 1\nint maxlevelpop five\nend 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // A new folder for each case, so the first damaged copy gets the plain ".corrupt" name
        // every time.
        fwtest::TempDir dir;
        auto medium = std::make_shared<fw::FileStoreMedium>(dir.path());
        fwtest::writeFile(medium->path(), c.second);
        fwtest::LogCapture log;
        useMedium(medium);
        EXPECT_TRUE(fw::Store::instance().values().empty());
        ASSERT_EQ(log.count(), 1u) << log.joined();
        EXPECT_NE(log.lines()[0].find(medium->path()), std::string::npos) << log.lines()[0];
        // The comma ends the match right after the name, so a numbered name such as ".corrupt.1"
        // would not pass.
        EXPECT_NE(log.lines()[0].find("kept as " + medium->path() + ".corrupt,"), std::string::npos) << log.lines()[0];
        // The damaged file is moved, not copied, and loading writes no new store in its place.
        EXPECT_FALSE(std::filesystem::exists(medium->path()));
        EXPECT_EQ(fwtest::readText(medium->path() + ".corrupt"), c.second);  // nothing lost

        // The next damaged copy does not overwrite the first one.
        fwtest::writeFile(medium->path(), "second damage");
        fw::Store::instance().load();
        EXPECT_EQ(fwtest::readText(medium->path() + ".corrupt"), c.second);
        EXPECT_EQ(fwtest::readText(medium->path() + ".corrupt.1"), "second damage");

        // And the store works on from empty.
        fw::Store::instance().setInt("maxlevelpop", 2);
        EXPECT_TRUE(fw::Store::instance().flush());
        fw::Store::instance().load();
        EXPECT_EQ(fw::Store::instance().getInt("maxlevelpop"), 2);
    }
}

TEST_F(StoreTest, FailedFlushKeepsValuesAndRetries) {
    auto medium = std::make_shared<MemoryMedium>();
    useMedium(medium);
    fw::Store& s = fw::Store::instance();
    s.setInt("maxlevelpop", 9);
    medium->failSaves = true;
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.getInt("maxlevelpop"), 9);
    EXPECT_FALSE(medium->text.has_value());
    medium->failSaves = false;
    // Nothing is set between the two flushes, so the failed one must have left the change marked
    // as still to be saved.
    EXPECT_TRUE(s.flush());
    ASSERT_TRUE(medium->text.has_value());
    Values saved;
    ASSERT_TRUE(fw::Store::parse(*medium->text, saved));
    EXPECT_EQ(saved.at("maxlevelpop").i, 9);
}

// A copy damaged since it was read, and a save that then fails (the copy could not be moved, the disk
// refused): the log never claims the copy was set aside or this run's values written; the save that
// does both says so once.
TEST_F(StoreTest, TheLogClaimsASetAsideOnlyOnceItWasDone) {
    auto medium = std::make_shared<MemoryMedium>();
    useMedium(medium);
    fw::Store& s = fw::Store::instance();
    // Changed after the load, so the flush is the first to meet the damage.
    medium->text = "garbage written meanwhile";
    s.setInt("maxlevelpop", 5);
    medium->failSaves = true;
    {
        fwtest::LogCapture log;
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(log.joined().find("set aside"), std::string::npos) << log.joined();
        EXPECT_EQ(log.joined().find("written"), std::string::npos) << log.joined();
    }
    medium->failSaves = false;
    fwtest::LogCapture log;
    // The failed save left the garbage in the medium, so this flush meets the same damage again
    // and now gets through.
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(log.count(), 1u) << log.joined();
    EXPECT_NE(log.joined().find("set aside, this run's values written"), std::string::npos) << log.joined();
}

TEST_F(StoreTest, FileFlushIntoAnUnusableFolderReportsFalse) {
    fwtest::TempDir dir;
    fwtest::writeFile(dir.file("plainfile"), "x");
    // The folder cannot be made: a file is in the way (fails for every user, root too).
    auto blocked = std::make_shared<fw::FileStoreMedium>(dir.file("plainfile/sub"));
    {
        // One line, when the store finds out (at load): the flush then writes nothing and says no more.
        fwtest::LogCapture log;
        // Inside the log capture on purpose: the single line expected below is the one logged by
        // this load.
        useMedium(blocked);
        fw::Store::instance().setInt("a", 1);
        EXPECT_FALSE(fw::Store::instance().flush());
        EXPECT_EQ(log.count(), 1u) << log.joined();
    }
    EXPECT_EQ(fw::Store::instance().getInt("a"), 1);

    // A read-only folder (only meaningful when not running as root, who writes anyway).
    if (::geteuid() != 0) {
        std::string ro = dir.file("readonly");
        std::filesystem::create_directories(ro);
        auto medium = std::make_shared<fw::FileStoreMedium>(ro);
        // Must come before the chmod, after which no file can be created in the folder.
        fwtest::writeFile(medium->path(), fw::Store::serialize({{"old", intValue(1)}}));
        ::chmod(ro.c_str(), 0555);
        // Set without a load, so memory still holds "a" from above and knows nothing of "old".
        fw::platform().storeMedium = medium;
        fw::Store::instance().setInt("new", 2);
        EXPECT_FALSE(fw::Store::instance().flush());
        // Compares the whole text, so neither "new" nor "a" may have slipped in. EXPECT, unlike
        // ASSERT, lets a mismatch go on to the chmod that makes the folder writable again.
        EXPECT_EQ(fwtest::readText(medium->path()), fw::Store::serialize({{"old", intValue(1)}}));  // untouched
        ::chmod(ro.c_str(), 0755);
    }
}

// A flush that fails marks the run's progress as not kept (a scripted run then ends with status 1) until a
// later flush succeeds; the store itself stays usable.
TEST_F(StoreTest, AFailedFlushIsASaveProblemUntilAFlushSucceeds) {
    auto medium = std::make_shared<MemoryMedium>();
    useMedium(medium);
    fw::Store& s = fw::Store::instance();
    EXPECT_FALSE(s.hasSaveProblem());
    s.setInt("maxlevelpop", 4);
    medium->failSaves = true;
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(s.hasSaveProblem());
    EXPECT_FALSE(s.savingDisabled());  // the next flush tries again
    EXPECT_NE(s.saveProblem().find("memory"), std::string::npos) << s.saveProblem();
    medium->failSaves = false;
    // The same value is tried again with no new set, and success must clear both the flag and its
    // text.
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(s.hasSaveProblem());
    EXPECT_EQ(s.saveProblem(), "");
}
