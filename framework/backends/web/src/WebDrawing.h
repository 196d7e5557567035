// How the page draws its frames, chosen once when the game starts:
//
//   GL       the shared GLES2 renderer on a WebGL 1 context, where WebGL has the graphics hardware;
//   canvas   the game's own rasteriser (fw/render/CpuRenderer.h) draws the frame into the program's
//            memory and only the boxes it changed are handed to a 2D canvas, where WebGL would itself be
//            a software rasteriser (or is missing): a page that keeps a WebGL picture costs the browser
//            for every frame it shows, and its draws cost the browser's GPU process far more than the
//            rasteriser's own pixels.
//
// WebGL counts as software when a context that must not have a major performance caveat cannot be made,
// or when the context's renderer names a software rasteriser (SwiftShader, llvmpipe and the like: some
// browsers allow those without the caveat). ?renderer=gl or ?renderer=cpu decides outright.
#pragma once

#include <emscripten/html5_webgl.h>

#include <memory>
#include <string>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Texture.h"
#include "fw/Viewport.h"
#include "fw/gles2/GlesRenderer.h"
#include "fw/render/CpuRenderer.h"

namespace fw::web {

class WebDrawing {
public:
    enum class Kind { Gl, Canvas };

    // Chooses the way for this browser (or the page's ?renderer=) and makes it on "#canvas". False, with
    // the reason the page shows, when there is none to be had.
    bool start(std::string& refusal);
    Kind kind() const { return m_kind; }
    // "gl" or "canvas", as the page's documentElement.dataset.drawing says too.
    const char* name() const { return m_kind == Kind::Gl ? "gl" : "canvas"; }

    std::shared_ptr<Renderer> renderer() const;
    void setFit(const Viewport& fit);
    Color4B bandColor() const;

    // After the game's frame: the canvas way hands the boxes the frame changed to the 2D canvas (a frame
    // that drew nothing touches it not at all); the GL way has nothing to do (the browser shows WebGL's
    // buffer itself).
    void present();

    bool frameDrawn() const;
    uint64_t framesDrawn() const;
    // The share of the design area's pixels the last drawn frame drew again.
    float redrawnShare() const;
    // What the last drawn frame cost in calls to the browser: GL draw calls, or boxes handed to the canvas.
    uint32_t drawCalls() const { return m_drawCalls; }
    const DrawList& lastDrawList() const;

    // Idle time: the GL way hands decoded pictures to WebGL ahead of their first use (the bytes handed
    // over; 0 when there was nothing to do). The canvas way draws from the decoded pixels themselves.
    size_t uploadAhead(const std::vector<const Texture*>& pictures, size_t bytes);

    // The GL way's context, its loss and its return (the canvas way has no context to lose).
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context() const { return m_context; }
    void contextRestored();
    // The game has ended: the GL way lets go of its WebGL objects.
    void release();

private:
    bool startGl(std::string& refusal);
    bool startCanvas(std::string& refusal, const std::string& why);

    Kind m_kind = Kind::Gl;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE m_context = 0;
    std::shared_ptr<gles2::GlesRenderer> m_gl;
    std::shared_ptr<render::CpuRenderer> m_cpu;
    uint32_t m_drawCalls = 0;
};

}  // namespace fw::web
