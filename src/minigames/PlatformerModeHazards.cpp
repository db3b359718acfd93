// Platform Leap's lists in play: the runner's shots, the walking mobs, the
// pickups, the mines and spike rows, and the late missile rain.
#include "minigames/PlatformerMode.h"

#include "actors/VectorMath.h"
#include "services/SoundFx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const float kMobBodyLift = 6.f; // px from a mob's feet up to its body centre

// Left squared to save a root, so callers compare with squared limits: 144 stands for 12 px and
// 196 for 14 px.
float distanceSquared(sf::Vector2f a, sf::Vector2f b) {
    const sf::Vector2f d = a - b;
    return d.x * d.x + d.y * d.y;
}

sf::Vector2f bodyCentre(const PlatformerMode::Mob& m) {
    return {m.pos.x, m.pos.y - kMobBodyLift};
}

// Keeps the survivors in order but invalidates references into the list, so it runs only after the
// loops over it are done.
template <class T> void eraseDead(std::vector<T>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const T& e) { return !e.alive; }), list.end());
}

} // namespace

void PlatformerMode::spawnMob(float x, float y) {
    Mob m;
    m.kind = rnd(20);
    // Only the lowest bit is used, to choose the walking direction.
    const int s = std::rand();
    const float sign = (s & 1) ? 1.f : -1.f;
    const float speed = 30.f + frac() * 40.f;
    m.vel = {sign * speed, 0.f};
    m.pos = {x, y};
    m.alive = true;
    mobs.push_back(m);
}

void PlatformerMode::spawnPickup(float x, float y, PowerType type) {
    pickups.push_back({type, {x, y}, 0.f, true});
}

void PlatformerMode::updateMobs(float dt) {
    for (Mob& m : mobs) {
        if (!m.alive)
            continue;
        // Gravity acts on standing mobs too; the floor probes below cancel it each step.
        m.vel.y += 612.f * dt;
        m.pos.x += m.vel.x * dt;

        // Turn at a wall or an edge ahead, both tested at the y of the step before.
        const float side = m.vel.x > 0.f ? 1.f : -1.f;
        // The wall is probed 7 px ahead and the floor 6 px ahead. The else matters: two reversals
        // in one step would cancel and send the mob on.
        if (solidAt(m.pos.x + 7.f * side, m.pos.y - 4.f))
            m.vel.x = -m.vel.x;
        else if (!solidAt(m.pos.x + 6.f * side, m.pos.y + 10.f))
            m.vel.x = -m.vel.x;

        m.pos.y += m.vel.y * dt;

        // The first solid probe puts the feet on top of its tile. With feet at 316 and a floor at
        // 320, the probe at 317 misses, the one at 322 hits, and 16 * floor(322 / 16) sets them to
        // 320.
        for (const float probe : {1.f, 6.f}) {
            if (solidAt(m.pos.x, m.pos.y + probe)) {
                m.vel.y = 0.f;
                m.pos.y = kTile * std::floor((m.pos.y + probe) / kTile);
                break;
            }
        }

        if (distanceSquared(bodyCentre(m), playerHitPoint()) < 144.f && !invulnerable)
            tryKillPlayer(nullptr);
    }
    // A mob that fell out of the world never comes back: it goes with the dead.
    mobs.erase(
        std::remove_if(mobs.begin(), mobs.end(), [](const Mob& m) { return !m.alive || m.pos.y > 400.f; }),
        mobs.end());
}

void PlatformerMode::updatePickups(float dt) {
    const sf::Vector2f hit = playerHitPoint();
    for (PlatPickup& p : pickups) {
        if (!p.alive)
            continue;
        p.spin += 5.f * dt;
        // A run that ended earlier in this frame collects nothing more.
        if (finished || distanceSquared(p.pos, hit) >= 196.f)
            continue;
        p.alive = false;
        const sf::Color color = powerColor(p.type);
        // An extra life changes the counter here; the other types go through the arsenal and score
        // half as much.
        if (p.type == PowerType::ExtraLife) {
            lives += 1;
            score += 100;
            particles.confetti(p.pos, 40);
            particles.burst(p.pos, 28, color);
        } else {
            arsenal.apply(p.type);
            score += 50;
            particles.confetti(p.pos, 24);
            particles.burst(p.pos, 20, color);
        }
    }
    eraseDead(pickups);
}

