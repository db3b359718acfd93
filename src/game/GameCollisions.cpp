#include "game/Game.h"

#include <algorithm>
#include <cstdlib>

// What a hit does on the arcade field: shots against rocks, saucers and
// invaders, the ship against hostile shots and bodies, its shield, lives and
// death sequence, the drops and the pickups, and the homing target.
//
// Lists that grow or shrink during a pass are walked by index or changed
// after the loop: a rock split appends to the rock list being walked, and a
// life lost erases from the shot list.

namespace {

const float kShipRadius = 6.f;        // px, the ship's circle against shots, rocks, blasts and the beam
const float kStickFigureRadius = 8.f; // px, the stick figure's circle against shots and blasts
const float kCyclistRadius = 10.f;    // px, the cyclist's circle against shots and blasts
const float kRobotHeadRadius = 7.f;   // px, the robot's head against shots

// A piercing shot with pierces left loses one and lives on while any remain;
// every other shot is spent by its hit.
void spendShot(Bullet& shot) {
    if (shot.piercing && shot.piercesLeft > 0) {
        shot.piercesLeft -= 1;
        if (shot.piercesLeft > 0) {
            return;
        }
    }
    shot.alive = false;
}

bool isWeaponPower(PowerType type) {
    return static_cast<int>(type) >= static_cast<int>(PowerType::TwinGun) &&
           static_cast<int>(type) <= static_cast<int>(PowerType::Beam);
}

} // namespace

bool Game::circleHit(sf::Vector2f a, float ra, sf::Vector2f b, float rb) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float reach = ra + rb;
    return reach * reach >= dx * dx + dy * dy;
}

// ---------------------------------------------------------------------------
// shots and the ship

void Game::resolveCollisions() {
    resolveFriendlyShots();
    resolveShipHits();
}

void Game::resolveFriendlyShots() {
    // The shot list does not change size in this pass; the rock list grows
    // with every split, and each shot reads it afresh, so pieces split off by
    // an earlier shot are targets for the later ones.
    for (std::size_t i = 0; i < bullets.size(); ++i) {
        Bullet& shot = bullets[i];
        if (!shot.alive || !shot.friendly) {
            continue;
        }
        for (std::size_t k = 0; k < asteroids.size(); ++k) {
            const Asteroid& rock = asteroids[k];
            if (rock.alive && circleHit(shot.pos, shot.radius, rock.pos, rock.radius)) {
                spendShot(shot);
                destroyRockByShot(k);
                break; // one rock a shot a frame
            }
        }
        if (!shot.alive) {
            continue;
        }
        // Then only the first other target the shot touches.
        if (!shootWalkOn(shot)) {
            shootInvader(shot);
        }
    }
}

// The stick figure, the cyclist, then the rock robot (its body or its head).
bool Game::shootWalkOn(Bullet& shot) {
    if (stickFigure.alive && circleHit(shot.pos, shot.radius, stickFigure.pos, kStickFigureRadius)) {
        spendShot(shot);
        stickFigure.alive = false;
        score += 750;
        particles.megaBoom(stickFigure.pos);
        maybeDropPower(stickFigure.pos, 25);
        return true;
    }
    if (cyclist.alive && circleHit(shot.pos, shot.radius, cyclist.pos, kCyclistRadius)) {
        spendShot(shot);
        cyclist.alive = false;
        score += 900;
        particles.megaBoom(cyclist.pos);
        particles.confetti(cyclist.pos, 40);
        maybeDropPower(cyclist.pos, 30);
        return true;
    }
    if (robot.alive && (circleHit(shot.pos, shot.radius, robot.pos, robot.radius) ||
                        circleHit(shot.pos, shot.radius, robot.head, kRobotHeadRadius))) {
        spendShot(shot);
        robot.alive = false;
        robot.beamActive = false;
        score += 1200;
        particles.megaBoom(robot.head);
        particles.rockSmash(robot.pos);
        particles.confetti(robot.head, 35);
        maybeDropPower(robot.head, 35);
        return true;
    }
    return false;
}

void Game::destroyRockByShot(std::size_t index) {
    const Asteroid rock = asteroids[index]; // split appends to this list
    score += rock.scoreValue();
    particles.rockSmash(rock.pos);
    maybeDropPower(rock.pos, 12);
    Asteroid::split(rock, asteroids);
    asteroids[index].alive = false;
    sfx.playHit();
}

bool Game::shootInvader(Bullet& shot) {
    const sf::FloatRect box = shot.bounds();
    for (Invader& invader : invaders.invaders) {
        if (invader.alive && invader.bounds().intersects(box)) {
            spendShot(shot);
            invader.alive = false;
            score += 150;
            particles.alienPop(invader.pos);
            maybeDropPower(invader.pos, 20);
            sfx.playAlien();
            return true;
        }
    }
    return false;
}

// One hit at most a frame, the first in this order.
void Game::resolveShipHits() {
    if (!player.alive || player.invulnerableTime > 0.f) {
        return;
    }
    const bool hit = hostileShotHitsShip() || rockHitsShip() || walkOnHitsShip() || invaderHitsShip();
    if (hit) {
        tryPlayerHit();
    }
}

