// Platform Leap's frame and play: begin and dismiss, the crash-landing intro,
// the run with its order of work, the runner's input and physics, the gun,
// the loss of a life, and the victory celebration.
#include "minigames/PlatformerMode.h"

#include "minigames/MinigameFrame.h"
#include "services/FrameTime.h"
#include "services/PadInput.h"
#include "services/SoundFx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using TileId = PlatformerMode::TileId;

const float kTwoPi = 6.28318f;
const float kPhysicsStep = 1.f / 60.f; // s: the longest step of the runner and the mobs
const float kJumpBuffer = 0.12f;       // s a jump press is remembered
const int kMuzzleSparks = 6;           // sparks of the muzzle flash per shot

// Equal steps of at most 1/60 s that make up dt (one step at 60 fps).
int physicsSteps(float dt) {
    // The 0.001 tolerance keeps a frame of 1/60 s at one step when rounding puts the quotient just
    // above 1; a frame of 0.02 s gives 1.2 and so two steps of 0.01 s. A dt of 0 yields 0 here,
    // which the max below lifts to 1, so the caller can divide by the result.
    const int n = static_cast<int>(std::ceil(dt / kPhysicsStep - 1e-3f));
    return std::max(1, n);
}

} // namespace

// frame

void PlatformerMode::begin(int startLives) {
    MinigameFrame::startRun(*this, startLives);
    phase = Phase::Intro;
    phaseTimer = 0.f;
    playTime = 0.f;
    cameraX = 0.f;
    arsenal.reset();
    bullets.clear();
    missiles.clear();
    mobs.clear();
    pickups.clear();
    crashSparks.clear();
    traps.clear();
    decor.clear();
    motes.clear();
    particles.clear();
    crashed = false;
    onGround = false;
    ducking = false;
    facingRight = true;
    // Flag and timer are set together: update clears the flag only on the frame in which the timer
    // runs out. The timer counts in Intro too, not just in Play.
    invulnerable = true;
    invulnerableTimer = 1.5f;
    fireCooldown = 0.f;
    transformProgress = 0.f;
    crashShake = 0.f;
    crashTimer = 0.f;
    runPhase = 0.f;
    jumpBuffer = 0.f;
    jumpHeld = false;
    doubleJumpReady = false;
    mobSpawnTimer = 1.5f;
    missileTimer = 1.0f;
    // Comes last because it fills lists that are emptied above; a clear after it would throw away
    // the new level's contents.
    generateLevel();
}

void PlatformerMode::handleEvent(const sf::Event& event) {
    // Every other event is ignored: all play input is polled.
    MinigameFrame::takeFrameEvent(*this, event);
}

