// Window events to the framework's input and lifecycle events.
//
// The game is played with one finger, so one pointer at a time is the finger: the left mouse button
// (press, drag, release) or the first finger on a touch screen. Whatever else presses while that pointer
// is down is ignored until it lifts. Mouse events that SDL makes up from touches are dropped (the
// fingers arrive themselves). A press in a band beside the design reaches nothing; a drag that began on
// the design goes on wherever the pointer goes. Escape and the Android back key are the Back key; the
// arrows, Space, Return, Tab and Shift are keys (pressed and released, a held key's repeats dropped); the
// wheel turns at the pointer. Minimised or hidden is the background and restored or shown the
// foreground, each reported once per change.
#pragma once

#include <SDL.h>

#include <vector>

#include "fw/Platform.h"
#include "fw/Viewport.h"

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
    // Translates one event. `windowSize` is the window's size in the units of mouse coordinates (points);
    // `fit` the design's place on the drawable (pixels). Input and lifecycle events are appended to `out`.
    void translate(const SDL_Event& event, Size windowSize, const Viewport& fit, std::vector<InputEvent>& out,
                   WindowRequests& requests);
    bool inBackground() const { return m_background; }

private:
    enum class Pointer { None, Mouse, Finger };
    Pointer m_pointer = Pointer::None;
    SDL_FingerID m_finger = 0;
    bool m_background = false;
    void pointer(InputEvent::Type type, Pointer who, Vec2 windowPoint, Size windowSize, const Viewport& fit,
                 std::vector<InputEvent>& out);
};

// The game's key for an SDL key, false for the keys the game does not use.
bool keyFromSdl(SDL_Keycode sym, Key& out);

}  // namespace fw::sdl2
