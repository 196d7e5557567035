// Music and sound effects through Web Audio (see WebAudio.cpp for the page's side).
#pragma once

#include <string>

#include "fw/Audio.h"

namespace fw::web {

// Files are resource paths ("sound/buttonsnd.mp3"); the browser decodes them (MP3 included) from the
// packed resources. A file that is missing or cannot be decoded gets one log line and stays silent.
class WebAudio : public AudioDevice {
public:
    WebAudio();  // after the resource root is set
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;
};

}  // namespace fw::web
