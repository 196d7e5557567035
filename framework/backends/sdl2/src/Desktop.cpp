// The desktop run, in its steps:
//
//   [setup]     SDL's video, the devices of the platform, the application launched on a helper thread
//               while this one opens the window and its drawing (GL, or pixels: see Drawing.h)
//   [loop]      window events, the script, one director frame, present when drawn, sleep to the next frame;
//               the sound device opens on a thread of its own after the first frame
//   [outputs]   the state dump and the screenshot of the picture shown
//   [teardown]  the game, its devices, the GL objects while the context lives, SDL
#include "fw/sdl2/Desktop.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
#include "Drawing.h"
#include "Input.h"
#include "MixerAudio.h"
#include "Window.h"
#include "fw/Director.h"
#include "fw/Documents.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Session.h"
#include "fw/Store.h"
#include "fw/Texture.h"
#include "fw/automation/Recording.h"
#include "fw/automation/Screenshot.h"
#include "fw/automation/ScriptedRun.h"

namespace fw::sdl2 {

namespace {

using SteadyClock = std::chrono::steady_clock;

// ----- [setup]

// The store's medium in the data folder, or null (memory only) with one log line when there is no home
// folder to put it in.
std::shared_ptr<StoreMedium> openStore(const std::string& requested) {
    std::string folder = requested.empty() ? defaultDataFolder() : requested;
    if (folder.empty()) {
        fw::warn("desktop: no home folder for the store; progress is kept only while the game runs");
        return nullptr;
    }
    // A folder that cannot be made or written is found when the store loads: the game then runs without
    // saving and says so on the start screen.
    return std::make_shared<FileStoreMedium>(folder);
}

// Seconds since the epoch, for the start-up measurement of bench/desktop_cpu.sh.
double epochSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// QV_DESKTOP_REPORT: how long each step of the start took.
void reportPhase(bool report, const char* what, SteadyClock::time_point at = SteadyClock::now()) {
    if (!report) return;
    static const auto start = at;
    std::fprintf(stderr, "start: %-22s %.3f s\n", what, std::chrono::duration<double>(at - start).count());
}

// ----- [outputs]

// Writes the last frame as the window shows it.
bool writeScreenshot(Drawing& drawing, const std::string& path) {
    Director& director = Director::instance();
    DrawList list;
    if (director.frameCount() > 0)
        list = director.lastDrawList();
    else
        director.drawScene(list);  // no frame ran yet: what stands on the stage now
    render::Image image;
    if (!drawing.screenshot(list, image)) {
        fw::warn("desktop: no screenshot: the frame could not be drawn");
        return false;
    }
    return automation::writePng(image, path);
}

// What one desktop run holds from start to teardown.
struct DesktopRun {
    bool scripted = false;  // --script, --frames, --dump or --screenshot: a run that ends by itself
    bool report = false;    // QV_DESKTOP_REPORT
    Window window;
    std::unique_ptr<Drawing> drawing;
    // Stands in for the sound device until it is open (it opens after the first frame).
    std::shared_ptr<DeferredAudio> audio = std::make_shared<DeferredAudio>();
    Session session;
    int drawableW = 480;
    int drawableH = 800;
    // Frames still to draw whole and swap after the window changed size (see kSettleFrames).
    int settleFrames = 0;
    uint64_t pumps = 0;  // times the window's events were taken
};

// After the window changes size, the window system hands out its buffers of the new size only from the
// next swap on, and what a partial present copies out of the old one is garbage at best (with GLX's
// copy-sub-buffer on a software rasteriser, an X error that ends the program). So the first frames after
// a new size are drawn whole and swapped, until the new buffers hold the whole picture.
constexpr int kSettleFrames = 2;

// SDL's video and events. False with one log line when there is none, or when the only display is
// SDL's offscreen one and nobody could see the window (offscreen is right for a scripted run: its
// screenshot still comes from the drawing).
bool startVideo(bool scripted) {
    // Mouse presses are the mouse's own; fingers come as finger events.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The loop asks for the game pads itself (see pumpEvents): looking for new ones costs system calls
    // that every frame would pay.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fw::warn("desktop: cannot start SDL video (%s); run with --headless where there is no display", SDL_GetError());
        return false;
    }
    // Game pads are welcome, not needed: without them the game plays on.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) fw::log("desktop: no game pads (%s)", SDL_GetError());
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (videoDriver && std::string(videoDriver) == "offscreen" && !scripted &&
        !(requested && std::string(requested) == "offscreen")) {
        fw::warn(
            "desktop: no display to open a window on; run with --headless, or with --script or --frames "
            "to play unseen");
        SDL_Quit();
        return false;
    }
    return true;
}

// A decoded picture lives only until GL has its copy. The C library would raise its threshold for
// mapping blocks of their own to the size of the first one freed, so the next pictures (and GL's copies)
// went into the heap, whose freed middle is never given back: the process kept that memory for good.
// A fixed threshold keeps every block of a megabyte or more mapped apart and returned when freed.
void keepLargeBlocksApart() {
#if defined(__GLIBC__)
    constexpr int kOwnMappingFrom = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
#endif
}

// The platform of the window. A scripted run plays the same game as the same headless run: virtual
// time, recorded sound and host calls.
Platform desktopPlatform(const LaunchOptions& options, DesktopRun& run) {
    Platform p;
    p.name = "sdl2";
    p.surfaceSize = Size(480.f, 800.f);  // until the window tells its drawable size
    p.renderer = run.drawing->renderer();
    p.decodePicturesOnUse = true;  // only the pictures a screen draws are ever decoded
    if (run.scripted) {
        p.clock = std::make_shared<VirtualClock>(options.clockStart);
        p.audio = std::make_shared<automation::RecordingAudio>(run.audio);
        p.hostBridge = std::make_shared<automation::RecordingHostBridge>(std::make_shared<NoHostBridge>("desktop"));
        p.clipboard = std::make_shared<automation::RecordingClipboard>();
    } else {
        p.clock = std::make_shared<RealClock>();
        p.audio = run.audio;
        p.hostBridge = std::make_shared<NoHostBridge>("desktop");
        p.clipboard = std::make_shared<SdlClipboard>();
    }
    p.storeMedium = openStore(options.dataDir);
    p.typesText = true;  // SDL's text input
    // The game switches it from its settings, on this (the loop's) thread.
    Window* window = &run.window;
    p.isFullscreen = [window] { return window->isFullscreen(); };
    p.setFullscreen = [window](bool on) { window->setFullscreen(on); };
    // The player's levels beside the store.
    if (auto* file = dynamic_cast<FileStoreMedium*>(p.storeMedium.get()))
        p.documents = std::make_shared<FolderDocuments>(file->folder() + "/" + kDocumentsFolder);
    return p;
}

// What opening the window and its context found; the log lines wait for the launch to finish.
struct WindowOutcome {
    bool open = false;
    std::string error;
    std::string warning;
    // The drawing the window was opened for, when it is not the one chosen before (the launch's
    // renderer is replaced by its renderer after the join).
    std::unique_ptr<Drawing> other;
};

// The window for its drawing (GL, or pixels), the drawing's fit and way of keeping its picture. A window
// that cannot be opened one way is tried the other way. It runs beside the launch and so writes no log
// line; the renderer is not used by the launch before the first frame. `drawable` hears the drawable's
// pixels as soon as they are known (or that there is no window).
WindowOutcome openWindowAndContext(DesktopRun& run, const LaunchOptions& options, std::promise<Viewport>& drawable) {
    WindowOutcome out;
    // The launch sets the design on the other thread; the window opens at the design's own size unless
    // asked otherwise, and the fit is made again once the launch is done.
    const Size design(480.f, 800.f);
    const int width = options.windowWidth > 0 ? options.windowWidth : int(design.width);
    const int height = options.windowHeight > 0 ? options.windowHeight : int(design.height);
    Drawing* drawing = run.drawing.get();
    auto openFor = [&](const Drawing& d, std::string& error) {
        return run.window.open(appInfo().title.c_str(), width, height, false, error, options.fullscreen,
                               d.kind() == Drawing::Kind::Pixels);
    };
    out.open = openFor(*drawing, out.error);
    if (!out.open) {
        out.other = makeDrawing(drawing->kind() == Drawing::Kind::Gl ? Drawing::Kind::Pixels : Drawing::Kind::Gl);
        std::string second;
        out.open = openFor(*out.other, second);
        if (out.open) {
            out.warning = "desktop: " + out.error + "; drawing with " + drawingName(out.other->kind()) + " instead";
            drawing = out.other.get();
        } else {
            out.error += "; " + second;
            out.other.reset();
        }
    }
    if (!out.open) {
        drawable.set_value(fitDesign(design, width, height, options.stretch));
        return out;
    }
    run.window.drawableSize(run.drawableW, run.drawableH);
    const Viewport fit = fitDesign(design, run.drawableW, run.drawableH, options.stretch);
    drawable.set_value(fit);
    std::string warning;
    drawing->prepare(run.window, fit, warning);
    if (!warning.empty()) out.warning += (out.warning.empty() ? "" : "\n") + warning;
    return out;
}

// Pixels per design point of a fit (the smaller of the two axes when stretched).
float drawnScale(const Viewport& fit) {
    return std::min(float(fit.rect.width) / fit.design.width, float(fit.rect.height) / fit.design.height);
}

// The application's icon on the window; a picture that cannot be decoded leaves the system's own.
void showIcon(Window& window) {
    const std::vector<uint8_t>& png = appInfo().iconPng;
    if (png.empty()) return;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    if (!Texture::decodePixels(png, width, height, rgba, error) || !window.setIcon(rgba, width, height))
        fw::warn("desktop: the window's icon cannot be shown (%s)", error.empty() ? SDL_GetError() : error.c_str());
}

// The slow steps of the start side by side: the application launches on a helper thread (devices,
// platform, store, the game's pictures decoded; they are uploaded at the first frame) while this thread
// opens the window (and makes the GL context, when drawing with GL). The sound device is not among them:
// it opens after the first frame (see openSoundDevice). Until the join this thread touches neither the
// framework nor its log.
// True when the window is open and the application launched.
bool launchBesideWindow(DesktopRun& run, const LaunchOptions& options, const Session::MakeApplication& makeApp) {
    SteadyClock::time_point launchedAt;
    bool launched = false;
    std::promise<Viewport> drawable;
    std::future<Viewport> fit = drawable.get_future();
    std::thread launcher([&]() {
        // The pictures are chosen for the window's pixels (the sharp set on a screen that shows the
        // design at kHdFromDrawnScale times its size or more), so the launch waits for the window to
        // know them.
        setContentScale(contentScaleForDrawnScale(drawnScale(fit.get())));
        launched = run.session.start(desktopPlatform(options, run), options.resources, makeApp);
        launchedAt = SteadyClock::now();
    });
    WindowOutcome window = openWindowAndContext(run, options, drawable);
    reportPhase(run.report, "window and context");
    launcher.join();
    reportPhase(run.report, "launch (helper)", launchedAt);
    if (!window.warning.empty()) fw::warn("%s", window.warning.c_str());
    if (!window.open) {
        fw::warn("desktop: %s", window.error.c_str());
        return false;
    }
    if (window.other) {
        run.drawing = std::move(window.other);
        platform().renderer = run.drawing->renderer();
    }
    showIcon(run.window);
    fw::log("desktop: %s video, %s, %s; pictures of the %s set", SDL_GetCurrentVideoDriver(),
            run.window.contextKind().c_str(), run.drawing->describe().c_str(),
            contentScale() > 1.f ? "sharp (2x)" : "ordinary (1x)");
    platform().surfaceSize = Size(float(run.drawableW), float(run.drawableH));
    platform().stretch = options.stretch;
    return launched;
}

// ----- [loop]

// Opening the sound device can take a tenth of a second (longer where there is no sound card: every
// driver is tried), and loading its libraries would hold up the window's own: it opens on a thread of
// its own once the first frame is shown. Until then the game's sounds wait in DeferredAudio.
void openSoundDevice(DesktopRun& run) {
    run.audio->open([]() {
        DeferredAudio::Opened opened;
        std::shared_ptr<MixerAudio> mixer = MixerAudio::open(opened.warning);
        if (mixer) {
            opened.note = "desktop: sound through " + mixer->describe();
            opened.update = [device = mixer.get()]() { device->update(); };
        }
        opened.device = std::move(mixer);
        return opened;
    });
}

// While no game pad is attached, pads plugged in are looked for every this many frames (a quarter of
// a second); with one attached, it is read every frame.
constexpr uint64_t kPadLookEveryFrames = 15;
// SDL gathers the events of the window system (and of the signals, the input methods) when it is asked
// for events; where the window can tell that its connection holds none, it is asked only every this
// many frames (a fifteenth of a second), and the events already gathered are taken every frame.
constexpr uint64_t kGatherEveryFrames = 4;

// Takes the window's events: input goes to the event queue, the window's own requests are answered
// here (fullscreen, a new size, a picture to show again) or handed back (quit).
WindowRequests pumpEvents(DesktopRun& run, InputTranslator& input, std::vector<InputEvent>& events) {
    WindowRequests requests;
    events.clear();
    const uint64_t pump = run.pumps++;
    if (SDL_NumJoysticks() > 0 || pump % kPadLookEveryFrames == 0) SDL_GameControllerUpdate();
    const Viewport fit = Director::instance().getViewport();
    const bool gather = pump % kGatherEveryFrames == 0 || run.window.eventsWaiting();
    auto next = [gather](SDL_Event& e) {
        return gather ? SDL_PollEvent(&e) == 1
                      : SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
    };
    SDL_Event e;
    while (next(e)) {
        if (e.type == SDL_SYSWMEVENT)
            run.window.systemEvent(e);
        else
            input.translate(e, run.window.windowSize(), fit, events, requests);
    }
    for (const InputEvent& ev : events) eventQueue().push(ev);
    // A size can change without an event saying so (leaving fullscreen without a window manager): the
    // drawable's size is checked every frame.
    int drawableW = 0, drawableH = 0;
    run.window.drawableSize(drawableW, drawableH);
    if (drawableW > 0 && drawableH > 0 && (drawableW != run.drawableW || drawableH != run.drawableH))
        requests.resized = true;
    if (requests.resized) {
        run.drawableW = drawableW;
        run.drawableH = drawableH;
        platform().surfaceSize = Size(float(run.drawableW), float(run.drawableH));
        run.drawing->setFit(Director::instance().getViewport());
        run.settleFrames = kSettleFrames;
    }
    if (requests.exposed) run.drawing->markDirty();
    if (requests.quit) {
        InputEvent quit;
        quit.type = InputEvent::Type::Quit;
        eventQueue().push(quit);
    }
    return requests;
}

// What the loop counts for QV_DESKTOP_REPORT.
struct LoopStats {
    bool presentedOnce = false;
    double redrawnShare = 0;  // summed over the frames drawn
    // The change of screen under way: its first frame, how long that frame and the longest of its frames
    // took, from taking the window's events to the picture shown.
    bool changing = false;
    uint64_t changeFrame = 0;
    double changeFirstMs = 0, changeLongestMs = 0;
};

// QV_DESKTOP_REPORT: one line for every change of screen (the frame a tap started it in is its first).
// `before` is the scene that ran before the frame, `ms` how long the frame took.
void timeScreenChange(LoopStats& stats, const Node* before, double ms) {
    const Director& director = Director::instance();
    const bool began = !stats.changing && (director.isTransitioning() || director.getRunningScene() != before);
    if (began) {
        stats.changing = true;
        stats.changeFrame = director.frameCount();
        stats.changeFirstMs = stats.changeLongestMs = ms;
    } else if (stats.changing) {
        stats.changeLongestMs = std::max(stats.changeLongestMs, ms);
    }
    if (stats.changing && !director.isTransitioning()) {
        std::fprintf(stderr,
                     "screen change at frame %llu: its first frame shown after %.1f ms, its longest frame %.1f ms\n",
                     (unsigned long long)stats.changeFrame, stats.changeFirstMs, stats.changeLongestMs);
        stats.changing = false;
    }
}

// One director frame, presented when something was drawn. A stopped director draws nothing; an exposed
// window still needs its picture back.
void runAndPresentFrame(DesktopRun& run, bool exposed, LoopStats& stats) {
    Drawing& drawing = *run.drawing;
    const uint64_t drawnBefore = drawing.framesDrawn();
    const bool settling = run.settleFrames > 0;
    if (settling) drawing.markDirty();
    Director::instance().mainLoop();
    const bool drawn = drawing.framesDrawn() != drawnBefore;
    if (!drawn && !((exposed && drawing.redrawLast()) || drawing.showPending())) return;
    if (drawn) {
        if (settling) --run.settleFrames;
        stats.redrawnShare += drawing.redrawnShare();
    }
    drawing.present(run.window, settling);
    if (!stats.presentedOnce && run.report) {
        reportPhase(run.report, "first frame presented");
        std::fprintf(stderr, "first frame presented at %.6f\n", epochSeconds());
    }
    stats.presentedOnce = true;
}

// Paces the loop at the frame rate without busy-waiting. After a long stall (a debugger, a suspended
// laptop) it starts afresh rather than racing to catch up.
class FramePacer {
public:
    void wait() {
        m_next += kPeriod;
        const auto now = SteadyClock::now();
        if (now < m_next)
            std::this_thread::sleep_until(m_next);
        else if (now - m_next > 4 * kPeriod)
            m_next = now;
    }

private:
    static constexpr auto kPeriod =
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(kFrameInterval));
    SteadyClock::time_point m_next = SteadyClock::now();
};

