#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

// The whole world build of a minigame's begin over seeds 1 to `seeds`, each
// seed once per iteration, with the mean and the slowest single build in
// milliseconds as counters.
template <class M> void measureBeginOverSeeds(benchmark::State& state, unsigned seeds) {
    M m;
    double slowest = 0.0;
    double total = 0.0;
    long builds = 0;
    for (auto _ : state) {
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            std::srand(seed);
            const auto start = std::chrono::steady_clock::now();
            m.begin(3);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            slowest = std::max(slowest, took.count());
            total += took.count();
            ++builds;
            benchmark::DoNotOptimize(&m);
        }
    }
    state.counters["mean_ms"] = total / static_cast<double>(builds);
    state.counters["slowest_ms"] = slowest;
}
