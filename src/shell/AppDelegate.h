// The game's application object: launch, entering the background, returning to the foreground.
#pragma once

#include "fw/Platform.h"

class AppDelegate : public fw::Application {
public:
    AppDelegate();
    ~AppDelegate() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
