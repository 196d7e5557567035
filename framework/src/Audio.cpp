// The audio facade: forwards to the platform's device, silent without one.
#include "fw/Audio.h"

#include <algorithm>

#include "fw/Platform.h"

namespace fw {

namespace {
// Looked up on every call and never cached, so a device the platform gains or drops later is
// noticed by the next call. Null means there is no device, and the callers below then do nothing.
AudioDevice* device() { return platform().audio.get(); }
}  // namespace

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    if (AudioDevice* d = device()) d->playMusic(file, loop);
}

void Audio::stopBackgroundMusic() {
    if (AudioDevice* d = device()) d->stopMusic();
}

void Audio::pauseBackgroundMusic() {
    if (AudioDevice* d = device()) d->pauseMusic();
}

void Audio::resumeBackgroundMusic() {
    if (AudioDevice* d = device()) d->resumeMusic();
}

void Audio::playEffect(const std::string& file) {
    if (AudioDevice* d = device()) d->playEffect(file);
}

void Audio::stopAllEffects() {
    if (AudioDevice* d = device()) d->stopAllEffects();
}

void Audio::preloadEffect(const std::string& file) {
    if (AudioDevice* d = device()) d->preloadEffect(file);
}

void Audio::setBackgroundMusicVolume(float volume) {
    // The device only gets volumes within 0 to 1: a request for 1.5 arrives as 1, and -0.2 as 0.
    if (AudioDevice* d = device()) d->setMusicVolume(std::clamp(volume, 0.f, 1.f));
}

void Audio::setEffectsVolume(float volume) {
    if (AudioDevice* d = device()) d->setEffectsVolume(std::clamp(volume, 0.f, 1.f));
}

// Drops the platform's device; later calls find null and stay silent.
void Audio::shutdown() { platform().audio.reset(); }

}  // namespace fw