// The first live hostile shot on the ship is spent, also when the shield
// then takes the hit.
bool Game::hostileShotHitsShip() {
    for (Bullet& shot : bullets) {
        if (shot.alive && !shot.friendly && circleHit(shot.pos, shot.radius, player.pos, kShipRadius)) {
            shot.alive = false;
            return true;
        }
    }
    return false;
}

// Flying into a rock or saucer leaves it whole.
bool Game::rockHitsShip() const {
    return std::any_of(asteroids.begin(), asteroids.end(), [this](const Asteroid& rock) {
        return rock.alive && circleHit(rock.pos, rock.radius, player.pos, kShipRadius);
    });
}

// The stick figure within 14 px, the cyclist within 16, the robot's head
// within 13 or its body within its radius + 6.
bool Game::walkOnHitsShip() const {
    if (stickFigure.alive && circleHit(stickFigure.pos, 14.f, player.pos, 0.f)) {
        return true;
    }
    if (cyclist.alive && circleHit(cyclist.pos, 16.f, player.pos, 0.f)) {
        return true;
    }
    return robot.alive && (circleHit(robot.head, 13.f, player.pos, 0.f) ||
                           circleHit(robot.pos, robot.radius, player.pos, kShipRadius));
}

bool Game::invaderHitsShip() const {
    const sf::FloatRect ship = player.bounds();
    return std::any_of(invaders.invaders.begin(), invaders.invaders.end(), [&ship](const Invader& invader) {
        return invader.alive && invader.bounds().intersects(ship);
    });
}

// ---------------------------------------------------------------------------
// sky blasts, the robot's beam and the visitors

// Each live blast in list order destroys what it touches. The rock pass
// visits only the rocks there were when it began, so the pieces a blast
// splits off are not hit by that blast; a blast that reaches the ship ends
// the damage for this frame.
void Game::applyExplosionDamage() {
    for (std::size_t e = 0; e < missiles.explosions.size(); ++e) {
        const SkyExplosion& blast = missiles.explosions[e]; // the blast list does not change here
        if (!blast.alive) {
            continue;
        }
        const std::size_t rocks = asteroids.size();
        for (std::size_t k = 0; k < rocks; ++k) {
            if (!asteroids[k].alive || !blast.contains(asteroids[k].pos, asteroids[k].radius)) {
                continue;
            }
            const Asteroid rock = asteroids[k]; // split appends to this list
            score += rock.scoreValue() / 2;
            particles.rockSmash(rock.pos);
            maybeDropPower(rock.pos, 10);
            Asteroid::split(rock, asteroids);
            asteroids[k].alive = false;
        }
        for (Invader& invader : invaders.invaders) {
            if (invader.alive && blast.contains(invader.pos, 0.45f * invader.width)) {
                particles.alienPop(invader.pos);
                maybeDropPower(invader.pos, 18);
                invader.alive = false;
                score += 75;
            }
        }
        if (stickFigure.alive && blast.contains(stickFigure.pos, kStickFigureRadius)) {
            particles.megaBoom(stickFigure.pos);
            stickFigure.alive = false;
            score += 375;
        }
        if (cyclist.alive && blast.contains(cyclist.pos, kCyclistRadius)) {
            particles.megaBoom(cyclist.pos);
            particles.confetti(cyclist.pos, 30);
            cyclist.alive = false;
            score += 450;
        }
        if (player.alive && player.invulnerableTime <= 0.f && blast.contains(player.pos, kShipRadius)) {
            tryPlayerHit();
            return;
        }
    }
}

// The beam passes over rocks still gliding in; like a blast it only hits the
// rocks there were when its pass began.
void Game::applyRobotBeamDamage() {
    for (Invader& invader : invaders.invaders) {
        if (invader.alive && robot.beamHitsCircle(invader.pos, 0.5f * invader.width)) {
            particles.alienPop(invader.pos);
            invader.alive = false;
            score += 40;
        }
    }
    const std::size_t rocks = asteroids.size();
    for (std::size_t k = 0; k < rocks; ++k) {
        if (!asteroids[k].alive || asteroids[k].entering ||
            !robot.beamHitsCircle(asteroids[k].pos, asteroids[k].radius)) {
            continue;
        }
        const Asteroid rock = asteroids[k];
        particles.rockSmash(rock.pos);
        Asteroid::split(rock, asteroids);
        asteroids[k].alive = false;
        score += 10;
    }
    if (stickFigure.alive && robot.beamHitsCircle(stickFigure.pos, kStickFigureRadius)) {
        particles.megaBoom(stickFigure.pos);
        stickFigure.alive = false;
    }
    if (cyclist.alive && robot.beamHitsCircle(cyclist.pos, kCyclistRadius)) {
        particles.megaBoom(cyclist.pos);
        cyclist.alive = false;
    }
    if (player.alive && player.invulnerableTime <= 0.f && robot.beamHitsCircle(player.pos, kShipRadius)) {
        tryPlayerHit();
    }
}

