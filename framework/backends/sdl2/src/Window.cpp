// The SDL window and its GL context (see Window.h).
#include "Window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fw/Log.h"

namespace fw::sdl2 {

namespace {

struct ContextChoice {
    const char* kind;
    int profile;
    int major, minor;
};

const ContextChoice kGles2{"OpenGL ES 2.0", SDL_GL_CONTEXT_PROFILE_ES, 2, 0};
const ContextChoice kGl21{"OpenGL 2.1", 0, 2, 1};

void setAttributes(const ContextChoice& c) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, c.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, c.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, c.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// How the window's pixels hold the picture's RGBA bytes: as they are, red and blue swapped (X servers
// of 24 or 32 bits: B, G, R, X in memory), or some other way that SDL converts.
enum class SurfaceOrder { Same, RedBlueSwapped, Other };

SurfaceOrder orderOf(const SDL_Surface* surface) {
    switch (surface->format->format) {
        case SDL_PIXELFORMAT_ABGR8888:  // R, G, B, A in memory: the picture's own
        case SDL_PIXELFORMAT_XBGR8888: return SurfaceOrder::Same;
        case SDL_PIXELFORMAT_ARGB8888:  // B, G, R, A in memory
        case SDL_PIXELFORMAT_XRGB8888: return SurfaceOrder::RedBlueSwapped;
        default: return SurfaceOrder::Other;
    }
}

// A first size larger than the display can show is held to what it shows (the options hold it to 4096 a
// side already): a window's pixels cost memory whether they are seen or not.
void holdToDisplay(int& width, int& height) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
}

}  // namespace

Window::~Window() { close(); }

