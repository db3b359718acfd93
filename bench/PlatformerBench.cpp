// Platform Leap at its heaviest: the whole level build of begin over seeds 1
// to 2,000 (mean and slowest), and one whole frame of the fullest Play
// moment (PlatformerHeavy.h): update plus drawing into the 640x360 playfield
// texture with the GPU work finished, with the number of draw calls.
//
// Drawing needs an X display (run the benchmarks under xvfb-run).
#include "PlatformerHeavy.h"

#include "BeginSeeds.h"
#include "HeavyScene.h"

#include "minigames/PlatformerMode.h"
#include "services/PadInput.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// The whole level build of begin over seeds 1 to 2,000, each seed once per
// iteration: mean and slowest single build.
static void BM_PlatformerBeginSeeds(benchmark::State& state) {
    measureBeginOverSeeds<PlatformerMode>(state, 2000);
}
BENCHMARK(BM_PlatformerBeginSeeds)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// One whole frame of the heaviest run: update, then the drawing into the
// 640x360 playfield with the GPU work finished. The template benchmarks in
// MinigamesBench.cpp measure the update, the draw and the copy back in alone.
static void BM_PlatformerHeavyFrame(benchmark::State& state) {
    HeavyScene<PlatformerMode> scene(buildHeaviestPlatformerRun);
    PlatformerMode m;
    runHeavyFrames(state, scene, m);
    state.counters["particles"] = static_cast<double>(m.particles.particles.size());
}
BENCHMARK(BM_PlatformerHeavyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void buildHeaviestPlatformerRun(PlatformerMode& m, PadDeviceState& pad) {
    std::srand(7);
    m.begin(3);
    m.phase = PlatformerMode::Phase::Play;
    m.playTime = 30.f;
    m.crashed = true;
    m.transformProgress = 1.f;
    m.invulnerable = true;
    m.invulnerableTimer = 1.0e6f;
    m.playerPos = {1200.f, 304.f};
    m.onGround = true;
    m.cameraX = 1200.f - 224.f;
    m.arsenal.tripleGunTime = 100.f;
    m.arsenal.homingTime = 100.f;
    m.arsenal.shieldTime = 100.f;
    m.mobs.clear();
    for (int i = 0; i < 40; ++i)
        m.spawnMob(m.cameraX + 40.f + 14.f * static_cast<float>(i), 200.f);
    m.missiles.clear();
    for (int i = 0; i < 5; ++i) {
        PlatformerMode::RainMissile missile;
        missile.pos = {m.cameraX + 100.f + 100.f * static_cast<float>(i), i < 3 ? 290.f : 60.f};
        missile.target = {missile.pos.x, 290.f};
        missile.speed = 120.f;
        missile.exploded = i < 3;
        missile.explodeTime = 0.2f;
        missile.radius = 16.f;
        m.missiles.push_back(missile);
    }
    // Volleys in flight: fire, let them fly a little, fire again.
    for (int volley = 0; volley < 6; ++volley) {
        m.fireCooldown = 0.f;
        m.firePlayer();
        m.updateBullets(0.05f);
    }
    m.fireCooldown = 0.f;
    m.particles.clear();
    while (m.particles.particles.size() < 1000)
        m.particles.megaBoom({m.playerPos.x, 250.f});
    m.particles.particles.resize(1000);
    pad.keys[sf::Keyboard::Space] = true;
}
