// The sound device opens beside the first frames: nothing the game asks of it waits, the music asked for
// meanwhile starts once it is open, only the effects of the last frame still play; and the mixer plays
// its music from blocks decoded ahead.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MixerAudio.h"
#include "fw/Files.h"

using fw::sdl2::DeferredAudio;
using fw::sdl2::MixerAudio;
using namespace std::chrono_literals;

namespace {

// Writes down every call, as "op file".
class ListeningDevice : public fw::AudioDevice {
public:
    std::vector<std::string> calls;
    void playMusic(const std::string& file, bool loop) override {
        calls.push_back("music " + file + (loop ? " loop" : ""));
    }
    void stopMusic() override { calls.push_back("stopMusic"); }
    void pauseMusic() override { calls.push_back("pauseMusic"); }
    void resumeMusic() override { calls.push_back("resumeMusic"); }
    void playEffect(const std::string& file) override { calls.push_back("effect " + file); }
    void stopAllEffects() override { calls.push_back("stopAllEffects"); }
    void setMusicVolume(float v) override { calls.push_back("musicVolume " + std::to_string(int(v * 100))); }
    void setEffectsVolume(float v) override { calls.push_back("effectsVolume " + std::to_string(int(v * 100))); }
};

// A DeferredAudio whose device opens when the test says so (on the opening's own thread), on a clock the
// test moves.
struct Opening {
    DeferredAudio::Clock::time_point now{};
    std::shared_ptr<ListeningDevice> device = std::make_shared<ListeningDevice>();
    std::promise<void> release;
    int steps = 0;  // the device's own step, once a frame after it is ready
    DeferredAudio audio{[this]() { return now; }};

    void start(bool withDevice = true) {
        std::shared_future<void> go = release.get_future().share();
        audio.open([this, go, withDevice]() {
            go.wait();
            DeferredAudio::Opened o;
            if (withDevice) {
                o.device = device;
                o.update = [this]() { ++steps; };
            } else {
                o.warning = "warning: no audio device (test); the game runs silent";
            }
            return o;
        });
    }
    // Lets the opening finish and runs frames until the audio has taken the device.
    void openNow() {
        release.set_value();
        for (int i = 0; i < 2000 && !audio.update(); ++i) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(audio.ready());
    }
};

}  // namespace

