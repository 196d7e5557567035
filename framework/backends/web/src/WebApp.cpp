// The page's run: set-up, the frame loop driven by the browser's animation frames, the end.
//
//   [page]      what the page is told (started, failed, ended) and the canvas's place and size
//   [context]   the GL way's WebGL context, its loss and restoration (WebDrawing.h: the two ways)
//   [loop]      game frames of 1/60 s as they come due (fw/FramePacer.h)
//   [setup]     runWeb: the way of drawing, devices, platform, the application, callbacks, the loop
#include "fw/web/WebApp.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "WebAudio.h"
#include "WebDevices.h"
#include "WebSession.h"
#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/HostBridge.h"
#include "fw/Log.h"
#include "fw/Session.h"
#include "fw/Texture.h"
#include "fw/render/FramePlan.h"

namespace fw::web {

namespace {

std::unique_ptr<WebSession> g_session;

// ----- [page]
// The page may define Module.qvPage = {started(), failed(text), ended()}; each is optional.

// clang-format off
EM_JS(void, qv_pageStarted, (), {
    if (Module.qvPage && Module.qvPage.started) Module.qvPage.started();
});
// clang-format on

// clang-format off
EM_JS(void, qv_pageFailed, (const char* text), {
    var message = UTF8ToString(text);
    if (Module.qvPage && Module.qvPage.failed) Module.qvPage.failed(message);
});
// clang-format on

// The page's clock (milliseconds since navigation began) when the first frame was drawn, for the
// browser test's start-up figure.
// clang-format off
EM_JS(void, qv_pageFirstFrame, (), {
    document.documentElement.dataset.firstFrame = String(Math.round(performance.now()));
});
// clang-format on

// clang-format off
EM_JS(void, qv_pageEnded, (), {
    if (Module.qvPage && Module.qvPage.ended) Module.qvPage.ended();
});
// clang-format on

// The window's size in CSS pixels: width, height.
// clang-format off
EM_JS(void, qv_windowSize, (double* out), {
    HEAPF64[(out >> 3) + 0] = window.innerWidth;
    HEAPF64[(out >> 3) + 1] = window.innerHeight;
});
// clang-format on

// The canvas's place and size on the page in CSS pixels, and the page's colour around it (the bands).
// clang-format off
EM_JS(void, qv_placeCanvas, (double left, double top, double width, double height, int r, int g, int b), {
    var canvas = Module.canvas || document.getElementById("canvas");
    var style = canvas.style;
    style.left = left + "px";
    style.top = top + "px";
    style.width = width + "px";
    style.height = height + "px";
    var colour = "rgb(" + r + "," + g + "," + b + ")";
    document.documentElement.style.background = colour;
    document.body.style.background = colour;
});
// clang-format on

// `box` (device pixels) widened to the nearest edges that are whole CSS pixels and whole device pixels
// at once, where the ratio allows that within a few CSS pixels, or the window's own edges: a canvas placed
// there is shown pixel for pixel, not resampled.
render::PixelBox onWholePixels(render::PixelBox box, double ratio, int width, int height) {
    int step = 1;  // CSS pixels between edges that land on whole device pixels
    while (step < 8 && std::fabs(step * ratio - std::round(step * ratio)) > 1e-6) ++step;
    auto down = [&](int device) { return int(std::floor(device / ratio / step)) * step; };
    auto up = [&](int device) { return int(std::ceil(device / ratio / step)) * step; };
    auto toDevice = [&](int css, int limit) { return std::clamp(int(std::lround(css * ratio)), 0, limit); };
    return render::PixelBox{toDevice(down(box.x0), width), toDevice(down(box.y0), height),
                            box.x1 >= width ? width : toDevice(up(box.x1), width),
                            box.y1 >= height ? height : toDevice(up(box.y1), height)};
}

// The game's surface is the window, in device pixels: the design is fitted into it (Director's viewport)
// and touches are placed on it. The canvas covers only the design's rectangle and the rim around it; the
// bands beyond are the page's own background in the band colour. Every presented frame costs the browser
// the canvas's pixels (it reads them back and composites them), so the bands are not among them.
Size fitCanvas() {
    WebSession& s = *g_session;
    double window[2] = {480, 800};
    qv_windowSize(window);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = std::max(1, int(std::lround(window[0] * ratio)));
    const int height = std::max(1, int(std::lround(window[1] * ratio)));
    platform().surfaceSize = Size(float(width), float(height));
    const Viewport fit = Director::instance().getViewport();
    render::PixelBox box =
        fit.hasBands() ? render::bandsOf(fit, s.drawing.bandColor()).rimBox : render::PixelBox{0, 0, width, height};
    box = onWholePixels(box, ratio, width, height);
    Viewport onCanvas = fit;
    onCanvas.surfaceWidth = box.x1 - box.x0;
    onCanvas.surfaceHeight = box.y1 - box.y0;
    onCanvas.rect.x = fit.rect.x - box.x0;
    onCanvas.rect.y = fit.rect.y - box.y0;
    int oldWidth = 0, oldHeight = 0;
    emscripten_get_canvas_element_size("#canvas", &oldWidth, &oldHeight);
    if (onCanvas.surfaceWidth != oldWidth || onCanvas.surfaceHeight != oldHeight)
        emscripten_set_canvas_element_size("#canvas", onCanvas.surfaceWidth, onCanvas.surfaceHeight);
    const Color4B band = s.drawing.bandColor();
    qv_placeCanvas(box.x0 / ratio, box.y0 / ratio, onCanvas.surfaceWidth / ratio, onCanvas.surfaceHeight / ratio,
                   band.r, band.g, band.b);
    s.drawing.setFit(onCanvas);
    s.input.setSurfaceRect(window[0], window[1]);
    return platform().surfaceSize;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    if (g_session && !g_session->ended) fitCanvas();
    return EM_FALSE;
}

// ----- [context]

// While the context is lost nothing is drawn; once it is back every GL object is made again.
EM_BOOL onContextLost(int, const void*, void*) {
    if (!g_session) return EM_FALSE;
    fw::log("web: the WebGL context was lost; drawing waits for it");
    g_session->contextLost = true;
    platform().renderer = nullptr;
    return EM_TRUE;  // lets the browser restore it
}

EM_BOOL onContextRestored(int, const void*, void*) {
    if (!g_session) return EM_FALSE;
    WebSession& s = *g_session;
    fw::log("web: the WebGL context is back");
    s.drawing.contextRestored();
    s.contextLost = false;
    platform().renderer = s.drawing.renderer();
    return EM_TRUE;
}

// ----- [loop]

void endGame() {
    WebSession& s = *g_session;
    s.ended = true;
    emscripten_cancel_main_loop();
    s.input.uninstall();
    fw::log("web: the game has ended");
    s.session.end();
    if (!s.contextLost) s.drawing.release();
    qv_pageEnded();
}

void runFrame() {
    g_session->input.pollPads();
    g_session->input.pollPaste();
    Director::instance().mainLoop();
    WebDrawing& drawing = g_session->drawing;
    if (!g_session->contextLost) drawing.present();
    if (drawing.frameDrawn()) {
        g_session->redrawnShares += drawing.redrawnShare();
        g_session->drawCalls += drawing.drawCalls();
    }
    if (!g_session->firstFrameMarked && drawing.framesDrawn() > 0) {
        g_session->firstFrameMarked = true;
        qv_pageFirstFrame();
    }
    if (Director::instance().isEnded()) endGame();
}

// The page has no threads, so the pictures of the screens one tap away (the next screen's sheets) are
// decoded (and, the GL way, handed to WebGL) in what is left of an animation frame after the game's
// frames: one band of about kUploadAheadBytes of a decoded picture's rows, or else the decoding of the next
// picture; nothing while a transition runs or when the frame took kIdleWithinMs already. The tap that
// shows them then waits for neither. The canvas way draws from the decoded pixels themselves.
constexpr size_t kUploadAheadBytes = size_t(2) << 20;
constexpr double kIdleWithinMs = 6.0;

void idleWork(double frameStartMs) {
    WebSession& s = *g_session;
    if (s.contextLost || s.ended || Director::instance().isTransitioning()) return;
    if (emscripten_get_now() - frameStartMs > kIdleWithinMs) return;
    TextureCache& cache = TextureCache::instance();
    const std::vector<const Texture*> pictures = cache.warmedPictures();
    if (s.drawing.uploadAhead(pictures, kUploadAheadBytes) > 0) return;
    cache.warmIdle();
}

// A finger or the mouse button coming up is answered at once: the game frame due next runs now instead
// of in the next animation frame (the game's buttons act on release, so the screen a tap asks for starts
// a frame sooner; a browser may hand the page its touches only after an animation frame), and the
// animation frame that would have run it runs one fewer, so game time keeps its 60 frames a second.
void answerRelease() {
    WebSession* s = g_session.get();
    if (!s || s->ended || s->frozen || s->frameAhead) return;
    runFrame();
    s->frameAhead = true;
}

void animationFrame() {
    WebSession& s = *g_session;
    const double nowMs = emscripten_get_now();
    const double now = nowMs / 1000.0;
    if (s.frozen || s.ended) {
        s.pacer.skipTo(now);
        s.frameAhead = false;
        return;
    }
    int due = s.pacer.framesDue(now);
    if (s.frameAhead && due > 0) {
        --due;
        s.frameAhead = false;
    }
    for (; due > 0 && !s.ended; --due) runFrame();
    idleWork(nowMs);
}

}  // namespace

WebSession* session() { return g_session.get(); }

// ----- [setup]

void showRefusal(const std::string& text) { qv_pageFailed(text.c_str()); }

int runWeb(const fw::LaunchOptions& options, const std::function<fw::Application*()>& makeApp,
           const std::function<void()>& afterLaunch) {
    FW_ASSERT(!g_session, "the game runs once per page");
    g_session = std::make_unique<WebSession>();
    WebSession& s = *g_session;

    std::string refusal;
    if (!s.drawing.start(refusal)) {
        qv_pageFailed(refusal.c_str());
        return 1;
    }
    // The page fetched the package of the sharp pictures (and says --hd) when the design is drawn at
    // kHdFromDrawnScale times its size or more; the canvas may change size later, the pictures stay those of the
    // package.
    setContentScale(options.hd ? kHdScale : 1.f);

    Platform p;
    p.name = "web";
    p.clock = std::make_shared<RealClock>();
    p.renderer = s.drawing.renderer();
    // Only the pictures a screen draws are decoded (WebGL keeps them; the rasteriser lets go of the ones
    // it has not drawn for a while).
    p.decodePicturesOnUse = true;
    p.audio = std::make_shared<WebAudio>();
    auto store = std::make_shared<LocalStorageMedium>(appInfo().name + ".store");
    store->watchOtherTabs();  // the storage event comes later, between frames
    p.storeMedium = store;
    p.hostBridge = std::make_shared<NoHostBridge>("browser", false);  // a page cannot close itself
    p.clipboard = std::make_shared<WebClipboard>();
    p.typesText = true;  // the page's key events
    p.documents = std::make_shared<LocalStorageDocuments>(appInfo().name + "." + kDocumentsFolder + "/");
    p.surfaceSize = fitCanvas();
    p.stretch = options.stretch;  // ?stretch=1: the old exact fit over the whole canvas

    Director& director = Director::instance();
    if (!s.session.start(p, "/resources", makeApp)) {
        qv_pageFailed("The game could not start.");
        return 1;
    }
    if (afterLaunch) afterLaunch();
    fitCanvas();

    s.input.install(
        director.getWinSize(),
        [] {
            if (g_session && !g_session->ended) runFrame();
        },
        answerRelease);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    if (s.drawing.kind() == WebDrawing::Kind::Gl) {
        emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, onContextLost);
        emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, onContextRestored);
    }

    s.pacer.restart(emscripten_get_now() / 1000.0);  // the first animation frame draws at once
    emscripten_set_main_loop(animationFrame, 0, EM_FALSE);
    qv_pageStarted();
    return 0;
}

}  // namespace fw::web
