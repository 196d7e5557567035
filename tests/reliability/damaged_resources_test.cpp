// Damaged resources: every file of resources/ in turn removed or cut short, on a copy of the folder.
//
// With each damage the game launches and walks every screen and overlay (ReliabilitySupport.h) without
// crashing. A screen or overlay that cannot be built is one whose picture is gone; the log then names the
// damaged file. With a file removed, every way the player has to reach a screen that no longer builds
// leaves the player where they were (or on the start screen), never on an empty scene.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "ReliabilitySupport.h"
#include "fw/Files.h"
#include "screens/GameScene.h"
#include "screens/HelpLayer.h"
#include "screens/LayerThemeSelect.h"
#include "screens/LevelSelectLayer.h"

namespace fs = std::filesystem;
using reliability::GameSession;

namespace {

std::vector<std::string> resourceFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(QV_RESOURCES, ec)) {
        const std::string rel = fs::relative(e.path(), QV_RESOURCES).string();
        // The level files are read by the build, not by the running game.
        if (e.is_regular_file() && rel.rfind("levels/", 0) != 0) files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A copy of resources/ for this test program, made of links to the real files (a damaged file is put in
// place of its link), removed when the program ends.
const fs::path& workingCopy() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("qv-damaged-resources-" + std::to_string(::getpid()));
        fs::remove_all(d);
        for (const std::string& f : resourceFiles()) {
            fs::create_directories((d / f).parent_path());
            fs::create_symlink(fs::path(QV_RESOURCES) / f, d / f);
        }
        static struct Cleanup {
            fs::path dir;
            ~Cleanup() {
                std::error_code ec;
                fs::remove_all(dir, ec);
            }
        } cleanup{d};
        return d;
    }();
    return dir;
}

enum class Damage { Removed, CutInHalf };

struct Case {
    std::string file;
    Damage damage;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.file << (c.damage == Damage::Removed ? " removed" : " cut in half");
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string n = info.param.file;
    for (char& c : n)
        if (!isalnum((unsigned char)c)) c = '_';
    return n + (info.param.damage == Damage::Removed ? "_removed" : "_cut");
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const std::string& f : resourceFiles()) {
        cases.push_back({f, Damage::Removed});
        cases.push_back({f, Damage::CutInHalf});
    }
    return cases;
}

// Damages one file of the working copy for the lifetime of the object.
class DamagedFile {
public:
    DamagedFile(const std::string& relative, Damage damage)
        : m_link(workingCopy() / relative), m_original(fs::path(QV_RESOURCES) / relative) {
        fs::remove(m_link);
        if (damage == Damage::CutInHalf) {
            std::ifstream in(m_original, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream out(m_link, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size() / 2));
        }
    }
    ~DamagedFile() {
        std::error_code ec;
        fs::remove(m_link, ec);
        fs::create_symlink(m_original, m_link, ec);
    }

private:
    fs::path m_link, m_original;
};

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : ", ") + x;
    return s;
}

std::string logText() {
    std::string s;
    for (const std::string& l : fw::logLines()) s += "  " + l + "\n";
    return s;
}

// The ways the player reaches each screen: from where, by what, to what.
struct Way {
    const char* name;
    std::function<bool()> reach;  // false when the screen to start from cannot be shown
    std::function<void()> trigger;
    const char* from;
    const char* to;
};

bool reachTheme() { return GameSession::show(LayerThemeSelect::scene(1)); }
bool reachLevels() { return GameSession::show(LevelSelectLayer::scene(1)); }
bool reachHelp() { return GameSession::show(HelpLayer::scene()); }
bool reachWon() {
    GameScene* g = GameScene::create(7);
    if (!GameSession::show(g)) return false;
    g->levelCompleteFun();
    GameSession::frames(180);
    return true;
}
bool reachLost() {
    GameScene* g = GameScene::create(12);
    if (!GameSession::show(g)) return false;
    g->levelFailedFun();
    GameSession::frames(120);
    return true;
}
bool reachPaused() {
    if (!GameSession::show(GameScene::create(5))) return false;
    GameSession::frames(40);
    GameSession::tap(385, 676);
    GameSession::frames(30);
    return true;
}
fw::Vec2 panel(float x, float y) { return fw::Vec2(240 + (x - 240) * 0.9f, 400 + (y - 400) * 0.9f); }

