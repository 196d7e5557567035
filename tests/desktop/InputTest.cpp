// Window events to the game's one finger, the Back key and the lifecycle.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Input.h"
#include "fw/Clipboard.h"

using fw::InputEvent;
using fw::Size;
using fw::Vec2;
using fw::sdl2::InputTranslator;
using fw::sdl2::WindowRequests;
using T = InputEvent::Type;

namespace {

// At this size the design fits with no bands, so the mapping is a doubling plus a flip: window
// (120, 100) becomes x = 120 * 2 = 240 and y = (400 - 100) * 2 = 600.
const Size kWindow(240.f, 400.f);  // half the design: a window point is two design points
const Size kDesign(480.f, 800.f);

// Coordinates are window points with y growing downwards, as SDL reports them. `which` names the
// mouse: the default 0 stands for an ordinary one, and SDL_TOUCH_MOUSEID marks an event SDL made
// from a touch.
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

// Unlike the mouse helpers, x and y here are fractions of the window from 0 to 1, so the
// translator has to multiply them by the window size before mapping them to the design.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A non-zero `repeat` marks the key-down events sent while a key is held, which the tests expect
// to be dropped.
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

// Holds just what expectEvents compares. An entry written `{}` expects a default point, which is
// how events without a position, such as Back, are listed.
struct Expected {
    T type;
    Vec2 point;
};

// Everything one run produced. The same two objects are passed for each event of the run, so
// events line up in order and a request raised by an early event can still be seen at the end.
struct Translated {
    std::vector<InputEvent> events;
    WindowRequests requests;
};

// Feeds the whole list to one new translator, so a held press, the background state and the focus
// carry over from event to event but never from one call to the next. The window size is in points
// and the drawable in pixels; they are separate parameters so that a dense screen can be imitated.
Translated translate(const std::vector<SDL_Event>& in, Size window = kWindow, int drawableW = 240,
                     int drawableH = 400) {
    InputTranslator translator;
    Translated run;
    const fw::Viewport fit = fw::fitDesign(kDesign, drawableW, drawableH, false);
    for (const SDL_Event& e : in) translator.translate(e, window, fit, run.events, run.requests);
    return run;
}

// SDL events in, the input events (type and point) that must come out.
struct Case {
    const char* name;
    std::vector<SDL_Event> in;
    // The complete expected output: an empty list means that the input must produce no event at
    // all.
    std::vector<Expected> out;
};

void expectEvents(const Case& c, const Translated& run) {
    // The sizes must match before the loop indexes both lists. A failed ASSERT returns from this
    // helper alone, so the calling test still goes on to its next case.
    ASSERT_EQ(run.events.size(), c.out.size()) << c.name;
    for (size_t i = 0; i < c.out.size(); ++i) {
        EXPECT_EQ(run.events[i].type, c.out[i].type) << c.name << " event " << i;
        EXPECT_FLOAT_EQ(run.events[i].point.x, c.out[i].point.x) << c.name << " event " << i;
        EXPECT_FLOAT_EQ(run.events[i].point.y, c.out[i].point.y) << c.name << " event " << i;
    }
}

}  // namespace

TEST(DesktopInput, OnePointerAtATimeIsTheFinger) {
    // Finger cases land on the same points as mouse cases: (0.5, 0.25) of a 240 x 400 window is
    // (120, 100), which is design (240, 600). In the last case, going to the background drops the
    // held pointer without a TouchUp, so the later motion and release are silent and a new press
    // starts a new touch. A receiver therefore has to take Background as the end of a touch.
    std::vector<Case> cases = {
        {"mouse press, drag, release; y is flipped and scaled to the design",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 120, 100), mouseMotion(60, 0), mouseButton(SDL_MOUSEBUTTONUP, 240, 400)},
         {{T::TouchDown, {240, 600}}, {T::TouchMove, {120, 800}}, {T::TouchUp, {480, 0}}}},
        {"motion without a press is no touch", {mouseMotion(10, 10)}, {}},
        {"right button is not the finger",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT),
          mouseButton(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_RIGHT)},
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
        {"Escape and the Android back key are Back; a held key repeats nothing; Space is a key",
         {key(SDLK_ESCAPE), key(SDLK_ESCAPE, 1), key(SDLK_AC_BACK), key(SDLK_SPACE), key(SDLK_SPACE, 1)},
         {{T::Back, {}}, {T::Back, {}}, {T::KeyDown, {}}}},
        {"F11 is the fullscreen key (the game switches it and keeps the choice); held, it repeats nothing",
         {key(SDLK_F11), key(SDLK_F11, 1)},
         {{T::Fullscreen, {}}}},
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
        expectEvents(c, run);
        // None of these inputs may ask to quit. That includes Escape, which has to arrive as a
        // Back event and leave the decision to the game.
        EXPECT_FALSE(run.requests.quit) << c.name;
    }
}

