// The installed platform, the event queue and the application object.
#include "fw/Platform.h"

#include <chrono>
#include <cmath>

#include "fw/Audio.h"
#include "fw/Log.h"
#include "fw/Texture.h"

namespace fw {

namespace {
Platform& installed() {
    static Platform* p = new Platform();  // never destroyed: devices may be used during teardown
    return *p;
}
Application* g_application = nullptr;
}  // namespace

namespace {
int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

RealClock::RealClock() : m_startNanoseconds(steadyNanoseconds()) {}

// The subtraction is done on integers and only the difference becomes a double, so a large steady
// clock reading costs no precision. The result counts from construction.
double RealClock::monotonicSeconds() const { return double(steadyNanoseconds() - m_startNanoseconds) * 1e-9; }

double RealClock::wallSeconds() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Assigns over the one installed object, so references handed out earlier by platform() stay valid
// and see the new contents. The texture cache keeps its own decoding setting and has to be told on
// each change.
void setPlatform(const Platform& p) {
    installed() = p;
    TextureCache::instance().setDecodeOnUse(p.decodePicturesOnUse);
}

Platform& platform() { return installed(); }

EventQueue& eventQueue() {
    static EventQueue* q = new EventQueue();
    return *q;
}

Application::Application() {
    FW_ASSERT(g_application == nullptr, "only one application object");
    g_application = this;
}

// Clears the pointer only if it still names this object, so instance() does not return a destroyed
// application.
Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::instance() { return g_application; }

bool Application::run() { return applicationDidFinishLaunching(); }

uint32_t seedFromWallSeconds(double seconds) {
    if (!(seconds >= 0) || std::isinf(seconds)) return 0;
    // fmod keeps the value below 2^32 before any conversion (a double past 2^64 has no integer type).
    return uint32_t(std::fmod(std::floor(seconds), 4294967296.0));
}

}  // namespace fw
