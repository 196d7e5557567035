// Window events to the game's one finger, the Back key and the lifecycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Input.h"

using fw::InputEvent;
using fw::Size;
using fw::Vec2;
using fw::sdl2::InputTranslator;
using fw::sdl2::WindowRequests;
using T = InputEvent::Type;

namespace {

const Size kWindow(240.f, 400.f);  // half the design: a window point is two design points
const Size kDesign(480.f, 800.f);

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

SDL_Event window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

struct Expected {
    T type;
    Vec2 point;
};

struct Translated {
    std::vector<InputEvent> events;
    WindowRequests requests;
};

Translated translate(const std::vector<SDL_Event>& in) {
    InputTranslator translator;
    Translated run;
    for (const SDL_Event& e : in) translator.translate(e, kWindow, kDesign, run.events, run.requests);
    return run;
}

}  // namespace

TEST(DesktopInput, OnePointerAtATimeIsTheFinger) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> in;
        std::vector<Expected> out;
    };
    std::vector<Case> cases = {
        {"mouse press, drag, release; y is flipped and scaled to the design",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 120, 100), mouseMotion(60, 0), mouseButton(SDL_MOUSEBUTTONUP, 240, 400)},
         {{T::TouchDown, {240, 600}}, {T::TouchMove, {120, 800}}, {T::TouchUp, {480, 0}}}},
        {"motion without a press is no touch", {mouseMotion(10, 10)}, {}},
        {"right button is not the finger",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT), mouseButton(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_RIGHT)},
         {}},
        {"mouse events made up from touches are dropped",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          mouseMotion(20, 20, SDL_TOUCH_MOUSEID)},
         {}},
        {"finger coordinates are fractions of the window",
         {finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f),
          finger(SDL_FINGERUP, 7, 0.f, 1.f)},
         {{T::TouchDown, {240, 600}}, {T::TouchMove, {120, 400}}, {T::TouchUp, {0, 0}}}},
        {"a second finger is ignored while the first is down",
         {finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f),
          finger(SDL_FINGERMOTION, 2, 0.2f, 0.2f), finger(SDL_FINGERUP, 2, 0.2f, 0.2f),
          finger(SDL_FINGERUP, 1, 0.5f, 0.5f)},
         {{T::TouchDown, {240, 400}}, {T::TouchUp, {240, 400}}}},
        {"a finger while the mouse is held is ignored, and the mouse goes on",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 120, 200), finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f),
          finger(SDL_FINGERUP, 1, 0.1f, 0.1f), mouseButton(SDL_MOUSEBUTTONUP, 120, 200)},
         {{T::TouchDown, {240, 400}}, {T::TouchUp, {240, 400}}}},
        {"Escape and the Android back key are Back; a held key repeats nothing",
         {key(SDLK_ESCAPE), key(SDLK_ESCAPE, 1), key(SDLK_AC_BACK), key(SDLK_SPACE)},
         {{T::Back, {}}, {T::Back, {}}}},
        {"minimised then hidden is one background; restored is one foreground",
         {window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_HIDDEN), window(SDL_WINDOWEVENT_RESTORED),
          window(SDL_WINDOWEVENT_SHOWN)},
         {{T::Background, {}}, {T::Foreground, {}}}},
        {"shown at start is no foreground", {window(SDL_WINDOWEVENT_SHOWN)}, {}},
        {"after the background the old press does not go on",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 120, 200), window(SDL_WINDOWEVENT_MINIMIZED),
          window(SDL_WINDOWEVENT_RESTORED), mouseMotion(10, 10), mouseButton(SDL_MOUSEBUTTONUP, 10, 10),
          mouseButton(SDL_MOUSEBUTTONDOWN, 120, 200)},
         {{T::TouchDown, {240, 400}}, {T::Background, {}}, {T::Foreground, {}}, {T::TouchDown, {240, 400}}}},
    };
    for (const Case& c : cases) {
        Translated run = translate(c.in);
        ASSERT_EQ(run.events.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < c.out.size(); ++i) {
            EXPECT_EQ(run.events[i].type, c.out[i].type) << c.name << " event " << i;
            EXPECT_FLOAT_EQ(run.events[i].point.x, c.out[i].point.x) << c.name << " event " << i;
            EXPECT_FLOAT_EQ(run.events[i].point.y, c.out[i].point.y) << c.name << " event " << i;
        }
        EXPECT_FALSE(run.requests.quit) << c.name;
    }
}

TEST(DesktopInput, WindowRequests) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    struct Case {
        const char* name;
        SDL_Event in;
        bool quit, fullscreen, resized, exposed;
    };
    std::vector<Case> cases = {
        {"closing the window ends the game", window(SDL_WINDOWEVENT_CLOSE), true, false, false, false},
        {"the quit request ends the game", quit, true, false, false, false},
        {"F11 toggles fullscreen", key(SDLK_F11), false, true, false, false},
        {"a new size redraws", window(SDL_WINDOWEVENT_SIZE_CHANGED), false, false, true, true},
        {"an exposed window redraws", window(SDL_WINDOWEVENT_EXPOSED), false, false, false, true},
    };
    for (const Case& c : cases) {
        Translated run = translate({c.in});
        EXPECT_TRUE(run.events.empty()) << c.name;
        EXPECT_EQ(run.requests.quit, c.quit) << c.name;
        EXPECT_EQ(run.requests.toggleFullscreen, c.fullscreen) << c.name;
        EXPECT_EQ(run.requests.resized, c.resized) << c.name;
        EXPECT_EQ(run.requests.exposed, c.exposed) << c.name;
    }
}
