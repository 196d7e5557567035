// Window events to the framework's input and lifecycle events.
//
// The game is played with one finger, so one pointer at a time is the finger: the left mouse button
// (press, drag, release) or the first finger on a touch screen. Whatever else presses while that pointer
// is down is ignored until it lifts. Mouse events that SDL makes up from touches are dropped (the
// fingers arrive themselves). A press in a band beside the design reaches nothing; a drag that began on
// the design goes on wherever the pointer goes. Escape and the Android back key are the Back key; the
// arrows, Space, Return, Tab, Shift and Backspace are keys (pressed and released, a held key's repeats
// dropped); typed text (SDL's text input) is text, and Ctrl+V types the clipboard's text; the wheel turns at the
// pointer. Minimised or hidden is the background and restored or shown the foreground, each reported once per change;
// so are the loss and return of the keyboard focus.
//
// Game pads: SDL's game controller layer (its own mapping database, and SDL_GAMECONTROLLERCONFIG) opens
// every pad as it is plugged in and closes it when it goes. Their buttons are the game's pad buttons
// (A, B, X, Y, Start, Back, the D-pad); the left stick of any pad is the one stick, reported when it
// moves by a noticeable step (y up).
#pragma once

#include <SDL.h>

#include <map>
#include <vector>

#include "fw/Platform.h"
#include "fw/Viewport.h"

namespace fw::sdl2 {

// What the window loop has to do besides queuing input.
struct WindowRequests {
    bool quit = false;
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
    // Closes the pads it opened.
    ~InputTranslator();

private:
    enum class Pointer { None, Mouse, Finger };
    Pointer m_pointer = Pointer::None;
    SDL_FingerID m_finger = 0;
    bool m_background = false;
    bool m_unfocused = false;
    std::map<SDL_JoystickID, SDL_GameController*> m_pads;
    Vec2 m_stick;  // the raw left stick, x right, y up
    StickReport m_stickReport;
    void padAdded(int deviceIndex);
    void padRemoved(SDL_JoystickID id);
    void stickMoved(Uint8 axis, Sint16 value, std::vector<InputEvent>& out);
    void paste(std::vector<InputEvent>& out);
    void pointer(InputEvent::Type type, Pointer who, Vec2 windowPoint, Size windowSize, const Viewport& fit,
                 std::vector<InputEvent>& out);
};

// The game's key for an SDL key, false for the keys the game does not use.
bool keyFromSdl(SDL_Keycode sym, Key& out);
// The game's pad button for an SDL game controller button, false for the ones the game does not use.
bool padButtonFromSdl(Uint8 button, PadButton& out);
// An SDL axis value as -1..1 (the stick's own dead zone is the game's to judge).
float axisShare(Sint16 value);

}  // namespace fw::sdl2
