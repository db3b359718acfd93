// The minigames, each at its heaviest moment: one update, and one draw into
// the 640x360 playfield texture. Drawing needs an X display (run under
// xvfb-run); glFinish makes the draw timing include the rasteriser's work.
//
// A minigame joins with a HeaviestMoment and three BENCHMARK_TEMPLATE lines.
// An update changes the object, so every iteration first copies the heavy
// state back in; the Restore benchmark measures that copy alone.
#include "minigames/EvolutionMode.h"
#include "minigames/KartMode.h"
#include "minigames/LunaLanderMode.h"
#include "minigames/PlatformerMode.h"
#include "minigames/QbertMode.h"
#include "minigames/SideShooterMode.h"

#include "BenchPlayfield.h"
#include "CommandBaseScenes.h"
#include "KartHeavy.h"
#include "LunaLanderHeavy.h"
#include "PlatformerHeavy.h"
#include "PondHeavy.h"
#include "SideShooterHeavy.h"

#include "services/PadInput.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

const float kFrame = 1.f / 60.f;

// build(m, pad): puts m into its heaviest moment, with the input held in pad.
template <class M> struct HeaviestMoment;

// Platform Leap: the missile rain at its limit with three blasts, 40 mobs,
// triple-gun homing volleys with the gun held, about 1,000 particles
// (PlatformerHeavy.h).
template <> struct HeaviestMoment<PlatformerMode> {
    static void build(PlatformerMode& m, PadDeviceState& pad) { buildHeaviestPlatformerRun(m, pad); }
};

// Side Shooter: the sixteenth wave's 38 enemies on screen, 40 enemy shots,
// triple-gun homing volleys with the drone and the gun held, about 1,000
// particles (SideShooterHeavy.h).
template <> struct HeaviestMoment<SideShooterMode> {
    static void build(SideShooterMode& m, PadDeviceState& pad) { buildHeaviestSideShooterRun(m, pad); }
};

// Kart Cup: six seconds into a race with the gas held, 40 peels and shells
// on the road ahead, the coins and boxes in view (KartHeavy.h).
template <> struct HeaviestMoment<KartMode> {
    static void build(KartMode& m, PadDeviceState& pad) { buildHeaviestKartRace(m, pad); }
};

// Pond of Life: 600 organisms listed, 32 of them alive, hunting, fleeing
// and grazing around the swimming player, with a kaboom's particles
// (PondHeavy.h).
template <> struct HeaviestMoment<EvolutionMode> {
    static void build(EvolutionMode& m, PadDeviceState& pad) { buildPondOf600(m, pad); }
};

// Moon Drop: 20 falling rocks, 6 shots, a kaboom's particles, a gale and the
// ship thrusting with the gun held (LunaLanderHeavy.h).
template <> struct HeaviestMoment<LunaLanderMode> {
    static void build(LunaLanderMode& m, PadDeviceState& pad) { buildHeaviestLunaLanderRun(m, pad); }
};

// Command Base: its worst path-finding frame, 50 collectors failing their
// search for walled-in ore with 40 Infantry standing about
// (CommandBaseScenes.h; CommandBaseBench.cpp measures its other heavy paths).
template <> struct HeaviestMoment<CommandMode> {
    static void build(CommandMode& m, PadDeviceState& pad) { CommandBaseScenes::worstPathFrame(m, pad); }
};

// Pyramid Hop: 40 enemies over the lower rows, every one stepping this
// frame, the spray held (its reach test runs for each of them; none is in
// reach yet), and a kaboom's particles still flying. The player is shielded,
// so no new kaboom starts in the measured frame.
template <> struct HeaviestMoment<QbertMode> {
    static void build(QbertMode& m, PadDeviceState& pad) {
        std::srand(1);
        m.begin(3);
        m.invulnerableTimer = 0.5f;
        for (int i = 0; i < 40; ++i) {
            const int r = 3 + i % 4;
            const int c = (i / 4) % (r + 1);
            m.enemies.push_back({r, c, 0.001f, true});
        }
        m.particles.playerKaboom(m.tilePos(0, 0));
        pad.keys[sf::Keyboard::Space] = true;
    }
};

// The heavy state, built once per minigame with its input held.
template <class M> struct Scene {
    PadDeviceState pad;
    M heavy;
    Scene() {
        Pad::setDeviceState(&pad);
        Pad::resetForTest();
        HeaviestMoment<M>::build(heavy, pad);
    }
    ~Scene() { Pad::setDeviceState(nullptr); }
};

} // namespace

template <class M> static void BM_MinigameRestore(benchmark::State& state) {
    Scene<M> scene;
    M m;
    for (auto _ : state) {
        m = scene.heavy;
        benchmark::DoNotOptimize(&m);
    }
}

template <class M> static void BM_MinigameUpdate(benchmark::State& state) {
    Scene<M> scene;
    M m;
    for (auto _ : state) {
        m = scene.heavy;
        m.update(kFrame, nullptr);
        benchmark::DoNotOptimize(&m);
    }
}

template <class M> static void BM_MinigameDraw(benchmark::State& state) {
    Scene<M> scene;
    M m = scene.heavy;
    m.update(kFrame, nullptr);
    sf::RenderTexture& target = benchPlayfield();
    for (auto _ : state) {
        m.draw(target);
        target.display();
        glFinish();
    }
}

BENCHMARK_TEMPLATE(BM_MinigameRestore, PlatformerMode)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MinigameUpdate, PlatformerMode)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_TEMPLATE(BM_MinigameDraw, PlatformerMode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_MinigameRestore, SideShooterMode)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MinigameUpdate, SideShooterMode)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_TEMPLATE(BM_MinigameDraw, SideShooterMode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_MinigameRestore, KartMode)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MinigameUpdate, KartMode)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_TEMPLATE(BM_MinigameDraw, KartMode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_MinigameRestore, EvolutionMode)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MinigameUpdate, EvolutionMode)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_TEMPLATE(BM_MinigameDraw, EvolutionMode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_MinigameRestore, LunaLanderMode)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MinigameUpdate, LunaLanderMode)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_TEMPLATE(BM_MinigameDraw, LunaLanderMode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_MinigameRestore, CommandMode)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MinigameUpdate, CommandMode)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_TEMPLATE(BM_MinigameDraw, CommandMode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_MinigameRestore, QbertMode)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MinigameUpdate, QbertMode)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_TEMPLATE(BM_MinigameDraw, QbertMode)->Unit(benchmark::kMillisecond)->UseRealTime();