// These inputs are answered through the flags of WindowRequests and must add nothing to the event
// list. A size change has to raise both `resized` and `exposed`, while a plain exposure leaves
// `resized` false.
TEST(DesktopInput, WindowRequests) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Hides the file's other Case inside this test, since here one event is checked against three
    // flags instead of a list of events.
    struct Case {
        const char* name;
        SDL_Event in;
        bool quit, resized, exposed;
    };
    std::vector<Case> cases = {
        {"closing the window ends the game", window(SDL_WINDOWEVENT_CLOSE), true, false, false},
        {"the quit request ends the game", quit, true, false, false},
        {"a new size redraws", window(SDL_WINDOWEVENT_SIZE_CHANGED), false, true, true},
        {"an exposed window redraws", window(SDL_WINDOWEVENT_EXPOSED), false, false, true},
    };
    for (const Case& c : cases) {
        Translated run = translate({c.in});
        EXPECT_TRUE(run.events.empty()) << c.name;
        EXPECT_EQ(run.requests.quit, c.quit) << c.name;
        EXPECT_EQ(run.requests.resized, c.resized) << c.name;
        EXPECT_EQ(run.requests.exposed, c.exposed) << c.name;
    }
}

namespace {

// Key presses and releases share SDL's `key` member, so changing the type of a finished press is
// enough.
SDL_Event keyUp(SDL_Keycode sym) {
    SDL_Event e = key(sym);
    e.type = SDL_KEYUP;
    return e;
}

// x and y are the pointer's position in window points, which decides whether the turn is over the
// design. `preciseY` keeps fractions that the whole-number `y` loses: 1.5 notches gives y = 1, so
// a translator reading `y` would fail the check for 1.5.
SDL_Event wheel(int x, int y, float notches, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = notches;
    e.wheel.y = int(notches);
    e.wheel.direction = direction;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

}  // namespace

// A 1280 x 800 window shows the design at 400..880 across: presses in the bands reach nothing, a drag that
// starts on the design carries on into them, and the wheel turns only over the design.
TEST(DesktopInput, TheBandsBesideTheDesignReachNothing) {
    // The height limits the scale to 800 / 800 = 1, leaving (1280 - 480) / 2 = 400 points on
    // either side. Window x = 640 is thus design 240.
    const Size wide(1280, 800);
    // The start of a press decides its fate. One begun in the band is not taken up, so moving over
    // the design and releasing stay silent too. One begun on the design is not clamped: window x =
    // 1000 gives 600, beyond the design's width of 480. For fingers, 0.05 * 1280 = 64 lies in the
    // left band.
    std::vector<Case> cases = {
        {"a press in the left band, then one on the design",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 400), mouseMotion(500, 400), mouseButton(SDL_MOUSEBUTTONUP, 100, 400),
          mouseButton(SDL_MOUSEBUTTONDOWN, 640, 400)},
         {{T::TouchDown, {240, 400}}}},
        {"a drag from the design into the right band goes on",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 880, 0), mouseMotion(1000, 400), mouseButton(SDL_MOUSEBUTTONUP, 1280, 800)},
         {{T::TouchDown, {480, 800}}, {T::TouchMove, {600, 400}}, {T::TouchUp, {880, 0}}}},
        {"a finger in a band is no touch and leaves the pointer free",
         {finger(SDL_FINGERDOWN, 3, 0.05f, 0.5f), finger(SDL_FINGERUP, 3, 0.05f, 0.5f),
          finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f)},
         {{T::TouchDown, {240, 400}}}},
        {"the wheel over the design, flipped, and over a band",
         {wheel(640, 400, 1.f), wheel(640, 200, 2.f, SDL_MOUSEWHEEL_FLIPPED), wheel(50, 400, 1.f)},
         {{T::Wheel, {240, 400}}, {T::Wheel, {240, 600}}}},
    };
    for (const Case& c : cases) expectEvents(c, translate(c.in, wide, 1280, 800));
    // expectEvents compares types and points only, so the amount turned needs a run of its own.
    Translated wheels =
        translate({wheel(640, 400, 1.5f), wheel(640, 200, 2.f, SDL_MOUSEWHEEL_FLIPPED)}, wide, 1280, 800);
    ASSERT_EQ(wheels.events.size(), 2u);
    EXPECT_FLOAT_EQ(wheels.events[0].notches, 1.5f);
    // A flipped wheel reports its turn with the opposite sign, so 2 notches must come out as -2.
    EXPECT_FLOAT_EQ(wheels.events[1].notches, -2.f);
}

