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
        s->runAction(fw::RepeatForever::create(fw::Sequence::create(fw::MoveTo::create(0.5f, fw::Vec2(x + 40.f, y + 20.f)),
                                                                    fw::MoveTo::create(0.5f, fw::Vec2(x, y)))));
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

}  // namespace

BENCHMARK_MAIN();
