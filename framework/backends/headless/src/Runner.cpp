// The headless automation runner.
#include "fw/headless/Runner.h"

#include <cstdio>
#include <memory>

#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/Session.h"
#include "fw/automation/Recording.h"
#include "fw/automation/ScriptedRun.h"
#include "fw/headless/HeadlessPlatform.h"

namespace fw::headless {

int runHeadless(const automation::RunOptions& options, const std::function<Application*()>& makeApp,
                const std::function<void()>& afterLaunch) {
    automation::ScriptedRun run;
    std::string error;
    if (!run.load(options, error)) {
        std::fprintf(stderr, "%s: %s\n", appInfo().name.c_str(), error.c_str());
        return 2;
    }
    HeadlessOptions platformOptions;
    platformOptions.dataDir = options.dataDir;
    platformOptions.clockStart = options.clockStart;
    platformOptions.host = options.host;
    // Every existing dump and picture is of the ordinary set; --hd asks for the sharp one.
    const float scale = options.hd ? kHdScale : 1.f;
    platformOptions.surfaceSize = Size(480.f * scale, 800.f * scale);
    setContentScale(scale);
    std::unique_ptr<HeadlessSession> devices = makeHeadlessPlatform(platformOptions);
    if (!devices) return 1;

    Session session;
    int status = 1;
    if (session.start(devices->platform(), options.resources, makeApp)) {
        if (afterLaunch) afterLaunch();
        Director& director = Director::instance();
        while (!director.isEnded() && run.beforeFrame()) director.mainLoop();
        status = run.finish(automation::writeRecordedScreenshot) ? 0 : 1;
    }
    // The last frame's textures go before the scenes that made them.
    if (automation::RecordingRenderer* renderer = automation::recordingRenderer()) renderer->clear();
    session.end();
    setContentScale(1.f);
    return status;
}

}  // namespace fw::headless
