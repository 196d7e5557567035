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

#include "fw/Clipboard.h"
#include "fw/Director.h"
#include "fw/Log.h"
#include "fw/Viewport.h"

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
// clang-format off
EM_JS(void, qv_historyArm, (), {
    if (Module.qvHistory) { Module.qvHistory.armed = true; return; }
    var H = {armed: true, pushed: false};
    var gesture = function() {
        if (!H.armed || H.pushed) return;
        H.pushed = true;
        history.pushState({inGame: true}, "");
    };
    ["pointerdown", "touchend", "keydown"].forEach(function(type) { window.addEventListener(type, gesture, true); });
    window.addEventListener("popstate", function() {
        if (!H.armed || !H.pushed) return;
        history.pushState({inGame: true}, "");
        Module._qv_webBackNavigation();
    });
    Module.qvHistory = H;
});
// clang-format on

// clang-format off
EM_JS(void, qv_historyDisarm, (), {
    if (Module.qvHistory) Module.qvHistory.armed = false;
});
// clang-format on

}  // namespace

bool keyFromWeb(const char* key, Key& out) {
    static const struct {
        const char* name;
        Key key;
    } kKeys[] = {{"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right}, {"ArrowUp", Key::Up},
                 {"ArrowDown", Key::Down}, {" ", Key::Space},          {"Enter", Key::Return},
                 {"Tab", Key::Tab},        {"Shift", Key::Shift},      {"Backspace", Key::Backspace}};
    for (const auto& k : kKeys) {
        if (std::strcmp(key, k.name) == 0) {
            out = k.key;
            return true;
        }
    }
    return false;
}

bool isOneCharacter(const char* key) {
    // One code point of UTF-8: one byte that does not continue another ("a", "é"), unlike "Enter".
    int starts = 0;
    for (const char* c = key; *c; ++c) starts += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
    return starts == 1 && static_cast<unsigned char>(key[0]) >= 0x20;
}

bool padButtonFromWeb(int index, PadButton& out) {
    // The standard mapping: 0 A, 1 B, 2 X, 3 Y, 8 back (select), 9 start, 12 to 15 the D-pad.
    switch (index) {
        case 0: out = PadButton::A; return true;
        case 1: out = PadButton::B; return true;
        case 2: out = PadButton::X; return true;
        case 3: out = PadButton::Y; return true;
        case 8: out = PadButton::Back; return true;
        case 9: out = PadButton::Start; return true;
        case 12: out = PadButton::Up; return true;
        case 13: out = PadButton::Down; return true;
        case 14: out = PadButton::Left; return true;
        case 15: out = PadButton::Right; return true;
        default: return false;
    }
}

float wheelNotches(double deltaY, int deltaMode) {
    // A notch is about 100 pixels, or 3 lines; a page counts as one notch. Away from the player (deltaY
    // negative) is up.
    const double perNotch = deltaMode == DOM_DELTA_PIXEL ? 100.0 : deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
    return float(-deltaY / perNotch);
}

void WebInput::install(Size design, std::function<void()> runFrameNow, std::function<void()> answerRelease) {
    m_design = design;
    m_runFrameNow = std::move(runFrameNow);
    m_answerRelease = std::move(answerRelease);
    g_input = this;
    emscripten_set_mousedown_callback("#canvas", this, EM_TRUE, onMouseDown);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouseMove);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouseUp);
    emscripten_set_touchstart_callback("#canvas", this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback("#canvas", this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback("#canvas", this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback("#canvas", this, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyDown);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyUp);
    emscripten_set_wheel_callback("#canvas", this, EM_TRUE, onWheel);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onFocusChange);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onFocusChange);
    EmscriptenVisibilityChangeEvent v;
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) m_hidden = v.hidden;
    qv_historyArm();
}

void WebInput::uninstall() {
    emscripten_html5_remove_all_event_listeners();
    qv_historyDisarm();
    g_input = nullptr;
}

void WebInput::setSurfaceRect(double width, double height) {
    m_width = width;
    m_height = height;
}

