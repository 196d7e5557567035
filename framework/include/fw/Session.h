// The application's name and version as the framework shows them, and the one start-up and teardown
// sequence every entry point uses (the headless runner, the desktop window, the browser page, the phone
// library, the autoplayer):
//
//     start   install the platform, load the store, set the resource root, create the application and
//             launch it
//     run     the backend's own frame loop
//     end     the director's scenes, then the application, then the platform's devices (an empty
//             platform of the same name is installed)
//
// A session ends when it is destroyed, if end() was not called before.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fw/Platform.h"

namespace fw {

// What the framework names the application by. The game sets it once at start (setAppInfo), before any
// backend runs.
struct AppInfo {
    std::string title = "Application";  // for people: the window's title, messages
    std::string name = "application";   // for files: the command, the data folder, the store's key
    std::string version = "0";
    std::vector<uint8_t> iconPng;  // the window's icon, a PNG file's bytes (empty: the system's own)
};

void setAppInfo(const AppInfo& info);
const AppInfo& appInfo();

class Session {
public:
    using MakeApplication = std::function<Application*()>;

    Session() = default;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Installs `platform`, loads the store from its medium, sets the resource root (left as it is when
    // `resourceRoot` is empty), creates the application with `makeApp` and launches it. False with one
    // log line when there is no application or it did not launch; the platform stays installed until
    // end() either way.
    bool start(const Platform& platform, const std::string& resourceRoot, const MakeApplication& makeApp);
    // The teardown; a second call does nothing.
    void end();

    bool started() const { return m_started; }
    bool launched() const { return m_launched; }
    Application* application() const { return m_app.get(); }

private:
    std::unique_ptr<Application> m_app;
    std::string m_platformName;
    bool m_started = false;
    bool m_launched = false;
};

}  // namespace fw
