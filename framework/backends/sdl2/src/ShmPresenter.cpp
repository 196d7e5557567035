// The picture's parts through shared memory (see ShmPresenter.h).
#include "ShmPresenter.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(QV_NO_X11_SHM)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace fw::sdl2 {

void swapRedBlue(uint32_t* to, const uint32_t* from, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i ga = _mm_set1_epi32(int(0xFF00FF00u)), rb = _mm_set1_epi32(0x00FF00FF);
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i swapped = _mm_and_si128(_mm_or_si128(_mm_slli_epi32(v, 16), _mm_srli_epi32(v, 16)), rb);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(_mm_and_si128(v, ga), swapped));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t v = from[i];
        to[i] = (v & 0xFF00FF00u) | ((v << 16) & 0x00FF0000u) | ((v >> 16) & 0x000000FFu);
    }
}

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(QV_NO_X11_SHM)

struct ShmPresenter::X {
    Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int completion = 0;  // the completion event's type
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool pending = false;              // parts shown that the server has not said it read
    unsigned long pendingRequest = 0;  // the request of the last of them

    bool makeImage(int width, int height);
    void freeImage();
    // Waits until the server has read the last parts shown (when it has not said so already).
    void waitForServer();
};

ShmPresenter::ShmPresenter() = default;
ShmPresenter::~ShmPresenter() { close(); }

namespace {

// An X error while the segment is attached means the server cannot share memory with us (another
// machine); it is noted here instead of ending the program.
bool s_failed = false;
int noteError(Display*, XErrorEvent*) {
    s_failed = true;
    return 0;
}

}  // namespace

bool ShmPresenter::open(SDL_Window* window) {
    close();
    m_x = std::make_unique<X>();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    if (!XShmQueryExtension(display)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) || !attributes.visual) return false;
    const Visual* v = attributes.visual;
    // B, G, R in the bytes of each 32-bit pixel: the picture's bytes with red and blue swapped.
    if ((attributes.depth != 24 && attributes.depth != 32) || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 ||
        v->blue_mask != 0xFF || ImageByteOrder(display) != LSBFirst)
        return false;
    m_x->display = display;
    m_x->window = info.info.x11.window;
    m_x->visual = attributes.visual;
    m_x->depth = attributes.depth;
    m_x->gc = XCreateGC(display, m_x->window, 0, nullptr);
    m_x->completion = XShmGetEventBase(display) + ShmCompletion;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    m_open = m_x->gc != nullptr;
    if (!m_open) close();
    return m_open;
}

bool ShmPresenter::X::makeImage(int width, int height) {
    freeImage();
    XImage* made = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &segment, unsigned(width),
                                   unsigned(height));
    if (!made) return false;
    if (made->bits_per_pixel != 32) {
        XDestroyImage(made);
        return false;
    }
    segment.shmid = shmget(IPC_PRIVATE, size_t(made->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(made);
        return false;
    }
    segment.shmaddr = made->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    bool attached = false;
    if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
        s_failed = false;
        XErrorHandler before = XSetErrorHandler(noteError);
        attached = XShmAttach(display, &segment) && (XSync(display, False), !s_failed);
        XSetErrorHandler(before);
    }
    // Marked for removal now: it goes once both sides have let go, however the game ends.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
        made->data = nullptr;
        XDestroyImage(made);
        segment = XShmSegmentInfo{};
        return false;
    }
    image = made;
    return true;
}

void ShmPresenter::X::freeImage() {
    if (!image) return;
    XShmDetach(display, &segment);
    XSync(display, False);  // the server has let go before the memory does
    shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    image = nullptr;
    segment = XShmSegmentInfo{};
    pending = false;
}

void ShmPresenter::X::waitForServer() {
    if (!pending) return;
    XSync(display, False);  // every request before it is done, the parts' read among them
    pending = false;
}

bool ShmPresenter::show(const uint8_t* rgba, int width, int height, const std::vector<PixelRect>& parts) {
    if (!m_open) return false;
    if (!m_x->image || m_x->image->width != width || m_x->image->height != height) {
        if (!m_x->makeImage(width, height)) {
            close();
            return false;
        }
    }
    m_x->waitForServer();
    const uint32_t* picture = reinterpret_cast<const uint32_t*>(rgba);
    m_boxes.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        const PixelRect& p = parts[i];
        const int x0 = std::max(p.x, 0), y0 = std::max(p.y, 0);
        const int x1 = std::min(p.x + p.width, width), y1 = std::min(p.y + p.height, height);
        if (x0 >= x1 || y0 >= y1) continue;
        for (int y = y0; y < y1; ++y)
            swapRedBlue(
                reinterpret_cast<uint32_t*>(m_x->image->data + size_t(y) * size_t(m_x->image->bytes_per_line)) + x0,
                picture + size_t(y) * size_t(width) + size_t(x0), x1 - x0);
        m_boxes.push_back(PixelRect{x0, y0, x1 - x0, y1 - y0});
    }
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        const PixelRect& b = m_boxes[i];
        // The last part asks for the server's word that it has read it (and so every part before it).
        const bool last = i + 1 == m_boxes.size();
        if (last) m_x->pendingRequest = NextRequest(m_x->display);
        XShmPutImage(m_x->display, m_x->window, m_x->gc, m_x->image, b.x, b.y, b.x, b.y, unsigned(b.width),
                     unsigned(b.height), last ? True : False);
    }
    m_x->pending = !m_boxes.empty();
    XFlush(m_x->display);
    return true;
}

bool ShmPresenter::othersWaiting() {
    if (!m_open) return true;
    pollfd connection{ConnectionNumber(m_x->display), POLLIN, 0};
    if (::poll(&connection, 1, 0) != 0) {
        XEvent e;
        while (XCheckTypedEvent(m_x->display, m_x->completion, &e))
            if (e.xany.serial >= m_x->pendingRequest) m_x->pending = false;
    }
    return XEventsQueued(m_x->display, QueuedAlready) > 0;
}

void ShmPresenter::systemEvent(const SDL_SysWMmsg* msg) {
    if (!m_open || !msg || msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& e = msg->msg.x11.event;
    if (e.type == m_x->completion && e.xany.serial >= m_x->pendingRequest) m_x->pending = false;
}

void ShmPresenter::close() {
    if (m_x && m_x->display) {
        m_x->freeImage();
        if (m_x->gc) XFreeGC(m_x->display, m_x->gc);
    }
    m_x.reset();
    m_open = false;
}

#else

struct ShmPresenter::X {};
ShmPresenter::ShmPresenter() = default;
ShmPresenter::~ShmPresenter() = default;
bool ShmPresenter::open(SDL_Window*) { return false; }
bool ShmPresenter::show(const uint8_t*, int, int, const std::vector<PixelRect>&) { return false; }
bool ShmPresenter::othersWaiting() { return true; }
void ShmPresenter::systemEvent(const SDL_SysWMmsg*) {}
void ShmPresenter::close() { m_open = false; }

#endif

}  // namespace fw::sdl2
