// html5 callbacks to input and lifecycle events (see WebInput.h).
//
// A press on the canvas starts the touch; moves and the release are taken from the whole window, so a
// drag that leaves the canvas still ends. Touch events are the page's own (their default, scrolling,
// zooming and the emulated mouse events after them, is prevented); the first finger down is the finger
// and the others are ignored until it lifts.
#include "WebInput.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "fw/Log.h"

namespace fw::web {

namespace {

WebInput* g_input = nullptr;  // the installed instance, for the history entry's callback

InputEvent event(InputEvent::Type type, Vec2 point) {
    InputEvent e;
    e.type = type;
    e.point = point;
    e.touchId = 0;
    return e;
}

// The page's own history entry: stepping back from it is the Back key, and the entry is put back so the
// next step back is one too. Browsers skip entries made without a gesture when going back, so the entry
// is made at the first gesture on the page.
EM_JS(void, qv_historyArm, (), {
    if (Module.qvHistory) { Module.qvHistory.armed = true; return; }
    var H = {armed: true, pushed: false};
    var gesture = function() {
        if (!H.armed || H.pushed) return;
        H.pushed = true;
        history.pushState({quorvantile: "game"}, "");
    };
    ["pointerdown", "touchend", "keydown"].forEach(function(type) { window.addEventListener(type, gesture, true); });
    window.addEventListener("popstate", function() {
        if (!H.armed || !H.pushed) return;
        history.pushState({quorvantile: "game"}, "");
        Module._qv_webBackNavigation();
    });
    Module.qvHistory = H;
});

EM_JS(void, qv_historyDisarm, (), {
    if (Module.qvHistory) Module.qvHistory.armed = false;
});

}  // namespace

Vec2 canvasToDesign(double x, double y, double canvasWidth, double canvasHeight, Size design) {
    double w = std::max(canvasWidth, 1.0), h = std::max(canvasHeight, 1.0);
    return Vec2(float(x / w * design.width), float((1.0 - y / h) * design.height));
}

void WebInput::install(Size design, std::function<void()> runFrameNow) {
    m_design = design;
    m_runFrameNow = std::move(runFrameNow);
    g_input = this;
    emscripten_set_mousedown_callback("#canvas", this, EM_TRUE, onMouseDown);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouseMove);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouseUp);
    emscripten_set_touchstart_callback("#canvas", this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback("#canvas", this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback("#canvas", this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback("#canvas", this, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyDown);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
    EmscriptenVisibilityChangeEvent v;
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) m_hidden = v.hidden;
    qv_historyArm();
}

void WebInput::uninstall() {
    emscripten_html5_remove_all_event_listeners();
    qv_historyDisarm();
    g_input = nullptr;
}

void WebInput::setCanvasRect(double left, double top, double width, double height) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

Vec2 WebInput::toDesign(double canvasX, double canvasY) const {
    return canvasToDesign(canvasX, canvasY, m_width, m_height, m_design);
}

Vec2 WebInput::clientToDesign(double clientX, double clientY) const {
    return toDesign(clientX - m_left, clientY - m_top);
}

EM_BOOL WebInput::onMouseDown(int, const EmscriptenMouseEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    if (e->button != 0) return EM_FALSE;
    if (in->m_pointer == Pointer::None) {
        in->m_pointer = Pointer::Mouse;
        in->push(InputEvent::Type::TouchDown, in->toDesign(e->targetX, e->targetY));
    }
    return EM_TRUE;
}

EM_BOOL WebInput::onMouseMove(int, const EmscriptenMouseEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    if (in->m_pointer != Pointer::Mouse) return EM_FALSE;
    in->push(InputEvent::Type::TouchMove, in->clientToDesign(e->clientX, e->clientY));
    return EM_FALSE;
}

EM_BOOL WebInput::onMouseUp(int, const EmscriptenMouseEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    if (e->button != 0 || in->m_pointer != Pointer::Mouse) return EM_FALSE;
    in->m_pointer = Pointer::None;
    in->push(InputEvent::Type::TouchUp, in->clientToDesign(e->clientX, e->clientY));
    return EM_FALSE;
}

EM_BOOL WebInput::onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (in->m_pointer != Pointer::None) continue;
            in->m_pointer = Pointer::Finger;
            in->m_finger = t.identifier;
            in->push(InputEvent::Type::TouchDown, in->toDesign(t.targetX, t.targetY));
            continue;
        }
        if (in->m_pointer != Pointer::Finger || t.identifier != in->m_finger) continue;
        Vec2 p = in->toDesign(t.targetX, t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            in->push(InputEvent::Type::TouchMove, p);
        } else {
            in->m_pointer = Pointer::None;
            in->push(type == EMSCRIPTEN_EVENT_TOUCHEND ? InputEvent::Type::TouchUp : InputEvent::Type::TouchCancel, p);
        }
    }
    return EM_TRUE;
}

EM_BOOL WebInput::onKeyDown(int, const EmscriptenKeyboardEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    if (std::strcmp(e->key, "Escape") != 0) return EM_FALSE;
    if (!e->repeat) in->push(InputEvent::Type::Back);
    return EM_TRUE;
}

EM_BOOL WebInput::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    if (bool(e->hidden) == in->m_hidden) return EM_FALSE;
    in->m_hidden = e->hidden;
    if (e->hidden) {
        // A finger or button that was down will not come up here; the director cancels the touch itself.
        in->m_pointer = Pointer::None;
        in->push(InputEvent::Type::Background);
        // A hidden page gets no animation frames: the game hears of it now (the music pauses).
        if (in->m_runFrameNow) in->m_runFrameNow();
    } else {
        in->push(InputEvent::Type::Foreground);
    }
    return EM_FALSE;
}

void WebInput::push(InputEvent::Type type, Vec2 point) { eventQueue().push(event(type, point)); }

}  // namespace fw::web

extern "C" EMSCRIPTEN_KEEPALIVE void qv_webBackNavigation() {
    if (fw::web::g_input) fw::web::g_input->backNavigation();
}