// On a dense screen the pointer reports window points and the drawable has twice the pixels.
TEST(DesktopInput, PointerPointsAreScaledToTheDrawable) {
    // Points are doubled to pixels before the band is taken off: (320, 200) becomes (640, 400),
    // then x = 640 - 400 = 240. Left unscaled, x = 320 would fall in the left band and the press
    // would be lost. The release at x = 200 becomes pixel 400, exactly the design's left edge.
    Translated run = translate({mouseButton(SDL_MOUSEBUTTONDOWN, 320, 200), mouseButton(SDL_MOUSEBUTTONUP, 200, 0)},
                               Size(640, 400), 1280, 800);
    ASSERT_EQ(run.events.size(), 2u);
    EXPECT_FLOAT_EQ(run.events[0].point.x, 240);
    EXPECT_FLOAT_EQ(run.events[0].point.y, 400);
    EXPECT_FLOAT_EQ(run.events[1].point.x, 0);
    EXPECT_FLOAT_EQ(run.events[1].point.y, 800);
}

// Several SDL keys may stand for one game key: both Enter keys give Return and both Shift keys
// give Shift.
TEST(DesktopInput, TheGamesKeysArePressedAndReleased) {
    struct Case {
        SDL_Keycode sym;
        fw::Key key;
    } cases[] = {{SDLK_LEFT, fw::Key::Left},
                 {SDLK_RIGHT, fw::Key::Right},
                 {SDLK_UP, fw::Key::Up},
                 {SDLK_DOWN, fw::Key::Down},
                 {SDLK_SPACE, fw::Key::Space},
                 {SDLK_RETURN, fw::Key::Return},
                 {SDLK_KP_ENTER, fw::Key::Return},
                 {SDLK_TAB, fw::Key::Tab},
                 {SDLK_LSHIFT, fw::Key::Shift},
                 {SDLK_RSHIFT, fw::Key::Shift},
                 {SDLK_BACKSPACE, fw::Key::Backspace}};
    for (const Case& c : cases) {
        // Three events go in and two must come out, because the repeat in the middle is dropped.
        Translated run = translate({key(c.sym), key(c.sym, 1), keyUp(c.sym)});
        ASSERT_EQ(run.events.size(), 2u) << c.sym;
        EXPECT_EQ(run.events[0].type, T::KeyDown);
        EXPECT_EQ(run.events[0].key, c.key);
        EXPECT_EQ(run.events[1].type, T::KeyUp);
        EXPECT_EQ(run.events[1].key, c.key);
    }
    // The letter has no game key, so neither its press nor its release is told. F11 acts on the
    // press alone, so its release must be silent.
    EXPECT_TRUE(translate({key(SDLK_a), keyUp(SDLK_a), keyUp(SDLK_F11)}).events.empty());
}

namespace {

SDL_Event padButton(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    return e;
}

// SDL's axis values run from -32768 to 32767, and a positive value on a vertical axis means down,
// the opposite of the y the game receives.
SDL_Event padAxis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

}  // namespace

namespace {

// SDL's text event holds a fixed array, so snprintf is given its size: longer text would be cut
// and still end in a zero byte.
SDL_Event typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    return e;
}

// The modifier travels inside the key event, so Ctrl needs no press of its own before the key.
SDL_Event ctrlKey(SDL_Keycode sym) {
    SDL_Event e = key(sym);
    e.key.keysym.mod = KMOD_LCTRL;
    return e;
}

// A clipboard that holds one text, for Ctrl+V.
struct HeldClipboard : fw::Clipboard {
    // Empty until set, which stands for a clipboard without text. The test writes it directly
    // between its two runs.
    std::optional<std::string> held;
    bool setText(const std::string& text) override {
        held = text;
        return true;
    }
    std::optional<std::string> text() override { return held; }
};

}  // namespace

// Text typed is text as SDL's text input made it (UTF-8 kept whole); Ctrl+V types what the clipboard
// holds, and nothing when it holds nothing.
TEST(DesktopInput, TypedTextAndCtrlVAreText) {
    // The test keeps its own share of the clipboard, so it can change the held text after the
    // platform has been given the same object.
    auto clipboard = std::make_shared<HeldClipboard>();
    // The platform is shared by the whole process, so a copy is kept to put back afterwards.
    // Starting the replacement from that copy leaves everything but the clipboard as it was.
    fw::Platform platform = fw::platform();
    fw::Platform withClipboard = platform;
    withClipboard.clipboard = clipboard;
    fw::setPlatform(withClipboard);
    const std::vector<SDL_Event> events = {typed("a"), typed("\xc3\xa9"), ctrlKey(SDLK_v)};
    const Translated empty = translate(events);
    clipboard->held = "Q1-abc";
    const Translated pasted = translate(events);
    // Restored before the first ASSERT: a failed one returns from the test at once and would leave
    // this clipboard in place for the tests that follow.
    fw::setPlatform(platform);

    ASSERT_EQ(empty.events.size(), 2u) << "an empty clipboard types nothing";
    ASSERT_EQ(pasted.events.size(), 3u);
    const char* expected[] = {"a", "\xc3\xa9", "Q1-abc"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pasted.events[i].type, T::Text) << i;
        EXPECT_EQ(pasted.events[i].text, expected[i]) << i;
    }
    EXPECT_TRUE(translate({key(SDLK_v)}).events.empty()) << "v alone is no key of the game (its text comes apart)";
}

