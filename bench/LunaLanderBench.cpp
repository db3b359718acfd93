// Moon Drop at its heaviest (LunaLanderHeavy.h): one whole frame, update plus
// drawing into the 640x360 playfield texture with the GPU work finished, with
// the number of draw calls; and the same frame with every piece drawn on its
// own, what the batching saves.
//
// Drawing needs an X display (run the benchmarks under xvfb-run).
#include "LunaLanderHeavy.h"

#include "HeavyScene.h"

#include "services/DrawBatch.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void heavyFrames(benchmark::State& state, bool oneByOne) {
    HeavyScene<LunaLanderMode> scene(buildHeaviestLunaLanderRun);
    LunaLanderMode m;
    DrawBatch::setOneByOneForTest(oneByOne);
    runHeavyFrames(state, scene, m);
    DrawBatch::setOneByOneForTest(false);
    state.counters["rocks"] = static_cast<double>(m.rocks.size());
    state.counters["shots"] = static_cast<double>(m.shots.size());
    state.counters["particles"] = static_cast<double>(m.particles.particles.size());
}

} // namespace

// The template benchmarks in MinigamesBench.cpp measure the update, the draw
// and the copy back in alone.
static void BM_LunaLanderHeavyFrame(benchmark::State& state) {
    heavyFrames(state, false);
}
BENCHMARK(BM_LunaLanderHeavyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

static void BM_LunaLanderHeavyFrameOneShapeEach(benchmark::State& state) {
    heavyFrames(state, true);
}
BENCHMARK(BM_LunaLanderHeavyFrameOneShapeEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

void buildHeaviestLunaLanderRun(LunaLanderMode& m, PadDeviceState& pad) {
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        m.begin(3);
        if (m.planet == LunaLanderMode::Planet::Marslike)
            break;
    }
    m.wind = 56.f;
    m.windTarget = 56.f;
    m.windTimer = 100.f;
    m.rockTimer = 100.f;
    m.animTime = 3.f;
    m.invulnerableTimer = 100.05f; // shown: int(10 x timer) is odd
    m.shipPos = {300.f, 120.f};
    m.shipVel = {4.f, -6.f};
    for (int i = 0; i < 20; ++i) {
        LunaLanderMode::FallingRock rock;
        rock.pos = {30.f + 29.f * static_cast<float>(i), 60.f + 9.f * static_cast<float>(i % 7)};
        rock.vel = {0.f, 80.f};
        rock.radius = 4.f + 0.35f * static_cast<float>(i);
        rock.angle = 18.f * static_cast<float>(i);
        rock.spin = 90.f;
        rock.seed = 1000 + 37 * i;
        m.rocks.push_back(rock);
    }
    for (int i = 0; i < 6; ++i)
        m.shots.push_back({{45.f + 100.f * static_cast<float>(i), 240.f}, {0.f, -280.f}, 1.f, true});
    m.fireCooldown = 0.1f;
    m.particles.playerKaboom(m.shipPos);
    pad.keys[sf::Keyboard::W] = true;
    pad.keys[sf::Keyboard::D] = true;
    pad.keys[sf::Keyboard::Space] = true;
}
