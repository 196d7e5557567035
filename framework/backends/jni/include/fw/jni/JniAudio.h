// Sound through the host: music and effects are played by static methods of a Java class of the host
// application (on a phone a media player for the music and a sound pool for the effects):
//
//     static void playBackgroundMusic(String path, boolean loop)
//     static void stopBackgroundMusic()
//     static void pauseBackgroundMusic()
//     static void resumeBackgroundMusic()
//     static int  playEffect(String path)
//     static void stopAllEffects()
//     static void preloadEffect(String path)
//
// Paths are the game's own resource names ("sound/shoot.mp3"). The class is found through the class
// loader kept at load time and each call runs on the calling thread's environment, as the host bridge
// does. The class and its methods are looked up on the first call: a missing class gives one log line
// and the game plays silently; a missing method gives one log line and that call is skipped from then on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fw/Audio.h"
#include "fw/HostBridge.h"

namespace fw::jni {

class HostClass;

class JniAudio : public AudioDevice {
public:
    // `className`: the host's audio class, slash name ("com/example/GameAudio").
    explicit JniAudio(std::string className);
    ~JniAudio() override;
    JniAudio(const JniAudio&) = delete;
    JniAudio& operator=(const JniAudio&) = delete;

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    // The volume setters stay the base's no-ops: the host's audio class has no volume methods, and on a
    // phone the loudness belongs to the phone's own volume keys. A volume of 0 still silences, because the
    // game switches music or effects off then.

private:
    enum Method { kPlayMusic, kStopMusic, kPauseMusic, kResumeMusic, kPlayEffect, kStopEffects, kPreload, kMethods };
    void call(Method m, const std::vector<HostArg>& args);

    std::unique_ptr<HostClass> m_host;
};

}  // namespace fw::jni
