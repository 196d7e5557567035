// The recording devices: audio, host bridge and renderer that keep what the game asked of them, so the
// automation state and the tests can see it.
//
// Each record carries the frame it happened on (the director's frame count at the call). The audio
// device and the host bridge can forward to a real device behind them (the desktop plays its sound through
// SDL2_mixer and still records), or stand alone (headless: nothing is played, every host call succeeds).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fw/Audio.h"
#include "fw/Clipboard.h"
#include "fw/DrawList.h"
#include "fw/HostBridge.h"
#include "fw/Ref.h"
#include "fw/Texture.h"

namespace fw::automation {

struct AudioRecord {
    uint64_t frame = 0;
    std::string op;     // playMusic stopMusic pauseMusic resumeMusic playEffect stopAllEffects musicVolume
                        // effectsVolume
    std::string file;   // playMusic, playEffect
    bool loop = false;  // playMusic
    float volume = 1;   // musicVolume, effectsVolume: 0 to 1
};

class RecordingAudio : public AudioDevice {
public:
    explicit RecordingAudio(std::shared_ptr<AudioDevice> forwardTo = nullptr) : m_forward(std::move(forwardTo)) {}
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

    const std::vector<AudioRecord>& records() const { return m_records; }
    void clear() { m_records.clear(); }
    // [{frame, op, file?, loop?, volume?}]
    std::string toJson() const;

private:
    void record(const char* op, const std::string& file = {}, bool loop = false, float volume = 1);
    std::shared_ptr<AudioDevice> m_forward;
    std::vector<AudioRecord> m_records;
};

struct BridgeRecord {
    uint64_t frame = 0;
    std::string className;
    std::string call;  // the Java method name
    std::string signature;
    std::vector<HostArg> args;
};

class RecordingHostBridge : public HostBridge {
public:
    // Without a bridge behind it every call succeeds; with one, its answer is returned.
    explicit RecordingHostBridge(std::shared_ptr<HostBridge> forwardTo = nullptr) : m_forward(std::move(forwardTo)) {}
    bool callStaticVoid(const std::string& className, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args) override;
    // The bridge behind it answers; standing alone it answers what it was told (a phone host unless
    // setOffers said otherwise, so a headless run can play a desktop or a browser).
    HostOffers offers() const override { return m_forward ? m_forward->offers() : m_offers; }
    void setOffers(const HostOffers& offers) { m_offers = offers; }

    const std::vector<BridgeRecord>& records() const { return m_records; }
    void clear() { m_records.clear(); }
    // [{frame, call, args}] with args as JSON integers and strings.
    std::string toJson() const;

private:
    std::shared_ptr<HostBridge> m_forward;
    std::vector<BridgeRecord> m_records;
    HostOffers m_offers;
};

// A clipboard of the automation's own: it holds what was copied last (or what a script put there, as
// another program would) and records every copy the game made.
class RecordingClipboard : public Clipboard {
public:
    struct Copy {
        uint64_t frame = 0;
        std::string text;
    };
    bool setText(const std::string& text) override;
    std::optional<std::string> text() override { return m_text; }
    // What another program put on the clipboard (not recorded as a copy of the game's).
    void fill(const std::string& text) { m_text = text; }
    const std::vector<Copy>& copies() const { return m_copies; }
    // {text, copies: [{frame, text}]}, text null while it holds none.
    std::string toJson() const;

private:
    std::optional<std::string> m_text;
    std::vector<Copy> m_copies;
};

// Keeps the last frame's draw list (and a reference to every texture it uses, so a screenshot taken
// later still finds them), optionally handing each frame on to a real renderer.
class RecordingRenderer : public Renderer {
public:
    explicit RecordingRenderer(std::shared_ptr<Renderer> forwardTo = nullptr) : m_forward(std::move(forwardTo)) {}
    ~RecordingRenderer() override;
    void drawFrame(const DrawList& list) override;
    void invalidateDeviceObjects() override;

    const DrawList& lastDrawList() const { return m_last; }
    uint64_t framesDrawn() const { return m_framesDrawn; }
    // Forgets the list and lets go of its textures.
    void clear();

private:
    std::shared_ptr<Renderer> m_forward;
    DrawList m_last;
    std::vector<RefPtr<Texture>> m_textures;
    uint64_t m_framesDrawn = 0;
};

// The recording devices installed in the current platform, or null when it has other ones.
RecordingAudio* recordingAudio();
RecordingHostBridge* recordingHostBridge();
RecordingClipboard* recordingClipboard();
RecordingRenderer* recordingRenderer();

}  // namespace fw::automation