// The visitors test the friendly shots themselves (200 points each); one
// touching the ship is a hit.
void Game::resolveVisitors() {
    randomEvents.resolvePlayerBullets(bullets, score, particles);
    if (randomEvents.touchesPlayer(player.pos, kShipRadius) && player.alive &&
        player.invulnerableTime <= 0.f) {
        tryPlayerHit();
    }
}

bool Game::tryPlayerHit() {
    if (player.tryAbsorbHit()) {
        particles.burst(player.pos, 28, sf::Color(180, 120, 255, 255));
        sfx.playThud();
        return true;
    }
    if (deathTimer <= 0.f) {
        loseLife();
    }
    return false;
}

void Game::gameOverFromExplosion() {
    if (player.tryAbsorbHit()) {
        particles.burst(player.pos, 30, sf::Color(180, 120, 255, 255));
        particles.shockwaveRing(player.pos);
        return;
    }
    if (deathTimer <= 0.f) {
        loseLife();
    }
}

// ---------------------------------------------------------------------------
// lives

void Game::loseLife() {
    if (deathTimer > 0.f) {
        return;
    }
    if (player.alive || player.explosionTime <= 0.f) {
        player.explode();
    }
    particles.playerKaboom(player.pos);
    sfx.playExplode();
    lives -= 1;
    // Every hostile shot leaves; the friendly ones fly on.
    bullets.erase(std::remove_if(bullets.begin(), bullets.end(), [](const Bullet& b) { return !b.friendly; }),
                  bullets.end());
    if (lives > 0) {
        deathTimer = 0.45f;
    } else {
        lastLifeKaboom = true;
        deathTimer = 0.7f;
    }
}

// While the ship dies only it, the sky missiles with their blasts and the
// particles move; then it respawns in the same wave, or the run is over.
void Game::updateDeathSequence(float dt) {
    deathTimer -= dt;
    player.update(dt, kFieldW, kFieldH);
    if (waveConfig.missiles) {
        missiles.update(dt, kFieldW, kFieldH); // launching as the last play frame left it
        spawnExplosionFx();
    }
    particles.update(dt);
    if (deathTimer > 0.f) {
        return;
    }
    if (!lastLifeKaboom && lives > 0) {
        player.reset(kShipRespawn);
    } else {
        showGameOver(0);
    }
}

// ---------------------------------------------------------------------------
// drops and pickups

void Game::maybeDropPower(sf::Vector2f pos, int chance) {
    const int roll = std::rand();
    if (roll % 100 >= chance) {
        return;
    }
    PowerType type = PowerType::ExtraLife;
    if (nextDropExtraLife) {
        nextDropExtraLife = false;
    } else {
        type = randomPowerType();
    }
    const int lifeRoll = std::rand();
    const float life = 10.f + static_cast<float>(lifeRoll % 50) / 10.f;
    pickups.push_back(PowerPickup{type, pos, 0.f, life, true});
    particles.burst(pos, 12, powerColor(type));
}

void Game::collectPickups() {
    const sf::FloatRect ship = player.bounds();
    for (std::size_t i = 0; i < pickups.size(); ++i) {
        if (!pickups[i].alive || !pickups[i].bounds().intersects(ship)) {
            continue;
        }
        pickups[i].alive = false;
        applyPickup(pickups[i].type, pickups[i].pos);
    }
}

void Game::applyPickup(PowerType type, sf::Vector2f pos) {
    if (type == PowerType::ExtraLife) {
        lives += 1;
        particles.confetti(pos, 40);
        particles.burst(pos, 28, powerColor(type));
        score += 100;
        sfx.playLife();
    } else if (type == PowerType::AiTwin) {
        wingman.summon(player.pos, kFieldW, kFieldH);
        particles.confetti(pos, 50);
        particles.burst(pos, 36, powerColor(type));
        particles.shockwaveRing(player.pos);
        score += 150;
        sfx.playPowerup();
    } else if (isWeaponPower(type)) {
        player.arsenal.apply(type);
        particles.confetti(pos, 24);
        particles.burst(pos, 20, powerColor(type));
        score += 50;
        sfx.playPowerup();
    }
}

// ---------------------------------------------------------------------------
// homing

// The nearest live target, or the point 40 px above `from` when there is
// none; a tie keeps the earlier candidate.
sf::Vector2f Game::findHomingTarget(sf::Vector2f from) const {
    sf::Vector2f best(from.x, from.y - 40.f);
    float bestDistance = 1e9f;
    const auto consider = [&](sf::Vector2f p) {
        const float dx = p.x - from.x;
        const float dy = p.y - from.y;
        const float d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    };
    for (const Invader& invader : invaders.invaders) {
        if (invader.alive) {
            consider(invader.pos);
        }
    }
    for (const Asteroid& rock : asteroids) {
        if (rock.alive) {
            consider(rock.pos);
        }
    }
    if (stickFigure.alive) {
        consider(stickFigure.pos);
    }
    if (cyclist.alive) {
        consider(cyclist.pos);
    }
    if (robot.alive) {
        consider(robot.head);
    }
    return best;
}
