// Command Base's heavy paths: one failing path search over the open field,
// the update of the worst path-finding frame and of the heaviest fight, and
// whole frames (update, then the drawing into the 640x360 playfield with the
// GPU work finished) of a mid-run moment and of the heaviest fight, batched
// and, for comparison, with one draw call per shape. Drawing needs an X
// display (run under xvfb-run). The scenes are in CommandBaseScenes.h; the
// template benchmarks of MinigamesBench.cpp measure the worst path-finding
// frame's copy, update and draw alone.
#include "CommandBaseScenes.h"

#include "HeavyScene.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_CommandFailingSearch(benchmark::State& state) {
    CommandMode m;
    CommandBaseScenes::openField(m);
    CommandBaseScenes::walledOre(m);
    std::vector<sf::Vector2i> path;
    for (auto _ : state) {
        const bool found = m.findPath(1, 1, 30, 4, path, nullptr);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_CommandFailingSearch)->Unit(benchmark::kMicrosecond)->Repetitions(5);

template <void (*Build)(CommandMode&, PadDeviceState&)>
static void BM_CommandUpdate(benchmark::State& state) {
    const HeavyScene<CommandMode> scene(Build);
    CommandMode m;
    for (auto _ : state) {
        m = scene.heavy;
        m.update(1.f / 60.f, nullptr);
        benchmark::DoNotOptimize(&m);
    }
    state.counters["units"] = static_cast<double>(scene.heavy.units.size());
    state.counters["shots"] = static_cast<double>(scene.heavy.projectiles.size());
}
BENCHMARK_TEMPLATE(BM_CommandUpdate, CommandBaseScenes::heaviestFight)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);

// Arg 1: shapes batched into one vertex array; 0: drawn one by one.
template <void (*Build)(CommandMode&, PadDeviceState&)>
static void BM_CommandHeavyFrame(benchmark::State& state) {
    const HeavyScene<CommandMode> scene(Build);
    CommandMode m;
    CommandMode::setShapeBatching(state.range(0) != 0);
    runHeavyFrames(state, scene, m);
    CommandMode::setShapeBatching(true);
}
BENCHMARK_TEMPLATE(BM_CommandHeavyFrame, CommandBaseScenes::midRun)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK_TEMPLATE(BM_CommandHeavyFrame, CommandBaseScenes::heaviestFight)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
