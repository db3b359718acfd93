// The heaviest arcade frame the threat cast makes: wave 13 with its 12 x 8
// formation and rocks, six sky missiles in flight over a field of chain
// blasts with every blast's explosion in the air, four shooting visitors,
// the rock robot's beam sweeping, both walk-ons, the escort hunting, and the
// ship firing with every power. The scene is grown once by playing it, the
// busiest frame is kept, and every iteration starts again from that frame
// with the same random sequence. Drawing needs an X display (run the
// benchmarks under xvfb-run); glFinish makes the timing include the
// rasteriser's work.
#include "BenchPlayfield.h"
#include "game/Game.h"
#include "game/GameProbe.h"
#include "services/PadInput.h"

#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

const float kFrame = 0.05f; // the frame-time cap: the longest step there is

// Everything an arcade frame reads and writes, copied out of the game and
// back in.
struct ArcadeState {
    Player player;
    InvaderWave invaders;
    std::vector<Asteroid> asteroids;
    std::vector<Bullet> bullets;
    std::vector<PowerPickup> pickups;
    StickFigure stickFigure;
    Cyclist cyclist;
    AngryRockRobot robot;
    RandomEvents randomEvents;
    Wingman wingman;
    MissileBattery missiles;
    ParticleSystem particles;
    WaveConfig waveConfig;
    int score = 0, lives = 0, wave = 0;
    float saucerTimer = 0.f, spinnerTimer = 0.f, cyclistTimer = 0.f, robotTimer = 0.f;
    float levelClearTimer = 0.f, deathTimer = 0.f;
    bool hyperspaceLatch = false, nextDropExtraLife = false;

    void save(GameProbe p) {
        player = p.player();
        invaders = p.invaders();
        asteroids = p.asteroids();
        bullets = p.bullets();
        pickups = p.pickups();
        stickFigure = p.stickFigure();
        cyclist = p.cyclist();
        robot = p.robot();
        randomEvents = p.randomEvents();
        wingman = p.wingman();
        missiles = p.missiles();
        particles = p.particles();
        waveConfig = p.waveConfig();
        score = p.score();
        lives = p.lives();
        wave = p.wave();
        saucerTimer = p.saucerTimer();
        spinnerTimer = p.spinnerTimer();
        cyclistTimer = p.cyclistTimer();
        robotTimer = p.robotTimer();
        levelClearTimer = p.levelClearTimer();
        deathTimer = p.deathTimer();
        hyperspaceLatch = p.hyperspaceLatch();
        nextDropExtraLife = p.nextDropExtraLife();
    }
    void restore(GameProbe p) const {
        p.player() = player;
        p.invaders() = invaders;
        p.asteroids() = asteroids;
        p.bullets() = bullets;
        p.pickups() = pickups;
        p.stickFigure() = stickFigure;
        p.cyclist() = cyclist;
        p.robot() = robot;
        p.randomEvents() = randomEvents;
        p.wingman() = wingman;
        p.missiles() = missiles;
        p.particles() = particles;
        p.waveConfig() = waveConfig;
        p.score() = score;
        p.lives() = lives;
        p.wave() = wave;
        p.saucerTimer() = saucerTimer;
        p.spinnerTimer() = spinnerTimer;
        p.cyclistTimer() = cyclistTimer;
        p.robotTimer() = robotTimer;
        p.levelClearTimer() = levelClearTimer;
        p.deathTimer() = deathTimer;
        p.hyperspaceLatch() = hyperspaceLatch;
        p.nextDropExtraLife() = nextDropExtraLife;
    }
};

// The input every scene plays with: guns and missiles held, circling.
PadDeviceState& heldFire() {
    static PadDeviceState pad = [] {
        PadDeviceState p;
        p.keys[sf::Keyboard::Space] = true;
        p.keys[sf::Keyboard::LShift] = true;
        p.keys[sf::Keyboard::Left] = true;
        p.keys[sf::Keyboard::Up] = true;
        return p;
    }();
    return pad;
}