// Advances the shared timers, then does the work of one phase. Intro and Victory return early, so
// playTime, mobs, pickups, bullets and traps stand still in them. sfx may be null and is tested
// before each sound played here.
void PlatformerMode::update(float frameTime, SoundFx* sfx) {
    if (!MinigameFrame::running(*this))
        return;
    const float dt = usableFrameTime(frameTime);

    phaseTimer += dt;
    arsenal.update(dt);
    if (invulnerableTimer > 0.f) {
        invulnerableTimer -= dt;
        if (invulnerableTimer <= 0.f)
            invulnerable = false;
    }
    if (fireCooldown > 0.f)
        fireCooldown -= dt;

    if (phase == Phase::Intro) {
        updateCrashFx(dt);
        particles.update(dt);
        if (crashed) {
            crashTimer += dt;
            // The shake fades from 1 to 0 over 0.55 s. The change into the runner starts at 0.4 s
            // and takes 1.15 s, so at 0.975 s it is half done and at 1.55 s complete, shortly
            // before Play begins at 1.7 s.
            crashShake = std::max(0.f, 1.f - crashTimer / 0.55f);
            if (crashTimer > 0.4f) {
                transformProgress = std::min(1.f, (crashTimer - 0.4f) / 1.15f);
                if (crashTimer > 1.7f) {
                    phase = Phase::Play;
                    phaseTimer = 0.f;
                    transformProgress = 1.f;
                    crashShake = 0.f;
                    if (sfx)
                        sfx->playWave();
                }
            } else {
                transformProgress = 0.f;
            }
            return;
        }

        transformProgress = 0.f;
        playerVel.y = std::min(520.f, playerVel.y + 972.f * dt);
        playerPos.y += playerVel.y * dt;
        const float x = playerPos.x;
        particles.thruster({x, playerPos.y - 10.f}, {0.f, 1.f});
        // The 70 percent chance is drawn per frame, so a higher frame rate gives a denser trail.
        if (rnd(100) < 70) {
            CrashSpark s;
            const float ox = frac();
            s.pos = {x + ox * 6.f - 3.f, playerPos.y - 8.f};
            const float vx = frac();
            const float vy = frac();
            s.vel = {vx * 40.f - 20.f, vy * 120.f - 180.f};
            s.life = 0.15f + frac() * 0.25f;
            s.maxLife = s.life;
            s.size = 1.5f + frac() * 2.f;
            const int tint = std::rand();
            s.color = (tint & 1) ? sf::Color(255, 200, 80) : sf::Color(255, 90, 30);
            crashSparks.push_back(s);
        }
        // The landing height 304 is kGroundRow * kTile, 19 * 16, the top edge of the ground row.
        // floor sends a negative x to column -1, where tileAt answers Empty; a bare cast would
        // round it to column 0.
        const int col = static_cast<int>(std::floor(x / kTile));
        if (playerPos.y >= 304.f && isSolidTile(tileAt(col, kGroundRow))) {
            onGround = true;
            crashed = true;
            playerVel = {0.f, 0.f};
            crashTimer = 0.f;
            playerPos.y = 304.f;
            crashShake = 1.f;
            burstCrashExplosion({x, 298.f});
            if (sfx)
                sfx->playExplode();
        }
        // Fallback for a column without ground: the ship would fall on for ever and Intro would
        // never end, so it counts as crashed at ground height. After a normal landing y is already
        // 304 and this test fails.
        if (playerPos.y > 380.f) {
            onGround = true;
            crashed = true;
            playerVel = {0.f, 0.f};
            crashTimer = 0.f;
            playerPos.y = 304.f;
            burstCrashExplosion({x, 304.f});
        }
        return;
    }

    if (phase == Phase::Victory) {
        particles.update(dt);
        const sf::Vector2f at = playerPos;
        // phaseTimer already includes this frame's dt, so at 60 fps the opening burst repeats in
        // the first frames of the phase.
        if (phaseTimer < 0.05f) {
            particles.confetti({at.x, at.y - 12.f}, 50);
            particles.megaBoom({at.x, at.y - 8.f});
        }
        // True when the timer has crossed a multiple of 1/8 s in this frame: going from 0.12 to
        // 0.137 takes the product from 0.96 to 1.09. A long frame that crosses several still gives
        // one burst.
        if (std::floor(phaseTimer * 8.f) != std::floor((phaseTimer - dt) * 8.f)) {
            const float ox = frac();
            const float oy = frac();
            particles.confetti({at.x + ox * 40.f - 20.f, at.y + oy * 25.f - 30.f}, 8);
        }
        if (phaseTimer > 1.8f) {
            // The bonus is added before the run is marked over, since the caller reads score once
            // finished is set. As update then stops acting, it is added once.
            score += 500;
            MinigameFrame::endRun(*this, true);
        }
        return;
    }

    // Play
    playTime += dt;
    // The runner takes all its steps before the mobs take theirs, so the mobs meet it at its final
    // position for the frame. Firing sits between the two loops and happens at most once per
    // frame, however long the frame is.
    const int steps = physicsSteps(dt);
    const float step = dt / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i)
        resolvePlayerPhysics(step);
    if (Pad::primary() && fireCooldown <= 0.f)
        firePlayer();
    for (int i = 0; i < steps; ++i)
        updateMobs(step);
    updatePickups(dt);
    updateBullets(dt);
    if (playTime >= 25.f)
        updateMissiles(dt, sfx);
    updateTraps(dt, sfx);
    particles.update(dt);
    for (const Bullet& b : bullets)
        if (b.alive && b.friendly)
            particles.sparkleTrail(b.pos);

    mobSpawnTimer -= dt;
    if (mobSpawnTimer <= 0.f) {
        // The timer restarts even when the drop is skipped near the castle. The delay is 2.5 to
        // just under 4.5 s, and the drop point lies 20 to 80 px beyond the right edge of the 640
        // px view.
        mobSpawnTimer = 2.5f + frac() * 2.f;
        const float x = cameraX + 640.f + 20.f + frac() * 60.f;
        if (x < castleGoalX - 40.f)
            spawnMob(x, 128.f);
    }

    // Keeps the runner 224 px from the left edge of the view except near the world's ends. With 96
    // columns the camera stops at 1536 - 640 = 896.
    cameraX = std::min(static_cast<float>(gridWidth) * kTile - 640.f, std::max(0.f, playerPos.x - 224.f));

    // A run already lost in this frame starts no celebration.
    if (!finished && playerPos.x >= castleGoalX - 8.f) {
        // The threshold is the left edge of the door column, 8 px before its middle. phaseTimer
        // must restart here because the Victory branch times its bursts and its end by it.
        phase = Phase::Victory;
        phaseTimer = 0.f;
        const sf::Vector2f at = playerPos;
        particles.confetti({at.x, at.y - 12.f}, 50);
        particles.megaBoom({at.x, at.y - 8.f});
        particles.shockwaveRing(at);
        if (sfx)
            sfx->playLife();
    }
}

