// The game executable: picks the backend from the command line.
//
//   --headless        the automation runner (virtual clock, recording devices)
//   otherwise         the desktop window (when this build has it), or the web page in the browser build
//   --autoplay ...    the level autoplayer (when this build has it)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "AppIcon.h"
#include "SampleScene.h"
#include "fw/Director.h"
#include "fw/Log.h"
#include "fw/automation/Automation.h"
#include "fw/headless/Runner.h"
#include "gameplay/GameScene.h"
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
#error "the build names the source tree's and the installed resource folders (QV_DEFAULT_RESOURCES, QV_INSTALLED_RESOURCES)"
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

}  // namespace

int main(int argc, char** argv) {
    fw::AppInfo info = AppDelegate::info();
    info.iconPng = appIconPng();
    fw::setAppInfo(info);
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "--autoplay") == 0) {
#ifdef QV_HAVE_AUTOPLAY
            return runAutoplay(argc, argv, defaultResources(argc > 0 ? argv[0] : nullptr));
#else
            std::fprintf(stderr, "quorvantile: autoplay not available in this build\n");
            return 2;
#endif
        }
    }

    fw::automation::RunOptions options;
    std::string error;
    if (!fw::automation::parseRunOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quorvantile: %s (see --help)\n", error.c_str());
        return 2;
    }
    fw::setLogVerbose(options.verbose);
    if (options.help) {
        std::fputs(fw::automation::usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", fw::appInfo().name.c_str(), fw::appInfo().version.c_str());
        return 0;
    }
    if (options.resources.empty()) options.resources = defaultResources(argc > 0 ? argv[0] : nullptr);
    if (options.sample && options.level > 0) {
        std::fprintf(stderr, "quorvantile: --level applies to the game, not to --sample\n");
        return 2;
    }

    std::function<fw::Application*()> makeApp;
    if (options.sample)
        makeApp = []() -> fw::Application* { return new SampleApp(); };
    else
        makeApp = []() -> fw::Application* { return new AppDelegate(); };
    std::function<void()> afterLaunch;
    if (options.level > 0) afterLaunch = [level = options.level]() { jumpToLevel(level); };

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
