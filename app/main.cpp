// The game executable: picks the backend from the command line.
//
//   --headless        the automation runner (virtual clock, recording devices)
//   otherwise         the desktop window (when this build has it), or the web page in the browser build
//   --autoplay ...    the level autoplayer (when this build has it)
//   --check-level X   whether a level file or share code can be won (nothing else runs)
// The whole command line is read once (fw/LaunchOptions.h); a player's level (--level-file, --level-code)
// is read and checked before anything runs.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "AppIcon.h"
#include "SampleScene.h"
#include "fw/Director.h"
#include "fw/LaunchOptions.h"
#include "fw/Log.h"
#include "fw/automation/Automation.h"
#include "fw/headless/Runner.h"
#include "rules/LevelCheck.h"
#include "rules/LevelFormat.h"
#include "rules/Levels.h"
#include "screens/GameScene.h"
#include "shell/AppDelegate.h"

#ifdef QV_HAVE_AUTOPLAY
#include "autoplay/Autoplay.h"
#endif

#ifdef QV_HAVE_DESKTOP
#include "fw/sdl2/Desktop.h"
#endif
#ifdef QV_HAVE_WEB
#include "fw/web/WebApp.h"
#endif

#if !defined(QV_DEFAULT_RESOURCES) || !defined(QV_INSTALLED_RESOURCES)
#error \
    "the build names the source tree's and the installed resource folders (QV_DEFAULT_RESOURCES, QV_INSTALLED_RESOURCES)"
#endif

namespace {

// The game's resources: the folder "resources" beside the executable (an unpacked game), the installed
// share folder relative to it (an installed game, wherever its prefix went), or the source tree's folder
// the build was made from.
std::string defaultResources(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = std::filesystem::absolute(argv0, ec);
    if (!ec) {
        for (const std::filesystem::path& candidate :
             {exe.parent_path() / "resources", exe.parent_path() / QV_INSTALLED_RESOURCES}) {
            if (std::filesystem::is_directory(candidate, ec)) return candidate.lexically_normal().string();
        }
    }
    return QV_DEFAULT_RESOURCES;
}

// --level N: the play scene of level N replaces the start screen at once.
void jumpToLevel(int level) {
    GameScene* scene = GameScene::create(level);
    if (!scene) {
        fw::warn("no play scene for level %d; staying on the start screen", level);
        return;
    }
    fw::Director::instance().replaceScene(scene);
}

// Bad input: one line on standard error (and on the page in the browser), exit status 2.
int refuse(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", fw::appInfo().name.c_str(), what.c_str());
#ifdef QV_HAVE_WEB
    fw::web::showRefusal("The game cannot start: " + what);
#endif
    return 2;
}

// --check-level: the level's bubbles and rows, then whether a win was found. 0 winnable, 1 no win
// found, 2 not a sound level.
int checkLevelCommand(const std::string& fileOrCode) {
    LevelLayout layout;
    std::string error;
    if (!levelformat::loadFileOrCode(fileOrCode, layout, error)) return refuse(error);
    std::printf("%d bubble%s, %d row%s\n", layout.bubbleCount(), layout.bubbleCount() == 1 ? "" : "s", layout.rows,
                layout.rows == 1 ? "" : "s");
    const levelcheck::CheckResult result = levelcheck::checkLevel(layout);
    if (!result.won) {
        std::printf("no win found\n");
        return 1;
    }
    std::printf("winnable in %d shots\n", result.shots);
    return 0;
}

// --level-file / --level-code: the player's level, read and checked now; false with the one line that
// says what is wrong.
bool setPlayersLevel(const fw::LaunchOptions& options, std::string& error) {
    LevelLayout layout;
    const bool read = !options.levelFile.empty() ? levelformat::loadLevelFile(options.levelFile, layout, error)
                                                 : levelformat::decodeCode(options.levelCode, layout, error);
    if (!read) return false;
    // The planner's shot count gives the level its star threshold.
    const levelcheck::CheckResult check = levelcheck::checkLevel(layout);
    levels::setCustomLevel(layout, check.won ? check.shots : 0);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    fw::AppInfo info = AppDelegate::info();
    info.iconPng = appIconPng();
    fw::setAppInfo(info);

    fw::LaunchOptions options;
    std::string error;
    if (!fw::parseLaunchOptions(argc, argv, options, error)) return refuse(error + " (see --help)");
    fw::setLogVerbose(options.verbose);
    if (options.help) {
        std::fputs((fw::launchOptionsUsage() + fw::automation::scriptUsageText()).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", fw::appInfo().name.c_str(), fw::appInfo().version.c_str());
        return 0;
    }
    if (!options.checkLevel.empty()) return checkLevelCommand(options.checkLevel);
    if (options.resources.empty()) options.resources = defaultResources(argc > 0 ? argv[0] : nullptr);
    if (options.autoplay()) {
#ifdef QV_HAVE_AUTOPLAY
        return runAutoplay(options, options.resources);
#else
        std::fprintf(stderr, "quorvantile: autoplay not available in this build\n");
        return 2;
#endif
    }
    int level = options.level;
    if (!options.levelFile.empty() || !options.levelCode.empty()) {
        if (!setPlayersLevel(options, error)) return refuse(error);
        level = levels::kCustomLevel;
    }

    std::function<fw::Application*()> makeApp;
    if (options.sample)
        makeApp = []() -> fw::Application* { return new SampleApp(); };
    else
        makeApp = []() -> fw::Application* { return new AppDelegate(); };
    std::function<void()> afterLaunch;
    if (level > 0) afterLaunch = [level]() { jumpToLevel(level); };

    if (options.headless) return fw::headless::runHeadless(options, makeApp, afterLaunch);

#if defined(QV_HAVE_WEB)
    return fw::web::runWeb(options, makeApp, afterLaunch);
#elif defined(QV_HAVE_DESKTOP)
    return fw::sdl2::runDesktop(options, makeApp, afterLaunch);
#else
    std::fprintf(stderr,
                 "quorvantile: this build has no desktop window (it was built without SDL2); "
                 "run it with --headless\n");
    return 2;
#endif
}
