// Placeholder launch until the menus engineer lands the real one.
#include "shell/AppDelegate.h"

#include "fw/Audio.h"
#include "fw/Director.h"
#include "menus/StartLayer.h"

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() { fw::Audio::shutdown(); }

bool AppDelegate::applicationDidFinishLaunching() {
    fw::Director& director = fw::Director::instance();
    director.setDesignResolution(480, 800, fw::ResolutionPolicy::ExactFit);
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);
    director.runWithScene(StartLayer::scene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() { fw::Director::instance().stopAnimation(); }
void AppDelegate::applicationWillEnterForeground() { fw::Director::instance().startAnimation(); }
