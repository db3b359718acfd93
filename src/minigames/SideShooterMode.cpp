// Side Shooter's run: the frame, the phases and the wave flow, the ship, its
// shots, the enemies' shots, the drops and the pickups. The corridor is in
// SideShooterModeWorld.cpp, the enemies in SideShooterModeWaves.cpp, the
// drawing in SideShooterModeDraw.cpp.
#include "minigames/SideShooterMode.h"

#include "actors/ShipGuns.h"
#include "minigames/MinigameFrame.h"
#include "services/FrameTime.h"
#include "services/PadInput.h"
#include "services/SoundFx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const float kIntroTime = 1.4f;      // s of title card
const float kFirstWaveDelay = 0.5f; // s from the start of play to the first wave
const float kBeginWaveTimer = 1.2f; // s, replaced by kFirstWaveDelay when play starts
const float kCelebration = 2.2f;    // s
const int kWinBonus = 800;
const int kLastWave = 15;         // index of the sixteenth wave
const float kStartSpeed = 55.f;   // px/s of scroll in the first wave
const float kSpeedPerWave = 4.f;  // px/s more for each wave cleared
const float kSpawnShield = 2.f;   // s invulnerable at begin and after a lost life
const float kShieldShield = 1.2f; // s invulnerable after the shield took a hit
const sf::Vector2f kShipStart(80.f, 180.f);
const sf::Vector2f kConfettiSpot(320.f, 144.f);

const float kShipSpeed = 160.f; // px/s in any direction
const float kSpeedBoost = 1.4f; // with Speed on
const float kShipMinX = 24.f;   // px, the ship's box
const float kShipMaxX = 352.f;
const float kShipMinY = 16.f;
const float kShipMaxY = 344.f;
const float kWallBox = 0.85f; // half-side of the ship's wall square, in ship radii

const float kShotBoxW = 720.f; // px, the box shots bounce in
const float kShotBoxH = 360.f;
const float kEnemyReach = 8.f; // px added to a friendly shot's radius for a hit
const sf::Color kMuzzle(255, 230, 140);
const sf::Color kHitSpark(255, 200, 100);
const sf::Color kShieldSpark(180, 120, 255);
const float kPickupLife = 10.f;    // s
const float kPickupDrift = 0.35f;  // share of the scroll speed pickups drift left at
const float kCollectDist2 = 256.f; // px^2: closer than 16 px collects

void play(SoundFx* sfx, void (SoundFx::*effect)()) {
    if (sfx)
        (sfx->*effect)();
}

// speed px/s along (1, slope) normalised.
sf::Vector2f along(float speed, float slope) {
    return sf::Vector2f(1.f, slope) * (speed / std::sqrt(1.f + slope * slope));
}

} // namespace

// ---------------------------------------------------------------------------
// the frame

void SideShooterMode::begin(int startLives) {
    MinigameFrame::startRun(*this, startLives);
    phase = Phase::Intro;
    phaseTimer = 0.f;
    clock = 0.f;
    scrollX = 0.f;
    scrollSpeed = kStartSpeed;
    wave = 0;
    waveTimer = kBeginWaveTimer;
    waveActive = false;
    enemiesSpawned = 0;
    arsenal.reset();
    enemies.clear();
    bullets.clear();
    pickups.clear();
    particles.clear();
    invulnerable = true;
    invulnerableTimer = kSpawnShield;
    fireCooldown = 0.f;
    playerPos = kShipStart;
    playerVel = {0.f, 0.f};
    generateWorld();
}

void SideShooterMode::handleEvent(const sf::Event& event) {
    // Cancel ends the run; every other event is ignored, since movement and
    // firing read the held input in update.
    static_cast<void>(MinigameFrame::takeFrameEvent(*this, event));
}

void SideShooterMode::update(float dt, SoundFx* sfx) {
    if (!MinigameFrame::running(*this))
        return;
    dt = usableFrameTime(dt);

    phaseTimer += dt;
    clock += dt;
    arsenal.update(dt);
    if (fireCooldown > 0.f)
        fireCooldown -= dt;
    if (invulnerableTimer > 0.f) {
        invulnerableTimer -= dt;
        if (invulnerableTimer <= 0.f)
            invulnerable = false;
    }
    particles.update(dt);

    if (phase == Phase::Intro) {
        if (phaseTimer > kIntroTime) {
            phase = Phase::Play;
            phaseTimer = 0.f;
            waveTimer = kFirstWaveDelay;
            waveActive = false;
        }
        return;
    }
    if (phase == Phase::Victory) {
        // Six confetti pieces every sixth of a second.
        if (static_cast<int>(phaseTimer * 6.f) != static_cast<int>((phaseTimer - dt) * 6.f))
            particles.confetti(kConfettiSpot, 6);
        if (phaseTimer > kCelebration) {
            score += kWinBonus;
            MinigameFrame::endRun(*this, true);
        }
        return;
    }

    ensureWorldAhead(scrollX + 2560.f);
    scrollX += scrollSpeed * dt;
    updatePlayer(dt, sfx);
    updateEnemies(dt, sfx);
    updateBullets(dt);
    updatePickups(dt);

    // A run lost in this frame clears no wave and brings none.
    if (!finished) {
        if (waveActive && enemies.empty()) {
            particles.shockwaveRing(playerPos);
            score += 25 * wave + 100;
            wave += 1;
            if (wave > kLastWave) {
                waveActive = false;
                phase = Phase::Victory;
                phaseTimer = 0.f;
                particles.megaBoom(playerPos);
                particles.confetti(playerPos, 50);
                play(sfx, &SoundFx::playLife);
            } else {
                scrollSpeed = kStartSpeed + kSpeedPerWave * static_cast<float>(wave);
                ensureWorldAhead(scrollX + 3200.f);
                spawnWave(wave);
                play(sfx, &SoundFx::playWave);
            }
        } else if (!waveActive) {
            waveTimer -= dt;
            if (waveTimer <= 0.f)
                spawnWave(wave);
        }
    }

    for (const Bullet& b : bullets) {
        if (b.alive && b.friendly)
            particles.sparkleTrail(b.pos);
    }
}

