// The desktop run: set-up, the frame loop, automation outputs and the orderly teardown.
//
//   [setup]     SDL, the window and its context, the renderer, sound, clock, host, store
//   [loop]      window events, the script, one director frame, present when drawn, sleep to the next frame
//   [outputs]   the state dump and the screenshot read back from the framebuffer
#include "fw/sdl2/Desktop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "DesktopDevices.h"
#include "GlWindow.h"
#include "Input.h"
#include "MixerAudio.h"
#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Store.h"
#include "fw/gles2/GlesRenderer.h"
#include "fw/automation/Rasterizer.h"
#include "fw/automation/Recording.h"

namespace fw::sdl2 {

namespace {

using SteadyClock = std::chrono::steady_clock;

// ----- [setup]

// The store's medium in the data folder, or null (memory only) with one log line when the folder cannot
// be used.
std::shared_ptr<StoreMedium> openStore(const std::string& requested) {
    std::string folder = requested.empty() ? defaultDataFolder() : requested;
    if (folder.empty()) {
        fw::warn("desktop: no home folder for the store; progress is kept only while the game runs");
        return nullptr;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        fw::warn("desktop: cannot use '%s' as the data folder (%s); progress is kept only while the game runs",
                folder.c_str(), ec ? ec.message().c_str() : "not a folder");
        return nullptr;
    }
    return std::make_shared<FileStoreMedium>(folder);
}

// Seconds since the epoch, for the start-up measurement of bench/desktop_cpu.sh.
double epochSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// How frames draw only what changed: on the screen's own buffer when it keeps its picture across
// presents (Mesa's software rasteriser does), else through the offscreen canvas. QV_PARTIAL_REDRAW=off,
// screen or canvas decides outright.
// It runs beside the launch, so a complaint about the setting goes to `warning` for the log afterwards.
gles2::GlesRenderer::PartialRedraw choosePartialRedraw(GlWindow& window, gles2::GlesRenderer& renderer,
                                                       std::string& warning) {
    using Mode = gles2::GlesRenderer::PartialRedraw;
    if (const char* forced = std::getenv("QV_PARTIAL_REDRAW")) {
        std::string f = forced;
        if (f == "off") return Mode::Off;
        if (f == "screen") return Mode::Screen;
        if (f == "canvas") return Mode::Canvas;
        warning = "desktop: QV_PARTIAL_REDRAW is off, screen or canvas, not '" + f + "'; ignored";
    }
    bool kept = true;
    for (int round = 0; round < 2 && kept; ++round) {
        renderer.drawKeepMark(round);
        window.swap();
        kept = renderer.keepMarkSurvived(round);
    }
    return kept ? Mode::Screen : Mode::Canvas;
}

// QV_DESKTOP_REPORT: how long each step of the start took.
void reportPhase(bool report, const char* what, SteadyClock::time_point at = SteadyClock::now()) {
    if (!report) return;
    static const auto start = at;
    std::fprintf(stderr, "start: %-22s %.3f s\n", what, std::chrono::duration<double>(at - start).count());
}

// ----- [outputs]

// Writes the last frame as the GL renderer drew it, read back from the framebuffer.
bool writeScreenshot(gles2::GlesRenderer& renderer, const std::string& path) {
    Director& director = Director::instance();
    DrawList list;
    if (director.frameCount() > 0) list = director.lastDrawList();
    else director.drawScene(list);  // no frame ran yet: what stands on the stage now
    // When the screen's buffer already holds this list's picture (made by partial redraws), that is
    // what the player sees and what is saved; otherwise the list is drawn whole once more.
    bool onScreen = renderer.screenHoldsLastList() && renderer.lastDrawList() == list;
    if (!onScreen) {
        renderer.markDirty();
        renderer.drawFrame(list);
    }
    automation::Image image;
    if (!(onScreen || renderer.frameDrawn()) || !renderer.readPixels(image.rgba, image.width, image.height)) {
        fw::warn("desktop: no screenshot: the frame could not be drawn");
        return false;
    }
    return automation::writePng(image, path);
}

struct Session {
    GlWindow window;
    std::shared_ptr<gles2::GlesRenderer> renderer;
    std::shared_ptr<MixerAudio> mixer;
};

}  // namespace

int runDesktop(const fw::automation::RunOptions& options, const std::function<fw::Application*()>& makeApp,
               const std::function<void()>& afterLaunch) {
    // The whole script is checked before anything runs.
    automation::Script script;
    if (!options.scriptPath.empty()) {
        std::string error;
        if (!automation::Script::load(options.scriptPath, script, error)) {
            std::fprintf(stderr, "quorvantile: %s\n", error.c_str());
            return 2;
        }
    }
    const bool automation = !options.scriptPath.empty() || options.frames > 0 || !options.dumpPath.empty() ||
                            !options.screenshotPath.empty();
    // QV_DESKTOP_REPORT=1: two lines on standard error for bench/desktop_cpu.sh (when the first frame was
    // presented; how many frames ran and how many were drawn).
    const bool report = std::getenv("QV_DESKTOP_REPORT") != nullptr;

    // Mesa's software rasteriser starts a thread for every core; for a picture this small the wake-ups
    // cost more than they save. Two threads, unless the user chose otherwise.
    setenv("LP_NUM_THREADS", "2", 0);
    reportPhase(report, "begin");
    // Mouse presses are the mouse's own; fingers come as finger events.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fw::warn("desktop: cannot start SDL video (%s); run with --headless where there is no display",
                SDL_GetError());
        return 1;
    }
    // Without a display SDL falls back to drawing offscreen: right for a scripted run (its screenshot
    // still comes from the GL renderer), pointless for someone who wants to play.
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (videoDriver && std::string(videoDriver) == "offscreen" && !automation &&
        !(requested && std::string(requested) == "offscreen")) {
        fw::warn("desktop: no display to open a window on; run with --headless, or with --script or --frames "
                "to play unseen");
        SDL_Quit();
        return 1;
    }

    int status = 0;
    {
        Session session;
        session.renderer = std::make_shared<gles2::GlesRenderer>();
        session.renderer->setSkipUnchanged(true);

        // The application launches on a helper thread while this one opens the window and makes the GL
        // context: the slow steps of the start run side by side. The helper opens the sound device,
        // installs the platform, loads the store and launches (decoding the game's pictures needs no
        // GL: they are uploaded at the first frame). Until the join this thread touches neither the
        // framework nor its log.
        Director& director = Director::instance();
        std::unique_ptr<Application> app;
        bool launched = false;
        SteadyClock::time_point launchedAt, audioAt;
        // The sound device opens on a third thread; the game's first sound waits for it.
        std::string audioWarning;
        std::shared_future<std::shared_ptr<MixerAudio>> mixer =
            std::async(std::launch::async, [&audioWarning, &audioAt]() {
                auto device = MixerAudio::open(audioWarning);
                audioAt = SteadyClock::now();
                return device;
            }).share();
        std::thread launcher([&]() {
            Platform p;
            p.name = "sdl2";
            p.surfaceSize = Size(480.f, 800.f);  // until the window tells its drawable size
            p.renderer = session.renderer;
            if (automation) {
                // A scripted run plays the same game as the same headless run: virtual time, recorded
                // sound and host calls.
                p.clock = std::make_shared<VirtualClock>(options.clockStart);
                p.audio = std::make_shared<automation::RecordingAudio>(std::make_shared<DeferredAudio>(mixer));
                p.hostBridge = std::make_shared<automation::RecordingHostBridge>(std::make_shared<NoHostBridge>());
            } else {
                p.clock = std::make_shared<RealClock>();
                p.audio = std::make_shared<DeferredAudio>(mixer);
                p.hostBridge = std::make_shared<NoHostBridge>();
            }
            p.storeMedium = openStore(options.dataDir);
            setPlatform(p);
            Store::instance().load();
            if (!options.resources.empty()) setResourceRoot(options.resources);
            app.reset(makeApp ? makeApp() : nullptr);
            launched = app && app->run();
            launchedAt = SteadyClock::now();
        });
        std::string windowError;
        const Size design = director.getWinSize();
        const int windowW = options.windowWidth > 0 ? options.windowWidth : int(design.width);
        const int windowH = options.windowHeight > 0 ? options.windowHeight : int(design.height);
        bool windowOpen = session.window.open("Quorvantile", windowW, windowH, false, windowError);
        if (windowOpen && options.fullscreen) session.window.toggleFullscreen();
        int drawableW = 480, drawableH = 800;
        gles2::GlesRenderer::PartialRedraw partialMode = gles2::GlesRenderer::PartialRedraw::Off;
        std::string partialWarning;
        if (windowOpen) {
            // Still side by side with the launch: the renderer is not used before the first frame.
            session.window.drawableSize(drawableW, drawableH);
            session.renderer->setFit(fitDesign(design, drawableW, drawableH, options.stretch));
            partialMode = choosePartialRedraw(session.window, *session.renderer, partialWarning);
            session.renderer->setPartialRedraw(partialMode);
        }
        reportPhase(report, "window and context");
        launcher.join();
        session.mixer = mixer.get();
        reportPhase(report, "sound device (helper)", audioAt);
        if (!audioWarning.empty()) fw::warn("%s", audioWarning.c_str());
        reportPhase(report, "launch (helper)", launchedAt);
        if (!partialWarning.empty()) fw::warn("%s", partialWarning.c_str());

        if (!windowOpen) {
            fw::warn("desktop: %s", windowError.c_str());
            status = 1;
        } else {
            fw::log("desktop: %s video, %s context, %s; partial redraws %s", SDL_GetCurrentVideoDriver(),
                    session.window.contextKind().c_str(), gles2::GlesRenderer::contextDescription().c_str(),
                    partialMode == gles2::GlesRenderer::PartialRedraw::Screen   ? "on the screen's buffer"
                    : partialMode == gles2::GlesRenderer::PartialRedraw::Canvas ? "through a canvas"
                                                                                : "off");
            platform().surfaceSize = Size(float(drawableW), float(drawableH));
            platform().stretch = options.stretch;
        }
        if (windowOpen && !launched) {
            fw::warn("the application did not launch");
            status = 1;
        } else if (windowOpen) {
            if (afterLaunch) afterLaunch();
            session.renderer->setFit(director.getViewport());

            // ----- [loop]
            const auto period = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / 60));
            auto next = SteadyClock::now();
            automation::ScriptPlayer player(std::move(script));
            int pending = 0;
            bool scriptDone = false;
            int extraFrames = options.frames;
            bool presentedOnce = false;
            double redrawnShare = 0;  // summed over the frames drawn
            InputTranslator input;
            std::vector<InputEvent> events;
            for (;;) {
                WindowRequests requests;
                events.clear();
                SDL_Event e;
                while (SDL_PollEvent(&e)) input.translate(e, session.window.windowSize(), director.getViewport(), events, requests);
                for (const InputEvent& ev : events) eventQueue().push(ev);
                if (requests.toggleFullscreen) session.window.toggleFullscreen();
                if (requests.resized) {
                    session.window.drawableSize(drawableW, drawableH);
                    platform().surfaceSize = Size(float(drawableW), float(drawableH));
                    session.renderer->setFit(director.getViewport());
                }
                if (requests.exposed) session.renderer->markDirty();
                if (requests.quit) {
                    InputEvent quit;
                    quit.type = InputEvent::Type::Quit;
                    eventQueue().push(quit);
                } else if (automation) {
                    if (!scriptDone && pending == 0) {
                        int n = player.feed();
                        if (n < 0) scriptDone = true;
                        else pending = n;
                    }
                    if (scriptDone) {
                        if (extraFrames == 0) break;
                        --extraFrames;
                    } else {
                        --pending;
                    }
                }

                uint64_t drawnBefore = session.renderer->framesDrawn();
                director.mainLoop();
                // A stopped director draws nothing; an exposed window still needs its picture back.
                if (session.renderer->framesDrawn() == drawnBefore && requests.exposed)
                    session.renderer->drawFrame(session.renderer->lastDrawList());
                if (session.renderer->framesDrawn() != drawnBefore) {
                    redrawnShare += session.renderer->lastFrameStats().redrawnShare;
                    session.window.swap();
                    if (!presentedOnce && report) {
                        reportPhase(report, "first frame presented");
                        std::fprintf(stderr, "first frame presented at %.6f\n", epochSeconds());
                    }
                    presentedOnce = true;
                }
                if (requests.quit || director.isEnded()) break;

                // Sleep to the next frame; after a long stall (a debugger, a suspended laptop) start afresh
                // rather than racing to catch up.
                next += period;
                auto now = SteadyClock::now();
                if (now < next) std::this_thread::sleep_until(next);
                else if (now - next > 4 * period) next = now;
            }

            if (report)
                std::fprintf(stderr, "frames run %llu, drawn %llu, %.1f%% of their pixels drawn again\n",
                             (unsigned long long)director.frameCount(),
                             (unsigned long long)session.renderer->framesDrawn(),
                             100.0 * redrawnShare / double(std::max<uint64_t>(session.renderer->framesDrawn(), 1)));

            // ----- [outputs]
            if (automation) {
                // Once the game has ended no more frames run, but the rest of the script's dumps are written.
                while (!scriptDone && player.feed() >= 0) {
                }
                if (!player.ok()) status = 1;
                if (!options.dumpPath.empty() && !automation::writeStateDump(options.dumpPath)) status = 1;
                if (!options.screenshotPath.empty() && !writeScreenshot(*session.renderer, options.screenshotPath))
                    status = 1;
            }
        }

        // Teardown: the game first, then the devices it used, then the GL objects while the context lives.
        director.reset();
        app.reset();
        Platform none;
        none.name = "sdl2";
        setPlatform(none);
        session.renderer->releaseDeviceObjects();
        session.renderer.reset();
        session.mixer.reset();
        session.window.close();
    }
    SDL_Quit();
    return status;
}

}  // namespace fw::sdl2
