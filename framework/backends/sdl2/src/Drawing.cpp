// The two ways the desktop draws (see Drawing.h).
#include "Drawing.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fw/gles2/GlesRenderer.h"
#include "fw/render/CpuRenderer.h"

namespace fw::sdl2 {

namespace {

// Whether the machine shows a graphics device GL could run on.
bool hasGraphicsDevice() {
#if defined(__linux__)
    if (const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
        software && *software && std::string(software) != "0")
        return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return fs::exists("/dev/nvidia0", ec);
#else
    return true;
#endif
}

// ----- GL

class GlDrawing : public Drawing {
public:
    GlDrawing() : m_renderer(std::make_shared<gles2::GlesRenderer>()) { m_renderer->setSkipUnchanged(true); }
    Kind kind() const override { return Kind::Gl; }
    std::shared_ptr<Renderer> renderer() const override { return m_renderer; }

    // How frames draw only what changed: on the screen's own buffer when it keeps its picture across
    // presents (Mesa's software rasteriser does), else through the offscreen canvas.
    // QV_PARTIAL_REDRAW=off, screen or canvas decides outright.
    void prepare(Window& window, const Viewport& fit, std::string& warning) override {
        using Mode = gles2::GlesRenderer::PartialRedraw;
        m_renderer->setFit(fit);
        const char* forced = std::getenv("QV_PARTIAL_REDRAW");
        const std::string f = forced ? forced : "";
        if (f == "off") {
            m_mode = Mode::Off;
        } else if (f == "screen") {
            m_mode = Mode::Screen;
        } else if (f == "canvas") {
            m_mode = Mode::Canvas;
        } else {
            if (forced) warning = "desktop: QV_PARTIAL_REDRAW is off, screen or canvas, not '" + f + "'; ignored";
            bool kept = true;
            for (int round = 0; round < 2 && kept; ++round) {
                m_renderer->drawKeepMark(round);
                window.swap();
                kept = m_renderer->keepMarkSurvived(round);
            }
            m_mode = kept ? Mode::Screen : Mode::Canvas;
        }
        m_renderer->setPartialRedraw(m_mode);
    }
    void setFit(const Viewport& fit) override { m_renderer->setFit(fit); }
    void markDirty() override { m_renderer->markDirty(); }
    uint64_t framesDrawn() const override { return m_renderer->framesDrawn(); }
    bool redrawLast() override {
        const uint64_t before = m_renderer->framesDrawn();
        m_renderer->drawFrame(m_renderer->lastDrawList());
        return m_renderer->framesDrawn() != before;
    }
    float redrawnShare() const override { return m_renderer->lastFrameStats().redrawnShare; }
    void present(Window& window, bool whole) override {
        // On the screen's own buffer only the changed parts need to reach the window.
        if (whole || !(m_renderer->screenHoldsLastList() && window.presentParts(m_renderer->changedPixels())))
            window.swap();
    }
    bool screenshot(const DrawList& list, render::Image& image) override {
        // When the screen's buffer already holds this list's picture (made by partial redraws), that is
        // what the player sees and what is saved; otherwise the list is drawn whole once more.
        const bool onScreen = m_renderer->screenHoldsLastList() && m_renderer->lastDrawList() == list;
        if (!onScreen) {
            m_renderer->markDirty();
            m_renderer->drawFrame(list);
        }
        return (onScreen || m_renderer->frameDrawn()) && m_renderer->readPixels(image.rgba, image.width, image.height);
    }
    void release() override { m_renderer->releaseDeviceObjects(); }
    std::string describe() const override {
        using Mode = gles2::GlesRenderer::PartialRedraw;
        return gles2::GlesRenderer::contextDescription() + "; partial redraws " +
               (m_mode == Mode::Screen   ? "on the screen's buffer"
                : m_mode == Mode::Canvas ? "through a canvas"
                                         : "off");
    }

private:
    std::shared_ptr<gles2::GlesRenderer> m_renderer;
    gles2::GlesRenderer::PartialRedraw m_mode = gles2::GlesRenderer::PartialRedraw::Off;
};

// ----- pixels

class PixelDrawing : public Drawing {
public:
    PixelDrawing() : m_renderer(std::make_shared<render::CpuRenderer>()) {}
    Kind kind() const override { return Kind::Pixels; }
    std::shared_ptr<Renderer> renderer() const override { return m_renderer; }
    void prepare(Window&, const Viewport& fit, std::string&) override { m_renderer->setFit(fit); }
    void setFit(const Viewport& fit) override { m_renderer->setFit(fit); }
    void markDirty() override { m_renderer->markDirty(); }
    uint64_t framesDrawn() const override { return m_renderer->framesDrawn(); }
    bool redrawLast() override {
        m_showAll = true;
        return m_renderer->framesDrawn() > 0;
    }
    float redrawnShare() const override { return m_renderer->redrawnShare(); }
    void present(Window& window, bool whole) override {
        // The picture lives here, so a window that lost its pixels only needs them sent again.
        const int width = m_renderer->pictureWidth(), height = m_renderer->pictureHeight();
        const uint8_t* picture = m_renderer->picture();
        // A surface that is not there yet (a new size) gets everything on the next frame.
        if (whole || m_showAll)
            m_showAll = !window.showPicture(picture, width, height, {PixelRect{0, 0, width, height}});
        else
            m_showAll = !window.showPicture(picture, width, height, m_renderer->changedPixels());
    }
    bool showPending() const override { return m_showAll; }
    bool screenshot(const DrawList& list, render::Image& image) override {
        if (m_renderer->framesDrawn() == 0 || m_renderer->lastDrawList() != list) {
            m_renderer->markDirty();
            m_renderer->drawFrame(list);
        }
        return m_renderer->readPixels(image.rgba, image.width, image.height);
    }
    void release() override {}
    std::string describe() const override {
        return "the game's own rasteriser (large frames on " + std::to_string(m_renderer->threads()) +
               " threads); partial redraws in its picture";
    }

private:
    std::shared_ptr<render::CpuRenderer> m_renderer;
    bool m_showAll = false;
};

}  // namespace

const char* drawingName(Drawing::Kind kind) { return kind == Drawing::Kind::Gl ? "GL" : "pixels"; }

Drawing::Kind chooseDrawing(std::string& warning) {
    if (const char* forced = std::getenv("QV_RENDERER")) {
        const std::string f = forced;
        if (f == "gl") return Drawing::Kind::Gl;
        if (f == "pixels") return Drawing::Kind::Pixels;
        warning = "desktop: QV_RENDERER is gl or pixels, not '" + f + "'; chosen for this machine instead";
    }
    return hasGraphicsDevice() ? Drawing::Kind::Gl : Drawing::Kind::Pixels;
}

std::unique_ptr<Drawing> makeDrawing(Drawing::Kind kind) {
    if (kind == Drawing::Kind::Gl) return std::make_unique<GlDrawing>();
    return std::make_unique<PixelDrawing>();
}

}  // namespace fw::sdl2
