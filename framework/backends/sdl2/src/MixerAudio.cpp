// SDL2_mixer sound (see MixerAudio.h).
//
//   [device]    opening at the device's own format, closing
//   [music]     decoded in blocks on a helper thread (MusicBlocks), or by SDL_mixer as it plays
//   [effects]   decoded once, the same effect at once sounds once
//   [deferred]  the stand-in while the device opens
#include "MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Types.h"

namespace fw::sdl2 {

namespace {

// Headroom in the mix: the sounds peak near -3 dBFS, and at these levels the music and several effects
// on top of each other still stay clear of full scale (a burst plays a pop for every bubble at once).
constexpr int kMusicVolume = MIX_MAX_VOLUME * 2 / 5;
constexpr int kEffectVolume = MIX_MAX_VOLUME * 3 / 10;
constexpr int kEffectChannels = 16;
constexpr uint32_t kSameEffectGapMs = 30;
// Frames of the device's buffer: about 45 ms, the most an effect starts after it is asked for. The sound
// thread wakes about 22 times a second (half as often as with 1024, at half the cost).
constexpr int kBufferFrames = 2048;

// ----- [device]

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card the ALSA library prints lines of its own to the terminal while SDL looks for a
// device; the game's one warning already says what matters (with SDL's reason). Its messages are
// dropped: SDL loads the very same library, so the handler set here is the one it reports through. The
// library stays loaded for as long as the process runs.
void quietAlsa() {
#if defined(__linux__)
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* alsa = SDL_LoadObject("libasound.so.2");
    if (!alsa) {
        SDL_ClearError();  // no ALSA: nothing would print
        return;
    }
    if (auto set = reinterpret_cast<SetHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler")))
        set(&dropAlsaMessage);
#endif
}

// The default output's own rate, sample format and channels (at most two: the sounds are mono or stereo),
// where the audio driver can tell them; otherwise 44.1 kHz, 16-bit, stereo.
SDL_AudioSpec deviceFormat() {
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
#if SDL_VERSION_ATLEAST(2, 24, 0)
    SDL_AudioSpec native{};
    if (SDL_GetDefaultAudioInfo(nullptr, &native, 0) == 0) {
        if (native.freq > 0) wanted.freq = native.freq;
        if (native.format != 0) wanted.format = native.format;
        if (native.channels > 0) wanted.channels = std::min<Uint8>(native.channels, 2);
    } else {
        SDL_ClearError();  // a driver that cannot tell (the dummy or disk one): the defaults
    }
#endif
    return wanted;
}

std::string formatName(Uint16 format) {
    const std::string kind = SDL_AUDIO_ISFLOAT(format) ? "float" : SDL_AUDIO_ISSIGNED(format) ? "signed" : "unsigned";
    return std::to_string(SDL_AUDIO_BITSIZE(format)) + "-bit " + kind;
}

// ----- [music]

// Opens a piece for the blocks, on their helper thread: an MP3 file is read whole (it stays compressed)
// and decoded as the blocks are filled. Null with the reason for anything else.
std::unique_ptr<MusicReader> openMusicFile(const std::string& path, const PcmFormat& to, bool loop,
                                           std::string& error) {
    size_t size = 0;
    void* data = SDL_LoadFile(path.c_str(), &size);
    if (!data) {
        error = SDL_GetError();  // the thread's own error: read here
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    SDL_free(data);
    if (!Mp3Source::looksLikeMp3(bytes)) {
        error = "not an MP3 file";
        return nullptr;
    }
    std::unique_ptr<Mp3Source> source = Mp3Source::open(std::move(bytes), error);
    return source ? MusicReader::open(std::move(source), to, loop, error) : nullptr;
}

}  // namespace

std::shared_ptr<MixerAudio> MixerAudio::open(std::string& warning) {
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warning = std::string("warning: no audio device (") + SDL_GetError() + "); the game runs silent";
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // WAV needs no decoder library
    const SDL_AudioSpec want = deviceFormat();
    // Whatever the device takes is what the mixer mixes in: SDL converts nothing on the way out.
    if (Mix_OpenAudioDevice(want.freq, want.format, want.channels, kBufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_ANY_CHANGE) != 0) {
        warning = std::string("warning: no audio device (") + Mix_GetError() + "); the game runs silent";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kEffectChannels);
    Mix_Volume(-1, kEffectVolume);
    Mix_VolumeMusic(kMusicVolume);
    std::shared_ptr<MixerAudio> audio(new MixerAudio());
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    audio->m_format = PcmFormat{rate, format, channels};
    audio->m_musicLevel = kMusicVolume;
    const char* driver = SDL_GetCurrentAudioDriver();
    audio->m_description = std::string(driver ? driver : "?") + ", " + std::to_string(rate) + " Hz, " +
                           std::to_string(channels) + " channels, " + formatName(format) + " samples, " +
                           std::to_string(kBufferFrames) + "-frame buffers";
    return audio;
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& [file, chunk] : m_effects)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ----- [music]

void MixerAudio::playMusic(const std::string& file, bool loop) {
    stopMusic();
    std::string path = resourcePath(file);
    if (path.empty()) {
        fw::warn("audio: cannot play music '%s': refused name", file.c_str());
        return;
    }
    m_musicFile = file;
    m_musicLoop = loop;
    m_musicPaused = false;
    // The file is opened and its first blocks decoded beside the frames (a few milliseconds); the music
    // begins with the first sound buffer after that, at its first sample.
    try {
        m_blocks = std::make_unique<MusicBlocks>(path, m_format, loop, &openMusicFile);
    } catch (const std::system_error&) {
        m_blocks.reset();  // no thread to be had: SDL_mixer decodes it as it plays
        startMixerMusic();
        return;
    }
    m_blocks->setVolume(m_musicLevel);
    Mix_HookMusic(&MusicBlocks::mix, m_blocks.get());
}

void MixerAudio::update() {
    if (!m_blocks) return;
    if (m_blocks->failed()) {
        const bool opened = m_blocks->opened();
        const std::string error = m_blocks->error();
        dropBlocks();
        if (opened)
            fw::warn("audio: music '%s' stopped: %s", m_musicFile.c_str(), error.c_str());
        else
            startMixerMusic();  // not a file the blocks decode: SDL_mixer plays it
        return;
    }
    if (m_blocks->finished()) dropBlocks();  // a piece played once, to its end
}

void MixerAudio::startMixerMusic() {
    m_music = Mix_LoadMUS(resourcePath(m_musicFile).c_str());
    if (!m_music) {
        fw::warn("audio: cannot play music '%s': %s", m_musicFile.c_str(), Mix_GetError());
        return;
    }
    if (Mix_PlayMusic(m_music, m_musicLoop ? -1 : 1) != 0) {
        fw::warn("audio: cannot play music '%s': %s", m_musicFile.c_str(), Mix_GetError());
        return;
    }
    if (m_musicPaused) Mix_PauseMusic();
}

void MixerAudio::dropBlocks() {
    if (!m_blocks) return;
    Mix_HookMusic(nullptr, nullptr);  // under the mixer's lock: the sound thread is done with the blocks
    m_blocks.reset();                 // waits for the block being decoded
}

void MixerAudio::freeMusic() {
    dropBlocks();
    Mix_HaltMusic();
    if (m_music) Mix_FreeMusic(m_music);
    m_music = nullptr;
}

void MixerAudio::stopMusic() {
    freeMusic();
    m_musicFile.clear();
    m_musicPaused = false;
}

void MixerAudio::pauseMusic() {
    m_musicPaused = true;
    if (m_blocks) m_blocks->setPaused(true);
    Mix_PauseMusic();
}

void MixerAudio::resumeMusic() {
    m_musicPaused = false;
    if (m_blocks) m_blocks->setPaused(false);
    Mix_ResumeMusic();
}

bool MixerAudio::musicPlaying() const {
    if (m_blocks) return m_blocks->started() && !m_musicPaused && !m_blocks->finished();
    return m_music && Mix_PlayingMusic() && !Mix_PausedMusic();
}

// ----- [effects]

Mix_Chunk* MixerAudio::effect(const std::string& file) {
    auto it = m_effects.find(file);
    if (it != m_effects.end()) return it->second;
    std::string path = resourcePath(file);
    Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
    if (!chunk)
        fw::warn("audio: cannot load effect '%s': %s", file.c_str(), path.empty() ? "refused name" : Mix_GetError());
    m_effects[file] = chunk;
    return chunk;
}

void MixerAudio::playEffect(const std::string& file) {
    Mix_Chunk* chunk = effect(file);
    if (!chunk) return;
    // The same effect asked for again at once (a burst sounds one note for each of its bubbles) would
    // only add up in phase with itself: louder, up to clipping, and no richer. It sounds once.
    const uint32_t now = SDL_GetTicks();
    auto last = m_lastStart.find(chunk);
    if (last != m_lastStart.end() && now - last->second < kSameEffectGapMs) return;
    m_lastStart[chunk] = now;
    // Every channel busy: the effect is dropped, as a crowded mixer would.
    Mix_PlayChannel(-1, chunk, 0);
}

void MixerAudio::stopAllEffects() { Mix_HaltChannel(-1); }

void MixerAudio::setMusicVolume(float volume) {
    m_musicLevel = int(std::lround(kMusicVolume * volume));
    Mix_VolumeMusic(m_musicLevel);
    if (m_blocks) m_blocks->setVolume(m_musicLevel);
}

void MixerAudio::setEffectsVolume(float volume) { Mix_Volume(-1, int(std::lround(kEffectVolume * volume))); }

// ----- [deferred]

namespace {
// An effect asked for longer ago than one frame when the device becomes ready is dropped.
constexpr auto kLatestEffect =
    std::chrono::duration_cast<DeferredAudio::Clock::duration>(std::chrono::duration<double>(kFrameInterval));
}  // namespace

void DeferredAudio::open(std::function<Opened()> open) {
    FW_ASSERT(!m_opening.valid() && !m_ready, "the sound device is opened once");
    try {
        m_opening = std::async(std::launch::async, open);
    } catch (const std::system_error&) {
        std::promise<Opened> now;  // no thread to be had: opened here
        now.set_value(open());
        m_opening = now.get_future();
    }
}

bool DeferredAudio::update() {
    using namespace std::chrono_literals;
    if (m_ready) {
        if (m_deviceUpdate) m_deviceUpdate();
        return false;
    }
    if (!m_opening.valid() || m_opening.wait_for(0s) != std::future_status::ready) return false;
    Opened opened = m_opening.get();
    m_ready = true;
    m_device = std::move(opened.device);
    m_deviceUpdate = m_device ? std::move(opened.update) : nullptr;
    if (!opened.warning.empty()) fw::warn("%s", opened.warning.c_str());
    if (!opened.note.empty()) fw::log("%s", opened.note.c_str());
    handOver();
    if (m_deviceUpdate) m_deviceUpdate();
    return true;
}

void DeferredAudio::handOver() {
    if (m_device) {
        // The volumes first: the music and the effects handed over start at the levels set meanwhile.
        if (m_musicVolume >= 0) m_device->setMusicVolume(m_musicVolume);
        if (m_effectsVolume >= 0) m_device->setEffectsVolume(m_effectsVolume);
        if (!m_musicFile.empty()) {
            m_device->playMusic(m_musicFile, m_musicLoop);
            if (m_musicPaused) m_device->pauseMusic();
        }
        const Clock::time_point now = m_now();
        for (const auto& [file, at] : m_effects)
            if (now - at <= kLatestEffect) m_device->playEffect(file);
    }
    m_musicFile.clear();
    m_effects.clear();
}

void DeferredAudio::close() {
    if (m_opening.valid()) m_opening.get();  // the device it opened is let go with it
    m_ready = true;
    m_deviceUpdate = nullptr;
    m_device.reset();
    m_musicFile.clear();
    m_effects.clear();
}

void DeferredAudio::playMusic(const std::string& file, bool loop) {
    if (m_ready) {
        if (m_device) m_device->playMusic(file, loop);
        return;
    }
    m_musicFile = file;
    m_musicLoop = loop;
    m_musicPaused = false;
}

void DeferredAudio::stopMusic() {
    if (m_ready) {
        if (m_device) m_device->stopMusic();
        return;
    }
    m_musicFile.clear();
    m_musicPaused = false;
}

void DeferredAudio::pauseMusic() {
    if (m_ready) {
        if (m_device) m_device->pauseMusic();
        return;
    }
    m_musicPaused = true;
}

void DeferredAudio::resumeMusic() {
    if (m_ready) {
        if (m_device) m_device->resumeMusic();
        return;
    }
    m_musicPaused = false;
}

void DeferredAudio::playEffect(const std::string& file) {
    if (m_ready) {
        if (m_device) m_device->playEffect(file);
        return;
    }
    // Only the ones of the last frame can still play: the older ones are let go as they come.
    const Clock::time_point now = m_now();
    m_effects.erase(std::remove_if(m_effects.begin(), m_effects.end(),
                                   [&](const auto& e) { return now - e.second > kLatestEffect; }),
                    m_effects.end());
    m_effects.emplace_back(file, now);
}

void DeferredAudio::stopAllEffects() {
    if (m_ready) {
        if (m_device) m_device->stopAllEffects();
        return;
    }
    m_effects.clear();
}

void DeferredAudio::preloadEffect(const std::string& file) {
    if (m_ready && m_device) m_device->preloadEffect(file);
}

void DeferredAudio::setMusicVolume(float volume) {
    if (m_ready) {
        if (m_device) m_device->setMusicVolume(volume);
        return;
    }
    m_musicVolume = volume;
}

void DeferredAudio::setEffectsVolume(float volume) {
    if (m_ready) {
        if (m_device) m_device->setEffectsVolume(volume);
        return;
    }
    m_effectsVolume = volume;
}

}  // namespace fw::sdl2
