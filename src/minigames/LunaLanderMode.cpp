// Moon Drop's world and its update: the planet, the pad and the terrain, the
// decoration, the wind and the dust, the falling rocks and the shots, and the
// ship from its descent through the landing to orbit. The drawing is in
// LunaLanderModeDraw.cpp.
#include "minigames/LunaLanderMode.h"

#include "actors/VectorMath.h"
#include "minigames/MinigameFrame.h"
#include "services/FrameTime.h"
#include "services/PadInput.h"
#include "services/Playfield.h"
#include "services/SoundFx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Planet = LunaLanderMode::Planet;

const float kGravity = 28.f;         // px/s^2 on the ship, every planet
const float kRockGravity = 9.8f;     // px/s^2 on a falling rock
const float kThrust = 55.f;          // px/s^2 at full input
const float kBurn = 9.f;             // fuel per second at full input
const float kDrag = 0.08f;           // share of the ship's velocity lost per second
const float kShotSpeed = 280.f;      // px/s
const float kShotLife = 1.1f;        // s
const float kShotFuel = 1.2f;        // fuel a shot costs
const float kShotMinFuel = 1.5f;     // no shot below this
const float kFirePause = 0.18f;      // s between shots
const float kShield = 1.2f;          // s a new ship lets rocks pass
const float kCelebration = 1.5f;     // s in orbit before the win
const float kOrbitY = 20.f;          // px: orbit above this while climbing
const float kSideLimit = 20.f;       // px beyond either side edge the ship is lost
const float kShipBottom = 7.f;       // px from the ship's centre to its feet
const int kLandingPoints = 80;       // every landing
const int kFirstLandingPoints = 100; // with the life, once per run
const int kOrbitBonus = 700;         // the win
const float kGroundLow = 250.f;      // px: terrain is clamped to 250..352
const float kGroundHigh = 352.f;

const sf::Color kMuzzleSpark(255, 230, 120);
const sf::Color kFlameSpark(255, 200, 80);
const sf::Color kFlameEmber(255, 90, 40);

struct PlanetLook {
    const char* word;
    sf::Color skyTop, skyBottom, ground, groundDark, accent;
    int stars;
    int dust;
    float windFactor; // scales every wind target after the first
};

const PlanetLook kPlanets[3] = {
    {"EARTHLIKE", {18, 48, 110}, {120, 170, 210}, {86, 130, 70}, {48, 72, 42}, {70, 210, 140}, 28, 48, 1.f},
    {"MARSLIKE", {55, 22, 18}, {190, 100, 55}, {170, 95, 60}, {95, 45, 30}, {255, 180, 80}, 40, 48, 1.35f},
    {"MOONLIKE", {2, 4, 14}, {28, 32, 55}, {150, 148, 142}, {70, 68, 64}, {160, 220, 255}, 70, 24, 0.45f},
};

const PlanetLook& lookOf(Planet p) {
    return kPlanets[static_cast<int>(p)];
}

// One uniform fraction 0 to 0.999 in steps of 0.001 (one rand()).
float unit() {
    const int r = std::rand() % 1000;
    return static_cast<float>(r) / 1000.f;
}

void play(SoundFx* sfx, void (SoundFx::*effect)()) {
    if (sfx)
        (sfx->*effect)();
}

float distanceBetween(sf::Vector2f a, sf::Vector2f b) {
    return vectorLength(a - b);
}

} // namespace

// ---------------------------------------------------------------------------
// the frame

void LunaLanderMode::begin(int startLives) {
    MinigameFrame::startRun(*this, startLives);
    orbitTimer = -1.f;
    fireCooldown = 0.f;
    shipState = ShipState::Descending;
    animTime = 0.f;
    landingBonusGiven = false;
    thrusting = false;
    thrustDir = {0.f, 0.f};
    rocks.clear();
    shots.clear();
    particles.clear();
    generateWorld();
    resetShip(false);
}

void LunaLanderMode::handleEvent(const sf::Event& event) {
    // Everything but the cancel is polled in update.
    MinigameFrame::takeFrameEvent(*this, event);
}

