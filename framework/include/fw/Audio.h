// Background music and sound effects.
//
// The game talks to fw::Audio; the backend's AudioDevice does the playing (SDL2_mixer, Web Audio, the
// recording device headless). Without a device every call is a silent no-op.
#pragma once

#include <string>

namespace fw {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void playEffect(const std::string& file) = 0;
    virtual void stopAllEffects() = 0;
    // Loads an effect ahead of its first play, for a device that loads asynchronously (the phone's sound
    // pool); the others need nothing.
    virtual void preloadEffect(const std::string& file) { (void)file; }
};

class Audio {
public:
    static void playBackgroundMusic(const std::string& file, bool loop);
    static void stopBackgroundMusic();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static void playEffect(const std::string& file);
    static void stopAllEffects();
    static void preloadEffect(const std::string& file);
    // Releases the device (the application object's destructor calls it).
    static void shutdown();
};

}  // namespace fw
