// The headless automation runner.
#include "fw/headless/Runner.h"

#include <cstdio>
#include <memory>

#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/headless/HeadlessPlatform.h"
#include "fw/automation/Rasterizer.h"

namespace fw::headless {

using namespace automation;

namespace {

// Runs up to n frames; none once the application has ended.
void runFrames(int n) {
    Director& director = Director::instance();
    for (int i = 0; i < n && !director.isEnded(); ++i) director.mainLoop();
}

bool writeScreenshot(const std::string& path) {
    Director& director = Director::instance();
    RecordingRenderer* renderer = recordingRenderer();
    Image image;
    if (renderer && renderer->framesDrawn() > 0) {
        image = rasterize(renderer->lastDrawList());
    } else {
        DrawList list;  // no frame ran yet: draw what stands on the stage now
        director.drawScene(list);
        image = rasterize(list);
    }
    return writePng(image, path);
}

}  // namespace

int runHeadless(const automation::RunOptions& options, const std::function<Application*()>& makeApp,
                const std::function<void()>& afterLaunch) {
    // The whole script is checked before anything runs.
    Script script;
    if (!options.scriptPath.empty()) {
        std::string error;
        if (!Script::load(options.scriptPath, script, error)) {
            std::fprintf(stderr, "quorvantile: %s\n", error.c_str());
            return 2;
        }
    }

    HeadlessOptions platformOptions;
    platformOptions.dataDir = options.dataDir;
    platformOptions.clockStart = options.clockStart;
    std::unique_ptr<HeadlessSession> session = setupHeadlessPlatform(platformOptions);
    if (!session) return 1;
    if (!options.resources.empty()) setResourceRoot(options.resources);

    int status = 0;
    std::unique_ptr<Application> app(makeApp ? makeApp() : nullptr);
    if (!app || !app->run()) {
        warn("the application did not launch");
        status = 1;
    } else {
        if (afterLaunch) afterLaunch();
        ScriptPlayer player(std::move(script));
        for (int n; (n = player.feed()) >= 0;) runFrames(n);
        if (!player.ok()) status = 1;
        runFrames(options.frames);
        if (!options.dumpPath.empty() && !writeStateDump(options.dumpPath)) status = 1;
        if (!options.screenshotPath.empty() && !writeScreenshot(options.screenshotPath)) status = 1;
    }

    if (RecordingRenderer* renderer = recordingRenderer()) renderer->clear();
    Director::instance().reset();
    app.reset();
    session.reset();
    return status;
}

}  // namespace fw::headless
