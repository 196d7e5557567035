// The installed platform, the event queue and the application object.
#include "fw/Platform.h"

#include "fw/Audio.h"
#include "fw/Log.h"

namespace fw {

namespace {
Platform& installed() {
    static Platform* p = new Platform();  // never destroyed: devices may be used during teardown
    return *p;
}
Application* g_application = nullptr;
}  // namespace

void setPlatform(const Platform& p) { installed() = p; }

Platform& platform() { return installed(); }

EventQueue& eventQueue() {
    static EventQueue* q = new EventQueue();
    return *q;
}

Application::Application() {
    FW_ASSERT(g_application == nullptr, "only one application object");
    g_application = this;
}

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::instance() { return g_application; }

bool Application::run() { return applicationDidFinishLaunching(); }

}  // namespace fw