bool Window::open(const char* title, int width, int height, bool hidden, std::string& error, bool fullscreen,
                  bool pixels) {
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (hidden ? SDL_WINDOW_HIDDEN : 0) |
                         (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    holdToDisplay(width, height);
    if (pixels) {
        // SDL would otherwise show a window's surface through a GL texture of its own, which brings back
        // everything this way of drawing avoids.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        m_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!m_window || !SDL_GetWindowSurface(m_window)) {
            error = std::string("cannot open a window with a surface (") + SDL_GetError() + ")";
            close();
            return false;
        }
        m_pixels = true;
        m_kind = "no GL: pixels drawn on the CPU";
        // QV_PRESENT=surface shows them through SDL's window surface even where shared memory would do.
        const char* present = std::getenv("QV_PRESENT");
        if (!(present && std::strcmp(present, "surface") == 0) && m_shm.open(m_window))
            m_kind += ", shown through shared memory";
        return true;
    }
    std::vector<ContextChoice> choices{kGles2, kGl21};
    if (const char* forced = std::getenv("QV_GL_CONTEXT")) {
        if (std::strcmp(forced, "gl") == 0)
            choices = {kGl21};
        else if (std::strcmp(forced, "gles") == 0)
            choices = {kGles2};
    }
    std::string failures;
    for (const ContextChoice& choice : choices) {
        setAttributes(choice);
        m_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_OPENGL | flags);
        if (m_window) m_context = SDL_GL_CreateContext(m_window);
        if (m_context) {
            m_kind = choice.kind;
            break;
        }
        failures += std::string(failures.empty() ? "" : "; ") + choice.kind + ": " + SDL_GetError();
        if (m_window) SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (!m_context) {
        error = "cannot open a window with a GL context (" + failures + ")";
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    // Vsync where the display has it; the frame loop sleeps to the next frame in any case.
    m_vsync = SDL_GL_SetSwapInterval(1) == 0;
    findCopySubBuffer();
    return true;
}

// An X window whose GL context came through GLX, with the extension that copies part of the back
// buffer: a software rasteriser then sends the X server the few pixels that changed, not the window.
// QV_PRESENT=swap always swaps whole buffers.
void Window::findCopySubBuffer() {
    m_copySubBuffer = nullptr;
    const char* forced = std::getenv("QV_PRESENT");
    if (forced && std::strcmp(forced, "swap") == 0) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(m_window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    using QueryExtensions = const char* (*)(void* display, int screen);
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    if (!query) return;  // not a GLX context (EGL on X)
    const char* extensions = query(info.info.x11.display, DefaultScreen(info.info.x11.display));
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return;
    m_copySubBuffer = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    m_display = info.info.x11.display;
    m_drawable = info.info.x11.window;
    // SDL has loaded Xlib already; this only finds the one call in it.
    if (void* xlib = SDL_LoadObject("libX11.so.6"))
        m_getGeometry = reinterpret_cast<GetGeometry>(SDL_LoadFunction(xlib, "XGetGeometry"));
}

// Whether the X window really has the size SDL reports for the drawable. Without a window manager SDL's
// fullscreen changes only SDL's own idea of the size, and copying a part that lies outside the real
// window is an X error that ends the program; a whole swap is safe.
bool Window::windowHoldsDrawable() const {
    if (!m_getGeometry) return false;
    unsigned long root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!m_getGeometry(m_display, m_drawable, &root, &x, &y, &width, &height, &border, &depth)) return false;
    int drawableW = 0, drawableH = 0;
    drawableSize(drawableW, drawableH);
    return int(width) == drawableW && int(height) == drawableH;
}

bool Window::presentParts(const std::vector<PixelRect>& parts) {
    if (!m_window || !m_copySubBuffer || !windowHoldsDrawable()) return false;
    for (const PixelRect& r : parts) m_copySubBuffer(m_display, m_drawable, r.x, r.y, r.width, r.height);
    return true;
}

bool Window::showPicture(const uint8_t* rgba, int width, int height, const std::vector<PixelRect>& parts) {
    if (!m_window || !m_pixels) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface || surface->w != width || surface->h != height) return false;
    if (m_shm.isOpen() && m_shm.show(rgba, width, height, parts)) return true;
    const SurfaceOrder order = orderOf(surface);
    if (order != SurfaceOrder::Other && !SDL_MUSTLOCK(surface)) {
        // The window's own order written straight into its pixels, row by row.
        m_parts.clear();
        const uint32_t* picture = reinterpret_cast<const uint32_t*>(rgba);
        for (const PixelRect& p : parts) {
            const int x0 = std::max(p.x, 0), y0 = std::max(p.y, 0);
            const int x1 = std::min(p.x + p.width, width), y1 = std::min(p.y + p.height, height);
            if (x0 >= x1 || y0 >= y1) continue;
            for (int y = y0; y < y1; ++y) {
                uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                           size_t(y) * size_t(surface->pitch)) +
                               x0;
                const uint32_t* from = picture + size_t(y) * size_t(width) + size_t(x0);
                if (order == SurfaceOrder::Same)
                    std::memcpy(to, from, size_t(x1 - x0) * sizeof(uint32_t));
                else
                    swapRedBlue(to, from, x1 - x0);
            }
            m_parts.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
        }
        return m_parts.empty() || SDL_UpdateWindowSurfaceRects(m_window, m_parts.data(), int(m_parts.size())) == 0;
    }
    if (!m_picture || m_pictureFor != rgba || m_picture->w != width || m_picture->h != height) {
        if (m_picture) SDL_FreeSurface(m_picture);
        m_picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                       SDL_PIXELFORMAT_RGBA32);
        m_pictureFor = m_picture ? rgba : nullptr;
        if (!m_picture) return false;
        SDL_SetSurfaceBlendMode(m_picture, SDL_BLENDMODE_NONE);  // copied as it is, never blended
    }
    m_parts.clear();
    for (const PixelRect& p : parts) {
        SDL_Rect r{p.x, p.y, p.width, p.height};
        SDL_Rect to = r;
        if (SDL_BlitSurface(m_picture, &r, surface, &to) == 0) m_parts.push_back(r);
    }
    return m_parts.empty() || SDL_UpdateWindowSurfaceRects(m_window, m_parts.data(), int(m_parts.size())) == 0;
}

void Window::systemEvent(const SDL_Event& event) {
    if (event.type == SDL_SYSWMEVENT) m_shm.systemEvent(event.syswm.msg);
}

void Window::close() {
    m_shm.close();
    if (m_picture) SDL_FreeSurface(m_picture);
    m_picture = nullptr;
    m_pictureFor = nullptr;
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    m_context = nullptr;
    m_window = nullptr;
    m_pixels = false;
}

Size Window::windowSize() const {
    int w = 0, h = 0;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    return Size(float(w), float(h));
}

void Window::drawableSize(int& width, int& height) const {
    width = height = 0;
    if (!m_window) return;
    if (!m_pixels) {
        SDL_GL_GetDrawableSize(m_window, &width, &height);
        return;
    }
    if (SDL_Surface* surface = SDL_GetWindowSurface(m_window)) {
        width = surface->w;
        height = surface->h;
    }
}

bool Window::isFullscreen() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::setFullscreen(bool on) {
    if (!m_window || on == isFullscreen()) return;
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        fw::warn("desktop: cannot switch fullscreen: %s", SDL_GetError());
}

bool Window::setIcon(const std::vector<uint8_t>& rgba, int width, int height) {
    if (!m_window || width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return false;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return false;
    SDL_SetWindowIcon(m_window, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
    return true;
}

void Window::swap() {
    if (m_window && m_context) SDL_GL_SwapWindow(m_window);
}

}  // namespace fw::sdl2
