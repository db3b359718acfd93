// Side Shooter at its heaviest: begin (the corridor's first 160 segments and
// the 90 stars), and one whole frame of the fullest Play moment
// (SideShooterHeavy.h): update plus drawing into the 640x360 playfield
// texture with the GPU work finished, with the number of draw calls.
//
// Drawing needs an X display (run the benchmarks under xvfb-run).
#include "SideShooterHeavy.h"

#include "HeavyScene.h"

#include "minigames/SideShooterMode.h"
#include "services/PadInput.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

// begin: the frame's resets, 160 segments and 90 stars.
static void BM_SideShooterBegin(benchmark::State& state) {
    std::srand(5);
    SideShooterMode m;
    for (auto _ : state) {
        m.begin(3);
        benchmark::DoNotOptimize(m.segments.data());
    }
    state.counters["segments"] = static_cast<double>(m.segments.size());
    state.counters["stars"] = static_cast<double>(m.stars.size());
}
BENCHMARK(BM_SideShooterBegin)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// One whole frame of the heaviest run: update, then the drawing into the
// 640x360 playfield with the GPU work finished. The template benchmarks in
// MinigamesBench.cpp measure the update, the draw and the copy back in alone.
static void BM_SideShooterHeavyFrame(benchmark::State& state) {
    HeavyScene<SideShooterMode> scene(buildHeaviestSideShooterRun);
    SideShooterMode m;
    runHeavyFrames(state, scene, m);
    state.counters["enemies"] = static_cast<double>(m.enemies.size());
    state.counters["shots"] = static_cast<double>(m.bullets.size());
    state.counters["particles"] = static_cast<double>(m.particles.particles.size());
}
BENCHMARK(BM_SideShooterHeavyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void buildHeaviestSideShooterRun(SideShooterMode& m, PadDeviceState& pad) {
    std::srand(7);
    m.begin(3);
    m.phase = SideShooterMode::Phase::Play;
    m.phaseTimer = 10.f;
    m.clock = 60.f;
    m.scrollX = 4000.f;
    m.scrollSpeed = 115.f;
    m.ensureWorldAhead(m.scrollX + 3200.f);
    m.invulnerable = true;
    m.invulnerableTimer = 1.0e6f;
    m.playerPos = {60.f, m.groundYAtScreenX(60.f, true) / 2.f + m.groundYAtScreenX(60.f, false) / 2.f};
    m.arsenal.tripleGunTime = 100.f;
    m.arsenal.homingTime = 100.f;
    m.arsenal.droneTime = 100.f;
    m.arsenal.shieldTime = 100.f;
    m.wave = 15;
    m.spawnWave(15);
    // Every enemy on screen, in the open corridor over its own x, well clear of
    // the walls and of the ship; a third of them due to shoot this frame.
    for (std::size_t i = 0; i < m.enemies.size(); ++i) {
        SideShooterMode::Enemy& e = m.enemies[i];
        const float x = 200.f + 11.f * static_cast<float>(i);
        const float top = m.groundYAtScreenX(x - 12.f, true);
        const float bottom = m.groundYAtScreenX(x - 12.f, false);
        const float roof = std::max(top, m.groundYAtScreenX(x + 12.f, true)) + 12.f;
        const float ground = std::min(bottom, m.groundYAtScreenX(x + 12.f, false)) - 12.f;
        e.pos = {x, roof + (ground - roof) * static_cast<float>(i % 5) / 4.f};
        e.age = 3.f;
        e.fireTimer = i % 3 == 0 ? 0.f : 1.f;
    }
    // 40 enemy shots flying left through the corridor, away from the ship.
    for (int i = 0; i < 40; ++i) {
        const float x = 150.f + 12.f * static_cast<float>(i);
        const float mid = m.groundYAtScreenX(x, true) / 2.f + m.groundYAtScreenX(x, false) / 2.f;
        m.bullets.push_back(
            hostileShot({x, mid + static_cast<float>(i % 4) * 6.f}, {-120.f, 0.f}, 2.f, 2.2f));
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
        m.particles.megaBoom({400.f, 180.f});
    m.particles.particles.resize(1000);
    pad.keys[sf::Keyboard::Space] = true;
}
