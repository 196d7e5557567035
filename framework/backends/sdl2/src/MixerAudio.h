// Music and sound effects through SDL2_mixer (MP3, OGG, WAV).
//
// open() starts the audio device at the device's own rate, sample format and channels, so the sound
// thread mixes straight into what the device plays (no conversion of every buffer); without a device
// (a server, a container) it returns null with the one warning line for the log in `warning` (it runs on
// a thread of its own, where it must not write the log), and the game runs silent. Effects are decoded
// once and kept; a file that cannot be loaded is named in one log line and then stays silent. An MP3
// piece of music plays from blocks of a third of a second decoded ahead into the mixer's format on a
// helper thread (MusicBlocks: the sound thread only copies them, and only a few are held); any other
// file SDL_mixer decodes as it plays. The mix keeps headroom:
// music and effects play below full volume, and an effect asked for again within a few milliseconds of
// itself sounds once.
//
// DeferredAudio stands in for the device while it opens: the start never waits for the sound card.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MusicBlocks.h"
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
    // Called every frame: a piece the blocks cannot decode goes to SDL_mixer (with its log line when
    // that fails too), and the blocks of a piece played to its end are let go.
    void update();
    // What the mixer runs at, for the log: "44100 Hz, 2 channels, 16-bit, 2048-frame buffers".
    const std::string& describe() const { return m_description; }
    // Whether music plays now (begun and not paused), and whether from decoded blocks; for tests.
    bool musicPlaying() const;
    bool musicInBlocks() const { return m_blocks && m_blocks->opened(); }
    const MusicBlocks* musicBlocks() const { return m_blocks.get(); }

private:
    MixerAudio() = default;
    Mix_Chunk* effect(const std::string& file);
    void startMixerMusic();  // m_musicFile through SDL_mixer's own decoding
    void dropBlocks();
    void freeMusic();

    _Mix_Music* m_music = nullptr;          // SDL_mixer's music, or
    std::unique_ptr<MusicBlocks> m_blocks;  // the music from blocks (the mixer's music hook)
    PcmFormat m_format;                     // the mixer's
    int m_musicLevel = 0;                   // the music's volume, 0-128
    std::string m_musicFile;
    bool m_musicLoop = false;
    bool m_musicPaused = false;
    std::string m_description;
    std::map<std::string, Mix_Chunk*> m_effects;       // null: the file could not be loaded
    std::map<const Mix_Chunk*, uint32_t> m_lastStart;  // when each effect last started (SDL ticks, ms)
};

// Stands in for the sound device while it opens on a thread of its own, so that no start waits for it.
// Until it is ready nothing waits: the music asked for is remembered (with its pause) and starts when the
// device is ready, at the volumes set meanwhile; an effect asked for within one frame's time before that
// plays then, an older one is dropped (it would sound out of place). update(), called once a frame, takes
// the device when it is ready. Every member is called from one thread (the game's); only the opening runs
// on another.
class DeferredAudio : public AudioDevice {
public:
    using Clock = std::chrono::steady_clock;
    // What the opening gives: the device, or null with the warning; `update` is the device's own step
    // once a frame, if it has one; `note` a line for the log about the device.
    struct Opened {
        std::shared_ptr<AudioDevice> device;
        std::function<void()> update;
        std::string warning;
        std::string note;
    };
    // `now` is the clock the effects' ages are read from (tests set their own).
    explicit DeferredAudio(std::function<Clock::time_point()> now = Clock::now) : m_now(std::move(now)) {}
    ~DeferredAudio() override { close(); }

    // Starts opening: `open` runs on a thread of its own.
    void open(std::function<Opened()> open);
    // Takes the device once the opening finished, writes its warning or note to the log and hands it
    // what was asked for meanwhile; afterwards, the device's own step. True in the call that found the
    // opening finished.
    bool update();
    // Whether the opening finished (with a device or without).
    bool ready() const { return m_ready; }
    const std::shared_ptr<AudioDevice>& device() const { return m_device; }
    // Waits for an opening still running, then lets the device go.
    void close();

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

private:
    void handOver();

    std::function<Clock::time_point()> m_now;
    std::future<Opened> m_opening;
    std::shared_ptr<AudioDevice> m_device;
    std::function<void()> m_deviceUpdate;
    bool m_ready = false;
    // Asked for before the device was ready.
    std::string m_musicFile;  // empty: no music
    bool m_musicLoop = false;
    bool m_musicPaused = false;
    std::vector<std::pair<std::string, Clock::time_point>> m_effects;
    float m_musicVolume = -1;  // below 0: not set
    float m_effectsVolume = -1;
};

}  // namespace fw::sdl2