// The keyboard focus leaving and coming back is told once per change, beside the background's events.
TEST(DesktopInput, TheWindowsFocusIsToldOncePerChange) {
    // Repeated losses and gains must collapse into one event each. Minimising and restoring come
    // in between and must neither stand for a focus change nor disturb the remembered one, so all
    // four kinds appear once, in input order.
    const Translated run = translate({window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_FOCUS_LOST),
                                      window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_RESTORED),
                                      window(SDL_WINDOWEVENT_FOCUS_GAINED), window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    std::vector<T> types;
    for (const InputEvent& e : run.events) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<T>{T::FocusLost, T::Background, T::Foreground, T::FocusGained}));
    // A new translator counts the window as focused, so a first gain changes nothing and is not
    // told.
    EXPECT_TRUE(translate({window(SDL_WINDOWEVENT_FOCUS_GAINED)}).events.empty()) << "focused from the start";
}

// The pad's buttons are the game's (the shoulders and the guide button are not); the left stick is
// reported with y up, in noticeable steps, and once more when it comes back to rest.
TEST(DesktopInput, PadButtonsAndTheLeftStick) {
    struct Case {
        Uint8 sdl;
        fw::PadButton button;
    } cases[] = {{SDL_CONTROLLER_BUTTON_A, fw::PadButton::A},
                 {SDL_CONTROLLER_BUTTON_B, fw::PadButton::B},
                 {SDL_CONTROLLER_BUTTON_X, fw::PadButton::X},
                 {SDL_CONTROLLER_BUTTON_Y, fw::PadButton::Y},
                 {SDL_CONTROLLER_BUTTON_START, fw::PadButton::Start},
                 {SDL_CONTROLLER_BUTTON_BACK, fw::PadButton::Back},
                 {SDL_CONTROLLER_BUTTON_DPAD_UP, fw::PadButton::Up},
                 {SDL_CONTROLLER_BUTTON_DPAD_DOWN, fw::PadButton::Down},
                 {SDL_CONTROLLER_BUTTON_DPAD_LEFT, fw::PadButton::Left},
                 {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, fw::PadButton::Right}};
    for (const Case& c : cases) {
        const Translated run =
            translate({padButton(SDL_CONTROLLERBUTTONDOWN, c.sdl), padButton(SDL_CONTROLLERBUTTONUP, c.sdl)});
        ASSERT_EQ(run.events.size(), 2u) << int(c.sdl);
        EXPECT_EQ(run.events[0].type, T::ButtonDown);
        EXPECT_EQ(run.events[0].button, c.button);
        EXPECT_EQ(run.events[1].type, T::ButtonUp);
        EXPECT_EQ(run.events[1].button, c.button);
    }
    // Both presses go through one translator, and neither may yield an event.
    EXPECT_TRUE(translate({padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER),
                           padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_GUIDE)})
                    .events.empty());

    // Seven axis events must give four. 16384 gives about 0.5 and is told; 16500 differs by about
    // 0.0035 and is not. Pushing y tells both axes, then x and y return to 0 one after the other.
    // The right stick is ignored, and 500, about 0.015, is too small to leave rest.
    const Translated stick = translate(
        {padAxis(SDL_CONTROLLER_AXIS_LEFTX, 16384), padAxis(SDL_CONTROLLER_AXIS_LEFTX, 16500),    // too small a step
         padAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768), padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767),  // not the left stick
         padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0), padAxis(SDL_CONTROLLER_AXIS_LEFTY, 0),
         padAxis(SDL_CONTROLLER_AXIS_LEFTY, 500)});  // a tremble at rest
    ASSERT_EQ(stick.events.size(), 4u);
    EXPECT_NEAR(stick.events[0].point.x, 0.5f, 0.01f);
    // The untold step to 16500 must still be remembered, since it shows up as x when y moves. The
    // y value needs limiting as well as flipping: 32768 / 32767 is slightly more than 1, yet
    // exactly 1 is expected.
    EXPECT_EQ(stick.events[1].point, Vec2(16500.f / 32767.f, 1.f)) << "pushed away from the player is up";
    // Each event carries the whole stick position, so y stays at 1 when only x has returned to the
    // centre.
    EXPECT_EQ(stick.events[2].point, Vec2(0.f, 1.f));
    EXPECT_EQ(stick.events[3].point, Vec2(0.f, 0.f)) << "at rest once more";
    for (const InputEvent& e : stick.events) EXPECT_EQ(e.type, T::Stick);
}
