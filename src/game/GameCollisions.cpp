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

const float kShipRadius = 6.f; // px, the ship's circle against shots and rocks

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
        // Then only the first other target the shot touches: the stick
        // figure, the cyclist and the rock robot are tested here before the
        // invaders.
        shootInvader(shot);
    }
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
    // The walk-ons and the rock robot are tested after the rocks.
    const bool hit = hostileShotHitsShip() || rockHitsShip() || invaderHitsShip();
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

bool Game::invaderHitsShip() const {
    const sf::FloatRect ship = player.bounds();
    return std::any_of(invaders.invaders.begin(), invaders.invaders.end(), [&ship](const Invader& invader) {
        return invader.alive && invader.bounds().intersects(ship);
    });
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
    // The sky missiles of a missile wave fall on here, their blasts with
    // their effects.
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
        // The escort ship is summoned here, beside the ship.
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
    // The stick figure, the cyclist and the rock robot's head are candidates
    // here, in that order.
    return best;
}
