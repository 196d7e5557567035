// The page's input as the framework's events: the mouse and the first finger as one touch, Escape and
// the browser's back navigation as the Back key, the page's visibility as background and foreground.
#pragma once

#include <functional>

#include "fw/Platform.h"
#include "fw/Types.h"

namespace fw::web {

// A point of the canvas in CSS pixels (origin top left) in design points (origin lower left), the design
// stretched over the whole canvas.
Vec2 canvasToDesign(double x, double y, double canvasWidth, double canvasHeight, Size design);

class WebInput {
public:
    // Registers the html5 callbacks on the canvas, the window and the document, and the page's history
    // entry. `design` is the design size; `runFrameNow` runs one director frame at once (used when the
    // page is hidden: its animation frames stop, but the game must hear of it now).
    void install(Size design, std::function<void()> runFrameNow);
    // The canvas's place on the page in CSS pixels (after every resize).
    void setCanvasRect(double left, double top, double width, double height);
    // Stops taking input and lets the browser's back navigation leave the page again.
    void uninstall();

    // Called by the callbacks (public for the C entry points).
    void push(InputEvent::Type type, Vec2 point = Vec2());
    Vec2 toDesign(double canvasX, double canvasY) const;
    Vec2 clientToDesign(double clientX, double clientY) const;

    enum class Pointer { None, Mouse, Finger };
    Pointer m_pointer = Pointer::None;
    long m_finger = 0;
    bool m_hidden = false;
    std::function<void()> m_runFrameNow;

private:
    Size m_design{480.f, 800.f};
    double m_left = 0, m_top = 0, m_width = 1, m_height = 1;
};

}  // namespace fw::web