void PlatformerMode::updateBullets(float dt) {
    const float worldW = static_cast<float>(gridWidth) * kTile;
    for (std::size_t i = 0; i < bullets.size(); ++i) {
        Bullet& b = bullets[i];
        if (!b.alive)
            continue;

        if (b.homing) {
            // With no living mob the aim stays straight ahead, and the blend below leaves the
            // course as it is.
            sf::Vector2f aim = b.pos + b.vel;
            float best = 0.f;
            bool found = false;
            for (const Mob& m : mobs) {
                if (!m.alive)
                    continue;
                const float d2 = distanceSquared(bodyCentre(m), b.pos);
                if (!found || d2 < best) {
                    best = d2;
                    aim = bodyCentre(m);
                    found = true;
                }
            }
            const sf::Vector2f d = aim - b.pos;
            const float dl = vectorLength(d);
            if (dl > 0.1f) {
                const float s = vectorLength(b.vel);
                const sf::Vector2f u = s > 0.1f ? b.vel / s : b.vel;
                // Each call mixes 18 percent of the target's direction into the course, then
                // restores the old speed s. Flying right at a mob straight above gives (0.82,
                // -0.18), a turn of about 12 degrees.
                const sf::Vector2f n = d / dl * 0.18f + u * 0.82f;
                const float nl = vectorLength(n);
                if (nl > 0.1f)
                    b.vel = n / nl * s;
            }
        }

        b.update(dt, worldW, 360.f, nullptr);
        if (!b.alive)
            continue;

        if (solidAt(b.pos.x, b.pos.y)) {
            // A bounce reverses only the sideways motion. With no bounces left, a piercing shot
            // flies on through the tile and others end there.
            if (b.bouncing && b.bouncesLeft > 0) {
                b.bouncesLeft -= 1;
                b.vel.x = -b.vel.x;
            } else if (!b.piercing) {
                b.alive = false;
            }
        }

        for (Mob& m : mobs) {
            if (!b.alive)
                break;
            if (!m.alive)
                continue;
            const float reach = b.radius + 8.f;
            if (reach * reach < distanceSquared(b.pos, bodyCentre(m)))
                continue;
            m.alive = false;
            score += 40;
            particles.alienPop(bodyCentre(m));
            // piercesLeft counts the hits a shot survives, so 2 allows three kills, even within
            // one update. Dead mobs stay listed until updateMobs, hence the alive tests.
            if (b.piercing && b.piercesLeft > 0)
                b.piercesLeft -= 1;
            else
                b.alive = false;
        }
    }
    eraseDead(bullets);
}

