// The page's two ways of drawing (see WebDrawing.h).
//
//   [choice]   the page's ?renderer=, whether WebGL is software here
//   [gl]       the WebGL 1 context for the GLES2 renderer
//   [canvas]   the rasteriser's picture in the program's memory, its changed boxes put on a 2D canvas
//   [frames]   what the page's frame loop and hooks ask of either
#include "WebDrawing.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "fw/Log.h"

namespace fw::web {

namespace {

// ----- [choice]

// The page's ?renderer= (empty when it has none).
// clang-format off
EM_JS(void, qv_pageRendererAsked, (char* out, int size), {
    stringToUTF8(new URLSearchParams(location.search).get("renderer") || "", out, size);
});
// clang-format on

// What WebGL is in this browser, tried on canvases of its own (a canvas that had a WebGL context can have
// no 2D one): 0 hardware, 1 software by the browser's own verdict (no context without a major
// performance caveat), 2 software by its renderer's name, 3 no WebGL at all. The renderer's name goes to
// `out`. The contexts tried are let go at once.
// clang-format off
EM_JS(int, qv_webglVerdict, (char* out, int size), {
    var attributes = {alpha: false, depth: false, stencil: false, antialias: false};
    var tryContext = function(caveat) {
        attributes.failIfMajorPerformanceCaveat = caveat;
        return document.createElement("canvas").getContext("webgl", attributes);
    };
    var letGo = function(gl) {
        var lose = gl && gl.getExtension("WEBGL_lose_context");
        if (lose) lose.loseContext();
    };
    var strict = tryContext(true);
    var gl = strict || tryContext(false);
    var name = "";
    if (gl) {
        name = String(gl.getParameter(gl.RENDERER) || "");
        if (!name || name === "WebKit WebGL") {
            var info = gl.getExtension("WEBGL_debug_renderer_info");
            if (info) name = String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL) || name);
        }
    }
    letGo(gl);
    stringToUTF8(name, out, size);
    if (!gl) return 3;
    if (!strict) return 1;
    return /swiftshader|llvmpipe|softpipe|lavapipe|software|basic render/i.test(name) ? 2 : 0;
});
// clang-format on

// The way chosen, for the page's tests and benchmarks.
// clang-format off
EM_JS(void, qv_pageDrawing, (const char* name), {
    document.documentElement.dataset.drawing = UTF8ToString(name);
});
// clang-format on

// ----- [gl]

// How frames draw only what changed: on the drawing buffer itself, kept from frame to frame (the default),
// or through an offscreen canvas copied to a buffer the browser may swap; ?redraw=screen, canvas or off
// decides outright (for measuring one against the other).
// clang-format off
EM_JS(int, qv_pageRedrawMode, (), {
    var mode = new URLSearchParams(location.search).get("redraw");
    return mode === "canvas" ? 1 : mode === "off" ? 2 : 0;
});
// clang-format on

gles2::GlesRenderer::PartialRedraw redrawMode() {
    using Mode = gles2::GlesRenderer::PartialRedraw;
    const int mode = qv_pageRedrawMode();
    return mode == 1 ? Mode::Canvas : mode == 2 ? Mode::Off : Mode::Screen;
}

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE createContext() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;  // an opaque canvas: the page never shows through
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    // The drawing buffer keeps its picture from one frame to the next, so a frame draws again only the
    // boxes that changed (the renderer's screen mode); a frame in which nothing changed draws nothing.
    attributes.preserveDrawingBuffer = redrawMode() == gles2::GlesRenderer::PartialRedraw::Screen ? EM_TRUE : EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    return emscripten_webgl_create_context("#canvas", &attributes);
}

// ----- [canvas]

// The canvas's 2D context, opaque like the game's picture. 0 when the browser gives none.
// clang-format off
EM_JS(int, qv_canvasStart, (), {
    var canvas = Module.canvas || document.getElementById("canvas");
    var context = canvas.getContext("2d", {alpha: false});
    if (!context) return 0;
    Module.qvCanvas = {context: context, image: null};
    return 1;
});
// clang-format on

// Puts `count` boxes (x, y, width, height each, pixels from the top left) of the picture (RGBA, width x
// height, in the program's memory) on the canvas. The ImageData over the memory is made again when the
// picture moves or the memory grows (its old buffer is let go then).
// clang-format off
EM_JS(void, qv_canvasShow, (const uint8_t* pixels, int width, int height, const int* boxes, int count), {
    var show = Module.qvCanvas;
    var image = show.image;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pixels || image.width !== width ||
        image.height !== height) {
        image = show.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width,
                                           height);
    }
    for (var i = 0; i < count; ++i) {
        var b = (boxes >> 2) + 4 * i;
        show.context.putImageData(image, 0, 0, HEAP32[b], HEAP32[b + 1], HEAP32[b + 2], HEAP32[b + 3]);
    }
});
// clang-format on

