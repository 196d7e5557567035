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

namespace fw {

class Renderer;
class AudioDevice;
class StoreMedium;
class HostBridge;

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
// (positive away from the player, "up").
struct InputEvent {
    enum class Type { TouchDown, TouchMove, TouchUp, TouchCancel, Back, Background, Foreground, Quit, KeyDown,
                      KeyUp, Wheel };
    Type type = Type::TouchDown;
    Vec2 point;  // design points, origin lower left
    int touchId = 0;
    Key key = Key::Left;
    float notches = 0.f;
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
    std::string name;                   // "headless", "sdl2", "web", "android"
    Size surfaceSize{480.f, 800.f};     // pixels of the drawing surface
    // How the design fills that surface (fw/Viewport.h): false keeps its shape, scaled uniformly and
    // centred between bands; true stretches it over every pixel (the phone's exact fit).
    bool stretch = false;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Renderer> renderer;        // may be null: nothing is drawn
    std::shared_ptr<AudioDevice> audio;        // may be null: silent
    std::shared_ptr<StoreMedium> storeMedium;  // may be null: the store lives in memory only
    std::shared_ptr<HostBridge> hostBridge;    // may be null: host calls are a logged no-op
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
// as queued lifecycle events.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* instance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Launches (calls applicationDidFinishLaunching). Returns its result.
    bool run();
};

}  // namespace fw
