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
    // How loud the music and the effects play, from 0 (silent) to 1 (the device's full level, where every
    // device starts). A device without its own volume control ignores them.
    virtual void setMusicVolume(float volume) { (void)volume; }
    virtual void setEffectsVolume(float volume) { (void)volume; }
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
    // 0 (silent) to 1 (full); values outside are held to that range.
    static void setBackgroundMusicVolume(float volume);
    static void setEffectsVolume(float volume);
    // Releases the device (the application object's destructor calls it).
    static void shutdown();
};

}  // namespace fw
