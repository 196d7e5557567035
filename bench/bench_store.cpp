// The store at sizes far beyond the game's own (a few hundred keys): the state dump, a flush onto the
// file and a load, for 1,000 to 80,000 keys. Each should grow about linearly with the number of keys
// (the "BigO" line the benchmark prints at the end of each family).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fw/Log.h"
#include "fw/Platform.h"
#include "fw/Store.h"
#include "fw/automation/Automation.h"

namespace {

namespace fs = std::filesystem;

void fillStore(int keys) {
    fw::Store& s = fw::Store::instance();
    s.clear();
    for (int i = 0; i < keys; ++i) s.setInt("levelscore" + std::to_string(i), i);
}

void BM_StateDumpOfTheStore(benchmark::State& state) {
    fw::setPlatform(fw::Platform());
    fw::setLogSink(nullptr);
    fillStore(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(fw::automation::dumpStateJson());
    state.SetComplexityN(state.range(0));
    fw::Store::instance().clear();
}
BENCHMARK(BM_StateDumpOfTheStore)->RangeMultiplier(2)->Range(1000, 80000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_FlushAndLoad(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("qv-bench-store-" + std::to_string(::getpid()));
    fw::Platform p;
    p.storeMedium = std::make_shared<fw::FileStoreMedium>(folder.string());
    fw::setPlatform(p);
    fw::setLogSink(nullptr);
    fillStore(int(state.range(0)));
    for (auto _ : state) {
        fw::Store::instance().setInt("highcol", 0);
        benchmark::DoNotOptimize(fw::Store::instance().flush());
        fw::Store::instance().load();
    }
    state.SetComplexityN(state.range(0));
    fw::Store::instance().clear();
    fw::setPlatform(fw::Platform());
    fs::remove_all(folder);
}
BENCHMARK(BM_FlushAndLoad)->RangeMultiplier(2)->Range(1000, 32000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