Vec2 WebInput::clientToPixel(double clientX, double clientY) const {
    const Viewport fit = Director::instance().getViewport();
    return windowPointToPixel(Vec2(float(clientX), float(clientY)), Size(float(m_width), float(m_height)),
                              fit.surfaceWidth, fit.surfaceHeight);
}

bool WebInput::pressAt(Pointer who, Vec2 pixel) {
    const Viewport fit = Director::instance().getViewport();
    if (m_pointer != Pointer::None || !fit.showsPixel(pixel)) return false;
    m_pointer = who;
    push(InputEvent::Type::TouchDown, fit.pixelToDesign(pixel));
    return true;
}

EM_BOOL WebInput::onMouseDown(int, const EmscriptenMouseEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    if (e->button != 0) return EM_FALSE;
    in->pressAt(Pointer::Mouse, in->clientToPixel(e->clientX, e->clientY));
    return EM_TRUE;
}

EM_BOOL WebInput::onMouseMove(int, const EmscriptenMouseEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    if (in->m_pointer != Pointer::Mouse) return EM_FALSE;
    const Vec2 pixel = in->clientToPixel(e->clientX, e->clientY);
    in->push(InputEvent::Type::TouchMove, Director::instance().getViewport().pixelToDesign(pixel));
    return EM_FALSE;
}

EM_BOOL WebInput::onMouseUp(int, const EmscriptenMouseEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    if (e->button != 0 || in->m_pointer != Pointer::Mouse) return EM_FALSE;
    in->m_pointer = Pointer::None;
    const Vec2 pixel = in->clientToPixel(e->clientX, e->clientY);
    in->push(InputEvent::Type::TouchUp, Director::instance().getViewport().pixelToDesign(pixel));
    if (in->m_answerRelease) in->m_answerRelease();
    return EM_FALSE;
}

EM_BOOL WebInput::onWheel(int, const EmscriptenWheelEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    const float notches = wheelNotches(e->deltaY, int(e->deltaMode));
    const Viewport fit = Director::instance().getViewport();
    const Vec2 pixel = in->clientToPixel(e->mouse.clientX, e->mouse.clientY);
    if (notches != 0.f && fit.showsPixel(pixel)) {
        InputEvent w;
        w.type = InputEvent::Type::Wheel;
        w.point = fit.pixelToDesign(pixel);
        w.notches = notches;
        eventQueue().push(w);
    }
    return EM_TRUE;  // the page itself never scrolls
}

EM_BOOL WebInput::onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    bool released = false;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (in->pressAt(Pointer::Finger, in->clientToPixel(t.clientX, t.clientY))) in->m_finger = t.identifier;
            continue;
        }
        if (in->m_pointer != Pointer::Finger || t.identifier != in->m_finger) continue;
        Vec2 p = Director::instance().getViewport().pixelToDesign(in->clientToPixel(t.clientX, t.clientY));
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            in->push(InputEvent::Type::TouchMove, p);
        } else {
            in->m_pointer = Pointer::None;
            released = type == EMSCRIPTEN_EVENT_TOUCHEND;
            in->push(released ? InputEvent::Type::TouchUp : InputEvent::Type::TouchCancel, p);
        }
    }
    if (released && in->m_answerRelease) in->m_answerRelease();
    return EM_TRUE;
}

// The game's keys are the game's own (Tab moves no focus, Space scrolls nothing); others are the page's.
EM_BOOL WebInput::onKeyDown(int, const EmscriptenKeyboardEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    in->pollPaste();  // a paste before this key is typed before it
    Key key;
    if (std::strcmp(e->key, "Escape") == 0) {
        if (!e->repeat) in->push(InputEvent::Type::Back);
        return EM_TRUE;
    }
    // A character typed (not a shortcut) is also text, for an open text field.
    const bool typed = !e->ctrlKey && !e->metaKey && !e->altKey && isOneCharacter(e->key);
    if (typed) {
        InputEvent t = event(InputEvent::Type::Text, Vec2());
        t.text = e->key;
        eventQueue().push(t);
    }
    if (!keyFromWeb(e->key, key)) return EM_FALSE;
    if (!e->repeat) in->pushKey(InputEvent::Type::KeyDown, key);
    return EM_TRUE;
}

