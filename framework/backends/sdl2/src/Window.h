// The SDL window, and either its GL context or its surface of plain pixels.
//
// With GL, an OpenGL ES 2.0 context is asked for first; where the system cannot give one, a desktop GL
// 2.1 context, of which the renderer uses only the ES 2.0 subset. QV_GL_CONTEXT=gl or =gles picks one of
// the two outright (to check both paths on one machine).
//
// Without GL (the pixels are drawn on the CPU, see fw/render/CpuRenderer.h), the window has no context at
// all: SDL's window surface takes the picture, and only its changed parts are sent to the window system.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "ShmPresenter.h"
#include "fw/Types.h"
#include "fw/Viewport.h"

namespace fw::sdl2 {

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False when neither context could be made, with the reasons in `error` (it writes no log line: the
    // desktop opens the window while the application launches on another thread). A hidden window (for
    // tests) is never shown, but its framebuffer can still be drawn and read.
    // `fullscreen` opens it over the whole screen at once (the size then only matters when it leaves
    // fullscreen).
    // `pixels` opens it without GL, for showPicture.
    bool open(const char* title, int width, int height, bool hidden, std::string& error, bool fullscreen = false,
              bool pixels = false);
    void close();

    Size windowSize() const;                           // in the units of mouse coordinates
    void drawableSize(int& width, int& height) const;  // pixels
    bool isFullscreen() const;
    void setFullscreen(bool on);
    // The window's icon from RGBA pixels (rows top to bottom). False when SDL refuses the picture.
    bool setIcon(const std::vector<uint8_t>& rgba, int width, int height);
    void swap();
    // Copies only these parts of the back buffer to the window (GL window pixels, origin lower left) and
    // leaves the back buffer as it is, where the X server's GL has the copy-sub-buffer call; false (and
    // nothing done) elsewhere, where the caller swaps.
    bool presentParts(const std::vector<PixelRect>& parts);
    bool canPresentParts() const { return m_copySubBuffer != nullptr; }
    // A window opened for pixels: copies these parts (origin top left) of an RGBA picture of the
    // drawable's size to the window and shows them. False when the window's surface cannot be had (the
    // size changed and the next frame brings the new one) or has another size than the picture.
    bool showPicture(const uint8_t* rgba, int width, int height, const std::vector<PixelRect>& parts);
    // Whether the window system may have events for SDL to take (false only where it can tell that it
    // has none: an X window shown through shared memory).
    bool eventsWaiting() { return m_shm.othersWaiting(); }
    // A window system's event SDL handed over (SDL_SYSWMEVENT), for the shared memory's presenter.
    void systemEvent(const SDL_Event& event);
    bool vsync() const { return m_vsync; }
    const std::string& contextKind() const { return m_kind; }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    bool m_pixels = false;
    // showPicture's view of the picture (made again when the picture moves or changes size) and the parts
    // it sends, kept from frame to frame.
    SDL_Surface* m_picture = nullptr;
    const uint8_t* m_pictureFor = nullptr;
    std::vector<SDL_Rect> m_parts;
    ShmPresenter m_shm;  // where the window is an X window on this machine
    bool m_vsync = false;
    std::string m_kind;
    // glXCopySubBufferMESA and what it needs, found when the window opens (null without it).
    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
    CopySubBuffer m_copySubBuffer = nullptr;
    void* m_display = nullptr;
    unsigned long m_drawable = 0;
    // Xlib's XGetGeometry, for the window's real size (null without it: then nothing is copied in parts).
    using GetGeometry = int (*)(void* display, unsigned long drawable, unsigned long* root, int* x, int* y,
                                unsigned* width, unsigned* height, unsigned* border, unsigned* depth);
    GetGeometry m_getGeometry = nullptr;
    void findCopySubBuffer();
    bool windowHoldsDrawable() const;
};

}  // namespace fw::sdl2
