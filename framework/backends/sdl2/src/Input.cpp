// Window events to input and lifecycle events (see Input.h).
#include "Input.h"

#include <algorithm>
#include <cmath>

#include "fw/Clipboard.h"
#include "fw/Log.h"

namespace fw::sdl2 {

namespace {

// Takes SDL events one at a time through translate(), which appends input and lifecycle events to
// the caller's list or raises flags in WindowRequests for the window loop. Mouse and finger events
// meet in pointer(), where m_pointer names the one owner from its press to its release. Open pads
// are kept in m_pads by instance id until they are removed or the translator is destroyed.
// Pointer, stick, focus and background state carries over between calls, so one translator has to
// see the events in the order they happened.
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

// On false `out` is left untouched, so a caller must not read it then.
bool padButtonFromSdl(Uint8 button, PadButton& out) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
        case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
        case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
        case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
        case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::Up; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::Down; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::Left; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::Right; return true;
        default: return false;
    }
}

// The Sint16 range is lopsided: 32767 gives exactly 1, while -32768 gives about -1.00003 and is
// clamped to -1.
float axisShare(Sint16 value) { return std::max(-1.f, float(value) / 32767.f); }

InputTranslator::~InputTranslator() {
    for (auto& [id, pad] : m_pads) SDL_GameControllerClose(pad);
}

void InputTranslator::padAdded(int deviceIndex) {
    // A joystick for which SDL has no controller mapping is passed over and does not enter m_pads.
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        fw::warn("desktop: the game pad cannot be opened (%s)", SDL_GetError());
        return;
    }
    // The device index is only good for opening, as it shifts when devices come and go; the
    // instance id stays with the pad and is what the removal event carries.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (m_pads.count(id)) {
        // SDL counts the opens of a device, so this close gives back only the second one and the
        // stored handle stays valid.
        SDL_GameControllerClose(pad);  // told twice of one pad: it is open already
        return;
    }
    m_pads[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    fw::log("desktop: game pad '%s' connected", name ? name : "?");
}

void InputTranslator::padRemoved(SDL_JoystickID id) {
    auto it = m_pads.find(id);
    // An id that padAdded() did not store is ignored.
    if (it == m_pads.end()) return;
    SDL_GameControllerClose(it->second);
    m_pads.erase(it);
    fw::log("desktop: a game pad was disconnected");
}

void InputTranslator::stickMoved(Uint8 axis, Sint16 value, std::vector<InputEvent>& out) {
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
        m_stick.x = axisShare(value);
    else if (axis == SDL_CONTROLLER_AXIS_LEFTY)
        m_stick.y = -axisShare(value);  // SDL's y grows downwards
    else
        return;
    // An event carries one axis, so the point joins it with the last value of the other. m_stick
    // keeps the new value even when update() declines to report it, and the next event builds on
    // that.
    if (!m_stickReport.update(m_stick)) return;
    InputEvent e;
    e.type = InputEvent::Type::Stick;
    e.point = m_stick;
    out.push_back(e);
}

// Left and right Shift become one key, as do Return and the keypad's Enter, so the game cannot
// tell them apart. `out` is left untouched on false.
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
        case SDLK_BACKSPACE: out = Key::Backspace; return true;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: out = Key::Shift; return true;
        default: return false;
    }
}

// Ctrl+V: the clipboard's text as typed text (an open text field takes it; nothing else does).
void InputTranslator::paste(std::vector<InputEvent>& out) {
    // No text and empty text both end here, so a paste that yields nothing queues no event.
    const std::optional<std::string> text = clipboardText();
    if (!text || text->empty()) return;
    InputEvent e = lifecycle(InputEvent::Type::Text);
    e.text = *text;
    out.push_back(e);
}

// A pointer event at a window point: a press in a band is no touch, and the pointer stays free.
void InputTranslator::pointer(InputEvent::Type type, Pointer who, Vec2 windowPoint, Size windowSize,
                              const Viewport& fit, std::vector<InputEvent>& out) {
    // The band test and the design mapping both work in drawable pixels, which can differ from
    // window points on a high-density screen.
    const Vec2 pixel = windowPointToPixel(windowPoint, windowSize, fit.surfaceWidth, fit.surfaceHeight);
    if (type == InputEvent::Type::TouchDown) {
        // A press refused in a band leaves m_pointer at None, so the moves and the release that
        // follow it fail the owner test below as well.
        if (m_pointer != Pointer::None || !fit.showsPixel(pixel)) return;
        m_pointer = who;
    } else if (m_pointer != who) {
        return;
    }
    // The release frees the pointer wherever it happens, even over a band; otherwise a drag that
    // ended there would block every later press.
    if (type == InputEvent::Type::TouchUp) m_pointer = Pointer::None;
    InputEvent e;
    e.type = type;
    e.point = fit.pixelToDesign(pixel);
    // One touch at a time is let through, so a constant id is enough.
    e.touchId = 0;
    out.push_back(e);
}