EM_BOOL WebInput::onKeyUp(int, const EmscriptenKeyboardEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    Key key;
    if (!keyFromWeb(e->key, key)) return EM_FALSE;
    in->pushKey(InputEvent::Type::KeyUp, key);
    return EM_TRUE;
}

EM_BOOL WebInput::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    if (bool(e->hidden) == in->m_hidden) return EM_FALSE;
    in->m_hidden = e->hidden;
    if (e->hidden) {
        // A finger or button that was down will not come up here; the director cancels the touch itself.
        in->m_pointer = Pointer::None;
        in->focusChanged(false);  // a hidden page has no keyboard focus (a level pauses)
        in->push(InputEvent::Type::Background);
        // A hidden page gets no animation frames: the game hears of it now (the music pauses).
        if (in->m_runFrameNow) in->m_runFrameNow();
    } else {
        in->push(InputEvent::Type::Foreground);
        // Shown again, the page counts as focused: the next blur is a loss again (the focus event may
        // not come when the page was never blurred itself).
        in->focusChanged(true);
    }
    return EM_FALSE;
}

EM_BOOL WebInput::onFocusChange(int type, const EmscriptenFocusEvent*, void* self) {
    static_cast<WebInput*>(self)->focusChanged(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

// Told once per change (a hidden page that then blurs is one loss).
void WebInput::focusChanged(bool focused) {
    if (focused != m_unfocused) return;
    m_unfocused = !focused;
    push(focused ? InputEvent::Type::FocusGained : InputEvent::Type::FocusLost);
}

// clang-format off
EM_JS(int, qv_pasteCount, (), { return Module.qvPastes || 0; });
// clang-format on

// Ctrl+V on the page (or the browser's Paste): the pasted text as typed text, as on the desktop (an open
// text field takes it; nothing else does). The page hears of a paste only in its paste event, which
// comes after the key, so the count of pastes is looked at every frame and before every key.
void WebInput::pollPaste() {
    const int count = qv_pasteCount();
    if (count == m_pastes) return;
    m_pastes = count;
    const std::optional<std::string> text = clipboardText();
    if (!text || text->empty()) return;
    InputEvent t = event(InputEvent::Type::Text, Vec2());
    t.text = *text;
    eventQueue().push(t);
}

void WebInput::pollPads() {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = emscripten_get_num_gamepads();
    Vec2 stick;
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) {
            m_padButtons.erase(i);
            continue;
        }
        std::array<bool, kPadButtons>& was = m_padButtons[i];
        for (int b = 0; b < std::min(pad.numButtons, kPadButtons); ++b) {
            const bool down = pad.digitalButton[b];
            InputEvent e = event(down ? InputEvent::Type::ButtonDown : InputEvent::Type::ButtonUp, Vec2());
            if (down == was[size_t(b)] || !padButtonFromWeb(b, e.button)) continue;
            was[size_t(b)] = down;
            eventQueue().push(e);
        }
        // The first pad whose left stick is off its centre is the stick (y grows downwards there).
        if (pad.numAxes >= 2 && stick.length() == 0.f) stick = Vec2(float(pad.axis[0]), float(-pad.axis[1]));
    }
    if (!m_stickReport.update(stick)) return;
    eventQueue().push(event(InputEvent::Type::Stick, stick));
}

void WebInput::push(InputEvent::Type type, Vec2 point) { eventQueue().push(event(type, point)); }

void WebInput::pushKey(InputEvent::Type type, Key key) {
    InputEvent e = event(type, Vec2());
    e.key = key;
    eventQueue().push(e);
}

}  // namespace fw::web

extern "C" EMSCRIPTEN_KEEPALIVE void qv_webBackNavigation() {
    if (fw::web::g_input) fw::web::g_input->backNavigation();
}
