// A win kept however fast the player leaves, a store held by another program that never freezes the
// game, and two copies of the game on one data folder that keep each other's settings.
//
//   WinKept      the win left by Back 1, 60 and 125 frames after it or the process ended by SIGTERM or
//                SIGINT half a second after it (one table, paced like a window); a win that found the
//                store held: stored by the Back key, the background and quit once the store is free; a
//                headless run that ends on a signal through quit, as the window does, and puts back the
//                handlers it found
//   HeldStore    the lock held by a stopped process at launch (the executable) and during play
//   TwoCopies    music switched off in one copy, sound in the other with its stale switches: both kept,
//                and the other copy's music stops
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ReliabilitySupport.h"
#include "fw/LaunchOptions.h"
#include "fw/automation/Recording.h"
#include "fw/headless/Runner.h"
#include "rules/AFEUserDefaultManager.h"
#include "screens/GameScene.h"
#include "screens/LevelCompleteLayer.h"

namespace fs = std::filesystem;
using reliability::GameSession;

namespace {

using Clock = std::chrono::steady_clock;

fs::path freshFolder(const std::string& name) {
    fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// What the store file holds now (empty when there is none or it cannot be parsed).
std::map<std::string, fw::Store::Value> onDisk(const fs::path& folder) {
    fw::FileStoreMedium medium(folder.string());
    std::map<std::string, fw::Store::Value> values;
    if (std::optional<std::string> text = medium.load()) fw::Store::parse(*text, values);
    return values;
}

int diskInt(const fs::path& folder, const std::string& key) {
    auto values = onDisk(folder);
    auto it = values.find(key);
    return it == values.end() ? -1 : it->second.i;
}

// A hang in the code under test fails the test instead of stopping the suite.
struct Watchdog {
    explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
    ~Watchdog() { ::alarm(0); }
};

// Another process that takes the store's lock and then stops (as a copy suspended in a save would).
class LockHolder {
public:
    explicit LockHolder(const fs::path& folder) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            int fd = ::open((folder / "quorvantile.store.lock").c_str(), O_RDWR | O_CREAT, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(3);
            char c = 1;
            if (::write(ready[1], &c, 1) != 1) ::_exit(4);
            ::raise(SIGSTOP);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        m_held = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        int status = 0;
        if (m_held) ::waitpid(m_pid, &status, WUNTRACED);  // stopped, the lock still held
    }
    ~LockHolder() { release(); }
    bool held() const { return m_held; }
    void release() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        m_held = false;
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

// A frame that waited for the lock the whole time the store is tried (kLockPatience) would take longer
// than this; a frame of a loaded machine does not.
constexpr auto kFrameTooLong = std::chrono::milliseconds(150);

// The play scene of level 1 won with 10 shots (three stars) and 500 points, as the last burst does it;
// how long the win's frame step took.
Clock::duration winLevelOne() {
    GameScene* s = GameScene::create(1);
    EXPECT_TRUE(GameSession::show(s));
    if (!s) return {};
    s->m_shotCount = 10;
    s->m_score = 500;
    const auto before = Clock::now();
    s->levelCompleteFun();
    return Clock::now() - before;
}

void expectWinOnDisk(const fs::path& folder) {
    EXPECT_EQ(diskInt(folder, "xinxinnumber1"), 3);
    EXPECT_EQ(diskInt(folder, "levelscore1"), 500);
    EXPECT_EQ(diskInt(folder, "maxlevelpop"), 2);
}

// Frames paced in real time for `seconds`, as a window runs them.
void pacedFrames(double seconds) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        GameSession::frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

}  // namespace

// The player leaves at once, in a process of its own paced like a window: Back (the only way out in the
// overlay's first seconds) 1, 60 and 125 frames after the winning shot, or the process ended by SIGTERM
// or SIGINT half a second after it (the signal's own action: nothing is flushed on the way out). Whenever
// it comes, the whole win is on disk.
TEST(WinKept, LeftAtOnce) {
    struct Case {
        const char* name;
        int backAfterFrames;  // Back this many frames after the win (no signal)
        int signal;           // or this signal half a second after the win reached the file
    };
    const Case cases[] = {{"Back 1 frame after", 1, 0},
                          {"Back 60 frames after", 60, 0},
                          {"Back 125 frames after", 125, 0},
                          {"SIGTERM 0.5 s after", 0, SIGTERM},
                          {"SIGINT 0.5 s after", 0, SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = freshFolder("qv-win-left");
        Watchdog watchdog(60);
        pid_t pid = ::fork();
        if (pid == 0) {
            if (c.signal) ::signal(c.signal, SIG_DFL);
            GameSession session(QV_RESOURCES, folder.string());
            if (!session.launched()) ::_exit(3);
            winLevelOne();
            if (c.signal)
                for (;;) pacedFrames(1);
            GameSession::frames(c.backAfterFrames);
            GameSession::back();
            GameSession::frames(300);
            ::_exit(GameSession::screen() == "StartLayer" ? 0 : 4);
        }
        ASSERT_GT(pid, 0);
        if (c.signal) {
            // The win happens when the stars reach the file; the signal follows 0.5 s later.
            const auto giveUp = Clock::now() + std::chrono::seconds(30);
            while (diskInt(folder, "xinxinnumber1") < 0 && Clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ::kill(pid, c.signal);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (c.signal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no launch, 4: Back did not lead to the start screen";
        }
        expectWinOnDisk(folder);
        fs::remove_all(folder);
    }
}

// A win that found the store held by another program waits in memory (the frames go on), and is stored
// by the first way out once the store is free: the Back key, the background, quit (the window's close
// button, and SIGTERM and SIGINT, which the window turns into quit).
TEST(WinKept, AWinThatFoundTheStoreHeldIsStoredOnTheWayOut) {
    struct Case {
        const char* name;
        fw::InputEvent::Type event;
    };
    const Case cases[] = {{"Back", fw::InputEvent::Type::Back},
                          {"background", fw::InputEvent::Type::Background},
                          {"quit", fw::InputEvent::Type::Quit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = freshFolder("qv-win-held");
        Watchdog watchdog(60);
        GameSession session(QV_RESOURCES, folder.string());
        ASSERT_TRUE(session.launched());
        fw::clearLog();
        LockHolder holder(folder);
        ASSERT_TRUE(holder.held());
        EXPECT_LT(winLevelOne(), kFrameTooLong) << "the frame waited for the lock";
        pacedFrames(0.4);  // longer than the store is tried for
        EXPECT_EQ(diskInt(folder, "levelscore1"), -1);
        EXPECT_TRUE(fw::Store::instance().hasPendingWrites());
        EXPECT_TRUE(reliability::logMentions("held by another")) << "one line says why";
        holder.release();
        GameSession::push(c.event);
        GameSession::frames(1);
        expectWinOnDisk(folder);
        EXPECT_FALSE(fw::Store::instance().hasPendingWrites());
        fs::remove_all(folder);
    }
}

// A headless run ends on SIGTERM and SIGINT as the window does on its close button (which SIGTERM and
// SIGINT press): through quit, so the run's outputs are written and what is not stored yet is flushed.
TEST(WinKept, AHeadlessRunEndsOnASignalAsTheWindowDoes) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const fs::path folder = freshFolder("qv-headless-signal");
        Watchdog watchdog(60);
        pid_t pid = ::fork();
        if (pid == 0) {
            const std::string data = folder.string(), dump = (folder / "dump.json").string();
            ::execl(QV_BINARY_DIR "/quorvantile", "quorvantile", "--headless", "--data-dir", data.c_str(), "--frames",
                    "100000000", "--dump", dump.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        const auto giveUp = Clock::now() + std::chrono::seconds(30);
        while (diskInt(folder, "maxlevelpop") < 0 && Clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself: " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(fs::exists(folder / "dump.json")) << "the run's outputs were written";
        fs::remove_all(folder);
    }
}

namespace {

void keepSignal(int) {}

// The handler a signal has now, as a function pointer (SIG_DFL, SIG_IGN or a function).
void (*handlerOf(int signal))(int) {
    struct sigaction now = {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

}  // namespace

// A program that runs the game headless in its own process (a test, a tool) finds its own SIGTERM and
// SIGINT handlers again when the run is over, whatever it had.
TEST(WinKept, AHeadlessRunPutsBackTheSignalHandlersItFound) {
    const fs::path folder = freshFolder("qv-headless-handlers");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGTERM, keepSignal);
        ::signal(SIGINT, SIG_IGN);
        fw::LaunchOptions options;
        options.headless = true;
        options.dataDir = folder.string();
        options.resources = QV_RESOURCES;
        options.frames = 3;
        const int status =
            fw::headless::runHeadless(options, []() -> fw::Application* { return new AppDelegate(); }, {});
        if (status != 0) ::_exit(10 + status);
        if (handlerOf(SIGTERM) != keepSignal) ::_exit(3);
        ::_exit(handlerOf(SIGINT) == SIG_IGN ? 0 : 4);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: SIGTERM's handler was not put back, 4: SIGINT's, 1x: the run failed";
    fs::remove_all(folder);
}

// The lock held by a stopped process: a launch goes on at once (and says it could not save), and the
// play goes on with frames that never wait more than a few milliseconds. The lock file is the user's own.
TEST(HeldStore, ALaunchNeverWaitsForIt) {
    const fs::path folder = freshFolder("qv-held-launch");
    LockHolder holder(folder);
    ASSERT_TRUE(holder.held());
    const fs::path err = folder / "stderr.txt";
    const std::string command = "timeout 60 '" QV_BINARY_DIR "/quorvantile' --headless --data-dir '" + folder.string() +
                                "' --frames 30 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 124) << "the launch waited for the lock";
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the run could not save, and says so";
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("held by another"), std::string::npos) << text;
    holder.release();
    fs::remove_all(folder);
}

TEST(HeldStore, PlayGoesOnAndTheSaveIsKeptForTheNextOne) {
    const fs::path folder = freshFolder("qv-held-play");
    Watchdog watchdog(60);
    GameSession session(QV_RESOURCES, folder.string());
    ASSERT_TRUE(session.launched());
    GameScene* s = GameScene::create(1);
    ASSERT_TRUE(GameSession::show(s));
    struct stat st;
    ASSERT_EQ(::stat((folder / "quorvantile.store.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    LockHolder holder(folder);
    ASSERT_TRUE(holder.held());
    fw::clearLog();
    // The field's advance stores its offset; every frame after it stays short.
    auto longest = Clock::duration::zero();
    for (int frame = 0; frame < 40; ++frame) {
        const auto start = Clock::now();
        if (frame == 0) s->saveHighCol(46);
        GameSession::frames(1);
        longest = std::max(longest, Clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LT(longest, kFrameTooLong);
    int lines = 0;
    for (const std::string& line : fw::logLines()) lines += line.find("held by another") != std::string::npos;
    EXPECT_EQ(lines, 1) << "one line says why";
    EXPECT_TRUE(fw::Store::instance().hasSaveProblem());
    holder.release();
    // The next save takes the kept one with it.
    fw::Store::instance().setInt("fdawef", false);
    EXPECT_TRUE(fw::Store::instance().flush());
    EXPECT_EQ(diskInt(folder, "highcol"), 46);
    EXPECT_FALSE(fw::Store::instance().hasSaveProblem());
    fs::remove_all(folder);
}

namespace {

// A copy of the game in a child process that runs one step each time the parent writes a byte, answers
// with a byte, and ends with the status the last step left.
struct Copy {
    pid_t pid = -1;
    int command = -1, done = -1;
};

using Step = std::function<int()>;  // 0, or the process's failing status

Copy startCopy(const fs::path& folder, const std::vector<Step>& steps) {
    int down[2], up[2];
    EXPECT_EQ(::pipe(down), 0);
    EXPECT_EQ(::pipe(up), 0);
    Copy c;
    c.pid = ::fork();
    if (c.pid == 0) {
        ::close(down[1]);
        ::close(up[0]);
        GameSession session(QV_RESOURCES, folder.string());
        if (!session.launched()) ::_exit(3);
        int status = 0;
        char byte = 0;
        for (const Step& step : steps) {
            if (::read(down[0], &byte, 1) != 1) ::_exit(4);
            if (status == 0) status = step();
            GameSession::frames(1);
            if (::write(up[1], &byte, 1) != 1) ::_exit(5);
        }
        ::_exit(status);
    }
    ::close(down[0]);
    ::close(up[1]);
    c.command = down[1];
    c.done = up[0];
    return c;
}

void runStep(const Copy& c) {
    char byte = 1;
    ASSERT_EQ(::write(c.command, &byte, 1), 1);
    ASSERT_EQ(::read(c.done, &byte, 1), 1);
}

int endCopy(Copy& c) {
    ::close(c.command);
    ::close(c.done);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + status;
}

AFEUserDefaultManager* settings() { return AFEUserDefaultManager::sharedAFEUserDefaultManager(); }

std::string lastMusicOp() {
    std::string op;
    if (auto* audio = fw::automation::recordingAudio())
        for (const auto& r : audio->records())
            if (r.op.find("Music") != std::string::npos) op = r.op;
    return op;
}

}  // namespace

// One window switches the music off; 1.5 s later the other switches the sound off from switches it read
// before: both stay off, and the music of the other window stops at that save.
TEST(TwoCopies, EachKeepsTheOthersSetting) {
    const fs::path folder = freshFolder("qv-two-settings");
    Watchdog watchdog(60);
    Copy music = startCopy(folder, {[] { return 0; },
                                    [] {
                                        settings()->saveSoundSetting(settings()->m_soundOn, false);
                                        return 0;
                                    }});
    Copy sound = startCopy(folder, {[] { return settings()->m_musicOn ? 0 : 10; },
                                    [] {
                                        settings()->saveSoundSetting(false, settings()->m_musicOn);
                                        if (settings()->m_musicOn) return 11;           // the other's switch came in
                                        return lastMusicOp() == "pauseMusic" ? 0 : 12;  // and was heard
                                    }});
    runStep(music);  // both launched, music and sound on
    runStep(sound);
    runStep(music);  // music off
    runStep(sound);  // sound off, with music still on in this copy's memory
    EXPECT_EQ(endCopy(music), 0);
    EXPECT_EQ(endCopy(sound), 0);
    auto values = onDisk(folder);
    EXPECT_FALSE(values["fwqewe"].b) << "music";
    EXPECT_FALSE(values["fdawef"].b) << "sound";
    fs::remove_all(folder);
}
