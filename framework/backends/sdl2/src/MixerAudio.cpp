// SDL2_mixer sound (see MixerAudio.h).
#include "MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "fw/Files.h"
#include "fw/Log.h"

namespace fw::sdl2 {

namespace {

// Headroom in the mix: the sounds peak near -3 dBFS, and at these levels the music and several effects
// on top of each other still stay clear of full scale (a burst plays a pop for every bubble at once).
constexpr int kMusicVolume = MIX_MAX_VOLUME * 2 / 5;
constexpr int kEffectVolume = MIX_MAX_VOLUME * 3 / 10;
constexpr int kEffectChannels = 16;
constexpr uint32_t kSameEffectGapMs = 30;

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

}  // namespace

std::shared_ptr<MixerAudio> MixerAudio::open(std::string& warning) {
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warning = std::string("warning: no audio device (") + SDL_GetError() + "); the game runs silent";
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // WAV needs no decoder library
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        warning = std::string("warning: no audio device (") + Mix_GetError() + "); the game runs silent";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kEffectChannels);
    Mix_Volume(-1, kEffectVolume);
    Mix_VolumeMusic(kMusicVolume);
    return std::shared_ptr<MixerAudio>(new MixerAudio());
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (m_music) Mix_FreeMusic(m_music);
    for (auto& [file, chunk] : m_effects)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::playMusic(const std::string& file, bool loop) {
    stopMusic();
    std::string path = resourcePath(file);
    m_music = path.empty() ? nullptr : Mix_LoadMUS(path.c_str());
    if (!m_music) {
        fw::warn("audio: cannot play music '%s': %s", file.c_str(), path.empty() ? "refused name" : Mix_GetError());
        return;
    }
    if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0) fw::warn("audio: cannot play music '%s': %s", file.c_str(), Mix_GetError());
}

void MixerAudio::stopMusic() {
    Mix_HaltMusic();
    if (m_music) Mix_FreeMusic(m_music);
    m_music = nullptr;
}

void MixerAudio::pauseMusic() { Mix_PauseMusic(); }

void MixerAudio::resumeMusic() { Mix_ResumeMusic(); }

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

}  // namespace fw::sdl2