void PlatformerMode::dismiss() {
    MinigameFrame::park(*this);
    tiles.clear();
    mobs.clear();
    pickups.clear();
    bullets.clear();
    missiles.clear();
    traps.clear();
    decor.clear();
    motes.clear();
    crashSparks.clear();
    particles.clear();
}

// play

void PlatformerMode::placePlayerAboveGround(float x) {
    // Picks a landing row: the ground row if it is standable here, otherwise the topmost standable
    // row, and the ground row again if there is none. It then changes the level in this column and
    // its neighbours: platforms and blocks above that row go, and a column not solid there is
    // filled with ground to the bottom. Over a plain pit, rows 19 to 21 are filled.
    const int col = static_cast<int>(std::floor(x / kTile));
    int s = kGroundRow;
    if (col >= 0 && col < gridWidth && !isStandable(col, kGroundRow)) {
        for (int y = 0; y < gridHeight; ++y) {
            if (isStandable(col, y)) {
                s = y;
                break;
            }
        }
    }
    for (int c = std::max(0, col - 1); c <= std::min(gridWidth - 1, col + 1); ++c) {
        for (int y = 0; y < s; ++y) {
            const TileId id = tileAt(c, y);
            if (id == TileId::Platform || id == TileId::Block)
                setTile(c, y, TileId::Empty);
        }
        if (!isSolidTile(tileAt(c, s)))
            for (int y = s; y < kRows; ++y)
                setTile(c, y, TileId::Ground);
    }
    onGround = false;
    playerPos = {x, -28.f};
    playerVel = {0.f, 0.f};
}

// The box is measured up from the feet, so ducking lowers its top and leaves the feet in place: 18
// px of height become 9.9.
sf::FloatRect PlatformerMode::playerBody() const {
    const float w = playerSize.x;
    const float hb = ducking ? 0.55f * playerSize.y : playerSize.y;
    return {playerPos.x - w / 2.f, playerPos.y - hb, w, hb};
}

sf::Vector2f PlatformerMode::playerHitPoint() const {
    return {playerPos.x, playerPos.y - 0.5f * playerSize.y};
}

