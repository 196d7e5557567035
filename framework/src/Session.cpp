// The application's name and the one start-up and teardown sequence.
#include "fw/Session.h"

#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Store.h"

namespace fw {

namespace {
AppInfo& installedInfo() {
    static AppInfo* info = new AppInfo();  // never destroyed: read during teardown
    return *info;
}
}  // namespace

// Assigns into the single shared instance, so references already obtained from appInfo() see the
// new values.
void setAppInfo(const AppInfo& info) { installedInfo() = info; }

const AppInfo& appInfo() { return installedInfo(); }

Session::~Session() { end(); }

// The platform is installed before the store loads, and the resource root before the application
// is made. A failed launch still leaves the session started, so end() does the full teardown.
bool Session::start(const Platform& platform, const std::string& resourceRoot, const MakeApplication& makeApp) {
    FW_ASSERT(!m_started, "a session starts once");
    m_started = true;
    m_platformName = platform.name;
    setPlatform(platform);
    Store::instance().load();
    if (!resourceRoot.empty()) setResourceRoot(resourceRoot);
    m_app.reset(makeApp ? makeApp() : nullptr);
    m_launched = m_app && m_app->run();
    if (!m_launched) warn("the application did not launch");
    return m_launched;
}

void Session::end() {
    if (!m_started) return;
    m_started = false;
    Store::instance().flushBeforeExit();  // however the run ends (quit, a signal, the script's end)
    Director::instance().reset();
    m_app.reset();
    Platform none;
    none.name = m_platformName;
    setPlatform(none);
}

}  // namespace fw
