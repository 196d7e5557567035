// The host's input queue and the lock of the entries that touch the game (see fw/jni/HostThreads.h).
#include "fw/jni/HostThreads.h"

namespace fw::jni {

namespace {
// Never destroyed: a host thread may still call in while the process ends. Recursive: a call into the
// host made during a frame may come straight back into an entry on the same thread.
std::recursive_mutex& gameMutex() {
    static auto* m = new std::recursive_mutex();
    return *m;
}
}  // namespace

void HostInput::push(const HostInputEvent& e) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(e);
}

std::vector<HostInputEvent> HostInput::takeAll() {
    std::vector<HostInputEvent> out;
    std::lock_guard<std::mutex> lock(m_mutex);
    out.swap(m_events);
    return out;
}

size_t HostInput::pending() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

HostInput& hostInput() {
    static auto* input = new HostInput();
    return *input;
}

GameLock::GameLock() { gameMutex().lock(); }
GameLock::~GameLock() { gameMutex().unlock(); }

}  // namespace fw::jni
