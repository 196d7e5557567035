// The recording audio device, host bridge and renderer.
#include "fw/automation/Recording.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "fw/Director.h"
#include "fw/Platform.h"

namespace fw::automation {

namespace {
// Notes what the game asks of its sound, host bridge, clipboard and renderer, so that a scripted
// run can report it. The audio and bridge recorders append a record stamped with the current
// frame, then pass the call to the wrapped device if there is one; the clipboard keeps its text
// and copies to itself. The renderer keeps only the last draw list, with the textures that list
// points to. The toJson methods turn the records into JSON text, and the lookup functions at the
// end find a recorder among the platform's devices.
uint64_t currentFrame() { return Director::instance().frameCount(); }
}  // namespace

// ----- audio

void RecordingAudio::record(const char* op, const std::string& file, bool loop, float volume) {
    AudioRecord r;
    r.frame = currentFrame();
    r.op = op;
    r.file = file;
    r.loop = loop;
    r.volume = volume;
    // The record is stored before the caller forwards the call, so it is kept whether or not a
    // device is wrapped.
    m_records.push_back(std::move(r));
}

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    record("playMusic", file, loop);
    if (m_forward) m_forward->playMusic(file, loop);
}
void RecordingAudio::stopMusic() {
    record("stopMusic");
    if (m_forward) m_forward->stopMusic();
}
void RecordingAudio::pauseMusic() {
    record("pauseMusic");
    if (m_forward) m_forward->pauseMusic();
}
void RecordingAudio::resumeMusic() {
    record("resumeMusic");
    if (m_forward) m_forward->resumeMusic();
}
void RecordingAudio::playEffect(const std::string& file) {
    record("playEffect", file);
    if (m_forward) m_forward->playEffect(file);
}
void RecordingAudio::stopAllEffects() {
    record("stopAllEffects");
    if (m_forward) m_forward->stopAllEffects();
}

void RecordingAudio::setMusicVolume(float volume) {
    record("musicVolume", {}, false, volume);
    if (m_forward) m_forward->setMusicVolume(volume);
}
void RecordingAudio::setEffectsVolume(float volume) {
    record("effectsVolume", {}, false, volume);
    if (m_forward) m_forward->setEffectsVolume(volume);
}

std::string RecordingAudio::toJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AudioRecord& r : m_records) {
        nlohmann::ordered_json j;
        j["frame"] = r.frame;
        j["op"] = r.op;
        // Fields that mean nothing for an operation are left out: a stopMusic entry holds just its
        // frame and op.
        if (r.op == "playMusic" || r.op == "playEffect") j["file"] = r.file;
        if (r.op == "playMusic") j["loop"] = r.loop;
        // The volume is rounded to three decimals, because a float widened to double shows its
        // error: 0.7f would print as 0.699999988..., but becomes 700 and then 0.7.
        if (r.op == "musicVolume" || r.op == "effectsVolume")
            j["volume"] = std::round(double(r.volume) * 1000.0) / 1000.0;
        list.push_back(std::move(j));
    }
    return list.dump();
}

// ----- host bridge

bool RecordingHostBridge::callStaticVoid(const std::string& className, const std::string& method,
                                         const std::string& signature, const std::vector<HostArg>& args) {
    BridgeRecord r;
    r.frame = currentFrame();
    r.className = className;
    r.call = method;
    r.signature = signature;
    r.args = args;
    m_records.push_back(std::move(r));
    // With no bridge behind it the call counts as successful, so the game carries on as if the
    // host had answered.
    return m_forward ? m_forward->callStaticVoid(className, method, signature, args) : true;
}

std::string RecordingHostBridge::toJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const BridgeRecord& r : m_records) {
        nlohmann::ordered_json j;
        j["frame"] = r.frame;
        j["call"] = r.call;
        nlohmann::ordered_json args = nlohmann::ordered_json::array();
        for (const HostArg& a : r.args) {
            // A Bool argument travels in the integer field; comparing it with 0 makes it a JSON
            // true or false instead of a number.
            if (a.type == HostArg::Type::Int)
                args.push_back(a.i);
            else if (a.type == HostArg::Type::Bool)
                args.push_back(a.i != 0);
            else
                args.push_back(a.s);
        }
        j["args"] = std::move(args);
        list.push_back(std::move(j));
    }
    return list.dump();
}

// ----- clipboard

bool RecordingClipboard::setText(const std::string& text) {
    m_text = text;
    m_copies.push_back({currentFrame(), text});
    return true;
}

std::string RecordingClipboard::toJson() const {
    nlohmann::ordered_json j;
    // JSON null means that no text is held yet, which differs from an empty text, written as "".
    j["text"] = m_text ? nlohmann::ordered_json(*m_text) : nlohmann::ordered_json(nullptr);
    nlohmann::ordered_json copies = nlohmann::ordered_json::array();
    for (const Copy& c : m_copies) copies.push_back({{"frame", c.frame}, {"text", c.text}});
    j["copies"] = std::move(copies);
    return j.dump();
}

// ----- renderer

RecordingRenderer::~RecordingRenderer() = default;

void RecordingRenderer::drawFrame(const DrawList& list) {
    // Hold the new list's textures before letting go of the old ones (they are mostly the same).
    std::vector<RefPtr<Texture>> held;
    // Skips only repeats that follow each other: commands with textures A A B A hold A, B and A.
    // The extra reference does no harm and saves a search.
    const Texture* lastSeen = nullptr;
    for (const DrawCommand& c : list.commands()) {
        if (c.texture && c.texture != lastSeen) {
            held.emplace_back(const_cast<Texture*>(c.texture));
            lastSeen = c.texture;
        }
    }
    m_textures.swap(held);
    // The copied commands still hold plain texture pointers; m_textures keeps those alive, so this
    // list can be rasterised after the frame. The two members must change together.
    m_last = list;
    ++m_framesDrawn;
    if (m_forward) m_forward->drawFrame(list);
}

void RecordingRenderer::invalidateDeviceObjects() {
    if (m_forward) m_forward->invalidateDeviceObjects();
}

void RecordingRenderer::clear() {
    // The list goes first, so that it never points to textures already released.
    m_last.clear();
    m_textures.clear();
}

// ----- lookup

RecordingAudio* recordingAudio() { return dynamic_cast<RecordingAudio*>(platform().audio.get()); }
// Null when the installed device is of another kind or there is none, so callers must test the
// result.
RecordingHostBridge* recordingHostBridge() { return dynamic_cast<RecordingHostBridge*>(platform().hostBridge.get()); }
RecordingClipboard* recordingClipboard() { return dynamic_cast<RecordingClipboard*>(platform().clipboard.get()); }
RecordingRenderer* recordingRenderer() { return dynamic_cast<RecordingRenderer*>(platform().renderer.get()); }

}  // namespace fw::automation
