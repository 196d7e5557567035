// How the desktop's frames reach the window: through GL with the shared GLES2 renderer, or drawn on the
// CPU (fw/render/CpuRenderer.h) into the window's surface of plain pixels.
//
// Which one: QV_RENDERER=gl or =pixels decides outright; otherwise pixels where the machine has no
// graphics device (no GPU node under /dev/dri, no /dev/nvidia0, or LIBGL_ALWAYS_SOFTWARE set), because
// GL there is itself a software rasteriser that costs far more than the game's own drawing, and GL
// everywhere else. A window that cannot be opened one way is tried the other way.
//
// Both skip a frame whose list equals the last one and draw again only what changed; both show the
// window only the changed parts where the window system allows it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Window.h"
#include "fw/DrawList.h"
#include "fw/Viewport.h"
#include "fw/render/Picture.h"

namespace fw::sdl2 {

class Drawing {
public:
    enum class Kind { Gl, Pixels };
    virtual ~Drawing() = default;

    virtual Kind kind() const = 0;
    // What the director draws each frame with.
    virtual std::shared_ptr<Renderer> renderer() const = 0;
    // Right after the window opened, on the thread that opened it and beside the launch: the fit and, on
    // GL, the way of keeping the picture between frames. It writes no log line: a complaint about a
    // setting goes to `warning`.
    virtual void prepare(Window& window, const Viewport& fit, std::string& warning) = 0;
    virtual void setFit(const Viewport& fit) = 0;
    // The next frame is drawn whole even when its list is unchanged.
    virtual void markDirty() = 0;
    virtual uint64_t framesDrawn() const = 0;
    // Draws the last list again (the window was exposed and nothing new was drawn); false when nothing
    // could be drawn.
    virtual bool redrawLast() = 0;
    // Whether the window still waits for a picture it could not be given (its surface was not ready).
    virtual bool showPending() const { return false; }
    virtual float redrawnShare() const = 0;
    // Shows the frame just drawn: `whole` when the window's buffers may not hold the old picture (the
    // size just changed), else only its changed parts where that is possible.
    virtual void present(Window& window, bool whole) = 0;
    // The picture of `list` as the player sees it, the whole drawable with its bands.
    virtual bool screenshot(const DrawList& list, render::Image& image) = 0;
    // Before the window closes (GL objects go while their context lives).
    virtual void release() = 0;
    // For the start line: the context and how frames are kept.
    virtual std::string describe() const = 0;
};

Drawing::Kind chooseDrawing(std::string& warning);
std::unique_ptr<Drawing> makeDrawing(Drawing::Kind kind);
const char* drawingName(Drawing::Kind kind);

}  // namespace fw::sdl2
