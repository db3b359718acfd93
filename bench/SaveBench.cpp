#include "actors/PowerType.h"
#include "services/DataFile.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "support/TempHome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iterator>

// What a save costs the frame thread: the Options toggle (settings.cfg) and
// an unlock on portal entry (unlocks.cfg), each in a temporary HOME on the
// disk the temporary folder lives on. The time is the call alone, measured by
// hand; mean_ms and worst_ms are over the iterations (run with 50).
namespace {

template <typename Save> void timeSaves(benchmark::State& state, Save save) {
    double total = 0.0;
    double worst = 0.0;
    int count = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        save();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        worst = std::max(worst, seconds);
        ++count;
        // Each save starts with the previous one on disk, as saves come in
        // play (a toggle or a portal apart).
        DataFile::finishSaves();
    }
    state.counters["mean_ms"] = count > 0 ? total / count * 1000.0 : 0.0;
    state.counters["worst_ms"] = worst * 1000.0;
}

} // namespace

static void BM_SettingsSave(benchmark::State& state) {
    const TempHome home;
    Settings settings;
    timeSaves(state, [&] { settings.setFullscreen(!settings.fullscreen); });
}
BENCHMARK(BM_SettingsSave)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_UnlockSave(benchmark::State& state) {
    const TempHome home;
    Progress progress;
    int next = 0;
    timeSaves(state, [&] {
        // A portal not yet unlocked, so every call writes the file.
        if (next == kPortalCount) {
            progress.unlockedBits = 0;
            next = 0;
        }
        benchmark::DoNotOptimize(progress.unlock(kPortals[next]));
        ++next;
    });
}
BENCHMARK(BM_UnlockSave)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