void SideShooterMode::dismiss() {
    MinigameFrame::park(*this);
    segments.clear();
    segmentCount = 0;
    enemies.clear();
    bullets.clear();
    pickups.clear();
    stars.clear();
    particles.clear();
}

// ---------------------------------------------------------------------------
// the ship

void SideShooterMode::updatePlayer(float dt, SoundFx* sfx) {
    const float boost = arsenal.speedTime > 0.f ? kSpeedBoost : 1.f;
    float dx = Pad::stickX();
    float dy = Pad::stickY();
    // The keys override the stick: down beats up, right beats left.
    const bool keyLeft = Pad::keyLeft();
    const bool keyRight = Pad::keyRight();
    if (Pad::keyUp())
        dy = -1.f;
    if (Pad::keyDown())
        dy = 1.f;
    if (keyLeft || keyRight)
        dx = keyRight ? 1.f : -1.f;
    // Full speed along the chosen direction, whatever the stick's deflection.
    if (keyLeft || keyRight) {
        const float n = std::sqrt(dy * dy + 1.f);
        dx /= n;
        dy /= n;
    } else if (dx != 0.f || dy != 0.f) {
        const float n = std::sqrt(dx * dx + dy * dy);
        dx /= n;
        dy /= n;
    }
    playerVel = sf::Vector2f(dx, dy) * kShipSpeed * boost; // x 160 first, then the boost
    playerPos.x = std::max(kShipMinX, std::min(kShipMaxX, playerPos.x + playerVel.x * dt));
    playerPos.y = std::max(kShipMinY, std::min(kShipMaxY, playerPos.y + playerVel.y * dt));

    const float half = kWallBox * playerRadius;
    if (terrainHit(sf::FloatRect(playerPos.x - half, playerPos.y - half, 2.f * half, 2.f * half)))
        tryKillPlayer(sfx);

    if (Pad::primary() && fireCooldown <= 0.f && phase == Phase::Play)
        firePlayer();
}

void SideShooterMode::firePlayer() {
    if (fireCooldown > 0.f || phase != Phase::Play)
        return;
    fireCooldown = arsenal.fireCooldown();
    const bool beam = arsenal.beamTime > 0.f;
    const bool homing = arsenal.homingTime > 0.f;
    const bool bounce = arsenal.bounceTime > 0.f;

    sf::Vector2f vels[3];
    int count = 0;
    switch (arsenal.gunBarrels()) {
    case 3:
        vels[count++] = {330.f, 0.f};
        vels[count++] = along(310.f, -0.22f);
        vels[count++] = along(310.f, 0.22f);
        break;
    case 2:
        vels[count++] = along(320.f, -0.12f);
        vels[count++] = along(320.f, 0.12f);
        break;
    default:
        vels[count++] = {beam ? 360.f : 320.f, 0.f};
        break;
    }

    const sf::Vector2f start = playerPos + sf::Vector2f(playerRadius + 2.f, 0.f);
    for (int i = 0; i < count; ++i) {
        bool missile = false;
        if (homing) {
            const int roll = std::rand() % 3;
            missile = roll == 0;
        }
        Bullet shot =
            friendlyShot(start, vels[i], beam ? 2.6f : (missile ? 2.2f : 1.6f), beam ? 1.3f : 0.95f);
        shot.homing = homing;
        shot.missile = missile;
        shot.bouncing = bounce;
        shot.bouncesLeft = bounce ? 3 : 0;
        shot.piercing = beam;
        shot.piercesLeft = beam ? 4 : 0;
        bullets.push_back(shot);
        particles.burst(start, 4, kMuzzle);
    }

    if (arsenal.droneTime > 0.f)
        bullets.push_back(
            friendlyShot(ShipGuns::dronePosition(playerPos, arsenal), {272.f, 0.f}, 1.4f, 0.7f));
}

