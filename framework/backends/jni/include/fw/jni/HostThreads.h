// What makes every native entry of the phone library safe to call from any thread of the host.
//
// A phone host usually forwards touches from its UI thread while its drawing thread renders; the game
// itself runs on one thread only. So:
//   - input (touches, the Back key, typed text) is queued under a lock of its own by whatever thread the host calls
//     from, and the renderer's thread takes it all at the start of its frame (HostInput::takeAll) and
//     hands it to the game's event queue, which no other thread touches; an input call never waits for
//     a frame to finish;
//   - every entry that touches the game itself (the directories, the surface, a frame, pause and resume,
//     whether the game has ended) holds GameLock while it runs, so no two of them ever overlap.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "fw/Platform.h"

namespace fw::jni {

// One input call of the host, as it gave it: surface pixels, origin at the top left; typed text (Text)
// as the host passed it, UTF-8.
struct HostInputEvent {
    InputEvent::Type type = InputEvent::Type::TouchDown;
    int touchId = 0;
    float x = 0, y = 0;
    std::string text;
};

class HostInput {
public:
    // Any thread.
    void push(const HostInputEvent& e);
    // Everything queued so far, oldest first (the renderer's thread, at the start of its frame).
    std::vector<HostInputEvent> takeAll();
    size_t pending();

private:
    std::mutex m_mutex;
    std::vector<HostInputEvent> m_events;
};

HostInput& hostInput();

// Held for the whole of an entry that touches the game.
class GameLock {
public:
    GameLock();
    ~GameLock();
    GameLock(const GameLock&) = delete;
    GameLock& operator=(const GameLock&) = delete;
};

}  // namespace fw::jni
