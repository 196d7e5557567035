// The game's start-up cost: loading the four sprite sheets the start screen loads, with their atlases
// decoded from the committed resources. Goal on the development machine: 30 ms for all four.
// (The play scene's per-frame step, a landing and the draw list are measured in bench_gameplay.cpp.)
#include <benchmark/benchmark.h>

#include <memory>

#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Ref.h"
#include "fw/Sprite.h"
#include "fw/Texture.h"
#include "fw/headless/HeadlessPlatform.h"

namespace {

const char* const kSheets[] = {"bubblewelcome.plist", "bubbleselectmap.plist", "bubblegameplay.plist",
                               "bubblegamepause.plist"};

void BM_LoadFourSpriteSheets(benchmark::State& state) {
    fw::setLogSink(nullptr);
    fw::Director::instance().reset();
    auto headless = fw::headless::setupHeadlessPlatform({});
    fw::setResourceRoot(QV_RESOURCES);
    fw::SpriteFrameCache& frames = fw::SpriteFrameCache::instance();
    fw::TextureCache& textures = fw::TextureCache::instance();
    size_t frameCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frames.removeAll();
        textures.removeAll();
        fw::AutoreleasePool::instance().drain();
        state.ResumeTiming();
        bool ok = true;
        for (const char* sheet : kSheets) ok = frames.addSpriteFramesWithFile(sheet) && ok;
        if (!ok) {
            state.SkipWithError("a sprite sheet did not load");
            break;
        }
        frameCount = frames.count();
    }
    state.counters["frames"] = double(frameCount);
    frames.removeAll();
    textures.removeAll();
    fw::Director::instance().reset();
}
BENCHMARK(BM_LoadFourSpriteSheets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