// Frames until the window is closed, the game ends or (a scripted run) the script and its extra frames
// are done.
void runLoop(DesktopRun& run, automation::ScriptedRun& script) {
    Director& director = Director::instance();
    FramePacer pacer;
    LoopStats stats;
    InputTranslator input;
    std::vector<InputEvent> events;
    bool soundOpened = false;
    for (;;) {
        const SteadyClock::time_point frameStart = SteadyClock::now();
        const WindowRequests requests = pumpEvents(run, input, events);
        if (!requests.quit && run.scripted && !script.beforeFrame()) break;
        if (run.audio->update()) reportPhase(run.report, "sound device ready");
        const Node* before = director.getRunningScene();
        runAndPresentFrame(run, requests.exposed, stats);
        if (run.report)
            timeScreenChange(stats, before,
                             std::chrono::duration<double, std::milli>(SteadyClock::now() - frameStart).count());
        if (!soundOpened) openSoundDevice(run);
        soundOpened = true;
        if (requests.quit || director.isEnded()) break;
        pacer.wait();
    }
    if (run.report)
        std::fprintf(stderr, "frames run %llu, drawn %llu, %.1f%% of their pixels drawn again\n",
                     (unsigned long long)director.frameCount(), (unsigned long long)run.drawing->framesDrawn(),
                     100.0 * stats.redrawnShare / double(std::max<uint64_t>(run.drawing->framesDrawn(), 1)));
}

