// The headless automation runner.
#include "fw/headless/Runner.h"

#include <signal.h>

#include <cstdio>
#include <memory>

#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/Session.h"
#include "fw/automation/Recording.h"
#include "fw/automation/ScriptedRun.h"
#include "fw/headless/HeadlessPlatform.h"

namespace fw::headless {

namespace {

volatile sig_atomic_t s_quitSignal = 0;

void noteQuitSignal(int) { s_quitSignal = 1; }

// SIGTERM and SIGINT end the run the way the window's close button ends a desktop run: a Quit event,
// so what the store has not written yet is flushed on the way out. The handlers before are put back
// when the run is over.
class QuitSignals {
public:
    QuitSignals() {
        s_quitSignal = 0;
        struct sigaction action {};
        action.sa_handler = noteQuitSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &m_term);
        sigaction(SIGINT, &action, &m_int);
    }
    ~QuitSignals() {
        sigaction(SIGTERM, &m_term, nullptr);
        sigaction(SIGINT, &m_int, nullptr);
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    struct sigaction m_term = {};
    struct sigaction m_int = {};
};

void pushQuitWhenSignalled() {
    if (!s_quitSignal) return;
    s_quitSignal = 0;
    InputEvent quit;
    quit.type = InputEvent::Type::Quit;
    eventQueue().push(quit);
}

}  // namespace

int runHeadless(const LaunchOptions& options, const std::function<Application*()>& makeApp,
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

    const QuitSignals signals;  // before the launch: a signal during it ends the run at its first frame
    Session session;
    int status = 1;
    if (session.start(devices->platform(), options.resources, makeApp)) {
        if (afterLaunch) afterLaunch();
        Director& director = Director::instance();
        while (!director.isEnded() && run.beforeFrame()) {
            pushQuitWhenSignalled();
            director.mainLoop();
        }
        status = run.finish(automation::writeRecordedScreenshot) ? 0 : 1;
    }
    // The last frame's textures go before the scenes that made them.
    if (automation::RecordingRenderer* renderer = automation::recordingRenderer()) renderer->clear();
    session.end();
    setContentScale(1.f);
    return status;
}

}  // namespace fw::headless