// One step: input sets the velocity, gravity is added, then x and y are moved and tested
// separately, so a wall stops the run without stopping a fall. Ducking and the ground jump use
// onGround as the previous step left it; it is worked out anew after the vertical move.
void PlatformerMode::resolvePlayerPhysics(float dt) {
    const bool left = Pad::left();
    const bool right = Pad::right();
    const bool down = Pad::down();
    const bool wasOnGround = onGround;
    const bool fast = arsenal.speedTime > 0.f;
    const float h = playerSize.y;

    ducking = down && wasOnGround;

    // Running; both directions or neither brake.
    const float accel = (fast ? 1215.f : 900.f) * dt;
    const float topSpeed = fast ? 175.5f : 130.f;
    if (left && !right) {
        facingRight = false;
        playerVel.x -= accel;
    } else if (right && !left) {
        facingRight = true;
        playerVel.x += accel;
    } else if (playerVel.x > 0.f) {
        // Braking takes off 13 px/s per 1/60 s step, and the max stops it at 0; without that the
        // runner would jitter back and forth around rest.
        playerVel.x = std::max(0.f, playerVel.x - 780.f * dt);
    } else if (playerVel.x < 0.f) {
        playerVel.x = std::min(0.f, playerVel.x + 780.f * dt);
    }
    playerVel.x = std::max(-topSpeed, std::min(topSpeed, playerVel.x));
    if (wasOnGround && std::fabs(playerVel.x) > 12.f)
        runPhase += std::fabs(playerVel.x) * dt * 0.22f;

    // Jump press: one jump per new press, remembered for 0.12 s. A press
    // is new when this step did not see it held before and Pad reports it
    // as a fresh press (the press that started the run is spent).
    const bool p = Pad::primary();
    float buffered = 0.f;
    if (p && !jumpHeld && Pad::pressedPrimary()) {
        jumpHeld = true;
        buffered = kJumpBuffer;
    } else {
        // A press that is held but not fresh is marked as held here, so it cannot turn into a jump
        // later without being released.
        jumpHeld = p;
        buffered = jumpBuffer;
    }
    if (buffered > 0.f) {
        // The press is tried again in later steps until it is used or runs out, eight tries at
        // 1/60 s, so one made just before landing still jumps.
        jumpBuffer = buffered - dt;
        if (onGround) {
            doubleJumpReady = true;
            jumpBuffer = 0.f;
            // Against gravity of 720 px/s² this rises by about 304² / 1440 = 64 px, four tiles;
            // the fast jump reaches about 75 px.
            playerVel.y = fast ? -328.32f : -304.f;
        } else if (doubleJumpReady && playerVel.y >= -36.f && playerVel.y <= 55.f) {
            // Possible only near the top of the arc, from 0.05 s before it to about 0.076 s after
            // it. The flag is set by a ground jump alone, so walking off an edge gives no air
            // jump.
            doubleJumpReady = false;
            jumpBuffer = 0.f;
            playerVel.y = fast ? -232.2f : -215.f;
            particles.burst({playerPos.x, playerPos.y - 0.4f * h}, 22, sf::Color(180, 230, 255));
            particles.shockwaveRing({playerPos.x, playerPos.y - 8.f});
        }
    }

    // The cap limits a 1/60 s step to 7 px, less than half a tile, so a fall cannot pass through a
    // tile between two tests.
    playerVel.y = std::min(420.f, playerVel.y + 720.f * dt);

    playerPos.x += playerVel.x * dt;
    if (solidRect(playerBody())) {
        playerPos.x -= playerVel.x * dt;
        playerVel.x = 0.f;
    }

    onGround = false;
    playerPos.y += playerVel.y * dt;
    if (solidRect(playerBody())) {
        if (playerVel.y > 0.f) {
            // Puts the feet on the top edge of the tile they entered: 306.9 becomes 304. This
            // relies on a step being shorter than a tile.
            playerPos.y = std::floor(playerPos.y / kTile) * kTile;
            onGround = true;
            doubleJumpReady = false;
            playerVel.y = 0.f;
        } else {
            playerPos.y -= playerVel.y * dt;
            playerVel.y = 0.f;
        }
    }

    // Ground probe half a pixel below the feet.
    const float probeRow = std::floor((playerPos.y + 0.5f) / kTile);
    // Keeps a standing runner grounded. Gravity moves resting feet from 304 to 304.2 in one step,
    // which solidRect, probing 0.5 px inside the body, still finds clear; the probe at 304.7 hits
    // row 19 and the feet return to 304.
    if (solidAt(playerPos.x, playerPos.y + 0.5f)) {
        playerPos.y = kTile * probeRow;
        onGround = true;
        doubleJumpReady = false;
        if (playerVel.y > 0.f)
            playerVel.y = 0.f;
    }

    // Out of the world at the bottom: a life, unless invulnerable; either
    // way the runner drops in again from y = 48.
    if (playerPos.y > 400.f) {
        // No SoundFx reaches the physics, so this loss is silent. The y set below replaces the
        // respawn height from tryKillPlayer, while the x it chose stays.
        if (!invulnerable)
            tryKillPlayer(nullptr);
        playerPos.y = 48.f;
        playerVel = {0.f, 0.f};
    }

    const float worldRight = static_cast<float>(gridWidth) * kTile - 8.f;
    playerPos.x = std::max(8.f, std::min(worldRight, playerPos.x));
}

