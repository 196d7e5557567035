// Window events to input and lifecycle events (see Input.h).
#include "Input.h"

#include <algorithm>

namespace fw::sdl2 {

Vec2 windowToDesign(float x, float y, Size windowSize, Size design) {
    float w = std::max(windowSize.width, 1.f), h = std::max(windowSize.height, 1.f);
    return Vec2(x / w * design.width, (1.f - y / h) * design.height);
}

namespace {

InputEvent touch(InputEvent::Type type, Vec2 point) {
    InputEvent e;
    e.type = type;
    e.point = point;
    e.touchId = 0;
    return e;
}

InputEvent lifecycle(InputEvent::Type type) {
    InputEvent e;
    e.type = type;
    return e;
}

}  // namespace

void InputTranslator::translate(const SDL_Event& event, Size windowSize, Size design, std::vector<InputEvent>& out,
                                WindowRequests& requests) {
    using T = InputEvent::Type;
    switch (event.type) {
        case SDL_QUIT:
            requests.quit = true;
            break;

        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            if (m_pointer != Pointer::None) break;
            m_pointer = Pointer::Mouse;
            out.push_back(touch(T::TouchDown, windowToDesign(float(event.button.x), float(event.button.y),
                                                             windowSize, design)));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || m_pointer != Pointer::Mouse) break;
            out.push_back(touch(T::TouchMove, windowToDesign(float(event.motion.x), float(event.motion.y),
                                                             windowSize, design)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            if (m_pointer != Pointer::Mouse) break;
            m_pointer = Pointer::None;
            out.push_back(touch(T::TouchUp, windowToDesign(float(event.button.x), float(event.button.y),
                                                           windowSize, design)));
            break;

        // Finger coordinates are fractions of the window.
        case SDL_FINGERDOWN:
            if (m_pointer != Pointer::None) break;
            m_pointer = Pointer::Finger;
            m_finger = event.tfinger.fingerId;
            out.push_back(touch(T::TouchDown, windowToDesign(event.tfinger.x, event.tfinger.y, Size(1, 1), design)));
            break;
        case SDL_FINGERMOTION:
            if (m_pointer != Pointer::Finger || event.tfinger.fingerId != m_finger) break;
            out.push_back(touch(T::TouchMove, windowToDesign(event.tfinger.x, event.tfinger.y, Size(1, 1), design)));
            break;
        case SDL_FINGERUP:
            if (m_pointer != Pointer::Finger || event.tfinger.fingerId != m_finger) break;
            m_pointer = Pointer::None;
            out.push_back(touch(T::TouchUp, windowToDesign(event.tfinger.x, event.tfinger.y, Size(1, 1), design)));
            break;

        case SDL_KEYDOWN:
            if (event.key.repeat) break;
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
                out.push_back(lifecycle(T::Back));
            else if (event.key.keysym.sym == SDLK_F11)
                requests.toggleFullscreen = true;
            break;

        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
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
                    requests.exposed = true;
                    break;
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
