// A small sample application: a few sprites, a moving ball, one button and the Back key. It needs no
// resource files (its pictures are made in memory), so `quorvantile --headless --sample` doubles as a
// smoke test of the framework and of the automation runner.
//
//   the button (centre 240, 400; 200 x 100 points) counts taps: each tap plays "sample/click.wav", writes
//   the count to the store key "sampleTaps" (flushed at once) and calls the host's CPP_sampleTapped(count);
//   the Back key ends the application; leaving the foreground pauses the music, returning resumes it.
//   The "sample" block of the state dump holds {taps, wallClock} (the clock's wall time in seconds).
#pragma once

#include "fw/Layer.h"
#include "fw/Platform.h"

class SampleLayer : public fw::Layer {
public:
    static fw::Scene* scene();
    static SampleLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onBackKey() override;

    void buttonTapped(fw::Ref* sender);
    int taps() const { return m_taps; }

private:
    int m_taps = 0;
};

class SampleApp : public fw::Application {
public:
    ~SampleApp() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