// ----- [teardown]

// The game first, then the devices it used, then the GL objects while the context lives.
void teardown(DesktopRun& run) {
    run.session.end();
    run.drawing->release();
    run.drawing.reset();
    run.audio->close();
    run.audio.reset();
    run.window.close();
}

}  // namespace

int runDesktop(const fw::LaunchOptions& options, const std::function<fw::Application*()>& makeApp,
               const std::function<void()>& afterLaunch) {
    // The whole script is checked before anything runs.
    automation::ScriptedRun script;
    std::string error;
    if (!script.load(options, error)) {
        std::fprintf(stderr, "%s: %s\n", appInfo().name.c_str(), error.c_str());
        return 2;
    }
    const bool scripted = automation::ScriptedRun::wanted(options);
    // QV_DESKTOP_REPORT=1: two lines on standard error for bench/desktop_cpu.sh (when the first frame was
    // presented; how many frames ran and how many were drawn).
    const bool report = std::getenv("QV_DESKTOP_REPORT") != nullptr;
    // Mesa's software rasteriser starts a thread for every core; for a picture this small the wake-ups
    // cost more than they save. Two threads, unless the user chose otherwise.
    setenv("LP_NUM_THREADS", "2", 0);
    std::string drawingWarning;
    const Drawing::Kind drawingKind = chooseDrawing(drawingWarning);
    if (!drawingWarning.empty()) fw::warn("%s", drawingWarning.c_str());
    keepLargeBlocksApart();
    reportPhase(report, "begin");
    if (!startVideo(scripted)) return 1;

    int status = 1;
    {
        DesktopRun run;
        run.scripted = scripted;
        run.report = report;
        run.drawing = makeDrawing(drawingKind);
        if (launchBesideWindow(run, options, makeApp)) {
            if (afterLaunch) afterLaunch();
            run.drawing->setFit(Director::instance().getViewport());
            runLoop(run, script);
            // ----- [outputs]
            status = !scripted || script.finish(
                                      [&run](const std::string& path) { return writeScreenshot(*run.drawing, path); })
                         ? 0
                         : 1;
        }
        teardown(run);
    }
    SDL_Quit();
    return status;
}

}  // namespace fw::sdl2
