// Window events to the framework's input and lifecycle events.
//
// The game is played with one finger, so one pointer at a time is the finger: the left mouse button
// (press, drag, release) or the first finger on a touch screen. Whatever else presses while that pointer
// is down is ignored until it lifts. Mouse events that SDL makes up from touches are dropped (the
// fingers arrive themselves). Escape and the Android back key are the Back key; minimised or hidden is
// the background and restored or shown the foreground, each reported once per change.
#pragma once

#include <SDL.h>

#include <vector>

#include "fw/Platform.h"

namespace fw::sdl2 {

// What the window loop has to do besides queuing input.
struct WindowRequests {
    bool quit = false;
    bool toggleFullscreen = false;
    bool resized = false;  // the drawable size may have changed
    bool exposed = false;  // the picture must be shown again
};

class InputTranslator {
public:
    // Translates one event. `windowSize` is the window's size in the units of mouse coordinates;
    // `design` the design resolution. Input and lifecycle events are appended to `out`.
    void translate(const SDL_Event& event, Size windowSize, Size design, std::vector<InputEvent>& out,
                   WindowRequests& requests);
    bool inBackground() const { return m_background; }

private:
    enum class Pointer { None, Mouse, Finger };
    Pointer m_pointer = Pointer::None;
    SDL_FingerID m_finger = 0;
    bool m_background = false;
};

// A point of the window (origin top left, window units) in design points (origin lower left).
Vec2 windowToDesign(float x, float y, Size windowSize, Size design);

}  // namespace fw::sdl2