void LunaLanderMode::update(float dt, SoundFx* sfx) {
    if (!MinigameFrame::running(*this))
        return;
    dt = usableFrameTime(dt);

    animTime += dt;
    particles.update(dt);
    if (invulnerableTimer > 0.f)
        invulnerableTimer -= dt;
    if (fireCooldown > 0.f)
        fireCooldown -= dt;

    // Wind eases toward a target that changes every 1.2 to 3.8 s.
    windTimer -= dt;
    if (windTimer <= 0.f) {
        windTarget = (84.f * unit() - 42.f) * lookOf(planet).windFactor;
        windTimer = 1.2f + 2.6f * unit();
    }
    wind += (windTarget - wind) * std::min(1.8f * dt, 1.f);

    // Dust drifts downwind (a calm counts as blowing right) and sways.
    const float downwind = wind < 0.f ? -1.f : 1.f;
    for (DustMote& mote : dust) {
        mote.x += (downwind * mote.drift * 0.25f + 0.55f * wind) * dt;
        mote.y += 6.f * dt * std::sin(2.f * animTime + 0.05f * mote.x);
        if (mote.x < -8.f)
            mote.x = 644.f;
        else if (mote.x > 648.f)
            mote.x = -4.f;
        if (mote.y < 10.f)
            mote.y = padY - 20.f;
        if (mote.y > padY - 4.f)
            mote.y = 30.f + (padY - 50.f) * unit();
    }

    // In orbit only the wind, the dust, the particles and the clock go on.
    if (orbitTimer >= 0.f) {
        orbitTimer -= dt;
        if (orbitTimer <= 0.f) {
            score += kOrbitBonus;
            MinigameFrame::endRun(*this, true);
        }
        return;
    }

    rockTimer -= dt;
    if (rockTimer <= 0.f) {
        spawnRock();
        rockTimer = 0.32f + 0.53f * unit();
    }
    for (FallingRock& rock : rocks) {
        if (!rock.alive)
            continue;
        const float push = 0.55f * wind * dt;
        rock.pos.x += (rock.vel.x + push) * dt;
        rock.pos.y += rock.vel.y * dt;
        rock.vel.x += push;
        rock.vel.y += kRockGravity * dt;
        rock.angle += rock.spin * dt;
        const float ground = groundHeightAt(rock.pos.x);
        if (rock.pos.y + rock.radius >= ground) {
            rock.alive = false;
            particles.rockSmash({rock.pos.x, ground - 2.f});
        }
    }
    rocks.erase(std::remove_if(rocks.begin(), rocks.end(), [](const FallingRock& r) { return !r.alive; }),
                rocks.end());

    if (Pad::primary())
        tryFire(sfx);

    for (Shot& shot : shots) {
        if (!shot.alive)
            continue;
        shot.pos += shot.vel * dt;
        shot.vel.x += 0.15f * wind * dt;
        shot.life -= dt;
        if (shot.life <= 0.f || shot.pos.y < -20.f || shot.pos.x < -20.f || shot.pos.x > kFieldW + 20.f) {
            shot.alive = false;
            continue;
        }
        for (FallingRock& rock : rocks) {
            if (!rock.alive || distanceBetween(shot.pos, rock.pos) >= rock.radius + 3.f)
                continue;
            rock.alive = false;
            shot.alive = false;
            score += static_cast<int>(3.f * rock.radius) + 25;
            particles.rockSmash(rock.pos);
            play(sfx, &SoundFx::playHit);
            break;
        }
    }
    shots.erase(std::remove_if(shots.begin(), shots.end(), [](const Shot& s) { return !s.alive; }),
                shots.end());

    if (!stepLanded(sfx))
        return;
    stepThrust(dt);

    const float k = 1.f - kDrag * dt;
    shipVel.x = (shipVel.x + 0.35f * wind * dt) * k;
    shipVel.y = (shipVel.y + kGravity * dt) * k;
    shipPos += shipVel * dt;

    if (!stepRockHit(sfx))
        return;
    if (!stepGround(sfx))
        return;

    if (shipState == ShipState::Launching && shipPos.y < kOrbitY && shipVel.y < 0.f) {
        shipState = ShipState::Orbit;
        orbitTimer = kCelebration;
        particles.confetti(shipPos, 40);
        play(sfx, &SoundFx::playLife);
    }

    stepSides();
}

void LunaLanderMode::dismiss() {
    MinigameFrame::park(*this);
    rocks.clear();
    shots.clear();
    particles.clear();
    surfaceRocks.clear();
    stars.clear();
    dust.clear();
}

// ---------------------------------------------------------------------------
// update steps

// A landed ship refuels (the first landing of the run also pays a life and
// 100) and launches on up. It neither moves nor meets rocks, and its thrust
// flags keep their touchdown values. False: the update ends here.
bool LunaLanderMode::stepLanded(SoundFx* sfx) {
    if (shipState != ShipState::Landed)
        return true;
    fuel = 100.f;
    if (!landingBonusGiven) {
        landingBonusGiven = true;
        lives += 1;
        score += kFirstLandingPoints;
        particles.confetti(shipPos, 20);
        play(sfx, &SoundFx::playLife);
    }
    if (Pad::up() && fuel > 5.f) {
        shipState = ShipState::Launching;
        shipVel.y = -20.f;
    }
    return false;
}

