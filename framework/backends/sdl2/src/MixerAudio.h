// Music and sound effects through SDL2_mixer (MP3, OGG, WAV).
//
// open() starts the audio device; without one (a server, a container) it returns null with the one
// warning line for the log in `warning` (it runs beside the launch, where it must not write the log),
// and the game runs silent. Effects are decoded once and kept; a file that cannot be
// loaded is named in one log line and then stays silent. The mix keeps headroom: music and effects play
// below full volume, and an effect asked for again within a few milliseconds of itself sounds once.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>

#include "fw/Audio.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace fw::sdl2 {

class MixerAudio : public AudioDevice {
public:
    static std::shared_ptr<MixerAudio> open(std::string& warning);
    ~MixerAudio() override;

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void playEffect(const std::string& file) override;
    void stopAllEffects() override;
    // Scale the mix's own levels (the headroom above stays).
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

private:
    MixerAudio() = default;
    Mix_Chunk* effect(const std::string& file);

    _Mix_Music* m_music = nullptr;
    std::map<std::string, Mix_Chunk*> m_effects;  // null: the file could not be loaded
    std::map<const Mix_Chunk*, uint32_t> m_lastStart;  // when each effect last started (SDL ticks, ms)
};

// Stands in for the sound device while it is still being opened on another thread: the first call
// waits for it, then every call goes to it (or nowhere, without a device).
class DeferredAudio : public AudioDevice {
public:
    explicit DeferredAudio(std::shared_future<std::shared_ptr<MixerAudio>> device) : m_device(std::move(device)) {}
    void playMusic(const std::string& file, bool loop) override { if (auto d = m_device.get()) d->playMusic(file, loop); }
    void stopMusic() override { if (auto d = m_device.get()) d->stopMusic(); }
    void pauseMusic() override { if (auto d = m_device.get()) d->pauseMusic(); }
    void resumeMusic() override { if (auto d = m_device.get()) d->resumeMusic(); }
    void playEffect(const std::string& file) override { if (auto d = m_device.get()) d->playEffect(file); }
    void stopAllEffects() override { if (auto d = m_device.get()) d->stopAllEffects(); }
    void setMusicVolume(float v) override { if (auto d = m_device.get()) d->setMusicVolume(v); }
    void setEffectsVolume(float v) override { if (auto d = m_device.get()) d->setEffectsVolume(v); }

private:
    std::shared_future<std::shared_ptr<MixerAudio>> m_device;
};

}  // namespace fw::sdl2
