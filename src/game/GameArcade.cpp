#include "game/Game.h"

#include "actors/VectorMath.h"
#include "services/PadInput.h"

#include <algorithm>
#include <cstdlib>

// An arcade run: its start, each wave's set-up and spawning, and the arcade
// step that runs one frame of play.

namespace {

// The formation, the rocks gliding in and the march speed of wave w.
struct WaveLayout {
    int columns = 6;
    int rows = 1;
    int rocks = 0;
    float speed = 0.f; // px/s
};

WaveLayout waveLayout(int w) {
    WaveLayout layout;
    const float fw = static_cast<float>(w);
    layout.speed = static_cast<float>(std::max(w, 6) - 6) * 2.5f + 8.f + 0.8f * fw;
    if (w <= 1) {
        layout.columns = 6;
        layout.rows = 1;
        layout.rocks = 0;
    } else if (w <= 6) {
        layout.columns = 6;
        layout.rows = 2;
        layout.rocks = 2;
    } else {
        layout.columns = std::min(w, 12);
        layout.rows = std::min(w - 4, 8);
        layout.rocks = std::min(2 * (w - 5), 15);
    }
    return layout;
}

const int kMaxGlidingRocks = 15; // rocks a wave brings in at most

// A spawn timer of a threat kind: it stands still while the stage is
// entering and in waves without its kind; once expired it waits (counting on
// below 0) while the formation is all dead; otherwise each expiry makes one
// attempt and re-arms the timer, whether the attempt added anything or not.
template <class Attempt, class Rearm>
void runSpawnTimer(float& timer, bool kindInWave, bool stageEntering, bool formationDead, float dt,
                   Attempt attempt, Rearm rearm) {
    if (!kindInWave || stageEntering)
        return;
    timer -= dt;
    if (timer <= 0.f && !formationDead) {
        attempt();
        timer = rearm();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// run start and waves

void Game::startGame(bool virus) {
    virusMode = virus;
    runKind = virus ? RunKind::Virus : RunKind::Standard;
    score = 0;
    lives = 3;
    screen = Screen::Arcade;
    wave = 1;
    lastLifeKaboom = false;

    particles.clear();
    robot.alive = false;
    robot.beamActive = false;
    const int robotRoll = std::rand();
    robotTimer = static_cast<float>(2 + robotRoll % 8);
    randomEvents.reset();
    wingman.dismiss();
    dismissMinigames();
    virusAlert.dismiss();
    scheduleVirusAlert();
    setupWave(1, true);
    // The confirm that started the run is spent: it never counts as a new
    // press in the arcade.
    Pad::consumePresses();
}

WaveConfig Game::configForWave(int w) const {
    WaveConfig config;
    config.rocks = w > 1;
    config.missiles = w > 2;
    config.saucers = w > 3;
    config.spinner = w > 4;
    config.cyclist = w > 5;
    config.intensity = std::max(w, 6) - 5;
    return config;
}

void Game::setupWave(int w, bool freshRun) {
    bullets.clear();
    pickups.clear();
    stickFigure.alive = false;
    cyclist.alive = false;
    missiles.missiles.clear();
    missiles.explosions.clear();
    missiles.spawnTimer = 1.2f;
    missiles.launching = true;

    waveConfig = configForWave(w);
    const WaveLayout layout = waveLayout(w);

    if (freshRun) {
        player.reset(kShipRespawn);
    } else {
        player.keepGoing();
    }

    asteroids.clear();
    if (layout.rocks > 0) {
        spawnAsteroids(layout.rocks, waveConfig.saucers);
    }
    invaders.spawn(layout.columns, layout.rows, layout.speed, kFieldW);
    missiles.level = waveConfig.missiles ? waveConfig.intensity : 1;

    nextDropExtraLife = w <= 3;
    deathTimer = 0.f;
    levelClearTimer = -1.f;

    const float i = static_cast<float>(waveConfig.intensity);
    saucerTimer = 4.f / i + 2.5f;
    spinnerTimer = 8.f / i + 3.f;
    cyclistTimer = 7.f / i + 3.f;

    particles.confetti({320.f, 40.f}, 24);
    particles.burst({320.f, 80.f}, 20, sf::Color(120, 200, 255, 255));
}

void Game::nextWave() {
    wave += 1;
    levelClearTimer = -1.f;
    particles.megaBoom({320.f, 126.f});
    particles.confetti({320.f, 144.f}, 50);
    sfx.playWave();
    setupWave(wave, false);
}

void Game::spawnAsteroids(int count, bool saucersAllowed) {
    asteroids.clear();
    if (count <= 0) {
        return;
    }
    const int n = std::min(count, kMaxGlidingRocks);
    for (int k = 0; k < n; ++k) {
        const float fk = static_cast<float>(k);
        const int angle = std::rand() % 360;
        int speed = 12 + std::rand() % 18;
        const int tx = 40 + std::rand() % 320;
        const int ty = 35 + std::rand() % 90;
        const sf::Vector2f target(static_cast<float>(tx), static_cast<float>(ty));
        const int side = std::rand() % 4;
        sf::Vector2f start;
        switch (side) {
        case 0: // above
            start = {target.x, -25.f - 12.f * fk};
            break;
        case 1: // below
            start = {target.x, 385.f + 8.f * fk};
            break;
        case 2: // left
            start = {-25.f - 14.f * fk, target.y};
            break;
        default: // right
            start = {665.f + 14.f * fk, target.y};
            break;
        }
        bool saucer = false;
        if (saucersAllowed) {
            saucer = std::rand() % 6 == 0;
            if (saucer) {
                speed = 28 + std::rand() % 25;
            }
        }
        const sf::Vector2f vel = unitAtDegrees(static_cast<float>(angle)) * static_cast<float>(speed);
        asteroids.push_back(saucer ? Asteroid(start, vel, AsteroidSize::Medium, AsteroidKind::Saucer)
                                   : Asteroid(start, vel, AsteroidSize::Large, AsteroidKind::Rock));
        asteroids.back().beginEntry(target, 0.12f * fk);
    }
}

void Game::trySpawnSaucer() {
    if (!waveConfig.saucers) {
        return;
    }
    const int i = waveConfig.intensity;
    if (aliveAsteroids() > 2 * i + 14) {
        return;
    }
    for (int n = 0; n < i; ++n) {
        const bool fromRight = (std::rand() & 1) != 0;
        const int y = 30 + std::rand() % 120;
        const int speed = 40 + std::rand() % 35;
        const float x = fromRight ? 652.f : -12.f;
        const float vx = static_cast<float>(fromRight ? -speed : speed);
        const int vy = std::rand() % 24 - 12;
        const sf::Vector2f at(x, static_cast<float>(y));
        asteroids.push_back(Asteroid(at, sf::Vector2f(vx, static_cast<float>(vy)), AsteroidSize::Medium,
                                     AsteroidKind::Saucer));
        particles.sparkleTrail(at);
    }
}

void Game::trySpawnStickFigure() {
    if (!waveConfig.spinner || stickFigure.alive) {
        return;
    }
    stickFigure.spawn(kFieldW, kFieldH);
    particles.burst(stickFigure.pos, 16, sf::Color(255, 200, 160, 255));
}

void Game::trySpawnCyclist() {
    if (!waveConfig.cyclist || cyclist.alive) {
        return;
    }
    cyclist.spawn(kFieldW, kFieldH);
    particles.burst(cyclist.pos, 16, sf::Color(90, 200, 255, 255));
}

// The robot comes in any wave, 56 % of the attempts; while it is on the field
// its timer stands where it ran out.
void Game::trySpawnAngryRobot() {
    if (robot.alive) {
        return;
    }
    const int roll = std::rand();
    if (roll % 100 <= 55) {
        robot.spawn(kFieldW, kFieldH);
        particles.burst(robot.pos, 22, sf::Color(255, 90, 70, 255));
        const int next = std::rand();
        robotTimer = static_cast<float>(14 + next % 20);
    } else {
        const int next = std::rand();
        robotTimer = static_cast<float>(5 + next % 12);
    }
}

bool Game::stageEntering() const {
    if (invaders.entering && !invaders.allDead()) {
        return true;
    }
    return std::any_of(asteroids.begin(), asteroids.end(),
                       [](const Asteroid& a) { return a.alive && a.entering; });
}

bool Game::stageThreatsRemaining() const {
    // The rock robot, the visitors and the pickups never hold a wave open.
    return aliveInvaders() > 0 || aliveAsteroids() > 0 || spinnerThreatAlive() || cyclistThreatAlive() ||
           missileThreatActive();
}

bool Game::levelCleared() const {
    return !stageThreatsRemaining();
}

int Game::aliveInvaders() const {
    return invaders.aliveCount();
}

int Game::aliveAsteroids() const {
    return static_cast<int>(
        std::count_if(asteroids.begin(), asteroids.end(), [](const Asteroid& a) { return a.alive; }));
}

bool Game::spinnerThreatAlive() const {
    return waveConfig.spinner && stickFigure.alive;
}

bool Game::cyclistThreatAlive() const {
    return waveConfig.cyclist && cyclist.alive;
}

bool Game::missileThreatActive() const {
    return waveConfig.missiles && (!missiles.missiles.empty() || !missiles.explosions.empty());
}

// ---------------------------------------------------------------------------
// the arcade step

// One frame of arcade play, in this order.
void Game::updateArcade(float dt) {
    // 1. Virus Mode: the alert's countdown, and the fake desktop that freezes
    //    the field while it runs, come first.
    if (updateVirusAlertStep(dt)) {
        return;
    }

    // 2. The death sequence.
    if (deathTimer > 0.f) {
        updateDeathSequence(dt);
        return;
    }

    // 3, 4. Hyperspace, then the ship.
    updateHyperspace();
    player.handleInput(dt, bullets, &sfx);
    player.update(dt, kFieldW, kFieldH);

    // 5. The escort ship.
    updateEscort(dt);

    // 6. The formation.
    invaders.update(dt, kFieldW, bullets);

    // 7 to 9. The walk-ons, the rock robot and its timer.
    updateWalkOns(dt);

    // 10. The random visitors.
    randomEvents.update(dt, kFieldW, kFieldH, asteroids, bullets, pickups);

    // 11. The sky missiles, once the stage has come in.
    if (waveConfig.missiles && !stageEntering()) {
        updateMissileBattery(dt);
    }

    // 12 to 16. Rocks, shots, pickups, spawn timers, the shots' wrap.
    for (Asteroid& rock : asteroids) {
        rock.update(dt, kFieldW, kFieldH);
    }
    updateShots(dt);
    updatePickups(dt);
    updateSpawnTimers(dt);
    wrapShots();

    // 17. Sky blasts and the robot's beam do their damage.
    if (waveConfig.missiles) {
        applyExplosionDamage();
    }
    if (robot.alive && robot.beamActive) {
        applyRobotBeamDamage();
    }

    // 18, 19. A ship that is now dying ends the step; else the shots hit.
    if (deathTimer > 0.f) {
        particles.update(dt);
        return;
    }
    resolveCollisions();
    if (deathTimer > 0.f) {
        particles.update(dt);
        return;
    }

    // 20, 21. The random visitors meet the friendly shots and the ship.
    resolveVisitors();
    if (deathTimer > 0.f) {
        particles.update(dt);
        return;
    }

    // 22 to 25.
    eraseDeadRocksAndShots();
    particles.update(dt);
    updateLevelClear(dt);
    checkInvasion();
}

// Left or right Control, or the pad's Y: one jump per press, with its burst,
// ring and sound on every new press, also when the ship's own cooldown
// refuses the jump.
void Game::updateHyperspace() {
    const bool held =
        Pad::keyHeld(sf::Keyboard::LControl) || Pad::keyHeld(sf::Keyboard::RControl) || Pad::buttonY();
    if (!held) {
        hyperspaceLatch = false;
        return;
    }
    if (hyperspaceLatch) {
        return;
    }
    player.hyperspace(kFieldW, kFieldH);
    particles.burst(player.pos, 40, sf::Color(180, 255, 255, 255));
    particles.shockwaveRing(player.pos);
    sfx.playHyperspace();
    hyperspaceLatch = true;
}

// The escort hunts the target nearest to it while it flies; whether anything
// hostile is left includes the rock robot.
void Game::updateEscort(float dt) {
    const bool threats = stageThreatsRemaining() || robot.alive;
    const sf::Vector2f target = findHomingTarget(wingman.active ? wingman.pos : player.pos);
    wingman.update(dt, kFieldW, kFieldH, player.pos, target, threats, bullets);
}

void Game::updateWalkOns(float dt) {
    if (waveConfig.spinner) {
        stickFigure.update(dt, kFieldW, kFieldH, bullets);
    }
    if (waveConfig.cyclist) {
        cyclist.update(dt, kFieldW, kFieldH);
    }
    robot.update(dt, kFieldW, kFieldH);
    if (robot.consumeBeamFireEvent()) {
        sfx.playBeam();
    }
    robotTimer -= dt;
    if (robotTimer <= 0.f) {
        trySpawnAngryRobot();
    }
}

// New salvos only while anything but the missiles themselves is left to
// fight; missiles in the air fall on either way.
void Game::updateMissileBattery(float dt) {
    missiles.launching =
        aliveInvaders() > 0 || aliveAsteroids() > 0 || spinnerThreatAlive() || cyclistThreatAlive();
    missiles.update(dt, kFieldW, kFieldH);
    spawnExplosionFx();
}

// Each blast gets its explosion and its sound once.
void Game::spawnExplosionFx() {
    for (SkyExplosion& blast : missiles.explosions) {
        if (blast.alive && !blast.fxSpawned) {
            blast.fxSpawned = true;
            particles.megaBoom(blast.pos);
            sfx.playExplode();
        }
    }
}

void Game::updateShots(float dt) {
    for (Bullet& shot : bullets) {
        if (shot.friendly && shot.homing) {
            const sf::Vector2f target = findHomingTarget(shot.pos);
            shot.update(dt, kFieldW, kFieldH, &target);
        } else {
            shot.update(dt, kFieldW, kFieldH, nullptr);
        }
        if (shot.alive && shot.friendly) {
            const int roll = std::rand();
            if (roll % 3 == 0) {
                particles.sparkleTrail(shot.pos);
            }
        }
    }
}

void Game::updatePickups(float dt) {
    for (PowerPickup& pickup : pickups) {
        pickup.update(dt);
    }
    collectPickups();
    pickups.erase(
        std::remove_if(pickups.begin(), pickups.end(), [](const PowerPickup& p) { return !p.alive; }),
        pickups.end());
}

// Saucer, stick figure, cyclist, in that order within a frame.
void Game::updateSpawnTimers(float dt) {
    const bool entering = stageEntering();
    const bool formationDead = invaders.allDead();
    const float i = static_cast<float>(waveConfig.intensity);
    runSpawnTimer(
        saucerTimer, waveConfig.saucers, entering, formationDead, dt, [this] { trySpawnSaucer(); },
        [i] {
            const int roll = std::rand();
            return std::max(1.5f, static_cast<float>(roll % 6) + 5.f / i);
        });
    runSpawnTimer(
        spinnerTimer, waveConfig.spinner, entering, formationDead, dt, [this] { trySpawnStickFigure(); },
        [i] {
            const int roll = std::rand();
            return std::max(4.f, static_cast<float>(roll % 8) + 12.f / i);
        });
    runSpawnTimer(
        cyclistTimer, waveConfig.cyclist, entering, formationDead, dt, [this] { trySpawnCyclist(); },
        [i] {
            const int roll = std::rand();
            return std::max(3.5f, static_cast<float>(roll % 8) + 10.f / i);
        });
}

// Every live shot that does not bounce comes back at the opposite edge.
void Game::wrapShots() {
    for (Bullet& shot : bullets) {
        if (!shot.alive || shot.bouncing) {
            continue;
        }
        if (shot.pos.x < 0.f) {
            shot.pos.x += kFieldW;
        }
        if (shot.pos.x >= kFieldW) {
            shot.pos.x -= kFieldW;
        }
        if (shot.pos.y < 0.f) {
            shot.pos.y += kFieldH;
        }
        if (shot.pos.y >= kFieldH) {
            shot.pos.y -= kFieldH;
        }
    }
}

void Game::eraseDeadRocksAndShots() {
    asteroids.erase(
        std::remove_if(asteroids.begin(), asteroids.end(), [](const Asteroid& a) { return !a.alive; }),
        asteroids.end());
    bullets.erase(std::remove_if(bullets.begin(), bullets.end(), [](const Bullet& b) { return !b.alive; }),
                  bullets.end());
}

// A cleared field pauses 0.55 s with confetti, then pays the wave number
// times 500 and starts the next wave; a new threat cancels the pause.
void Game::updateLevelClear(float dt) {
    if (stageThreatsRemaining()) {
        levelClearTimer = -1.f;
        return;
    }
    if (levelClearTimer < 0.f) {
        levelClearTimer = 0.55f;
        particles.confetti({320.f, 126.f}, 30);
        return;
    }
    levelClearTimer -= dt;
    if (levelClearTimer <= 0.f) {
        score += wave * 500;
        nextWave();
    }
}

// An invader reaching the bottom ends the run at once, whatever lives are
// left, without a death sequence and without KABOOM.
void Game::checkInvasion() {
    const bool landed = std::any_of(invaders.invaders.begin(), invaders.invaders.end(), [](const Invader& v) {
        return v.alive && v.pos.y + 0.5f * v.height >= 352.f;
    });
    if (landed) {
        lastLifeKaboom = false;
        showGameOver(0);
    }
}
