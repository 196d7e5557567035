// Music and sound effects through SDL2_mixer (MP3, OGG, WAV).
//
// open() starts the audio device; without one (a server, a container) it writes one warning line and
// returns null, and the game runs silent. Effects are decoded once and kept; a file that cannot be
// loaded is named in one log line and then stays silent.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "fw/Audio.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace fw::sdl2 {

class MixerAudio : public AudioDevice {
public:
    static std::shared_ptr<MixerAudio> open();
    ~MixerAudio() override;

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void playEffect(const std::string& file) override;
    void stopAllEffects() override;

private:
    MixerAudio() = default;
    Mix_Chunk* effect(const std::string& file);

    _Mix_Music* m_music = nullptr;
    std::map<std::string, Mix_Chunk*> m_effects;  // null: the file could not be loaded
};

}  // namespace fw::sdl2
