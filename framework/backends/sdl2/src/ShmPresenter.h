// The changed parts of the picture sent to an X window through memory shared with the X server (MIT-SHM),
// without waiting for the server at every frame.
//
// SDL's own window surface shows its parts the same way but then waits for the server to answer
// (a round trip: the game's thread sleeps and wakes once more every frame shown). Here the parts are
// copied into an image in shared memory, in the window's own byte order, and the server is asked to
// show them and to say when it has read them (a completion event, which SDL hands over as a system
// event). The image is written again only once the server has read it: at the next frame that event has
// come long since; should it not have, the presenter waits for the server then.
//
// Only where the window is an X window on the same machine with the usual 24-bit colour; elsewhere open
// is false and the window's surface shows the picture.
#pragma once

#include <SDL.h>

struct SDL_SysWMmsg;

#include <cstdint>
#include <memory>
#include <vector>

#include "fw/Types.h"
#include "fw/Viewport.h"

namespace fw::sdl2 {

// n pixels of RGBA bytes to B, G, R, A in memory (the order of 24- and 32-bit X windows).
void swapRedBlue(uint32_t* to, const uint32_t* from, int n);

class ShmPresenter {
public:
    ShmPresenter();
    ~ShmPresenter();
    ShmPresenter(const ShmPresenter&) = delete;
    ShmPresenter& operator=(const ShmPresenter&) = delete;

    // False (and nothing held) when the window cannot be shown this way.
    bool open(SDL_Window* window);
    bool isOpen() const { return m_open; }
    // Copies these parts (origin top left) of an RGBA picture to the window. False when the image of
    // that size cannot be made (the window is then shown the other way from now on).
    bool show(const uint8_t* rgba, int width, int height, const std::vector<PixelRect>& parts);
    // Takes the server's word on the parts shown from the X connection, and says whether other events
    // wait there for SDL; true when the presenter is not open (it cannot tell).
    bool othersWaiting();
    // A system event SDL handed over: the server's word that it has read the last parts.
    void systemEvent(const SDL_SysWMmsg* msg);  // SDL_SysWMmsg of SDL_syswm.h
    void close();

private:
    struct X;  // what the X server gave (ShmPresenter.cpp: its headers stay there)
    std::unique_ptr<X> m_x;
    std::vector<PixelRect> m_boxes;
    bool m_open = false;
};

}  // namespace fw::sdl2