// The flags in `requests` are only ever raised here and `out` is only appended to; clearing both
// between rounds is up to the caller.
void InputTranslator::translate(const SDL_Event& event, Size windowSize, const Viewport& fit,
                                std::vector<InputEvent>& out, WindowRequests& requests) {
    using T = InputEvent::Type;
    switch (event.type) {
        case SDL_QUIT: requests.quit = true; break;

        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Dropping the mouse events made from touches keeps one tap from arriving twice, once
            // as a finger and once as a mouse.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            pointer(event.type == SDL_MOUSEBUTTONDOWN ? T::TouchDown : T::TouchUp, Pointer::Mouse,
                    Vec2(float(event.button.x), float(event.button.y)), windowSize, fit, out);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            // Movement with no button held is dropped inside pointer(), since m_pointer is then
            // not Mouse.
            pointer(T::TouchMove, Pointer::Mouse, Vec2(float(event.motion.x), float(event.motion.y)), windowSize, fit,
                    out);
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            float notches = event.wheel.preciseY;
            // A flipped direction means the system has already reversed the sign; negating it
            // again gives the same meaning on both settings, so -1 flipped counts as 1.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // A purely sideways scroll has no vertical part and queues nothing.
            if (notches == 0.f) break;
            const Vec2 pixel = windowPointToPixel(Vec2(float(event.wheel.mouseX), float(event.wheel.mouseY)),
                                                  windowSize, fit.surfaceWidth, fit.surfaceHeight);
            // Unlike a drag, a wheel turn has no press that began on the design, so each one is
            // tested against the bands by itself.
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
            // Moves and lifts count only for the finger that owns the pointer. A press passes
            // whatever its id, because pointer() itself refuses it while the pointer is taken.
            if (event.type != SDL_FINGERDOWN && event.tfinger.fingerId != m_finger) break;
            // This has to be read before pointer() changes m_pointer. The size of 1 by 1 passed
            // below matches coordinates that are fractions: the middle of the window is (0.5,
            // 0.5).
            const bool wasFree = m_pointer == Pointer::None;
            pointer(event.type == SDL_FINGERDOWN ? T::TouchDown
                    : event.type == SDL_FINGERUP ? T::TouchUp
                                                 : T::TouchMove,
                    Pointer::Finger, Vec2(event.tfinger.x, event.tfinger.y), Size(1, 1), fit, out);
            // m_pointer alone cannot tell a newly accepted finger from one already down. If finger
            // 7 is held and finger 9 lands, m_pointer is Finger but wasFree is false, so m_finger
            // stays 7. Storing 9 would make the lift of 7 go unnoticed and leave the pointer
            // taken.
            if (event.type == SDL_FINGERDOWN && wasFree && m_pointer == Pointer::Finger)
                m_finger = event.tfinger.fingerId;
            break;
        }

        case SDL_KEYDOWN: {
            // Repeats are dropped ahead of every branch, so holding Escape, F11 or Ctrl+V acts
            // once.
            if (event.key.repeat) break;
            Key key;
            // Back, Fullscreen and paste are single events with no release: keyFromSdl() does not
            // know their keys, so SDL_KEYUP queues nothing for them.
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
                out.push_back(lifecycle(T::Back));
            else if (event.key.keysym.sym == SDLK_F11)
                out.push_back(lifecycle(T::Fullscreen));  // the game switches it and keeps the choice
            else if (event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & KMOD_CTRL))
                paste(out);
            else if (keyFromSdl(event.key.keysym.sym, key))
                out.push_back(keyEvent(T::KeyDown, key));
            break;
        }
        case SDL_TEXTINPUT: {
            // Typed characters come this way and not from SDL_KEYDOWN, so a plain V is text while
            // Ctrl+V takes the paste branch above.
            InputEvent e = lifecycle(T::Text);
            e.text = event.text.text;
            out.push_back(e);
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
                    // Minimising may bring more than one of these events; the flag lets only the
                    // first report Background.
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
                    // A window first shown at the start was not in the background, so it asks for
                    // a redraw without reporting Foreground.
                    if (m_background) {
                        m_background = false;
                        out.push_back(lifecycle(T::Foreground));
                    }
                    requests.exposed = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                // SDL can send both events for one resize; raising the same flags twice changes
                // nothing.
                case SDL_WINDOWEVENT_RESIZED:
                    requests.resized = true;
                    requests.exposed = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED: requests.exposed = true; break;
                case SDL_WINDOWEVENT_CLOSE: requests.quit = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (!m_unfocused) {
                        m_unfocused = true;
                        out.push_back(lifecycle(T::FocusLost));
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // m_unfocused starts false, so the focus gained when the window opens is not
                    // reported as a return.
                    if (m_unfocused) {
                        m_unfocused = false;
                        out.push_back(lifecycle(T::FocusGained));
                    }
                    break;
                default: break;
            }
            break;

        // `which` means different things in these two events: a device index when added, an
        // instance id when removed.
        case SDL_CONTROLLERDEVICEADDED: padAdded(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: padRemoved(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            InputEvent e;
            // The button is written straight into the event, which is discarded when the game has
            // no use for that button.
            if (!padButtonFromSdl(event.cbutton.button, e.button)) break;
            e.type = event.type == SDL_CONTROLLERBUTTONDOWN ? T::ButtonDown : T::ButtonUp;
            out.push_back(e);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: stickMoved(event.caxis.axis, event.caxis.value, out); break;

        // The phone's own lifecycle, where SDL runs on one.
        case SDL_APP_WILLENTERBACKGROUND:
            // These cases share m_background with the window events, so a change announced both
            // ways is still reported once.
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
        default: break;
    }
}

}  // namespace fw::sdl2
