// The one start-up and teardown (fw::Session), the store's folder (fw::DataFolder) and the real clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fw/DataFolder.h"
#include "fw/Session.h"
#include "fw/fw.h"

namespace fs = std::filesystem;

namespace {

// What the application saw when it was launched, and whether it is still alive.
struct LaunchSeen {
    std::string platformName;
    // The same -1 is the fallback passed to getInt, so -1 means either that no launch happened or
    // that the store held no "probe".
    int storedValue = -1;
    std::string resourceRoot;
    bool alive = false;
};

// The session deletes the application, so this one reports into a LaunchSeen owned by the fixture,
// which tests can still read after the deletion.
class ProbeApp : public fw::Application {
public:
    ProbeApp(LaunchSeen& seen, bool launches) : m_seen(seen), m_launches(launches) { m_seen.alive = true; }
    ~ProbeApp() override { m_seen.alive = false; }
    // Samples platform, store and resource root during the launch call itself, so the recorded
    // values show what was in place by then, not what was set up afterwards.
    bool applicationDidFinishLaunching() override {
        m_seen.platformName = fw::platform().name;
        m_seen.storedValue = fw::Store::instance().getInt("probe", -1);
        m_seen.resourceRoot = fw::resourceRoot();
        // Only a launch that succeeds puts up a scene, which gives the teardown tests a running
        // scene to see disappear.
        if (m_launches) fw::Director::instance().runWithScene(fw::Scene::create());
        return m_launches;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    // A reference, so the record must outlive the application; it does because sessions are locals
    // of the test body and go before the fixture's members.
    LaunchSeen& m_seen;
    bool m_launches;
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Director, log, store, platform and resource root are process-wide, so each test starts
        // by clearing leftovers and ends by putting defaults back.
        fw::Director::instance().reset();
        // Without a sink the lines are still collected for fw::logLines(), which logHas searches.
        fw::setLogSink(nullptr);
        fw::clearLog();
        // The process id keeps test programs running at the same time out of each other's folder;
        // removing it first covers leftovers under a reused id.
        m_dir = fs::temp_directory_path() / ("qv_session_test_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_resourceRootBefore = fw::resourceRoot();
    }
    void TearDown() override {
        fw::Director::instance().reset();
        fw::Store::instance().clear();
        // The default platform replaces the one whose medium points into m_dir before that folder
        // is deleted.
        fw::setPlatform(fw::Platform());
        fw::setResourceRoot(m_resourceRootBefore);
        fw::setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        fs::remove_all(m_dir);
    }

    // A platform named `name` whose store lives in the test's folder.
    fw::Platform platform(const std::string& name) const {
        // Each call builds a new clock and a new medium, but all the mediums use m_dir, so a later
        // session can read what an earlier one flushed.
        fw::Platform p;
        p.name = name;
        p.clock = std::make_shared<fw::VirtualClock>();
        p.storeMedium = std::make_shared<fw::FileStoreMedium>(m_dir.string());
        return p;
    }
    // The session takes over the raw pointer. Every application made here writes to the same
    // m_seen, so a second launch overwrites what the first one saw.
    fw::Session::MakeApplication probe(bool launches) {
        return [this, launches]() -> fw::Application* { return new ProbeApp(m_seen, launches); };
    }

    fs::path m_dir;
    std::string m_resourceRootBefore;
    LaunchSeen m_seen;
};

bool logHas(const std::string& text) {
    for (const std::string& line : fw::logLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(SessionTest, TheApplicationLaunchesOnItsPlatformWithTheStoreLoadedAndTheResourceRootSet) {
    {
        // The inner scope ends this session before the next one starts.
        fw::Session first;  // leaves a value in the store's file
        ASSERT_TRUE(first.start(platform("first"), "", probe(true)));
        fw::Store::instance().setInt("probe", 7);
        ASSERT_TRUE(fw::Store::instance().flush());
    }
    // Empties the store's memory, so the 7 seen by the second launch can only have come from the
    // file.
    fw::Store::instance().clear();

    fw::Session session;
    ASSERT_TRUE(session.start(platform("second"), (m_dir / "res").string(), probe(true)));
    EXPECT_TRUE(session.launched());
    EXPECT_EQ(m_seen.platformName, "second");
    EXPECT_EQ(m_seen.storedValue, 7);
    EXPECT_EQ(m_seen.resourceRoot, (m_dir / "res").string());
    EXPECT_NE(session.application(), nullptr);
}

TEST_F(SessionTest, AnEmptyResourceRootLeavesTheOneSetBefore) {
    fw::setResourceRoot((m_dir / "kept").string());
    fw::Session session;
    ASSERT_TRUE(session.start(platform("p"), "", probe(true)));
    EXPECT_EQ(m_seen.resourceRoot, (m_dir / "kept").string());
}

TEST_F(SessionTest, AFailedLaunchIsOneLogLineAndStillEndsInOrder) {
    struct Case {
        const char* what;
        bool withApp;
    } cases[] = {{"the application refuses to launch", true}, {"there is no application", false}};
    // Clearing the log on each pass keeps the second case from matching the line logged by the
    // first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::clearLog();
        fw::Session session;
        EXPECT_FALSE(session.start(platform("p"), "", c.withApp ? probe(false) : fw::Session::MakeApplication()));
        // A failed launch still counts as started, so end() has work to do: the platform stays
        // installed until then.
        EXPECT_TRUE(session.started());
        EXPECT_FALSE(session.launched());
        EXPECT_TRUE(logHas("the application did not launch"));
        EXPECT_EQ(fw::platform().name, "p");  // installed until the end
        session.end();
        EXPECT_FALSE(m_seen.alive);
        EXPECT_EQ(fw::platform().clock, nullptr);
    }
}

TEST_F(SessionTest, EndingTakesDownTheScenesTheApplicationAndTheDevicesOnce) {
    // Held by pointer so that the destructor can be run at a chosen moment, after two explicit
    // ends.
    auto session = std::make_unique<fw::Session>();
    ASSERT_TRUE(session->start(platform("desk"), "", probe(true)));
    ASSERT_NE(fw::Director::instance().getRunningScene(), nullptr);
    ASSERT_TRUE(m_seen.alive);

    session->end();
    EXPECT_EQ(fw::Director::instance().getRunningScene(), nullptr);
    EXPECT_FALSE(m_seen.alive);
    EXPECT_EQ(fw::platform().name, "desk");  // an empty platform of the same name
    EXPECT_EQ(fw::platform().clock, nullptr);
    EXPECT_EQ(fw::platform().storeMedium, nullptr);
    EXPECT_FALSE(session->started());

    // A second end, and the destructor after it, change nothing.
    fw::Platform other = platform("other");
    // Acts as a marker: if the second end or the destructor tore down again, this platform would
    // be replaced and its name lost.
    fw::setPlatform(other);
    session->end();
    session.reset();
    EXPECT_EQ(fw::platform().name, "other");
}

TEST_F(SessionTest, DestroyingAStartedSessionEndsIt) {
    {
        fw::Session session;
        ASSERT_TRUE(session.start(platform("p"), "", probe(true)));
    }
    EXPECT_FALSE(m_seen.alive);
    EXPECT_EQ(fw::Director::instance().getRunningScene(), nullptr);
}

TEST(AppInfo, TheApplicationsNameReachesTheFramework) {
    // Kept as a copy, because the application info is global and is put back at the end.
    const fw::AppInfo before = fw::appInfo();
    fw::AppInfo info;
    info.title = "Probe Game";
    info.name = "probegame";
    info.version = "2.3.4";
    fw::setAppInfo(info);
    EXPECT_EQ(fw::appInfo().title, "Probe Game");
    EXPECT_EQ(fw::appInfo().name, "probegame");
    EXPECT_EQ(fw::appInfo().version, "2.3.4");

    // A temporary data folder is named after it.
    std::unique_ptr<fw::DataFolder> folder = fw::DataFolder::open("");
    ASSERT_NE(folder, nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(fs::path(folder->path()).filename().string().rfind("probegame-", 0), 0u) << folder->path();
    fw::setAppInfo(before);
}

TEST(DataFolder, ANamedFolderIsMadeAndKeptATemporaryOneGoesWithItsObject) {
    const fs::path base = fs::temp_directory_path() / ("qv_data_folder_test_" + std::to_string(::getpid()));
    fs::remove_all(base);
    // Neither "a" nor "b" exists yet, so opening has to make the parents too.
    const std::string named = (base / "a" / "b").string();
    {
        std::unique_ptr<fw::DataFolder> folder = fw::DataFolder::open(named);
        ASSERT_NE(folder, nullptr);
        EXPECT_FALSE(folder->temporary());
        EXPECT_EQ(folder->path(), named);
        EXPECT_TRUE(fs::is_directory(named));
    }
    EXPECT_TRUE(fs::is_directory(named));  // the caller's folder stays

    std::string temporary;
    {
        // Both are open at once, so their paths must differ while neither has been removed.
        std::unique_ptr<fw::DataFolder> a = fw::DataFolder::open(""), b = fw::DataFolder::open("");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(a->temporary());
        EXPECT_NE(a->path(), b->path());
        temporary = a->path();
        // The unnamed stream closes at the end of the statement, so the folder is not empty when
        // its object goes and removal has to take the contents along.
        std::ofstream(fs::path(temporary) / "file") << "x";
    }
    EXPECT_FALSE(fs::exists(temporary));
    fs::remove_all(base);
}

TEST(DataFolder, AFileWhereTheFolderShouldBeIsRefusedWithOneLogLine) {
    const fs::path base = fs::temp_directory_path() / ("qv_data_folder_file_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    std::ofstream(base / "a-file") << "x";
    fw::setLogSink(nullptr);
    fw::clearLog();
    EXPECT_EQ(fw::DataFolder::open((base / "a-file").string()), nullptr);
    // Here the file stands in the place of a parent folder, a different failure from the one
    // above.
    EXPECT_EQ(fw::DataFolder::open((base / "a-file" / "below").string()), nullptr);
    // Two refusals, one line each; stopping here on a mismatch also protects the index below.
    ASSERT_EQ(fw::logLines().size(), 2u);
    EXPECT_NE(fw::logLines()[0].find("a-file"), std::string::npos) << fw::logLines()[0];
    fw::setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    fs::remove_all(base);
}

TEST(RealClock, StartsAtZeroNeverGoesBackAndKeepsTheSystemsWallTime) {
    fw::RealClock clock;
    const double first = clock.monotonicSeconds();
    EXPECT_GE(first, 0.0);
    // Under a second shows that counting begins near the clock's creation, not at some earlier
    // system-wide origin.
    EXPECT_LT(first, 1.0);
    double previous = first;
    for (int i = 0; i < 1000; ++i) {
        const double now = clock.monotonicSeconds();
        // Equal neighbours are allowed, since two quick reads may fall within one tick.
        ASSERT_GE(now, previous);
        previous = now;
    }
    const double system = double(std::time(nullptr));
    // std::time drops the fraction, so a wall time of 100.9 compares with 100; the margin of 2
    // covers that and a short delay between the reads.
    EXPECT_NEAR(clock.wallSeconds(), system, 2.0);
}
