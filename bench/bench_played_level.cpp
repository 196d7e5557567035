// The CPU rasteriser over a level as it is played: the game runs headless from a script (the one
// bench/peer_cpu.sh plays, written by bench/burst_script.py) and every frame's draw list goes to the CPU
// rasteriser at the window's size, as in the window. What is timed is the drawing alone (the thread's CPU
// time inside drawFrame), per frame of play, beside how many frames drew and how much of them.
//
//   python3 bench/burst_script.py build/quorvantile /tmp/play.txt --seconds 30
//   QV_PLAY_SCRIPT=/tmp/play.txt build/bench/bench_played_level
//
// BM_PlayedLevelResting rests 15 ms before each frame, as the window's loop sleeps to the next frame:
// what a frame then finds in the caches is what the window's frames find (a frame that follows the last
// one at once, as in BM_PlayedLevel, finds it all there and takes about a third of the time).
//
// Without QV_PLAY_SCRIPT the benchmark says so and is skipped.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "fw/Director.h"
#include "fw/Log.h"
#include "fw/Platform.h"
#include "fw/Viewport.h"
#include "fw/headless/Runner.h"
#include "fw/render/CpuRenderer.h"
#include "screens/GameScene.h"
#include "shell/AppDelegate.h"

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The CPU rasteriser, its time inside drawFrame counted.
class TimedRenderer : public fw::Renderer {
public:
    explicit TimedRenderer(int idleMicroseconds) : m_idle(idleMicroseconds) {
        m_cpu.setFit(fw::fitDesign(fw::Size(480, 800), 480, 800, false));
    }
    void drawFrame(const fw::DrawList& list) override {
        if (m_idle > 0) usleep(useconds_t(m_idle));
        const double start = threadSeconds();
        m_cpu.drawFrame(list);
        seconds += threadSeconds() - start;
        ++frames;
        if (m_cpu.frameDrawn()) {
            ++drawn;
            share += m_cpu.redrawnShare();
        }
    }
    double seconds = 0, share = 0;
    long frames = 0, drawn = 0;

private:
    int m_idle = 0;
    fw::render::CpuRenderer m_cpu;
};

void playLevel(benchmark::State& state, int idleMicroseconds) {
    const char* script = std::getenv("QV_PLAY_SCRIPT");
    if (!script || !*script) {
        state.SkipWithError("QV_PLAY_SCRIPT names no script (see the top of bench_played_level.cpp)");
        return;
    }
    fw::setLogSink(nullptr);
    double seconds = 0, share = 0;
    long frames = 0, drawn = 0;
    for (auto _ : state) {
        fw::LaunchOptions options;
        options.headless = true;
        options.resources = QV_RESOURCES;
        options.scriptPath = script;
        std::shared_ptr<TimedRenderer> renderer;
        const int status = fw::headless::runHeadless(
            options, []() -> fw::Application* { return new AppDelegate(); },
            [&renderer, idleMicroseconds]() {
                renderer = std::make_shared<TimedRenderer>(idleMicroseconds);
                fw::platform().renderer = renderer;
                fw::Director::instance().replaceScene(GameScene::create(1));
            });
        if (status != 0 || !renderer) {
            state.SkipWithError("the scripted run failed");
            return;
        }
        seconds += renderer->seconds;
        share += renderer->share;
        frames += renderer->frames;
        drawn += renderer->drawn;
        fw::platform().renderer.reset();
    }
    state.counters["drawing_us_a_frame"] = 1e6 * seconds / double(std::max(frames, 1L));
    state.counters["frames_drawn_%"] = 100.0 * double(drawn) / double(std::max(frames, 1L));
    state.counters["pixels_drawn_again_%"] = 100.0 * share / double(std::max(drawn, 1L));
}
void BM_PlayedLevel(benchmark::State& state) { playLevel(state, 0); }
BENCHMARK(BM_PlayedLevel)->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr int kRestMicroseconds = 15000;
void BM_PlayedLevelResting(benchmark::State& state) { playLevel(state, kRestMicroseconds); }
BENCHMARK(BM_PlayedLevelResting)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
