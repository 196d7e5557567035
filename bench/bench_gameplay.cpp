// The play scene's hot paths on the headless backend: the per-frame step with a bubble in flight over
// level 75's full field, a landing that bursts a large group and drops a large cluster, and the draw list
// of a full play scene. Goals on the development machine: 5 us, 20 us and 30 us per call. Also one update
// of the aiming guide over level 75's field (goal 20 us) and the autoplayer's plan for one shot over it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "PlaySession.h"
#include "autoplay/Autoplay.h"
#include "fw/Director.h"
#include "fw/DrawList.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Particles.h"
#include "fw/Ref.h"
#include "fw/Sprite.h"
#include "fw/Texture.h"
#include "fw/headless/HeadlessPlatform.h"
#include "rules/ShotPlanner.h"
#include "screens/GameScene.h"
#include "widgets/AimGuide.h"

namespace {

// Takes the last landing's bubbles and burst effects away (their animations never run here: no frames).
void clearField(GameScene* s) {
    std::vector<fw::Node*> gone;
    for (fw::Node* c : s->getChildren())
        if ((dynamic_cast<Bubble*>(c) && c != s->m_curReady && c != s->m_curWait) ||
            dynamic_cast<fw::ParticleSystem*>(c))
            gone.push_back(c);
    for (fw::Node* c : gone) c->removeFromParent();
    s->m_liveBubbles.clear();
    for (auto& row : s->m_board)
        for (Bubble*& cell : row) cell = nullptr;
}

void BM_FlightStepOverFullField(benchmark::State& state) {
    Session session;
    GameScene* s = session.play(75);
    s->fireAt(fw::Vec2(240, 600));
    for (auto _ : state) {
        s->m_curReady->setPosition(240, 200);  // below the lowest row: the step never lands
        s->update(1.f / 60);
        benchmark::DoNotOptimize(s->m_curReady->getPositionY());
    }
}
BENCHMARK(BM_FlightStepOverFullField);

// One update of the aiming guide over level 75's full field as the finger moves: the flight traced frame
// by frame to its stop, the snap cell, the dots laid along the path. The aims take turns: straight up,
// across the field, and off a wall. Goal: 20 us.
void BM_AimGuideUpdateFullField(benchmark::State& state) {
    Session session;
    GameScene* s = session.play(75);
    fw::Touch finger;
    finger.location = finger.previousLocation = finger.startLocation = fw::Vec2(240, 600);
    s->onTouchBegan(&finger);
    const fw::Vec2 aims[] = {fw::Vec2(240, 600), fw::Vec2(120, 420), fw::Vec2(470, 260)};
    size_t i = 0;
    for (auto _ : state) {
        finger.location = aims[i++ % 3];
        s->onTouchMoved(&finger);
        benchmark::DoNotOptimize(s->shownAim());
    }
    state.counters["dots"] = double(s->aimGuide() ? s->aimGuide()->dotCount() : 0);
}
BENCHMARK(BM_AimGuideUpdateFullField);

void BM_LandingBurstAndFall(benchmark::State& state) {
    Session session;
    GameScene* s = session.play(1);
    for (auto _ : state) {
        state.PauseTiming();
        // Row 0 of colour 1 with a 48-bubble cluster of colour 3 hanging only from it, and one anchor
        // of colour 2; the shot joins row 0 from below at (1, 7).
        clearField(s);
        fw::Director::instance().mainLoop();  // a frame between landings: actions step, the pool drains
        for (int c = 0; c < 8; ++c) s->placeBubble(0, c, 1);
        s->placeBubble(0, 8, 2);
        for (int r = 1; r <= 8; ++r)
            for (int c = 0; c < 6; ++c) s->placeBubble(r, c, 3);
        Bubble* ready = s->addBubble(1);
        s->addChild(ready, GameScene::kBubbleDepth, GameScene::kBubbleTag);
        if (s->m_curReady && !s->isLive(s->m_curReady)) s->m_curReady->removeFromParent();
        s->m_curReady = ready;
        s->fireAt(fw::Vec2(240, 600));
        s->m_direction = fw::Vec2(0, 1);
        ready->setPosition(414, getPosByRowAndCol(1, 7).y - 40);
        if (auto* audio = fw::automation::recordingAudio()) audio->clear();
        state.ResumeTiming();
        s->update(1.f / 60);  // the step that lands: burst 9, drop 48
        benchmark::DoNotOptimize(s->m_score);
    }
    state.counters["timers"] = double(fw::Director::instance().scheduler().timerCount());
    state.counters["actions"] = double(fw::Director::instance().actionManager().totalCount());
    if (s->m_liveBubbles.size() != 1 || s->m_combo == 0)
        state.SkipWithError("the landing did not burst and drop as planned");
}
BENCHMARK(BM_LandingBurstAndFall);

// The autoplayer's plan for one shot over level 75's full field: 81 aims for the ready bubble, each
// forecast landing judged for it and for a waiting bubble of another colour. Plans from the cannon keep
// their flight paths from one plan to the next, as in a run.
void BM_ChooseShotFullField(benchmark::State& state) {
    Session session;
    GameScene* s = session.play(75);
    const planner::PlanField field = planFieldOf(*s);
    const int readyKind = s->m_curReady->getBubbleColor();
    const int waitColour = s->m_curWait->getBubbleColor();
    const int waitKind = waitColour != readyKind ? waitColour : (readyKind + 1) % 7;
    const fw::Vec2 cannon(240.f, 115.f);
    planner::PlanContext context;
    for (auto _ : state) {
        const planner::ShotChoice choice =
            planner::chooseShot(field, s->m_curReady->getPosition(), readyKind, cannon, waitKind, context);
        benchmark::DoNotOptimize(choice.value);
    }
    state.counters["bubbles"] = double(field.positions.size());
}
BENCHMARK(BM_ChooseShotFullField);

void BM_DrawListOfFullPlayScene(benchmark::State& state) {
    Session session;
    session.play(75);
    fw::DrawList list;
    for (auto _ : state) {
        list.clear();
        fw::Director::instance().drawScene(list);
        benchmark::DoNotOptimize(list.size());
    }
    state.counters["quads"] = double(list.size());
}
BENCHMARK(BM_DrawListOfFullPlayScene);

}  // namespace

BENCHMARK_MAIN();
