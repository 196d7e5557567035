// The game's start-up cost: loading the four sprite sheets the start screen loads, with their atlases
// decoded from the committed resources. Goal on the development machine: 30 ms for all four (the
// ordinary set; the sharp set is measured beside it).
// (The play scene's per-frame step, a landing and the draw list are measured in bench_gameplay.cpp.)
#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <string>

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

// A headless platform over the committed resources with empty caches; emptied again when it ends.
struct SheetBench {
    std::unique_ptr<fw::headless::HeadlessSession> headless;
    fw::SpriteFrameCache& frames = fw::SpriteFrameCache::instance();
    fw::TextureCache& textures = fw::TextureCache::instance();

    SheetBench() {
        fw::setLogSink(nullptr);
        fw::Director::instance().reset();
        headless = fw::headless::setupHeadlessPlatform({});
        fw::setResourceRoot(QV_RESOURCES);
    }
    ~SheetBench() {
        emptyCaches();
        fw::Director::instance().reset();
    }
    void emptyCaches() {
        frames.removeAll();
        textures.removeAll();
        fw::AutoreleasePool::instance().drain();
    }
};

// As the start screen loads them: the four at once, their atlases decoded side by side, from the set of
// `contentScale` pixels per point.
void loadFourAtOnce(benchmark::State& state, float contentScale) {
    SheetBench bench;
    fw::setContentScale(contentScale);
    size_t frameCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.emptyCaches();
        state.ResumeTiming();
        const bool ok = bench.frames.addSpriteFramesWithFiles({std::begin(kSheets), std::end(kSheets)});
        if (!ok) {
            state.SkipWithError("a sprite sheet did not load");
            break;
        }
        frameCount = bench.frames.count();
    }
    state.counters["frames"] = double(frameCount);
    fw::setContentScale(1.f);
}

void BM_LoadFourSpriteSheets(benchmark::State& state) { loadFourAtOnce(state, 1.f); }
BENCHMARK(BM_LoadFourSpriteSheets)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sharp set (four times the pixels), as a window or page that shows the design at 1.5 times its size
// or more loads it.
void BM_LoadFourSharpSpriteSheets(benchmark::State& state) { loadFourAtOnce(state, fw::kHdScale); }
BENCHMARK(BM_LoadFourSharpSpriteSheets)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same four one after another on one thread: the decoding work itself.
void BM_LoadFourSpriteSheetsOneByOne(benchmark::State& state) {
    SheetBench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.emptyCaches();
        state.ResumeTiming();
        for (const char* sheet : kSheets)
            if (!bench.frames.addSpriteFramesWithFile(sheet)) state.SkipWithError("a sprite sheet did not load");
    }
}
BENCHMARK(BM_LoadFourSpriteSheetsOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