// The stick, with the keys overriding it per axis (down after up, right
// after left, so down and right win); a diagonal from two keys burns
// sqrt(2) times the fuel but pushes no harder.
void LunaLanderMode::stepThrust(float dt) {
    thrusting = false;
    thrustDir = {0.f, 0.f};
    if (!(fuel > 0.f))
        return;
    float sx = Pad::stickX();
    float sy = Pad::stickY();
    if (Pad::keyUp())
        sy = -1.f;
    if (Pad::keyDown())
        sy = 1.f;
    if (Pad::keyLeft())
        sx = -1.f;
    if (Pad::keyRight())
        sx = 1.f;
    const float m = std::sqrt(sx * sx + sy * sy);
    if (!(m > 0.f))
        return;
    thrusting = true;
    thrustDir = {sx / m, sy / m};
    shipVel += thrustDir * (kThrust * dt);
    fuel -= kBurn * m * dt;
    const sf::Vector2f flame = shipPos - 9.f * thrustDir;
    particles.thruster(flame, thrustDir);
    particles.burst(flame, 1, kFlameSpark);
    if (std::rand() % 3 == 0) {
        const float ox = 4.f * unit() - 2.f;
        const float oy = 4.f * unit() - 2.f;
        particles.burst(flame + sf::Vector2f(ox, oy), 1, kFlameEmber);
    }
}

// The first alive rock within its radius + 6 of the ship costs a life; the
// rock falls on. False: the update ends here.
bool LunaLanderMode::stepRockHit(SoundFx* sfx) {
    if (invulnerableTimer > 0.f)
        return true;
    for (const FallingRock& rock : rocks) {
        if (!rock.alive || distanceBetween(rock.pos, shipPos) >= rock.radius + 6.f)
            continue;
        particles.playerKaboom(shipPos);
        play(sfx, &SoundFx::playExplode);
        loseLife();
        return false;
    }
    return true;
}

// Ground contact lands a descending ship that is slow enough, strictly over
// the pad and on level pad ground; any other contact crashes it. False: the
// run ended here.
bool LunaLanderMode::stepGround(SoundFx* sfx) {
    const float g = groundHeightAt(shipPos.x);
    if (shipPos.y + kShipBottom < g)
        return true;
    const bool soft = !tooFast() && overPad() && std::abs(g - padY) < 3.f;
    if (soft && shipState == ShipState::Descending) {
        score += kLandingPoints;
        shipVel = {0.f, 0.f};
        shipState = ShipState::Landed;
        fuel = 100.f;
        shipPos.y = padY - kShipBottom;
        particles.burst(shipPos, 16, accentColor);
        play(sfx, &SoundFx::playWave);
        return true;
    }
    particles.megaBoom(shipPos);
    play(sfx, &SoundFx::playExplode);
    loseLife();
    return MinigameFrame::running(*this);
}

// Drifting off either side loses the ship, with the blast but no sound.
void LunaLanderMode::stepSides() {
    if (shipPos.x >= -kSideLimit && shipPos.x <= kFieldW + kSideLimit)
        return;
    particles.playerKaboom(shipPos);
    loseLife();
}

void LunaLanderMode::loseLife() {
    lives -= 1;
    if (lives < 1)
        MinigameFrame::endRun(*this, false);
    else
        resetShip(false);
}

// ---------------------------------------------------------------------------
// world

void LunaLanderMode::generateWorld() {
    const int pick = std::rand() % 3;
    planet = static_cast<Planet>(pick);
    const PlanetLook& look = lookOf(planet);
    skyTopColor = look.skyTop;
    skyBottomColor = look.skyBottom;
    groundColor = look.ground;
    groundDarkColor = look.groundDark;
    accentColor = look.accent;

    padY = 292.f + 46.f * unit();
    padWidth = 64.f + 24.f * unit();
    padX = 130.f + 380.f * unit();

    const float base = padY + 4.f + 14.f * unit();
    const float amp1 = 18.f + 24.f * unit();
    const float freq = 1.4f + 1.8f * unit();
    const float amp2 = 6.f + 10.f * unit();
    const float blendReach = 0.55f * padWidth + 18.f;
    for (int i = 0; i < kSamples; ++i) {
        const float t = static_cast<float>(i) / 95.f;
        const float x = sampleX(i);
        // A fresh phase per sample makes the long wave jagged.
        const float phase = 2.f * unit();
        const float s1 = std::sin(phase + 2.f * kPi * freq * t);
        const float s2 = std::sin(1.7f + 11.f * t);
        const float noise = 0.7f * unit() - 0.35f;
        float h = base + amp1 * s1 + 0.45f * amp2 * s2 + amp2 * noise;
        const float d = std::abs(x - padX);
        if (d < blendReach) {
            const float u = 1.f - d / blendReach;
            const float s = u * u * (3.f - 2.f * u);
            h = h * (1.f - s) + padY * s;
        }
        terrain[static_cast<std::size_t>(i)] = std::min(std::max(h, kGroundLow), kGroundHigh);
    }
    for (int i = 0; i < kSamples; ++i) {
        if (std::abs(sampleX(i) - padX) < 0.5f * padWidth + 6.f)
            terrain[static_cast<std::size_t>(i)] = padY;
    }

    surfaceRocks.clear();
    const int tries = 18 + std::rand() % 16;
    for (int n = 0; n < tries; ++n) {
        const float x = 8.f + 624.f * unit();
        if (std::abs(x - padX) < 0.65f * padWidth)
            continue;
        SurfaceRock rock;
        rock.x = x;
        rock.y = groundHeightAt(x);
        rock.width = 3.f + 11.f * unit();
        rock.height = 2.f + 8.f * unit();
        rock.kind = std::rand() % 3;
        surfaceRocks.push_back(rock);
    }

    stars.clear();
    for (int n = 0; n < look.stars; ++n) {
        Star star;
        star.x = 640.f * unit();
        star.y = 4.f + (padY - 44.f) * unit();
        star.brightness = 0.35f + 0.65f * unit();
        star.phase = 2.f * kPi * unit();
        stars.push_back(star);
    }

    dust.clear();
    for (int n = 0; n < look.dust; ++n) {
        DustMote mote;
        mote.x = 640.f * unit();
        mote.y = 20.f + (padY - 30.f) * unit();
        mote.drift = 8.f + 32.f * unit();
        mote.radius = 1.f + 1.8f * unit();
        mote.alpha = 40.f + 80.f * unit();
        dust.push_back(mote);
    }

    // The first wind of a world is not scaled by the planet.
    wind = 36.f * unit() - 18.f;
    windTarget = wind;
    windTimer = 1.5f + 2.5f * unit();
}

