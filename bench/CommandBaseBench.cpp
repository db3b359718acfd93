// Command Base's heavy paths: one failing path search over the open field,
// the worst path-finding frame, the heaviest fight, and update with drawing
// into the 640x360 playfield texture (batched and, for comparison, one draw
// call per shape). Drawing needs an X display (run under xvfb-run); glFinish
// makes the figure include the rasteriser's work. An update changes the
// object, so those iterations first copy the heavy state back in; the
// Restore benchmark measures that copy alone.
#include "CommandBaseScenes.h"

#include "BenchPlayfield.h"

#include "services/PadInput.h"
#include "services/VectorFont.h"

#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

const float kFrame = 1.f / 60.f;

// Input comes through the device seam: no key, no pad.
struct QuietInput {
    PadDeviceState pad;
    QuietInput() {
        Pad::setDeviceState(&pad);
        Pad::resetForTest();
    }
    ~QuietInput() { Pad::setDeviceState(nullptr); }
};

// A heavy moment, built once, that every iteration copies back in.
template <void (*Build)(CommandMode&)> struct Heavy {
    QuietInput input;
    CommandMode state;
    Heavy() { Build(state); }
};

} // namespace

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
BENCHMARK(BM_CommandFailingSearch)->Unit(benchmark::kMicrosecond);

template <void (*Build)(CommandMode&)> static void BM_CommandRestore(benchmark::State& state) {
    const Heavy<Build> heavy;
    CommandMode m;
    for (auto _ : state) {
        m = heavy.state;
        benchmark::DoNotOptimize(&m);
    }
}

template <void (*Build)(CommandMode&)> static void BM_CommandUpdate(benchmark::State& state) {
    const Heavy<Build> heavy;
    CommandMode m;
    for (auto _ : state) {
        m = heavy.state;
        m.update(kFrame, nullptr);
        benchmark::DoNotOptimize(&m);
    }
    state.counters["units"] = static_cast<double>(heavy.state.units.size());
    state.counters["shots"] = static_cast<double>(heavy.state.projectiles.size());
}

BENCHMARK_TEMPLATE(BM_CommandRestore, CommandBaseScenes::worstPathFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_CommandUpdate, CommandBaseScenes::worstPathFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
BENCHMARK_TEMPLATE(BM_CommandRestore, CommandBaseScenes::heaviestFight)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_CommandUpdate, CommandBaseScenes::heaviestFight)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);

// One whole frame: update, draw, display, GPU finished; batched, and for
// comparison with one draw call per shape.
template <void (*Build)(CommandMode&)> static void BM_CommandUpdateAndDraw(benchmark::State& state) {
    const bool batched = state.range(0) != 0;
    const Heavy<Build> heavy;
    CommandMode m;
    sf::RenderTexture& target = benchPlayfield();
    CommandMode::setShapeBatching(batched);
    for (auto _ : state) {
        m = heavy.state;
        m.update(kFrame, nullptr);
        m.draw(target);
        target.display();
        glFinish();
    }
    // Draw calls of one frame: the shapes, the particle system's one, the texts.
    std::vector<VectorFont::DrawRecord> texts;
    VectorFont::setRecorder(&texts);
    m.draw(target);
    VectorFont::setRecorder(nullptr);
    state.counters["draw_calls"] =
        static_cast<double>(CommandMode::lastShapeDrawCalls() + 1 + static_cast<int>(texts.size()));
    CommandMode::setShapeBatching(true);
}
BENCHMARK_TEMPLATE(BM_CommandUpdateAndDraw, CommandBaseScenes::midRun)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_CommandUpdateAndDraw, CommandBaseScenes::heaviestFight)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
