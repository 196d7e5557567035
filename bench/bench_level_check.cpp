// Proving a level winnable (rules/LevelCheck.h, what --check-level runs): every built-in level, and
// random twelve-row levels (every cell filled, the hardest the format allows). Goal: any twelve-row
// level within 5 s on one core; bench/check_level.sh measures the whole process the same way.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "fw/Log.h"
#include "rules/LevelCheck.h"
#include "rules/Levels.h"

namespace {

// Twelve full rows of random kinds (a shifted row's last cell left empty, as the format wants).
std::vector<LevelLayout> randomTwelveRowLevels(int count) {
    std::vector<LevelLayout> out;
    std::mt19937 rng(2027);
    std::uniform_int_distribution<int> kind(1, rules::kBubbleKinds);
    for (int i = 0; i < count; ++i) {
        LevelLayout l;
        l.rows = rules::kMaxLevelRows;
        for (int r = 0; r < l.rows; ++r)
            for (int c = 0; c < rules::kLevelColumns - (r % 2); ++c) l.setCell(r, c, kind(rng));
        out.push_back(l);
    }
    return out;
}

void BM_CheckEveryBuiltinLevel(benchmark::State& state) {
    fw::setLogSink(nullptr);
    int won = 0;
    for (auto _ : state) {
        won = 0;
        for (int level = 1; level <= levels::builtinCount(); ++level) {
            LevelLayout layout;
            levels::layoutOf(level, layout);
            won += levelcheck::checkLevel(layout).won;
        }
    }
    state.counters["won"] = won;
    state.counters["levels"] = levels::builtinCount();
}
BENCHMARK(BM_CheckEveryBuiltinLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckOneBuiltinLevel(benchmark::State& state) {
    LevelLayout layout;
    levels::layoutOf(int(state.range(0)), layout);
    int shots = 0;
    for (auto _ : state) shots = levelcheck::checkLevel(layout).shots;
    state.counters["shots"] = shots;
}
BENCHMARK(BM_CheckOneBuiltinLevel)->Arg(1)->Arg(25)->Arg(50)->Arg(75)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckRandomTwelveRowLevel(benchmark::State& state) {
    const std::vector<LevelLayout> levels = randomTwelveRowLevels(20);
    size_t next = 0;
    int won = 0, tried = 0;
    for (auto _ : state) {
        won += levelcheck::checkLevel(levels[next]).won;
        ++tried;
        next = (next + 1) % levels.size();
    }
    state.counters["wonShare"] = double(won) / tried;
}
BENCHMARK(BM_CheckRandomTwelveRowLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
