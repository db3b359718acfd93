// Pond of Life at its heaviest (PondHeavy.h): the update alone of 32
// organisms and of 600 listed (32 alive), and whole frames of both, update
// plus drawing into the 640x360 playfield texture with the GPU work
// finished, with their draw calls; the last also with every piece drawn on
// its own, the picture the batching keeps.
//
// Drawing needs an X display (run the benchmarks under xvfb-run).
#include "PondHeavy.h"

#include "HeavyScene.h"

#include "services/DrawBatch.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using Build = void (*)(EvolutionMode&, PadDeviceState&);

Build sceneOf(const benchmark::State& state) {
    return state.range(0) == 600 ? buildPondOf600 : buildPondOf32;
}

void countOrganisms(benchmark::State& state, const EvolutionMode& m) {
    state.counters["listed"] = static_cast<double>(m.organisms.size());
    state.counters["alive"] = static_cast<double>(m.aliveCount());
    state.counters["particles"] = static_cast<double>(m.particles.particles.size());
}

} // namespace

// The copy of the heavy state that every update iteration starts with.
static void BM_PondRestore(benchmark::State& state) {
    HeavyScene<EvolutionMode> scene(sceneOf(state));
    EvolutionMode m;
    for (auto _ : state) {
        m = scene.heavy;
        benchmark::DoNotOptimize(&m);
    }
}
BENCHMARK(BM_PondRestore)->Arg(32)->Arg(600)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// One update of 1/60 s from the heavy state (the restore included).
static void BM_PondUpdate(benchmark::State& state) {
    HeavyScene<EvolutionMode> scene(sceneOf(state));
    EvolutionMode m;
    for (auto _ : state) {
        m = scene.heavy;
        m.update(1.f / 60.f, nullptr);
        benchmark::DoNotOptimize(&m);
    }
    countOrganisms(state, m);
}
BENCHMARK(BM_PondUpdate)->Arg(32)->Arg(600)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// One whole frame: update, then the drawing with the GPU work finished.
static void BM_PondFrame(benchmark::State& state) {
    HeavyScene<EvolutionMode> scene(sceneOf(state));
    EvolutionMode m;
    runHeavyFrames(state, scene, m);
    countOrganisms(state, m);
}
BENCHMARK(BM_PondFrame)->Arg(32)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The same frame with every fan, band, circle and quad drawn on its own.
static void BM_PondFrameOneByOne(benchmark::State& state) {
    HeavyScene<EvolutionMode> scene(sceneOf(state));
    EvolutionMode m;
    DrawBatch::setOneByOneForTest(true);
    runHeavyFrames(state, scene, m);
    DrawBatch::setOneByOneForTest(false);
    countOrganisms(state, m);
}
BENCHMARK(BM_PondFrameOneByOne)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

namespace {

void buildPond(EvolutionMode& m, PadDeviceState& pad, int eaten) {
    std::srand(11);
    m.begin(3);
    m.playerRadius = 20.f;
    m.playerLimbCount = 6;
    m.playerVel = {40.f, 25.f};
    m.graceTimer = 0.15f; // no meal of the player, and it is drawn
    m.clock = 12.f;
    m.organisms.clear();
    const EvolutionMode::Kind kinds[4] = {EvolutionMode::Kind::Drifter, EvolutionMode::Kind::Swimmer,
                                          EvolutionMode::Kind::Hunter, EvolutionMode::Kind::Colony};
    for (int i = 0; i < 32; ++i) {
        // Eaten organisms listed among the living, as refills leave them.
        for (int k = 0; k < eaten / 32 + (i < eaten % 32 ? 1 : 0); ++k) {
            EvolutionMode::Organism dead = m.makeOrganism(m.playerRadius);
            dead.alive = false;
            m.organisms.push_back(dead);
        }
        EvolutionMode::Organism o = m.makeOrganism(m.playerRadius);
        o.kind = kinds[i % 4];
        o.radius = i % 2 == 0 ? 12.f + static_cast<float>(i % 5) : 24.f + static_cast<float>(i % 7);
        o.lobeCount = 3 + i % 4;
        o.limbCount = 3 + i % 5;
        o.appetite = 0.9f;
        o.pos = {40.f + 80.f * static_cast<float>(i % 8), 45.f + 90.f * static_cast<float>(i / 8)};
        m.organisms.push_back(o);
    }
    m.playerPos = {360.f, 200.f};
    m.particles.playerKaboom({300.f, 180.f});
    pad.keys[sf::Keyboard::D] = true;
    pad.keys[sf::Keyboard::S] = true;
}

} // namespace

void buildPondOf32(EvolutionMode& m, PadDeviceState& pad) {
    buildPond(m, pad, 0);
}

void buildPondOf600(EvolutionMode& m, PadDeviceState& pad) {
    buildPond(m, pad, 568);
}