void SideShooterMode::tryKillPlayer(SoundFx* sfx) {
    // Once the last life is gone nothing more hits in that frame.
    if (invulnerable || phase != Phase::Play || finished)
        return;
    if (arsenal.absorbHit()) {
        invulnerable = true;
        invulnerableTimer = kShieldShield;
        particles.burst(playerPos, 28, kShieldSpark);
        particles.shockwaveRing(playerPos);
        play(sfx, &SoundFx::playThud);
        return;
    }
    particles.playerKaboom(playerPos);
    lives -= 1;
    play(sfx, &SoundFx::playExplode);
    if (lives <= 0) {
        MinigameFrame::endRun(*this, false);
        return;
    }
    invulnerable = true;
    invulnerableTimer = kSpawnShield;
    playerPos = kShipStart;
    playerVel = {0.f, 0.f};
}

// ---------------------------------------------------------------------------
// shots

sf::Vector2f SideShooterMode::findHomingTarget(sf::Vector2f from) const {
    float best = 1e12f;
    const Enemy* nearest = nullptr;
    for (const Enemy& e : enemies) {
        if (!e.alive)
            continue;
        const sf::Vector2f d = e.pos - from;
        const float d2 = d.x * d.x + d.y * d.y;
        if (d2 < best) {
            best = d2;
            nearest = &e;
        }
    }
    return nearest ? nearest->pos : from + sf::Vector2f(80.f, 0.f);
}

void SideShooterMode::updateBullets(float dt) {
    for (std::size_t i = 0; i < bullets.size(); ++i) {
        Bullet& b = bullets[i]; // nothing below adds shots
        if (!b.alive)
            continue;
        sf::Vector2f target;
        const bool steers = b.homing && b.friendly;
        if (steers)
            target = findHomingTarget(b.pos);
        b.update(dt, kShotBoxW, kShotBoxH, steers ? &target : nullptr);

        if (circleTerrainHit(b.pos, b.radius)) {
            if (b.bouncing && b.bouncesLeft > 0) {
                b.bouncesLeft -= 1;
                b.vel.y = -b.vel.y;
            } else if (!b.piercing) {
                b.alive = false;
                continue;
            }
        }

        if (!b.friendly) {
            // Tested even when the shot's life ran out in this frame.
            const sf::Vector2f d = b.pos - playerPos;
            const float reach = b.radius + playerRadius;
            if (d.x * d.x + d.y * d.y <= reach * reach) {
                b.alive = false;
                tryKillPlayer(nullptr); // a hit by a shot is silent
            }
        } else {
            for (std::size_t k = 0; k < enemies.size() && b.alive; ++k) {
                Enemy& e = enemies[k];
                if (!e.alive)
                    continue;
                const sf::Vector2f d = e.pos - b.pos;
                const float reach = b.radius + kEnemyReach;
                if (d.x * d.x + d.y * d.y > reach * reach)
                    continue;
                e.hp -= b.missile ? 2.f : 1.f;
                particles.burst(b.pos, 8, kHitSpark);
                if (b.piercing && b.piercesLeft > 0)
                    b.piercesLeft -= 1;
                else
                    b.alive = false;
                if (e.hp <= 0.f) {
                    e.alive = false;
                    score += killPoints(e.kind);
                    particles.alienPop(e.pos);
                    maybeDropPower(e.pos);
                }
            }
        }

        if (b.pos.x < -20.f || b.pos.x > 700.f || b.pos.y < -20.f || b.pos.y > 380.f)
            b.alive = false;
    }
    bullets.erase(std::remove_if(bullets.begin(), bullets.end(), [](const Bullet& b) { return !b.alive; }),
                  bullets.end());
}

// ---------------------------------------------------------------------------
// drops and pickups

void SideShooterMode::maybeDropPower(sf::Vector2f pos) {
    const int roll = std::rand() % 100;
    if (roll > 27)
        return;
    const PowerType type = randomShooterPower();
    pickups.push_back({type, pos, 0.f, kPickupLife, true});
}

PowerType SideShooterMode::randomShooterPower() {
    const int roll = std::rand() % 100;
    if (roll <= 7)
        return PowerType::ExtraLife;
    const int weapon = std::rand() % 9;
    return static_cast<PowerType>(weapon);
}

void SideShooterMode::updatePickups(float dt) {
    for (PowerPickup& p : pickups) {
        if (!p.alive)
            continue;
        p.update(dt);
        p.pos.x -= kPickupDrift * scrollSpeed * dt;
        const sf::Vector2f d = p.pos - playerPos;
        // A run lost in this frame collects nothing more.
        if (!finished && d.x * d.x + d.y * d.y < kCollectDist2) {
            p.alive = false;
            if (p.type == PowerType::ExtraLife) {
                lives += 1;
                score += 100;
                particles.confetti(p.pos, 30);
            } else {
                arsenal.apply(p.type);
                score += 50;
                particles.confetti(p.pos, 18);
            }
            particles.burst(p.pos, 20, powerColor(p.type));
        }
        if (p.pos.x < -20.f)
            p.alive = false;
    }
    pickups.erase(
        std::remove_if(pickups.begin(), pickups.end(), [](const PowerPickup& p) { return !p.alive; }),
        pickups.end());
}
