// SDL2_mixer sound (see MixerAudio.h).
//
//   [device]    opening at the device's own format, closing
//   [music]     decoded whole on a helper thread, played from memory as a wave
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
// Music whose decoded samples would take more than this (about 95 s of 16-bit stereo at 44.1 kHz) is
// decoded as it plays instead of held whole.
constexpr uint32_t kMostMusicBytes = 16u << 20;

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

}  // namespace

MixerAudio::Decoded MixerAudio::decode(const std::string& path) {
    Decoded out;
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    out.samples = file ? Mix_LoadWAV_RW(file, 1) : nullptr;
    if (!out.samples) out.error = Mix_GetError();  // SDL's error is the thread's own: read it here
    return out;
}

namespace {

// A wave file in memory: its 44-byte header, then the decoded samples, read through SDL's stream calls
// so that the mixer plays it as music (its pause, volume and loop) without a copy of the samples. The
// stream owns the samples and frees them when the music is freed.
struct MemoryWave {
    uint8_t header[44];
    Mix_Chunk* samples;
    Sint64 position;
    Sint64 size() const { return Sint64(sizeof header) + Sint64(samples->alen); }
};

MemoryWave* waveOf(SDL_RWops* rw) { return static_cast<MemoryWave*>(rw->hidden.unknown.data1); }

Sint64 waveSize(SDL_RWops* rw) { return waveOf(rw)->size(); }

Sint64 waveSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    MemoryWave* w = waveOf(rw);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? w->position : w->size();
    const Sint64 to = base + offset;
    if (to < 0) return SDL_SetError("seek before the start of the music");
    w->position = std::min(to, w->size());
    return w->position;
}

size_t waveRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
    MemoryWave* w = waveOf(rw);
    if (size == 0) return 0;
    const size_t whole = std::min(count, size_t(w->size() - w->position) / size);
    size_t left = whole * size;
    auto* to = static_cast<uint8_t*>(out);
    while (left > 0) {
        const Sint64 at = w->position;
        const uint8_t* from =
            at < Sint64(sizeof w->header) ? w->header + at : w->samples->abuf + (at - Sint64(sizeof w->header));
        const size_t run = at < Sint64(sizeof w->header) ? std::min(left, size_t(Sint64(sizeof w->header) - at)) : left;
        std::memcpy(to, from, run);
        to += run;
        left -= run;
        w->position += Sint64(run);
    }
    return whole;
}

size_t waveWrite(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("the music in memory cannot be written");
    return 0;
}

int waveClose(SDL_RWops* rw) {
    MemoryWave* w = waveOf(rw);
    Mix_FreeChunk(w->samples);
    delete w;
    SDL_FreeRW(rw);
    return 0;
}

void putLittle(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = uint8_t(value >> (8 * i));
}

// The wave header for samples of the mixer's format; false for a format a wave file does not hold as it
// is (big-endian or unsigned 16-bit samples).
bool waveHeader(uint8_t (&h)[44], uint32_t bytes, int rate, Uint16 format, int channels) {
    const bool isFloat = SDL_AUDIO_ISFLOAT(format);
    const int bits = SDL_AUDIO_BITSIZE(format);
    const bool plain = bits == 8 ? !SDL_AUDIO_ISSIGNED(format) : SDL_AUDIO_ISSIGNED(format) || isFloat;
    if (SDL_AUDIO_ISBIGENDIAN(format) || !plain || (isFloat && bits != 32)) return false;
    const uint32_t block = uint32_t(channels * bits / 8);
    std::memcpy(h, "RIFF", 4);
    putLittle(h + 4, 36 + bytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLittle(h + 16, 16, 4);
    putLittle(h + 20, isFloat ? 3 : 1, 2);  // PCM or IEEE float
    putLittle(h + 22, uint32_t(channels), 2);
    putLittle(h + 24, uint32_t(rate), 4);
    putLittle(h + 28, uint32_t(rate) * block, 4);
    putLittle(h + 32, block, 2);
    putLittle(h + 34, uint32_t(bits), 2);
    std::memcpy(h + 36, "data", 4);
    putLittle(h + 40, bytes, 4);
    return true;
}

// Music that plays the decoded samples from memory; null (the samples freed) where they cannot be.
Mix_Music* musicFromMemory(Mix_Chunk* samples) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    auto* wave = new MemoryWave{{}, samples, 0};
    SDL_RWops* rw = nullptr;
    if (samples->alen <= kMostMusicBytes && Mix_QuerySpec(&rate, &format, &channels) &&
        waveHeader(wave->header, samples->alen, rate, format, channels))
        rw = SDL_AllocRW();
    if (!rw) {
        Mix_FreeChunk(samples);
        delete wave;
        return nullptr;
    }
    rw->size = waveSize;
    rw->seek = waveSeek;
    rw->read = waveRead;
    rw->write = waveWrite;
    rw->close = waveClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = wave;
    return Mix_LoadMUSType_RW(rw, MUS_WAV, 1);  // closes the stream when it fails, or when freed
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
    // The decoding (a few tens of milliseconds) runs beside the frames; the music starts at the first
    // frame after it.
    try {
        m_decoding = std::async(std::launch::async, [path]() { return decode(path); });
    } catch (const std::system_error&) {
        std::promise<Decoded> now;  // no thread to be had: decoded here
        now.set_value(decode(path));
        m_decoding = now.get_future();
    }
}

void MixerAudio::update() {
    using namespace std::chrono_literals;
    if (m_decoding.valid() && m_decoding.wait_for(0s) == std::future_status::ready) startDecodedMusic();
}

void MixerAudio::startDecodedMusic() {
    Decoded decoded = m_decoding.get();
    if (!decoded.samples) {
        fw::warn("audio: cannot play music '%s': %s", m_musicFile.c_str(), decoded.error.c_str());
        return;
    }
    m_music = musicFromMemory(decoded.samples);
    m_musicHeldWhole = m_music != nullptr;
    if (!m_music) m_music = Mix_LoadMUS(resourcePath(m_musicFile).c_str());  // decoded as it plays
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

void MixerAudio::freeMusic() {
    Mix_HaltMusic();
    if (m_music) Mix_FreeMusic(m_music);
    m_music = nullptr;
    // A decoding still running is waited for (music is rarely changed that quickly) and let go.
    if (m_decoding.valid()) {
        Decoded decoded = m_decoding.get();
        if (decoded.samples) Mix_FreeChunk(decoded.samples);
    }
}

void MixerAudio::stopMusic() {
    freeMusic();
    m_musicFile.clear();
    m_musicPaused = false;
}

void MixerAudio::pauseMusic() {
    m_musicPaused = true;
    Mix_PauseMusic();
}

void MixerAudio::resumeMusic() {
    m_musicPaused = false;
    Mix_ResumeMusic();
}

bool MixerAudio::musicPlaying() const { return m_music && Mix_PlayingMusic() && !Mix_PausedMusic(); }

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

void MixerAudio::setMusicVolume(float volume) { Mix_VolumeMusic(int(std::lround(kMusicVolume * volume))); }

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
