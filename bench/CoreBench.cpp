/*
 * Times powerColor alone, its argument cycling through 0 to 18, one per iteration.
 */
#include "actors/PowerUp.h"

#include <benchmark/benchmark.h>

static void BM_PowerColor(benchmark::State& state) {
    int v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(powerColor(static_cast<PowerType>(v)));
        v = (v + 1) % 19;
    }
}
BENCHMARK(BM_PowerColor);
