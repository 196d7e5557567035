/*
 * Turns the player's volume, fullscreen and calm-effects choices into store entries and calls to
 * the audio device and the window. A volume is read from two places: the on/off flag held by
 * AFEUserDefaultManager and a level in the store, so a reported 0 comes from the flag and the
 * setters store no 0. The volume setters round first, then store the level and tell the device,
 * then change the flag if it differs.
 */
#include "progress/GameSettings.h"

#include <algorithm>

#include "fw/Audio.h"
#include "fw/Director.h"
#include "fw/Platform.h"
#include "fw/Store.h"
#include "progress/AFEUserDefaultManager.h"

namespace gamesettings {

const char* const kMusicVolumeKey = "musicvolume";
const char* const kEffectsVolumeKey = "soundvolume";
const char* const kFullscreenKey = "fullscreen";
const char* const kCalmEffectsKey = "calmeffects";

namespace {

AFEUserDefaultManager* switches() { return AFEUserDefaultManager::sharedAFEUserDefaultManager(); }

int storedLevel(const char* key) { return heldVolume(fw::Store::instance().getInt(key, kFullVolume)); }

int nearestStep(int percent) {
    // Clamping first bounds the result to 0 to 100. Adding half a step makes the integer division
    // round to the nearest: 44 gives 40, 45 gives 50, and 1 to 4 give 0, which the setters treat
    // as switching off.
    const int clamped = std::clamp(percent, 0, kFullVolume);
    return (clamped + kVolumeStep / 2) / kVolumeStep * kVolumeStep;
}

float deviceLevel(int percent) { return float(percent) / float(kFullVolume); }

void storeLevel(const char* key, int percent) {
    fw::Store& store = fw::Store::instance();
    store.setInt(key, percent);
    store.flush();
}

void storeSwitch(const char* key, bool on) {
    fw::Store& store = fw::Store::instance();
    store.setBool(key, on);
    store.flush();
}

}  // namespace

int heldVolume(int stored) {
    // A stored 0 or 35 reads as 100, so a switch that is on cannot show as volume 0.
    if (stored < kVolumeStep || stored > kFullVolume || stored % kVolumeStep != 0) return kFullVolume;
    return stored;
}

int musicVolume() { return switches()->m_musicOn ? storedLevel(kMusicVolumeKey) : 0; }
int effectsVolume() { return switches()->m_soundOn ? storedLevel(kEffectsVolumeKey) : 0; }

bool setMusicVolume(int percent) {
    const int level = nearestStep(percent);
    // Taken before saveSoundSetting overwrites the flag; the comparison below and the return value
    // both need the old state.
    const bool wasOn = switches()->m_musicOn;
    if (level > 0) {
        storeLevel(kMusicVolumeKey, level);
        fw::Audio::setBackgroundMusicVolume(deviceLevel(level));
    }
    // The other flag is passed unchanged, so saveSoundSetting writes only the music key.
    if ((level > 0) != wasOn) switches()->saveSoundSetting(switches()->m_soundOn, level > 0);
    return (level > 0) != wasOn;
}

bool setEffectsVolume(int percent) {
    const int level = nearestStep(percent);
    const bool wasOn = switches()->m_soundOn;
    if (level > 0) {
        storeLevel(kEffectsVolumeKey, level);
        fw::Audio::setEffectsVolume(deviceLevel(level));
    }
    if ((level > 0) != wasOn) switches()->saveSoundSetting(level > 0, switches()->m_musicOn);
    return (level > 0) != wasOn;
}

bool calmEffects() { return fw::Store::instance().getBool(kCalmEffectsKey, false); }
void setCalmEffects(bool calm) { storeSwitch(kCalmEffectsKey, calm); }

bool hasFullscreen() {
    const fw::Platform& p = fw::platform();
    // Both hooks must be set, the one that asks and the one that changes; callers check this
    // before using either.
    return p.isFullscreen && p.setFullscreen;
}

bool fullscreen() { return hasFullscreen() && fw::platform().isFullscreen(); }

void setFullscreen(bool on) {
    if (!hasFullscreen()) return;
    fw::platform().setFullscreen(on);
    storeSwitch(kFullscreenKey, on);
}

void applyStoredSettings() {
    // Read without regard to the switches, so a device that starts muted already has the right
    // level when sound or music is turned on later.
    const int music = storedLevel(kMusicVolumeKey);
    const int effects = storedLevel(kEffectsVolumeKey);
    if (music < kFullVolume) fw::Audio::setBackgroundMusicVolume(deviceLevel(music));
    if (effects < kFullVolume) fw::Audio::setEffectsVolume(deviceLevel(effects));
    if (!hasFullscreen() || !fw::Store::instance().getBool(kFullscreenKey, false)) return;
    // At the first frame, on the thread that runs the frames (the desktop launches beside its window).
    static const int kFullscreenTimer = 0;
    fw::CallbackKey key;
    // The address of the static identifies this timer, and being static it stays valid after this
    // function returns.
    key.target = &kFullscreenTimer;
    fw::Director::instance().scheduler().scheduleOnce(
        key,
        [](float) {
            // Asked again when the timer runs, since the window may have become fullscreen in the
            // meantime.
            if (hasFullscreen() && !fw::platform().isFullscreen()) fw::platform().setFullscreen(true);
        },
        0.f);
}

float winStarStartScale() { return calmEffects() ? std::min(kStarStartScale, kCalmStarStartScale) : kStarStartScale; }

bool ceilingTrembles() { return !calmEffects(); }

}  // namespace gamesettings