TEST(DeferredAudioTest, WhatWasAskedBeforeTheDeviceOpenedIsHandedOverOnceItIs) {
    struct Case {
        const char* name;
        std::vector<std::string> asked;  // each "op [file]" or "wait MS" (the clock moves on)
        std::vector<std::string> handed;
    };
    const std::vector<Case> cases = {
        {"music starts when the device is ready", {"music title"}, {"music title loop"}},
        {"the last music asked for wins", {"music title", "music level"}, {"music level loop"}},
        {"music stopped before is not started", {"music title", "stopMusic"}, {}},
        {"paused music starts paused", {"music title", "pauseMusic"}, {"music title loop", "pauseMusic"}},
        {"paused and resumed music just plays", {"music title", "pauseMusic", "resumeMusic"}, {"music title loop"}},
        {"an effect of the last frame plays", {"wait 100", "effect shot", "wait 10"}, {"effect shot"}},
        {"an older effect is dropped", {"effect shot", "wait 100", "effect pop"}, {"effect pop"}},
        {"stopped effects do not play", {"effect shot", "stopAllEffects"}, {}},
        {"the last volumes set come first, before the music and the effects",
         {"music title", "effect shot", "musicVolume 30", "effectsVolume 60", "musicVolume 0"},
         {"musicVolume 0", "effectsVolume 60", "music title loop", "effect shot"}},
        {"volumes never set are left as the device has them", {"effectsVolume 100"}, {"effectsVolume 100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opening o;
        o.start();
        for (const std::string& a : c.asked) {
            const std::string op = a.substr(0, a.find(' '));
            const std::string arg = a.find(' ') == std::string::npos ? "" : a.substr(a.find(' ') + 1);
            if (op == "wait")
                o.now += std::chrono::milliseconds(std::stoi(arg));
            else if (op == "music")
                o.audio.playMusic(arg, true);
            else if (op == "stopMusic")
                o.audio.stopMusic();
            else if (op == "pauseMusic")
                o.audio.pauseMusic();
            else if (op == "resumeMusic")
                o.audio.resumeMusic();
            else if (op == "effect")
                o.audio.playEffect(arg);
            else if (op == "stopAllEffects")
                o.audio.stopAllEffects();
            else if (op == "musicVolume")
                o.audio.setMusicVolume(float(std::stoi(arg)) / 100.f);
            else if (op == "effectsVolume")
                o.audio.setEffectsVolume(float(std::stoi(arg)) / 100.f);
            EXPECT_FALSE(o.audio.update()) << "the device is not open yet";
        }
        EXPECT_TRUE(o.device->calls.empty());
        o.openNow();
        EXPECT_EQ(o.device->calls, c.handed);
        EXPECT_EQ(o.steps, 1) << "the device's own step runs in the frame it was taken";
    }
}

TEST(DeferredAudioTest, OnceOpenEveryCallGoesStraightToTheDeviceAndItStepsEveryFrame) {
    Opening o;
    o.start();
    o.openNow();
    o.audio.playMusic("level", false);
    o.audio.playEffect("shot");
    o.now += 10s;  // age does not matter any more
    o.audio.pauseMusic();
    o.audio.resumeMusic();
    o.audio.stopAllEffects();
    o.audio.stopMusic();
    o.audio.setMusicVolume(0.5f);
    o.audio.setEffectsVolume(0.2f);
    EXPECT_EQ(o.device->calls,
              (std::vector<std::string>{"music level", "effect shot", "pauseMusic", "resumeMusic", "stopAllEffects",
                                        "stopMusic", "musicVolume 50", "effectsVolume 20"}));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(o.audio.update());
    EXPECT_EQ(o.steps, 4);
}

TEST(DeferredAudioTest, WithoutADeviceTheGameRunsSilent) {
    Opening o;
    o.start(false);
    o.audio.playMusic("title", true);
    o.openNow();
    EXPECT_EQ(o.audio.device(), nullptr);
    o.audio.playMusic("level", true);
    o.audio.playEffect("shot");
    o.audio.stopAllEffects();
    EXPECT_FALSE(o.audio.update());
    EXPECT_TRUE(o.device->calls.empty());
    EXPECT_EQ(o.steps, 0);
}

TEST(DeferredAudioTest, ClosingWhileTheDeviceStillOpensWaitsForItAndLetsItGo) {
    struct Made {
        bool opened = false;
        std::weak_ptr<ListeningDevice> device;
    };
    auto made = std::make_shared<Made>();
    DeferredAudio audio;
    audio.open([made]() {
        std::this_thread::sleep_for(30ms);  // a slow sound server
        auto device = std::make_shared<ListeningDevice>();
        made->device = device;
        made->opened = true;
        return DeferredAudio::Opened{device, nullptr, "", ""};
    });
    audio.playMusic("title", true);
    audio.close();
    EXPECT_TRUE(made->opened) << "close waits for the opening";
    EXPECT_TRUE(made->device.expired()) << "the device opened meanwhile is let go";
    audio.playEffect("shot");  // after closing: nowhere, and no crash
    EXPECT_FALSE(audio.update());
}

// The real mixer, on SDL's dummy driver (no sound card needed): the music is decoded beside the frames
// and plays once it is; pausing, stopping, a music changed before its decoding finished, and a file of
// another kind played by SDL_mixer.
TEST(MixerAudioTest, MusicDecodedBesideTheFramesPlaysFromBlocks) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    fw::setResourceRoot(QV_RESOURCES);
    std::string warning;
    std::shared_ptr<MixerAudio> mixer = MixerAudio::open(warning);
    ASSERT_NE(mixer, nullptr) << warning;
    EXPECT_NE(mixer->describe().find("2048-frame buffers"), std::string::npos) << mixer->describe();
    auto frames = [&](int most) {
        for (int i = 0; i < most && !mixer->musicPlaying(); ++i) {
            mixer->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return mixer->musicPlaying();
    };
    mixer->playMusic("sound/bg_game_1.mp3", true);
    mixer->playMusic("sound/bg_game_2.mp3", true);  // changed at once: the first decoding is let go
    EXPECT_TRUE(frames(300));
    EXPECT_TRUE(mixer->musicInBlocks());
    mixer->pauseMusic();
    EXPECT_FALSE(mixer->musicPlaying());
    mixer->resumeMusic();
    EXPECT_TRUE(mixer->musicPlaying());
    mixer->playEffect("sound/shoot.mp3");
    mixer->stopMusic();
    EXPECT_FALSE(frames(3));
    mixer->playMusic("sound/bg_game_1.mp3", false);
    mixer->pauseMusic();  // paused before its decoding finished: starts paused
    for (int i = 0; i < 100; ++i) {
        mixer->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(mixer->musicPlaying());
    mixer->resumeMusic();
    EXPECT_TRUE(mixer->musicPlaying());
    mixer->playMusic("sound/no-such-music.mp3", true);  // one log line, then silence
    EXPECT_FALSE(frames(30));
    mixer->playMusic("sound/dagersnd.wav", true);  // not an MP3: SDL_mixer decodes it as it plays
    EXPECT_TRUE(frames(30));
    EXPECT_FALSE(mixer->musicInBlocks());
    mixer.reset();
}
