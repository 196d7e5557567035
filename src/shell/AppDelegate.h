// The game's application object: launch, entering the background, returning to the foreground.
#pragma once

#include "fw/Platform.h"
#include "fw/Session.h"

class AppDelegate : public fw::Application {
public:
    static constexpr float kDesignWidth = 480.f;
    static constexpr float kDesignHeight = 800.f;

    // The game's name and version as the framework shows them (window title, data folder, messages).
    static fw::AppInfo info();

    AppDelegate();
    ~AppDelegate() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // A level being played pauses when the window loses the focus (its return does not resume it).
    void applicationDidLoseFocus() override;
    bool applicationPauseGame() override;
    // F11: the window's fullscreen through the settings, so the stored choice and an open panel follow.
    bool applicationToggleFullscreen() override;
};
