// The CPU rasteriser (fw/render/CpuRenderer.h) over level 1's real play scene: a whole frame at the
// design's size, in a wide window with bands, at 1080p fullscreen (1.35 times the design) and at 2.25
// times the design (every picture sampled, from the sharp set as a window that size shows it), on one
// thread and on the renderer's own number of threads (the last argument, 0), a frame that changes
// only where the bubble in the cannon's place moved (what most frames of play are), and a frame of the
// cannon's firing animation, turned to aim (its next picture, the same place: only the texels that differ
// between the two pictures are drawn again).
#include <benchmark/benchmark.h>

#include <algorithm>
#include "PlaySession.h"

#include "fw/DrawList.h"
#include "fw/Files.h"
#include "fw/Viewport.h"
#include "fw/render/CpuRenderer.h"
#include "widgets/FirePop.h"

namespace {

fw::DrawList playSceneList() {
    fw::DrawList list;
    fw::Director::instance().drawScene(list);
    return list;
}

void BM_WholeFrame(benchmark::State& state) {
    // From kHdFromDrawnScale on, a window shows the sharp set.
    const float drawn = std::min(float(state.range(0)) / 480.f, float(state.range(1)) / 800.f);
    Session session(fw::contentScaleForDrawnScale(drawn));
    session.play(1);
    const fw::DrawList list = playSceneList();
    fw::render::CpuRenderer renderer;
    renderer.setFit(fw::fitDesign(fw::Size(480, 800), int(state.range(0)), int(state.range(1)), false));
    if (state.range(2) > 0) renderer.setThreads(int(state.range(2)));
    for (auto _ : state) {
        renderer.markDirty();
        renderer.drawFrame(list);
        benchmark::DoNotOptimize(renderer.picture());
    }
    state.counters["quads"] = double(list.size());
    state.counters["threads"] = renderer.threads();
    state.counters["Mpixels"] = benchmark::Counter(double(state.range(0)) * double(state.range(1)) / 1e6,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WholeFrame)
    ->ArgNames({"w", "h", "threads"})
    ->Args({480, 800, 1})
    ->Args({480, 800, 0})
    ->Args({1280, 800, 1})
    ->Args({1280, 800, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 0})
    ->Args({1080, 1800, 1})
    ->Args({1080, 1800, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_FrameWithOneBubbleMoved(benchmark::State& state) {
    Session session;
    GameScene* scene = session.play(1);
    const fw::DrawList still = playSceneList();
    const fw::Vec2 at = scene->m_curReady->getPosition();
    scene->m_curReady->setPosition(fw::Vec2(at.x + 3.5f, at.y + 7.25f));
    const fw::DrawList moved = playSceneList();
    fw::render::CpuRenderer renderer;
    renderer.setFit(fw::fitDesign(fw::Size(480, 800), 480, 800, false));
    renderer.drawFrame(still);
    bool flip = false;
    for (auto _ : state) {
        renderer.drawFrame(flip ? still : moved);
        flip = !flip;
    }
    state.counters["redrawn"] = renderer.redrawnShare();
}
BENCHMARK(BM_FrameWithOneBubbleMoved)->Unit(benchmark::kMicrosecond);

void BM_FrameOfTheCannonFiring(benchmark::State& state) {
    Session session;
    GameScene* scene = session.play(1);
    scene->cannon()->setRotation(-25.f);
    auto* picture = static_cast<fw::Sprite*>(scene->cannon()->getChildByTag(FirePop::kPictureTag));
    picture->setSpriteFrame(std::string("shooter2.png"));
    const fw::DrawList before = playSceneList();
    picture->setSpriteFrame(std::string("shooter3.png"));
    const fw::DrawList after = playSceneList();
    fw::render::CpuRenderer renderer;
    renderer.setFit(fw::fitDesign(fw::Size(480, 800), 480, 800, false));
    renderer.drawFrame(before);
    bool flip = false;
    for (auto _ : state) {
        renderer.drawFrame(flip ? before : after);
        flip = !flip;
    }
    state.counters["redrawn"] = renderer.redrawnShare();
    // What the cannon's whole turned quad would have redrawn.
    double quad = 0;
    for (const fw::Rect& r : fw::render::damageBetween(before, after)) quad += double(r.size.width * r.size.height);
    state.counters["its_quad"] = quad / (480.0 * 800.0);
}
BENCHMARK(BM_FrameOfTheCannonFiring)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
