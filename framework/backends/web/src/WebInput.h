// The page's input as the framework's events: the mouse and the first finger as one touch (a press in a
// band beside the design reaches nothing), Escape and the browser's back navigation as the Back key, the
// arrows, Space, Enter, Tab and Shift as keys, the wheel over the design, the page's visibility as
// background and foreground, the window's blur and focus (and a hidden page) as the loss and return of
// the keyboard focus, and the pads of the Gamepad API (read once a frame) as pad buttons and the stick.
// Text pasted into the page (Ctrl+V) is typed text for an open text field.
#pragma once

#include <emscripten/html5.h>

#include <array>
#include <functional>
#include <map>

#include "fw/Platform.h"
#include "fw/Types.h"

namespace fw::web {

// The game's key for a key event's `key` text ("ArrowLeft", " ", "Enter", ...); false for the others.
bool keyFromWeb(const char* key, Key& out);
// Whether a key event's `key` text is one character (typed text) rather than a key's name.
bool isOneCharacter(const char* key);
// Wheel notches (positive up) for a wheel event's vertical delta in its delta mode (pixels, lines, pages).
float wheelNotches(double deltaY, int deltaMode);
// The game's pad button for a button index of the Gamepad API's standard mapping; false for the others.
bool padButtonFromWeb(int index, PadButton& out);

class WebInput {
public:
    // Registers the html5 callbacks on the canvas, the window and the document, and the page's history
    // entry. `design` is the design size; `runFrameNow` runs one director frame at once (used when the
    // page is hidden: its animation frames stop, but the game must hear of it now); `answerRelease` is
    // called when the finger or the mouse button comes up (the game's buttons act on release).
    void install(Size design, std::function<void()> runFrameNow, std::function<void()> answerRelease);
    // Stops taking input and lets the browser's back navigation leave the page again.
    void uninstall();
    // The window's size in CSS pixels, which the game's surface covers (after every resize). The canvas
    // covers only the design's part of it, so every position is taken from the window's corner.
    void setSurfaceRect(double width, double height);
    // The browser stepped back from the page's history entry.
    void backNavigation() { push(InputEvent::Type::Back); }
    // Reads the pads' buttons and sticks (once a frame, before the frame runs).
    void pollPads();
    // Text pasted into the page since the last frame, as typed text.
    void pollPaste();

private:
    enum class Pointer { None, Mouse, Finger };

    static EM_BOOL onMouseDown(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL onMouseMove(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL onMouseUp(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL onKeyDown(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL onKeyUp(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL onWheel(int type, const EmscriptenWheelEvent* e, void* self);
    static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static EM_BOOL onFocusChange(int type, const EmscriptenFocusEvent* e, void* self);
    void focusChanged(bool focused);

    void push(InputEvent::Type type, Vec2 point = Vec2());
    void pushKey(InputEvent::Type type, Key key);
    // A point of the window in CSS pixels (origin top left) in the surface's pixels.
    Vec2 clientToPixel(double clientX, double clientY) const;
    // Presses: a touch down only on the design, not in a band.
    bool pressAt(Pointer who, Vec2 pixel);

    Size m_design{480.f, 800.f};
    double m_width = 1, m_height = 1;
    Pointer m_pointer = Pointer::None;
    long m_finger = 0;
    bool m_hidden = false;
    bool m_unfocused = false;
    static constexpr int kPadButtons = 16;
    std::map<long, std::array<bool, kPadButtons>> m_padButtons;  // by pad index: pressed last frame
    StickReport m_stickReport;
    int m_pastes = 0;  // pastes into the page taken so far
    std::function<void()> m_runFrameNow;
    std::function<void()> m_answerRelease;
};

}  // namespace fw::web