float LunaLanderMode::groundHeightAt(float x) const {
    float u = x / 640.f;
    if (!(u > 0.f))
        u = 0.f; // also NaN
    if (u > 1.f)
        u = 1.f;
    const float f = u * 95.f;
    const int i = std::min(static_cast<int>(f), kSamples - 1);
    const int j = std::min(i + 1, kSamples - 1);
    const float w = f - static_cast<float>(i);
    return terrain[static_cast<std::size_t>(i)] * (1.f - w) + terrain[static_cast<std::size_t>(j)] * w;
}

void LunaLanderMode::resetShip(bool) {
    shipPos = {320.f, 40.f};
    shipVel.x = 24.f * unit() - 12.f;
    shipVel.y = 8.f;
    shipState = ShipState::Descending;
    fuel = 100.f;
    invulnerableTimer = kShield;
    shots.clear();
}

void LunaLanderMode::spawnRock() {
    FallingRock rock;
    rock.pos.x = 10.f + 620.f * unit();
    rock.pos.y = -12.f;
    rock.vel.x = 50.f * unit() - 25.f + 0.35f * wind;
    rock.vel.y = 60.f + 75.f * unit();
    rock.radius = 4.f + 7.f * unit();
    rock.angle = 360.f * unit();
    rock.spin = 280.f * unit() - 140.f;
    rock.seed = std::rand();
    rock.alive = true;
    rocks.push_back(rock);
}

void LunaLanderMode::tryFire(SoundFx* sfx) {
    if (!MinigameFrame::running(*this) || shipState == ShipState::Landed || fireCooldown > 0.f ||
        fuel < kShotMinFuel)
        return;
    // Up without input; otherwise along the input, lifted to at least about
    // 40 degrees above the horizontal when it points lower than about 20.
    sf::Vector2f dir(0.f, -1.f);
    const float dx = thrustDir.x;
    const float dy = thrustDir.y;
    if (dx * dx + dy * dy >= 0.01f) {
        dir = normalizedOrZero(thrustDir);
        if (dir.y > -0.35f)
            dir = normalizedOrZero({dir.x, -0.85f});
    }
    Shot shot;
    shot.pos = {shipPos.x, shipPos.y - 10.f};
    shot.vel = dir * kShotSpeed;
    shot.life = kShotLife;
    shot.alive = true;
    shots.push_back(shot);
    fireCooldown = kFirePause;
    fuel -= kShotFuel;
    particles.burst(shot.pos, 4, kMuzzleSpark);
    play(sfx, &SoundFx::playShoot);
}

// ---------------------------------------------------------------------------
// queries

float LunaLanderMode::speed() const {
    return vectorLength(shipVel);
}

bool LunaLanderMode::tooFast() const {
    return std::abs(shipVel.y) >= 22.f || std::abs(shipVel.x) >= 28.f || speed() >= 32.f;
}

bool LunaLanderMode::overPad() const {
    return padX - padWidth / 2.f < shipPos.x && shipPos.x < padX + padWidth / 2.f;
}

const char* LunaLanderMode::planetWord() const {
    return lookOf(planet).word;
}

float LunaLanderMode::sampleX(int i) {
    return 640.f * (static_cast<float>(i) / 95.f);
}