void PlatformerMode::firePlayer() {
    if (fireCooldown > 0.f || phase != Phase::Play)
        return;
    fireCooldown = arsenal.fireCooldown();
    const float dir = facingRight ? 1.f : -1.f;
    const sf::Vector2f muzzle(playerPos.x + dir * playerSize.x / 2.f, playerPos.y - 0.45f * playerSize.y);
    // The powers are copied into the bullets when they are fired, so a power that ends later does
    // not alter these flags on shots in flight.
    const bool homing = arsenal.homingTime > 0.f;
    const bool bouncing = arsenal.bounceTime > 0.f;
    const bool piercing = arsenal.beamTime > 0.f;

    sf::Vector2f vels[3];
    int count = 0;
    switch (arsenal.gunBarrels()) {
    case 3:
        vels[0] = {dir * 250.f, 0.f};
        vels[1] = {dir * 230.f, -46.f};
        vels[2] = {dir * 230.f, 46.f};
        count = 3;
        break;
    case 2:
        vels[0] = {dir * 240.f, -19.2f};
        vels[1] = {dir * 240.f, 19.2f};
        count = 2;
        break;
    default:
        vels[0] = {dir * (piercing ? 280.f : 240.f), 0.f};
        count = 1;
        break;
    }

    for (int i = 0; i < count; ++i) {
        Bullet b;
        b.pos = muzzle;
        b.vel = vels[i];
        b.friendly = true;
        b.alive = true;
        b.homing = homing;
        if (homing) {
            // Drawn for each bullet separately: about one homing shot in three is marked as a
            // missile.
            const int pick = rnd(3);
            b.missile = pick == 0;
        }
        b.bouncing = bouncing;
        b.bouncesLeft = bouncing ? 3 : 0;
        b.piercing = piercing;
        b.piercesLeft = piercing ? 3 : 0;
        b.radius = piercing ? 2.4f : 1.6f;
        b.life = piercing ? 1.2f : 0.9f;
        bullets.push_back(b);
        particles.burst(muzzle, kMuzzleSparks, sf::Color(255, 220, 120));
    }
}

// The guards come before absorbHit, so a hit during invulnerability does not reach the arsenal. An
// absorbed hit costs no life and leaves the runner in place; otherwise a life goes, and the runner
// is put back unless it was the last.
void PlatformerMode::tryKillPlayer(SoundFx* sfx) {
    // A run that has just ended takes no further hit in the same frame.
    if (invulnerable || phase != Phase::Play || finished)
        return;
    const sf::Vector2f hit = playerHitPoint();
    if (arsenal.absorbHit()) {
        invulnerable = true;
        invulnerableTimer = 1.2f;
        particles.burst(hit, 30, sf::Color(180, 120, 255));
        particles.shockwaveRing({playerPos.x, playerPos.y - 8.f});
        if (sfx)
            sfx->playThud();
        return;
    }
    particles.playerKaboom(hit);
    lives -= 1;
    if (sfx)
        sfx->playExplode();
    if (lives < 1) {
        MinigameFrame::endRun(*this, false);
        return;
    }
    const float worldRight = static_cast<float>(gridWidth) * kTile - 8.f;
    // The new spot is 40 px inside the left edge of the view, kept within the world's margins. The
    // call may rebuild the ground there and sets y to -28, so the lower start height has to be
    // assigned after it.
    placePlayerAboveGround(std::min(worldRight, std::max(8.f, cameraX + 40.f)));
    playerPos.y = 32.f;
    playerVel = {0.f, 0.f};
    doubleJumpReady = false;
    invulnerable = true;
    invulnerableTimer = 2.f;
}

void PlatformerMode::updateCrashFx(float dt) {
    // Drag for this frame, about 0.97 at 60 fps. It scales both speeds after the spark has moved.
    const float k = 1.f - 1.8f * dt;
    for (CrashSpark& s : crashSparks) {
        s.life -= dt;
        s.pos.x += s.vel.x * dt;
        s.vel.x *= k;
        s.vel.y += 380.f * dt;
        s.pos.y += s.vel.y * dt;
        s.vel.y *= k;
    }
    crashSparks.erase(std::remove_if(crashSparks.begin(), crashSparks.end(),
                                     [](const CrashSpark& s) { return s.life <= 0.f; }),
                      crashSparks.end());
}

void PlatformerMode::burstCrashExplosion(sf::Vector2f p) {
    particles.playerKaboom(p);
    const float ox = frac();
    const float oy = frac();
    particles.megaBoom({p.x + ox * 12.f - 6.f, p.y + oy * 8.f - 4.f});
    static const sf::Color kSparkColors[3] = {{255, 240, 120}, {255, 140, 40}, {255, 60, 20}};
    for (int i = 0; i < 42; ++i) {
        CrashSpark s;
        s.pos = p;
        const float angle = frac() * kTwoPi;
        const float speed = 40.f + frac() * 180.f;
        const float lift = 40.f + frac() * 80.f;
        s.vel = {std::cos(angle) * speed, std::sin(angle) * speed - lift};
        // At most 0.9 s, shorter than the 1.7 s from impact to Play, so these sparks are gone
        // before Intro, the phase that moves them, ends.
        s.life = 0.35f + frac() * 0.55f;
        s.maxLife = s.life;
        s.size = 1.5f + frac() * 3.f;
        const int tint = rnd(3);
        s.color = kSparkColors[tint];
        crashSparks.push_back(s);
    }
}