// One game with the fire buttons held and the heaviest frame saved. The
// played scene bursts six missiles at once and keeps the frame where their
// blasts are at their most; the bound scene puts the most blasts there can
// be for six missiles on the field at once (12 each, every one with its
// explosion in the air).
class HeaviestScene {
public:
    explicit HeaviestScene(bool bound) {
        Pad::setDeviceState(&heldFire());
        Pad::resetForTest();
        game_ = std::make_unique<Game>();
        GameProbe p(*game_);
        p.finishIntro();
        std::srand(13);
        p.startGame(false);
        p.wave() = 13;
        p.setupWave(13, true);
        landStage(p);

        // One second of play gets the shots, the visitors and the beam going;
        // then six missiles burst at once, six more take to the air, and of
        // the next 1.5 s the frame with the most blasts and particles is
        // kept.
        unsigned seed = 1000;
        for (int f = 0; f < 20; ++f) {
            keepEverythingOn(p);
            std::srand(++seed);
            game_->update(kFrame);
        }
        MissileBattery& battery = p.missiles();
        battery.missiles.clear();
        for (int i = 0; i < MissileBattery::kMaxAlive; ++i)
            battery.spawnMissile(640.f, 360.f);
        if (bound) {
            fillChainBudget(p);
        } else {
            for (SkyMissile& m : battery.missiles)
                m.detonate(battery.explosions);
        }
        battery.missiles.clear();
        for (int i = 0; i < MissileBattery::kMaxAlive; ++i)
            battery.spawnMissile(640.f, 360.f);
        std::size_t heaviest = 0;
        for (int f = 0; f < 30; ++f) {
            keepEverythingOn(p);
            const std::size_t load = battery.explosions.size() * 1000 + p.particles().particles.size();
            ++seed;
            if (load >= heaviest) {
                heaviest = load;
                state_.save(p);
                seed_ = seed;
            }
            std::srand(seed);
            game_->update(kFrame);
        }
        inPlay_ = p.screen() == Screen::Arcade;
    }
    ~HeaviestScene() { game_.reset(); }

    // The saved frame back in place, the random sequence started afresh.
    void rewind() {
        state_.restore(GameProbe(*game_));
        std::srand(seed_);
    }
    Game& game() { return *game_; }
    std::size_t blasts() const { return state_.missiles.explosions.size(); }
    std::size_t particles() const { return state_.particles.particles.size(); }
    bool inPlay() const { return inPlay_; }

private:
    static void landStage(GameProbe p) {
        for (Invader& invader : p.invaders().invaders) {
            invader.pos = invader.home;
            invader.entering = false;
        }
        p.invaders().entering = false;
        for (Asteroid& rock : p.asteroids()) {
            if (rock.entering) {
                rock.pos = rock.entryTarget;
                rock.vel = rock.savedVel;
                rock.entering = false;
            }
        }
    }

    // For each of six missiles: its main blast with five chain blasts and
    // three small ones with a chain blast each, at their ages of a burst
    // 0.3 s ago, some chains still to roll, each with its explosion.
    static void fillChainBudget(GameProbe p) {
        std::vector<SkyExplosion>& blasts = p.missiles().explosions;
        for (const SkyMissile& m : p.missiles().missiles) {
            for (int k = 0; k < 12; ++k) {
                const float fk = static_cast<float>(k);
                SkyExplosion e;
                e.pos = m.target + sf::Vector2f(3.f * fk - 18.f, 2.f * fk - 12.f);
                e.maxRadius = k == 0 ? 40.f : 18.f;
                e.duration = k == 0 ? 0.69f : 0.44f;
                e.age = k == 0 ? 0.3f : 0.05f + 0.02f * fk;
                e.radius = e.maxRadius * e.age / e.duration;
                e.chains = k == 0 ? 2 : 0;
                e.fxSpawned = true;
                blasts.push_back(e);
                p.particles().megaBoom(e.pos);
            }
        }
    }

