// One frame of the framework with 300 moving, rotating sprites: the scheduler tick (actions and
// per-frame updates) and the draw-list generation, without a renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "fw/fw.h"

namespace {

// A sprite that turns a little every frame while its actions move it back and forth.
class SpinningSprite : public fw::Sprite {
public:
    static SpinningSprite* create(fw::SpriteFrame* frame) {
        SpinningSprite* s = new SpinningSprite();
        if (s->initWithSpriteFrame(frame)) {
            s->autorelease();
            return s;
        }
        delete s;
        return nullptr;
    }
    void update(float dt) override { setRotation(getRotation() + 90.f * dt); }
};

void BM_FrameWith300Sprites(benchmark::State& state) {
    fw::Platform p;
    p.name = "bench";
    p.clock = std::make_shared<fw::VirtualClock>();
    fw::setPlatform(p);
    fw::setLogSink(nullptr);
    fw::Director& director = fw::Director::instance();
    director.reset();

    fw::Texture* texture = fw::Texture::createFromPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 200), "bench.png");
    fw::SpriteFrame* frame = fw::SpriteFrame::createWithTexture(texture, "bench.png");
    fw::Scene* scene = fw::Scene::create();
    fw::Layer* layer = fw::Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < 300; ++i) {
        SpinningSprite* s = SpinningSprite::create(frame);
        const float x = float(i % 20) * 24.f, y = float(i / 20) * 50.f;
        s->setPosition(x, y);
        layer->addChild(s, i % 3);
        s->scheduleUpdate();
        s->runAction(fw::RepeatForever::create(fw::Sequence::create(
            fw::MoveTo::create(0.5f, fw::Vec2(x + 40.f, y + 20.f)), fw::MoveTo::create(0.5f, fw::Vec2(x, y)))));
    }
    director.runWithScene(scene);
    director.mainLoop();

    for (auto _ : state) {
        director.mainLoop();
        benchmark::DoNotOptimize(director.lastDrawList().size());
    }
    if (director.lastDrawList().size() != 300) state.SkipWithError("expected 300 quads");
    director.reset();
}
BENCHMARK(BM_FrameWith300Sprites)->Unit(benchmark::kMicrosecond);

// The idle slot of a frame (TextureCache::warmStep) while the four sprite sheets' atlases, decoded ahead,
// wait to be drawn and the frame drew 75 other quads: what decoding ahead costs every frame of play.
void BM_WarmStepWithFourPicturesAhead(benchmark::State& state) {
    fw::setLogSink(nullptr);
    fw::setResourceRoot(QV_RESOURCES);
    fw::TextureCache& cache = fw::TextureCache::instance();
    cache.setDecodeOnUse(true);
    std::vector<fw::Texture*> sheets;
    for (const char* file : {"bubblewelcome.png", "bubbleselectmap.png", "bubblegameplay.png", "bubblegamepause.png"})
        sheets.push_back(cache.addImage(file));
    cache.warmUp(sheets);
    fw::Texture* other = fw::Texture::createFromPixels(4, 4, std::vector<uint8_t>(64, 9), "other");
    fw::DrawList drawn;
    fw::DrawCommand c;
    c.texture = other;
    for (int i = 0; i < 75; ++i) drawn.add(c);
    for (int i = 0; i < 100000 && cache.warmedAhead() < sheets.size(); ++i) {
        cache.warmStep(drawn);
        cache.finishWarming();
    }
    if (cache.warmedAhead() != sheets.size()) state.SkipWithError("the sheets were not decoded ahead");
    for (auto _ : state) {
        cache.warmStep(drawn);
        benchmark::DoNotOptimize(cache.warmedAhead());
    }
    cache.removeAll();
    cache.setDecodeOnUse(false);
}
BENCHMARK(BM_WarmStepWithFourPicturesAhead)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