const std::vector<Way>& ways() {
    static const std::vector<Way> w = {
        {"start play", [] { return true; }, [] { GameSession::tap(240, 415); }, "StartLayer", "LayerThemeSelect"},
        {"start how-to", [] { return true; }, [] { GameSession::tap(297, 273); }, "StartLayer", "HelpLayer"},
        {"help back", reachHelp, [] { GameSession::tap(240, 105); }, "HelpLayer", "StartLayer"},
        {"theme enter", reachTheme, [] { GameSession::tap(240, 400); }, "LayerThemeSelect", "LevelSelectLayer"},
        {"theme back", reachTheme, [] { GameSession::tap(60, 45); }, "LayerThemeSelect", "StartLayer"},
        {"level tap", reachLevels, [] { GameSession::tap(240, 525 + 11 * 85); }, "LevelSelectLayer", "GameScene"},
        {"levels back", reachLevels, [] { GameSession::tap(60, 45); }, "LevelSelectLayer", "LayerThemeSelect"},
        {"complete continue", reachWon, [] { GameSession::tap(321, 283); }, "GameScene", "GameScene"},
        {"complete replay", reachWon, [] { GameSession::tap(232, 283); }, "GameScene", "GameScene"},
        {"complete home", reachWon, [] { GameSession::tap(144, 283); }, "GameScene", "StartLayer"},
        {"failed replay", reachLost, [] { GameSession::tap(321, 303); }, "GameScene", "GameScene"},
        {"failed home", reachLost, [] { GameSession::tap(144, 303); }, "GameScene", "StartLayer"},
        {"pause restart", reachPaused, [] { GameSession::tap(panel(233, 360).x, panel(233, 360).y); }, "GameScene",
         "GameScene"},
        {"pause home", reachPaused, [] { GameSession::tap(panel(140, 360).x, panel(140, 360).y); }, "GameScene",
         "StartLayer"},
    };
    return w;
}

class DamagedResources : public ::testing::TestWithParam<Case> {};

}  // namespace

// The undamaged folder: every screen builds and nothing is reported missing.
TEST(DamagedResourcesBaseline, EveryScreenBuildsFromTheRealResources) {
    GameSession session(workingCopy().string());
    ASSERT_TRUE(session.launched());
    reliability::WalkResult r = reliability::walkEveryScreen();
    EXPECT_TRUE(r.failed.empty()) << "not built: " << joined(r.failed) << "\n" << logText();
    EXPECT_EQ(r.built.size(), 17u);
    for (const char* word : {"missing", "not found", "malformed", "cannot", "no sprite frame", "corrupt"})
        EXPECT_FALSE(reliability::logMentions(word)) << word << " in\n" << logText();
}

// A file of the sharp set is damaged while the game shows that set (the ordinary set never reads it).
class SetShown {
public:
    explicit SetShown(const std::string& file) {
        fw::setContentScale(file.rfind(fw::kHdFolder, 0) == 0 ? fw::kHdScale : 1.f);
    }
    ~SetShown() { fw::setContentScale(1.f); }
};

TEST_P(DamagedResources, TheGameCarriesOnAndNamesTheFile) {
    const Case& c = GetParam();
    const std::string base = fs::path(c.file).filename().string();
    SetShown set(c.file);
    DamagedFile damaged(c.file, c.damage);
    std::vector<std::string> failed;
    {
        GameSession session(workingCopy().string());
        if (!session.launched()) {
            EXPECT_TRUE(reliability::logMentions(base)) << "the launch failed without naming " << c.file << "\n"
                                                        << logText();
            return;
        }
        reliability::WalkResult r = reliability::walkEveryScreen();
        failed = r.failed;
        if (!r.failed.empty()) {
            EXPECT_TRUE(reliability::logMentions(base))
                << "not built: " << joined(r.failed) << ", but no log line names " << c.file << "\n"
                << logText();
        }
    }
    if (failed.empty() || c.damage != Damage::Removed) return;

    // Every way into a screen that no longer builds: the player stays, or lands on the start screen.
    for (const Way& w : ways()) {
        bool toFailed =
            std::any_of(failed.begin(), failed.end(), [&](const std::string& f) { return f.rfind(w.to, 0) == 0; });
        if (!toFailed) continue;
        GameSession session(workingCopy().string());
        if (!session.launched() || !w.reach()) continue;
        GameSession::settle();
        if (GameSession::screen() != w.from) continue;  // the screen to start from did not build
        w.trigger();
        GameSession::frames(1);
        GameSession::settle();
        const std::string now = GameSession::screen();
        EXPECT_TRUE(now == w.to || now == w.from || now == "StartLayer")
            << w.name << " with " << c.file << " removed leads to '" << now << "'\n"
            << logText();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedResources, ::testing::ValuesIn(allCases()), caseName);
