// The seam between the framework core and a backend, and the application base class.
//
// A backend (headless, sdl2, web, the phone) fills one Platform: the surface size, the clock, the
// renderer, the audio device, the store medium and the host bridge; it feeds input as plain events into
// the event queue and calls Director::mainLoop() once per frame. Nothing in the core talks to a platform
// API directly.
//
// Time: the frame time is fixed at 1/60 s. The clock's monotonic time is what game code reads for
// differences (the touch guard); its wall clock is what seeds the random generator. The headless clock
// advances exactly 1/60 s per frame and its wall clock starts at a settable instant.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "fw/Touch.h"
#include "fw/Types.h"
#include "fw/Viewport.h"

namespace fw {

class Renderer;
class AudioDevice;
class StoreMedium;
class HostBridge;
class Clipboard;
class Documents;

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since a fixed origin (the start of the program for real clocks).
    virtual double monotonicSeconds() const = 0;
    // Seconds since the epoch.
    virtual double wallSeconds() const = 0;
    // Called by the director at the end of every frame (the virtual clock steps here).
    virtual void frameDone() {}
};

// A generator seed from wall-clock seconds: the whole seconds modulo 2^32, as unsigned(seconds) gives for
// the values it is defined for; 0 for negative, NaN or infinite ones, nothing undefined for any value.
uint32_t seedFromWallSeconds(double seconds);

// The clock the headless backend and tests use: exactly one frame interval (1/60 s) per frame.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double wallStart = 1700000000.0) : m_wallStart(wallStart) {}
    double monotonicSeconds() const override { return double(m_frames) / kFramesPerSecond; }
    double wallSeconds() const override { return m_wallStart + double(m_frames) / kFramesPerSecond; }
    void frameDone() override { ++m_frames; }
    uint64_t frames() const { return m_frames; }
    void setWallStart(double s) { m_wallStart = s; }

private:
    double m_wallStart;
    uint64_t m_frames = 0;
};

// The clock of every platform that is not virtual: monotonic time since the clock was made and the
// system's wall clock.
class RealClock : public Clock {
public:
    RealClock();
    double monotonicSeconds() const override;
    double wallSeconds() const override;

private:
    int64_t m_startNanoseconds;
};

// Input and lifecycle as data, queued for the start of the next frame. KeyDown and KeyUp carry a key
// (Escape down is also the Back key); Wheel carries the point under the pointer and the notches turned
// (positive away from the player, "up"); ButtonDown and ButtonUp a game pad's button; Stick the left
// stick's position in `point` (x right, y up, each -1..1). FocusLost and FocusGained: the window or page
// lost or regained the keyboard focus (it may still be seen). Text carries typed text in `text` (UTF-8),
// for an open text field.
struct InputEvent {
    enum class Type {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        Back,
        Background,
        Foreground,
        Quit,
        KeyDown,
        KeyUp,
        Wheel,
        ButtonDown,
        ButtonUp,
        Stick,
        FocusLost,
        FocusGained,
        Fullscreen,
        Text
    };
    Type type = Type::TouchDown;
    Vec2 point;  // design points, origin lower left
    int touchId = 0;
    Key key = Key::Left;
    float notches = 0.f;
    PadButton button = PadButton::A;
    std::string text;
};

class EventQueue {
public:
    void push(const InputEvent& e) { m_events.push_back(e); }
    bool pop(InputEvent& e) {
        if (m_events.empty()) return false;
        e = m_events.front();
        m_events.pop_front();
        return true;
    }
    bool empty() const { return m_events.empty(); }
    void clear() { m_events.clear(); }

private:
    std::deque<InputEvent> m_events;
};

struct Platform {
    std::string name;                // "headless", "sdl2", "web", "android"
    Size surfaceSize{480.f, 800.f};  // pixels of the drawing surface
    // How the design fills that surface (fw/Viewport.h): false keeps its shape, scaled uniformly and
    // centred between bands; true stretches it over every pixel (the phone's exact fit).
    bool stretch = false;
    // Pixels along the surface's edges the design keeps clear of (a phone's system bars and cut-outs).
    Insets insets;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Renderer> renderer;        // may be null: nothing is drawn
    std::shared_ptr<AudioDevice> audio;        // may be null: silent
    std::shared_ptr<StoreMedium> storeMedium;  // may be null: the store lives in memory only
    std::shared_ptr<HostBridge> hostBridge;    // may be null: host calls are a logged no-op
    std::shared_ptr<Clipboard> clipboard;      // may be null: the platform has no clipboard (fw/Clipboard.h)
    std::shared_ptr<Documents> documents;      // may be null: nothing of the player's is kept (fw/Documents.h)
    // Whether typed text arrives (InputEvent::Type::Text): a keyboard's (the phone's through its host), or
    // a script's; where none arrives a game asks nothing to be typed.
    bool typesText = false;
    // The renderer keeps its own copy of every texture it draws (a GPU): pictures loaded from files are
    // decoded when first drawn and let go after the upload (TextureCache::setDecodeOnUse).
    bool decodePicturesOnUse = false;
    // The window's fullscreen switch, where the platform has a window of its own (the desktop); both null
    // elsewhere (the settings then offer no such switch).
    std::function<bool()> isFullscreen;
    std::function<void(bool)> setFullscreen;
};

// Installs the backend's platform; the framework's singletons (director, audio, store, bridge, texture
// cache) use it.
void setPlatform(const Platform& platform);
Platform& platform();
EventQueue& eventQueue();

// The game's application object. The backend creates it once and calls run(), which makes the framework
// call applicationDidFinishLaunching(); entering the background and returning to the foreground arrive
// as queued lifecycle events, and so do the loss and return of the keyboard focus.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* instance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The window or page lost / regained the keyboard focus (every held key has been let go already).
    virtual void applicationDidLoseFocus() {}
    virtual void applicationDidGainFocus() {}
    // Pauses the game being played, as its own pause button would; true when this paused it, false when
    // nothing is being played or it is paused already (the pad's Start then presses as A).
    virtual bool applicationPauseGame() { return false; }
    // The fullscreen key (F11 on the desktop): true when the application switched it itself (and kept
    // the choice), false to let the director switch the platform's window as it is.
    virtual bool applicationToggleFullscreen() { return false; }

    // Launches (calls applicationDidFinishLaunching). Returns its result.
    bool run();
};

}  // namespace fw