void PlatformerMode::updateMissiles(float dt, SoundFx* sfx) {
    if (playTime < 25.f)
        return;

    missileTimer -= dt;
    // Exploded missiles count towards the five until they are erased. Meanwhile the timer keeps
    // falling, so the next one starts as soon as there is room.
    if (missileTimer <= 0.f && missiles.size() < 5) {
        const int a = std::rand();
        const int b = std::rand();
        const int c = std::rand();
        const float sx = cameraX + 20.f + static_cast<float>(a % 1000) / 1000.f * 600.f;
        const float tx = sx - 40.f + static_cast<float>(b % 1000) / 1000.f * 80.f;
        const int col = static_cast<int>(std::floor(tx / kTile));
        float ty = -1.f;
        if (col < gridWidth) {
            // Scans down the target's column in half-tile steps for the first solid tile; a floor
            // in row 20 gives 320. If none is found, ty stays -1 and a random height replaces it.
            for (int y = 40; y <= 352; y += 8) {
                if (isSolidTile(tileAt(col, y / 16))) {
                    ty = static_cast<float>(y);
                    break;
                }
            }
        }
        if (ty < 0.f)
            ty = 162.f + static_cast<float>(c % 1000) / 1000.f * 174.f;
        RainMissile m;
        m.pos = {sx, -10.f};
        m.target = {tx, ty};
        m.speed = 90.f + frac() * 60.f;
        missiles.push_back(m);
        missileTimer = 0.7f + frac() * 0.7f;
    }

    for (RainMissile& m : missiles) {
        if (!m.alive || m.exploded)
            continue;
        const sf::Vector2f d = m.target - m.pos;
        const float dl = vectorLength(d);
        // The 4 px tolerance accepts a step that does not land exactly on the target, and keeps
        // the division by dl away from zero.
        if (dl < 4.f) {
            m.exploded = true;
            m.explodeTime = 0.f;
            m.radius = 0.f;
            particles.megaBoom(m.pos);
            if (sfx)
                sfx->playExplode();
        } else {
            m.pos += d / dl * m.speed * dt;
        }
    }

    const sf::Vector2f hit = playerHitPoint();
    for (std::size_t i = 0; i < missiles.size(); ++i) {
        RainMissile& m = missiles[i];
        if (!m.alive || !m.exploded)
            continue;
        m.explodeTime += dt;
        // The blast reaches 28 px after 0.35 seconds and holds until 0.45.
        m.radius = std::min(1.f, m.explodeTime / 0.35f) * 28.f;
        // Already squared, with 6 px added for the victim's size: at full radius 34 * 34 = 1156.
        const float reach = (m.radius + 6.f) * (m.radius + 6.f);
        if (reach > distanceSquared(m.pos, hit) && !invulnerable)
            tryKillPlayer(sfx);
        for (Mob& mob : mobs) {
            if (!mob.alive || reach <= distanceSquared(m.pos, bodyCentre(mob)))
                continue;
            mob.alive = false;
            score += 20;
            particles.alienPop(bodyCentre(mob));
        }
        if (m.explodeTime > 0.45f)
            m.alive = false;
    }
    eraseDead(missiles);
}

void PlatformerMode::updateTraps(float dt, SoundFx* sfx) {
    const sf::FloatRect body = playerBody();
    for (Trap& t : traps) {
        if (!t.alive)
            continue;
        t.timer += dt;
        if (t.kind == 1) {
            const sf::FloatRect spikes(t.pos.x - t.width / 2.f, t.pos.y - 10.f, t.width, 10.f);
            if (body.intersects(spikes) && !invulnerable)
                tryKillPlayer(sfx);
            continue;
        }

        const sf::FloatRect mine(t.pos.x - 7.f, t.pos.y - 12.f, 14.f, 12.f);
        bool shot = false;
        // Shots are tested before the runner's body, so a mine shot in this step cannot also kill
        // him. The shot is spent even if it pierces.
        for (Bullet& b : bullets) {
            if (!b.alive || !b.friendly)
                continue;
            const sf::FloatRect box(b.pos.x - b.radius, b.pos.y - b.radius, 2.f * b.radius, 2.f * b.radius);
            if (!box.intersects(mine))
                continue;
            t.alive = false;
            b.alive = false;
            particles.megaBoom({t.pos.x, t.pos.y - 6.f});
            score += 25;
            if (sfx)
                sfx->playExplode();
            shot = true;
            break;
        }
        if (shot)
            continue;
        // An invulnerable runner passes through and leaves the mine armed.
        if (body.intersects(mine) && !invulnerable) {
            t.alive = false;
            particles.megaBoom({t.pos.x, t.pos.y - 6.f});
            particles.rockSmash(t.pos);
            if (sfx)
                sfx->playExplode();
            tryKillPlayer(sfx);
        }
    }
    eraseDead(traps);
}
