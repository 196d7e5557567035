// Web Audio: one audio context, a decoded buffer per sound file, the music as a looping source that is
// stopped and started again at its offset to pause and resume, effects as one-shot sources.
//
// Browsers keep an audio context suspended until the page gets a gesture; the first pointer press, touch
// or key resumes it. Music started before that is scheduled on the suspended context and so begins with
// the gesture; an effect asked for before it is dropped (it would sound late and all at once).
//
// The audio context is made once the game's first frame is out (or at the first gesture, or a second
// after the start, whichever comes first): making one holds the page for tens of milliseconds, which the
// first frame does not wait for. Sound asked for before then waits for it.
//
// The small files of the resources' "sound" folder (the effects) are decoded once the context is made,
// so the first click is not late, and kept. Music is decoded when it is asked for and only the last piece
// is kept (decoded music takes megabytes).
#include "WebAudio.h"

#include <emscripten.h>

#include "fw/Files.h"
#include "fw/Log.h"

namespace fw::web {

namespace {

// clang-format off
EM_JS(void, qv_audioInit, (const char* soundFolder), {
    if (Module.qvAudio) return;
    var warn = function(text) { Module.ccall("qv_webWarn", null, ["string"], [text]); };
    var A = {
        ctx: null,
        buffers: {},        // effects: path -> Promise of an AudioBuffer (or of null when there is none)
        musicSlot: {path: null, promise: null},  // the one piece of music kept decoded
        music: null,        // {path, loop, source, startedAt, offset, paused, buffer}
        musicToken: 0,
        effects: new Set(),
        effectGeneration: 0,
        volume: {music: 1, effects: 1},  // the game's settings, 0 to 1
        gains: {},                        // kind -> the GainNode every source of that kind plays through
    };
    // Resolved when the context may be made; A.open() lets it.
    var opened = false;
    var letOpen = null;
    A.ready = new Promise(function(resolve) { letOpen = resolve; });
    A.open = function() {
        if (opened) return;
        opened = true;
        letOpen();
    };
    // The context, made at the first call after A.open(); null before then and where there is none.
    A.context = function() {
        if (A.ctx === null) {
            if (!opened) return null;
            var AC = window.AudioContext || window.webkitAudioContext;
            if (!AC) {
                warn("web audio: this browser has no Web Audio; the game is silent");
                A.ctx = false;
            } else {
                A.ctx = new AC();
            }
        }
        return A.ctx || null;
    };
    // The file is read at once (a missing one is said at once), decoded once the context is there.
    A.decode = function(path) {
        var bytes = null;
        try {
            bytes = FS.readFile(path);
        } catch (e) {
            warn("web audio: no sound file " + path);
            return Promise.resolve(null);
        }
        var data = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        return A.ready.then(function() {
            var ctx = A.context();
            if (!ctx) return null;
            return new Promise(function(resolve) {
                ctx.decodeAudioData(data, resolve, function() {
                    warn("web audio: " + path + " cannot be decoded");
                    resolve(null);
                });
            });
        });
    };
    A.load = function(path) {
        if (!(path in A.buffers)) A.buffers[path] = A.decode(path);
        return A.buffers[path];
    };
    A.loadMusic = function(path) {
        if (path in A.buffers) return A.buffers[path];
        if (A.musicSlot.path !== path) A.musicSlot = {path: path, promise: A.decode(path)};
        return A.musicSlot.promise;
    };
    A.output = function(kind) {
        var ctx = A.context();
        if (!A.gains[kind]) {
            A.gains[kind] = ctx.createGain();
            A.gains[kind].gain.value = A.volume[kind];
            A.gains[kind].connect(ctx.destination);
        }
        return A.gains[kind];
    };
    A.setVolume = function(kind, volume) {
        A.volume[kind] = volume;
        if (A.gains[kind]) A.gains[kind].gain.value = volume;
    };
    A.startMusic = function(m, offset) {
        var ctx = A.context();
        var source = ctx.createBufferSource();
        source.buffer = m.buffer;
        source.loop = m.loop;
        source.connect(A.output("music"));
        source.onended = function() { if (m.source === source) m.source = null; };
        source.start(0, offset);
        m.source = source;
        m.startedAt = ctx.currentTime - offset;
    };
    A.position = function(m) {
        var elapsed = A.context().currentTime - m.startedAt;
        var d = m.buffer.duration;
        if (!(d > 0)) return 0;
        return m.loop ? elapsed % d : Math.min(elapsed, d);
    };
    A.stopSource = function(source) {
        try { source.onended = null; source.stop(); } catch (e) {}
        source.disconnect();
    };
    A.playMusic = function(path, loop) {
        A.stopMusic();
        var m = {path: path, loop: loop, source: null, startedAt: 0, offset: 0, paused: false, buffer: null};
        var token = ++A.musicToken;
        A.music = m;
        A.loadMusic(path).then(function(buffer) {
            if (token !== A.musicToken || !buffer) return;
            m.buffer = buffer;
            if (!m.paused) A.startMusic(m, 0);
        });
    };
    A.stopMusic = function() {
        ++A.musicToken;
        if (A.music && A.music.source) A.stopSource(A.music.source);
        A.music = null;
    };
    A.pauseMusic = function() {
        var m = A.music;
        if (!m || m.paused) return;
        m.paused = true;
        if (m.source) {
            m.offset = A.position(m);
            A.stopSource(m.source);
            m.source = null;
        }
    };
    A.resumeMusic = function() {
        var m = A.music;
        if (!m || !m.paused) return;
        m.paused = false;
        if (m.buffer) A.startMusic(m, m.offset);
    };
    A.playEffect = function(path) {
        var ctx = A.ctx;
        if (!ctx || ctx.state !== "running") return;
        var generation = A.effectGeneration;
        A.load(path).then(function(buffer) {
            if (!buffer || generation !== A.effectGeneration) return;
            var source = ctx.createBufferSource();
            source.buffer = buffer;
            source.connect(A.output("effects"));
            source.onended = function() { A.effects.delete(source); source.disconnect(); };
            A.effects.add(source);
            source.start(0);
        });
    };
    A.stopAllEffects = function() {
        ++A.effectGeneration;
        A.effects.forEach(function(source) { A.stopSource(source); });
        A.effects.clear();
    };

    // The first gesture lets sound start.
    var unlock = function() {
        A.open();
        var ctx = A.context();
        if (!ctx) return;
        if (ctx.state === "running") {
            ["pointerdown", "touchend", "mousedown", "keydown"].forEach(function(type) {
                window.removeEventListener(type, unlock, true);
            });
            return;
        }
        ctx.resume();
    };
    ["pointerdown", "touchend", "mousedown", "keydown"].forEach(function(type) {
        window.addEventListener(type, unlock, true);
    });

    // Decode the effects (the small files) once, ahead of their first use.
    var folder = UTF8ToString(soundFolder);
    A.ready.then(function() {
        if (!A.context()) return;
        try {
            FS.readdir(folder).forEach(function(name) {
                var path = folder + "/" + name;
                if (name !== "." && name !== ".." && FS.stat(path).size <= 65536) A.load(path);
            });
        } catch (e) {}
    });
    // The game's frame loop starts after this, so the next animation frame is the one that draws its
    // first frame; the task after it comes once that frame is out. A page that is hidden from the start
    // (no animation frames) gets the context a second after the start.
    requestAnimationFrame(function() { setTimeout(A.open, 0); });
    setTimeout(A.open, 1000);
    Module.qvAudio = A;
});
// clang-format on

// clang-format off
EM_JS(void, qv_audioPlayMusic, (const char* path, int loop), { Module.qvAudio.playMusic(UTF8ToString(path), !!loop); });
// clang-format on
// clang-format off
EM_JS(void, qv_audioStopMusic, (), { Module.qvAudio.stopMusic(); });
// clang-format on
// clang-format off
EM_JS(void, qv_audioPauseMusic, (), { Module.qvAudio.pauseMusic(); });
// clang-format on
// clang-format off
EM_JS(void, qv_audioResumeMusic, (), { Module.qvAudio.resumeMusic(); });
// clang-format on
// clang-format off
EM_JS(void, qv_audioPlayEffect, (const char* path), { Module.qvAudio.playEffect(UTF8ToString(path)); });
// clang-format on
// clang-format off
EM_JS(void, qv_audioStopAllEffects, (), { Module.qvAudio.stopAllEffects(); });
// clang-format on
// clang-format off
EM_JS(void, qv_audioSetVolume, (int music, double volume), {
    Module.qvAudio.setVolume(music ? "music" : "effects", volume);
});
// clang-format on

// The packed file of a resource name, or empty (with one log line) when the name is refused.
std::string soundPath(const std::string& file) {
    std::string path = resourcePath(file);
    if (path.empty()) fw::warn("web audio: refused sound name '%s'", file.c_str());
    return path;
}

}  // namespace

// Needs the resource root set.
WebAudio::WebAudio() { qv_audioInit(resourcePath("sound").c_str()); }

void WebAudio::playMusic(const std::string& file, bool loop) {
    std::string path = soundPath(file);
    if (path.empty()) return;
    qv_audioPlayMusic(path.c_str(), loop ? 1 : 0);
}

void WebAudio::stopMusic() { qv_audioStopMusic(); }
void WebAudio::pauseMusic() { qv_audioPauseMusic(); }
void WebAudio::resumeMusic() { qv_audioResumeMusic(); }

void WebAudio::playEffect(const std::string& file) {
    std::string path = soundPath(file);
    if (path.empty()) return;
    qv_audioPlayEffect(path.c_str());
}

void WebAudio::stopAllEffects() { qv_audioStopAllEffects(); }

void WebAudio::setMusicVolume(float volume) { qv_audioSetVolume(1, double(volume)); }

void WebAudio::setEffectsVolume(float volume) { qv_audioSetVolume(0, double(volume)); }

}  // namespace fw::web