static_assert(sizeof(PixelRect) == 4 * sizeof(int), "a box is handed to the page as four numbers");

}  // namespace

bool WebDrawing::start(std::string& refusal) {
    char asked[32] = {0};
    qv_pageRendererAsked(asked, int(sizeof asked));
    const std::string choice = asked;
    bool started = false;
    if (choice == "gl") {
        started = startGl(refusal);
    } else if (choice == "cpu") {
        started = startCanvas(refusal, "the page asks for it");
    } else {
        if (!choice.empty())
            fw::warn("web: ?renderer= is gl or cpu, not '%s'; the way of drawing is chosen for this browser",
                     choice.c_str());
        char name[256] = {0};
        const int verdict = qv_webglVerdict(name, int(sizeof name));
        if (verdict == 0) {
            started = startGl(refusal);
        } else {
            const std::string renderer = name[0] ? std::string(" (") + name + ")" : std::string();
            const char* why[] = {"", "WebGL here has a major performance caveat", "WebGL here is a software rasteriser",
                                 "this browser has no WebGL"};
            started = startCanvas(refusal, std::string(why[verdict]) + renderer);
        }
    }
    if (started) qv_pageDrawing(name());
    return started;
}

bool WebDrawing::startGl(std::string& refusal) {
    m_kind = Kind::Gl;
    m_context = createContext();
    if (m_context <= 0) {
        fw::warn("web: no WebGL 1 context (error %d)", int(m_context));
        refusal = "This browser cannot show the game: WebGL is not available.";
        return false;
    }
    emscripten_webgl_make_context_current(m_context);
    fw::log("web: drawing with WebGL: %s", gles2::GlesRenderer::contextDescription().c_str());
    m_gl = std::make_shared<gles2::GlesRenderer>();
    m_gl->setSkipUnchanged(true);
    m_gl->setPartialRedraw(redrawMode());
    return true;
}

bool WebDrawing::startCanvas(std::string& refusal, const std::string& why) {
    m_kind = Kind::Canvas;
    if (!qv_canvasStart()) {
        fw::warn("web: the canvas gives no 2D context");
        refusal = "This browser cannot show the game: its canvas cannot be drawn on.";
        return false;
    }
    fw::log("web: drawing with the game's own rasteriser on a 2D canvas: %s", why.c_str());
    m_cpu = std::make_shared<render::CpuRenderer>();
    m_cpu->setThreads(1);  // the page has no threads
    return true;
}

// ----- [frames]

std::shared_ptr<Renderer> WebDrawing::renderer() const {
    if (m_gl) return m_gl;
    return m_cpu;
}

void WebDrawing::setFit(const Viewport& fit) {
    if (m_gl) m_gl->setFit(fit);
    if (m_cpu) m_cpu->setFit(fit);
}

Color4B WebDrawing::bandColor() const { return m_gl ? m_gl->bandColor() : m_cpu ? m_cpu->bandColor() : Color4B(); }

void WebDrawing::present() {
    if (m_gl) {
        if (m_gl->frameDrawn()) m_drawCalls = m_gl->lastFrameStats().drawCalls;
        return;
    }
    if (!m_cpu || !m_cpu->frameDrawn()) return;
    const std::vector<PixelRect>& boxes = m_cpu->changedPixels();
    qv_canvasShow(m_cpu->picture(), m_cpu->pictureWidth(), m_cpu->pictureHeight(),
                  reinterpret_cast<const int*>(boxes.data()), int(boxes.size()));
    m_drawCalls = uint32_t(boxes.size());
}

bool WebDrawing::frameDrawn() const { return m_gl ? m_gl->frameDrawn() : m_cpu && m_cpu->frameDrawn(); }

uint64_t WebDrawing::framesDrawn() const { return m_gl ? m_gl->framesDrawn() : m_cpu ? m_cpu->framesDrawn() : 0; }

float WebDrawing::redrawnShare() const {
    return m_gl ? m_gl->lastFrameStats().redrawnShare : m_cpu ? m_cpu->redrawnShare() : 0.f;
}

const DrawList& WebDrawing::lastDrawList() const {
    static const DrawList none;
    return m_gl ? m_gl->lastDrawList() : m_cpu ? m_cpu->lastDrawList() : none;
}

size_t WebDrawing::uploadAhead(const std::vector<const Texture*>& pictures, size_t bytes) {
    return m_gl && !pictures.empty() ? m_gl->uploadAhead(pictures, bytes) : 0;
}

void WebDrawing::contextRestored() {
    if (!m_gl) return;
    emscripten_webgl_make_context_current(m_context);
    m_gl->invalidateDeviceObjects();
}

void WebDrawing::release() {
    if (m_gl) m_gl->releaseDeviceObjects();
}

}  // namespace fw::web
