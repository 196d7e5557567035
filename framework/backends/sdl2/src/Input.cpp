// Window events to input and lifecycle events (see Input.h).
#include "Input.h"

#include <algorithm>

namespace fw::sdl2 {

namespace {

// Every field but the type keeps its default, so these events carry no point or key. Back is built
// here too, beside Background and Foreground.
InputEvent lifecycle(InputEvent::Type type) {
    InputEvent e;
    e.type = type;
    return e;
}

InputEvent keyEvent(InputEvent::Type type, Key key) {
    InputEvent e;
    e.type = type;
    e.key = key;
    return e;
}

}  // namespace

// Left and right Shift fold into one key, and so do Return and the keypad's Enter. `out` is
// written only when the result is true; translate() passes an unset Key and reads it only then.
bool keyFromSdl(SDL_Keycode sym, Key& out) {
    switch (sym) {
        case SDLK_LEFT: out = Key::Left; return true;
        case SDLK_RIGHT: out = Key::Right; return true;
        case SDLK_UP: out = Key::Up; return true;
        case SDLK_DOWN: out = Key::Down; return true;
        case SDLK_SPACE: out = Key::Space; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: out = Key::Return; return true;
        case SDLK_TAB: out = Key::Tab; return true;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: out = Key::Shift; return true;
        default: return false;
    }
}

// A pointer event at a window point: a press in a band is no touch, and the pointer stays free.
void InputTranslator::pointer(InputEvent::Type type, Pointer who, Vec2 windowPoint, Size windowSize,
                              const Viewport& fit, std::vector<InputEvent>& out) {
    // The mouse passes points with the window's size, a finger passes fractions with a size of 1
    // by 1, so both share this conversion.
    const Vec2 pixel = windowPointToPixel(windowPoint, windowSize, fit.surfaceWidth, fit.surfaceHeight);
    if (type == InputEvent::Type::TouchDown) {
        // Only a press is tested against the bands. A refused press leaves m_pointer as it was, so
        // it claims nothing.
        if (m_pointer != Pointer::None || !fit.showsPixel(pixel)) return;
        m_pointer = who;
    } else if (m_pointer != who) {
        // Drops whatever the holder did not send: a mouse moving with no button down, the other
        // device during a drag, or a release after m_pointer was reset.
        return;
    }
    if (type == InputEvent::Type::TouchUp) m_pointer = Pointer::None;
    InputEvent e;
    e.type = type;
    e.point = fit.pixelToDesign(pixel);
    // With one pointer at a time a single id is enough.
    e.touchId = 0;
    out.push_back(e);
}

// Requests are only raised here, never lowered, so several events can gather in one
// WindowRequests; clearing them is up to the caller.
void InputTranslator::translate(const SDL_Event& event, Size windowSize, const Viewport& fit,
                                std::vector<InputEvent>& out, WindowRequests& requests) {
    using T = InputEvent::Type;
    switch (event.type) {
        case SDL_QUIT:
            requests.quit = true;
            break;

        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A mouse press made up from a touch could otherwise claim m_pointer first, and the
            // real finger would then be refused.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            pointer(event.type == SDL_MOUSEBUTTONDOWN ? T::TouchDown : T::TouchUp, Pointer::Mouse,
                    Vec2(float(event.button.x), float(event.button.y)), windowSize, fit, out);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            pointer(T::TouchMove, Pointer::Mouse, Vec2(float(event.motion.x), float(event.motion.y)), windowSize,
                    fit, out);
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            float notches = event.wheel.preciseY;
            // A flipped wheel reports its turn with the opposite sign: -1 flipped becomes 1 here.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // A purely sideways scroll has no vertical part and queues nothing.
            if (notches == 0.f) break;
            const Vec2 pixel = windowPointToPixel(Vec2(float(event.wheel.mouseX), float(event.wheel.mouseY)),
                                                  windowSize, fit.surfaceWidth, fit.surfaceHeight);
            // The wheel bypasses m_pointer, so it also works during a drag, but each turn must lie
            // on the design.
            if (!fit.showsPixel(pixel)) break;
            InputEvent e;
            e.type = T::Wheel;
            e.point = fit.pixelToDesign(pixel);
            e.notches = notches;
            out.push_back(e);
            break;
        }

        // Finger coordinates are fractions of the window.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // A new finger's id cannot match m_finger yet, so presses pass and pointer() decides
            // about them.
            if (event.type != SDL_FINGERDOWN && event.tfinger.fingerId != m_finger) break;
            // Must be read before pointer() changes m_pointer. With finger 5 holding, a press by
            // finger 7 finds wasFree false, so m_finger stays 5 and the moves of 7 are dropped
            // above.
            const bool wasFree = m_pointer == Pointer::None;
            pointer(event.type == SDL_FINGERDOWN ? T::TouchDown : event.type == SDL_FINGERUP ? T::TouchUp : T::TouchMove,
                    Pointer::Finger, Vec2(event.tfinger.x, event.tfinger.y), Size(1, 1), fit, out);
            if (event.type == SDL_FINGERDOWN && wasFree && m_pointer == Pointer::Finger) m_finger = event.tfinger.fingerId;
            break;
        }

        case SDL_KEYDOWN: {
            // Covers Escape and F11 too: holding F11 asks for one toggle, not a flickering series.
            if (event.key.repeat) break;
            Key key;
            // Back is sent on the press alone; keyFromSdl() does not know these keys, so their
            // release queues nothing.
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
                out.push_back(lifecycle(T::Back));
            else if (event.key.keysym.sym == SDLK_F11)
                requests.toggleFullscreen = true;
            else if (keyFromSdl(event.key.keysym.sym, key))
                out.push_back(keyEvent(T::KeyDown, key));
            break;
        }
        case SDL_KEYUP: {
            Key key;
            if (keyFromSdl(event.key.keysym.sym, key)) out.push_back(keyEvent(T::KeyUp, key));
            break;
        }

        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // One minimise may arrive as both events; the flag lets only the first
                    // through.
                    if (!m_background) {
                        m_background = true;
                        // A finger that was down when the window went away will not come up here;
                        // the director cancels the touch itself on entering the background.
                        m_pointer = Pointer::None;
                        out.push_back(lifecycle(T::Background));
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (m_background) {
                        m_background = false;
                        out.push_back(lifecycle(T::Foreground));
                    }
                    // Outside the test above, because maximising a window that never left the
                    // foreground needs its picture again too.
                    requests.exposed = true;
                    break;
                // Both events can follow one resize; raising the same flags twice changes nothing.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    requests.resized = true;
                    requests.exposed = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    requests.exposed = true;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    requests.quit = true;
                    break;
                default:
                    break;
            }
            break;

        // The phone's own lifecycle, where SDL runs on one.
        case SDL_APP_WILLENTERBACKGROUND:
            // Shares m_background with the window events, so whichever comes first reports the
            // change and the other stays quiet.
            if (!m_background) {
                m_background = true;
                out.push_back(lifecycle(T::Background));
            }
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (m_background) {
                m_background = false;
                out.push_back(lifecycle(T::Foreground));
            }
            break;
        default:
            break;
    }
}

}  // namespace fw::sdl2
