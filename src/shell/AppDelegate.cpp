/*
 * Carries the game through its life: launch prepares the director and hands it the start scene,
 * and later callbacks answer changes of the window or activity. Entering the background stops the
 * animation, returning starts it again, and both consult the same stored music switch before
 * touching the music. Losing the focus takes another path: it only asks a running level to pause.
 */
#include "shell/AppDelegate.h"

#include "bridge/AAABridge.h"
#include "fw/Audio.h"
#include "fw/Director.h"
#include "fw/Log.h"
#include "rules/AFEUserDefaultManager.h"
#include "rules/GameSettings.h"
#include "screens/ControlLayer.h"
#include "screens/GameScene.h"
#include "screens/SettingsLayer.h"
#include "screens/StartLayer.h"

namespace {
bool musicOn() { return AFEUserDefaultManager::sharedAFEUserDefaultManager()->m_musicOn; }
}  // namespace

#ifndef QV_VERSION
#error "the build names the game's version (QV_VERSION)"
#endif

fw::AppInfo AppDelegate::info() {
    fw::AppInfo info;
    info.title = "Quorvantile";
    info.name = "quorvantile";
    info.version = QV_VERSION;
    return info;
}

AppDelegate::AppDelegate() = default;
// The phone session keeps its application object for the life of the process, so there this does
// not run when the activity merely pauses.
AppDelegate::~AppDelegate() { fw::Audio::shutdown(); }

bool AppDelegate::applicationDidFinishLaunching() {
    fw::Director& director = fw::Director::instance();
    director.setDesignResolution(kDesignWidth, kDesignHeight, fw::ResolutionPolicy::ExactFit);
    director.setDisplayStats(false);
    AAABridge::startBanner();
    director.setAnimationInterval(fw::kFrameInterval);
    // Runs before the start scene is built, so the stored choices are already applied when its
    // layers initialise.
    gamesettings::applyStoredSettings();
    fw::Scene* start = StartLayer::scene();
    if (!start) {
        fw::warn("the start screen cannot be built: the game cannot start");
        return false;
    }
    director.runWithScene(start);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    fw::Director::instance().stopAnimation();
    fw::log("applicationDidEnterBackground");
    if (musicOn()) fw::Audio::pauseBackgroundMusic();
}

void AppDelegate::applicationDidLoseFocus() {
    fw::log("applicationDidLoseFocus");
    applicationPauseGame();
}

// The play scene is the running scene itself; outside a level nothing pauses.
bool AppDelegate::applicationPauseGame() {
    // The cast gives null for any other scene and for no scene at all, so both return false
    // without a call.
    auto* level = dynamic_cast<GameScene*>(fw::Director::instance().getRunningScene());
    return level && level->pauseForFocusLoss();
}

bool AppDelegate::applicationToggleFullscreen() {
    // Without fullscreen support the stored choice stays untouched and the caller learns that
    // nothing was toggled.
    if (!gamesettings::hasFullscreen()) return false;
    gamesettings::setFullscreen(!gamesettings::fullscreen());
    SettingsLayer::refreshShown();
    return true;
}

// With the pause panel up the music stays paused until the player continues.
void AppDelegate::applicationWillEnterForeground() {
    fw::Director::instance().startAnimation();
    fw::log("applicationWillEnterForeground");
    if (musicOn() && !ControlLayer::isPausePanelShown()) {
        fw::log("resuming the background music");
        fw::Audio::resumeBackgroundMusic();
    }
}
