// The arcade's heaviest scene and the intro. Wave 13 brings the full 12 x 8
// formation and 15 rocks; the ship, armed with every power, keeps a full
// volley load in the air (three piercing, bouncing bolts a volley, homing
// missile pairs, drone shots), and a ship explosion's particles fly. The
// scene is rebuilt every 60 frames (untimed) so it stays at its heaviest.
// Input comes through the device seam. Drawing goes into the 640x360
// playfield and ends with glFinish, so the rasteriser's work is counted.
// Needs an X display (run the benchmarks under xvfb-run).
#include "actors/ShipGuns.h"
#include "game/GameProbe.h"
#include "services/PadInput.h"
#include "support/TempHome.h"

#include "BenchPlayfield.h"

#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

const float kFrame = 1.f / 60.f;
const int kRebuildEvery = 60; // frames

class ArcadeScene {
public:
    ArcadeScene() {
        Pad::setDeviceState(&pad_);
        Pad::resetForTest();
        game_ = std::make_unique<Game>();
        GameProbe probe(*game_);
        probe.finishIntro();
        probe.startGame(false);
        pad_.keys[sf::Keyboard::Space] = true;  // guns held
        pad_.keys[sf::Keyboard::LShift] = true; // missiles held
        rebuild();
    }
    ~ArcadeScene() {
        game_.reset();
        Pad::setDeviceState(nullptr);
        Pad::resetForTest();
    }
    ArcadeScene(const ArcadeScene&) = delete;
    ArcadeScene& operator=(const ArcadeScene&) = delete;

    // Wave 13 landed, the shots in the air, the explosion just gone off.
    void rebuild() {
        GameProbe probe(*game_);
        std::srand(13);
        probe.wave() = 13;
        probe.setupWave(13, false);
        for (Invader& invader : probe.invaders().invaders) {
            invader.pos = invader.home;
            invader.entering = false;
        }
        probe.invaders().entering = false;
        for (Asteroid& rock : probe.asteroids()) {
            rock.pos = rock.entryTarget;
            rock.vel = rock.savedVel;
            rock.entering = false;
        }
        Player& ship = probe.player();
        ship.pos = {320.f, 320.f};
        ship.invulnerableTime = 1e9f;
        ship.arsenal.armFully(1e9f);
        const sf::Vector2f up(0.f, -1.f);
        for (int i = 0; i < 11; ++i) { // 1.1 s of volleys at the rapid rate
            ShipGuns::fireVolley(probe.bullets(), {40.f + 52.f * i, 300.f - 12.f * i}, {}, up, ship.arsenal);
        }
        for (int i = 0; i < 8; ++i) { // 2.4 s of missile pairs
            ShipGuns::fireMissile(probe.bullets(), {60.f + 70.f * i, 320.f - 20.f * i}, {}, up, ship.arsenal);
        }
        for (int i = 0; i < 5; ++i) {
            ship.arsenal.droneAngle = 72.f * i;
            ShipGuns::fireDroneShot(probe.bullets(), ship.pos, up, ship.arsenal);
        }
        probe.particles().playerKaboom({320.f, 200.f});
        frames_ = 0;
    }

    bool due() { return ++frames_ >= kRebuildEvery; }
    void update() { game_->update(kFrame); }
    void draw() {
        game_->draw(benchPlayfield());
        benchPlayfield().display();
        glFinish();
    }
    GameProbe probe() { return GameProbe(*game_); }

private:
    TempHome home_;
    PadDeviceState pad_;
    std::unique_ptr<Game> game_;
    int frames_ = 0;
};

void arcadeFrames(benchmark::State& state, bool draw) {
    ArcadeScene scene;
    state.counters["invaders"] = scene.probe().invaders().aliveCount();
    state.counters["rocks"] = static_cast<double>(scene.probe().asteroids().size());
    state.counters["shots"] = static_cast<double>(scene.probe().bullets().size());
    state.counters["particles"] = static_cast<double>(scene.probe().particles().particles.size());
    for (auto _ : state) {
        if (scene.due()) {
            state.PauseTiming();
            scene.rebuild();
            state.ResumeTiming();
        }
        scene.update();
        if (draw) {
            scene.draw();
        }
    }
}

} // namespace

// Game::update of wave 13 at its heaviest.
static void BM_ArcadeWave13Update(benchmark::State& state) {
    arcadeFrames(state, false);
}
BENCHMARK(BM_ArcadeWave13Update)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frame drawn into the playfield as well.
static void BM_ArcadeWave13Frame(benchmark::State& state) {
    arcadeFrames(state, true);
}
BENCHMARK(BM_ArcadeWave13Frame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One intro frame, update and drawing, over the whole sequence: a new game
// (untimed) each time the intro has ended.
static void BM_IntroFrame(benchmark::State& state) {
    TempHome home;
    PadDeviceState pad;
    Pad::setDeviceState(&pad);
    Pad::resetForTest();
    auto game = std::make_unique<Game>();
    for (auto _ : state) {
        if (GameProbe(*game).screen() != Screen::Intro) {
            state.PauseTiming();
            game = std::make_unique<Game>();
            state.ResumeTiming();
        }
        game->update(kFrame);
        game->draw(benchPlayfield());
        benchPlayfield().display();
        glFinish();
    }
    game.reset();
    Pad::setDeviceState(nullptr);
    Pad::resetForTest();
}
BENCHMARK(BM_IntroFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