    // Six missiles in the air, a salvo due, four shooting visitors, the
    // beam on, both walk-ons, the escort escorting, the ship untouchable
    // and fully armed.
    static void keepEverythingOn(GameProbe p) {
        Player& ship = p.player();
        ship.invulnerableTime = 1e6f;
        ship.arsenal.armFully(100.f);
        MissileBattery& battery = p.missiles();
        while (battery.liveMissileCount() < MissileBattery::kMaxAlive)
            battery.spawnMissile(640.f, 360.f);
        battery.spawnTimer = 0.f;
        RandomEvents& visitors = p.randomEvents();
        const WeirdId shooters[4] = {WeirdId::SomeonesMum, WeirdId::AngryToaster, WeirdId::KaraokeBanana,
                                     WeirdId::VoidMailman};
        while (visitors.actors.size() < 4) {
            RandomEvents::WeirdActor a;
            a.id = shooters[visitors.actors.size()];
            a.pos = {120.f + 130.f * static_cast<float>(visitors.actors.size()), 230.f};
            a.vel = {15.f, -5.f};
            a.life = 100.f;
            visitors.actors.push_back(a);
        }
        AngryRockRobot& robot = p.robot();
        if (!robot.alive) {
            robot.spawn(640.f, 360.f);
            robot.pos = {320.f, 200.f};
            robot.life = 100.f;
        }
        if (!robot.beamActive)
            robot.startBeam();
        robot.beamTime = 100.f;
        if (!p.stickFigure().alive)
            p.stickFigure().spawn(640.f, 360.f);
        if (!p.cyclist().alive)
            p.cyclist().spawn(640.f, 360.f);
        Wingman& escort = p.wingman();
        if (!escort.active)
            escort.summon(ship.pos, 640.f, 360.f);
        escort.timeLeft = 5.f;
        escort.state = 1;
    }

    std::unique_ptr<Game> game_;
    ArcadeState state_;
    unsigned seed_ = 1;
    bool inPlay_ = false; // the run was still on when the scene was grown
};

HeaviestScene& scene(bool bound) {
    static HeaviestScene played(false);
    static HeaviestScene atBound(true);
    return bound ? atBound : played;
}

void counters(benchmark::State& state, const HeaviestScene& s) {
    if (!s.inPlay())
        state.SkipWithError("the run ended while the scene was grown");
    state.counters["blasts"] = static_cast<double>(s.blasts());
    state.counters["particles"] = static_cast<double>(s.particles());
}

void updateFrames(benchmark::State& state, bool bound) {
    HeaviestScene& s = scene(bound);
    for (auto _ : state) {
        state.PauseTiming();
        s.rewind();
        state.ResumeTiming();
        s.game().update(kFrame);
    }
    counters(state, s);
}

void updateDrawFrames(benchmark::State& state, bool bound) {
    HeaviestScene& s = scene(bound);
    sf::RenderTexture& target = benchPlayfield();
    for (auto _ : state) {
        state.PauseTiming();
        s.rewind();
        state.ResumeTiming();
        s.game().update(kFrame);
        s.game().draw(target);
        target.display();
        glFinish();
    }
    counters(state, s);
}

} // namespace

// Game::update alone on the heaviest played frame (budget 0.5 ms).
static void BM_HeaviestArcadeUpdate(benchmark::State& state) {
    updateFrames(state, false);
}
BENCHMARK(BM_HeaviestArcadeUpdate)->Unit(benchmark::kMicrosecond);

// The same frame updated and drawn into the 640x360 playfield texture.
static void BM_HeaviestArcadeUpdateDraw(benchmark::State& state) {
    updateDrawFrames(state, false);
}
BENCHMARK(BM_HeaviestArcadeUpdateDraw)->Unit(benchmark::kMillisecond);

// Game::update with the chain budget of six missiles full: 72 blasts.
static void BM_ChainBudgetArcadeUpdate(benchmark::State& state) {
    updateFrames(state, true);
}
BENCHMARK(BM_ChainBudgetArcadeUpdate)->Unit(benchmark::kMicrosecond);

static void BM_ChainBudgetArcadeUpdateDraw(benchmark::State& state) {
    updateDrawFrames(state, true);
}
BENCHMARK(BM_ChainBudgetArcadeUpdateDraw)->Unit(benchmark::kMillisecond);
