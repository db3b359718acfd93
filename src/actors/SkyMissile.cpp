/*
 * Simulates missiles that fly from the edges of the field to random targets and burst into growing
 * blasts. MissileBattery::update launches first, then steps the missiles, then the blasts, and
 * erases the dead from both lists only after that. A bursting missile appends blasts to the
 * battery's list, and a blast with chains left can append another to the very list it is stored
 * in. Such an append can move the storage, so a blast must be done with its own members by then.
 */
#include "actors/SkyMissile.h"

#include "actors/VectorMath.h"
#include "services/OrganicArt.h"

#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cstdlib>

namespace {

const float kDetonateDistance = 2.f; // px: a missile this close to its target bursts
const float kChainAge = 0.08f;       // s: a blast sets off chain blasts only when older
const float kAirburstFuse = 0.4f;    // the fuse past which a missile may burst in the air

// Seconds from a hundredths roll: a + (rand() % n) / 100.
float hundredths(float a, int n) {
    // n is the number of possible values, so hundredths(0.25f, 20) gives 0.25 to 0.44 s.
    const int r = std::rand() % n;
    return a + static_cast<float>(r) / 100.f;
}

// The offset -half .. half - 1 from one rand().
float offset(int half) {
    const int r = std::rand() % (2 * half);
    return static_cast<float>(r - half);
}

SkyExplosion blastAt(sf::Vector2f pos, float maxRadius, float duration, int chains) {
    SkyExplosion e;
    e.pos = pos;
    e.maxRadius = maxRadius;
    e.duration = duration;
    e.chains = chains;
    return e;
}

// f has to lie within 0..1 for the result to fit a byte. A live blast meets this, because it dies
// once its age reaches its duration. 230 at f = 0.5 gives 115.
sf::Uint8 faded(float value, float f) {
    return static_cast<sf::Uint8>(static_cast<int>(value * f));
}

} // namespace

// SkyExplosion

void SkyExplosion::update(float dt, std::vector<SkyExplosion>& list) {
    if (!alive)
        return;
    age += dt;
    // Grows evenly and stops at the full size: a maximum of 30 px over 0.5 s is 15 px at 0.25 s.
    radius = maxRadius * std::min(age / duration, 1.f);
    // The end of life is settled before a chain blast is appended: the append
    // may move the list's storage, and this blast is one of its entries.
    const bool chainRoll = chains > 0 && age > kChainAge;
    const bool ends = age >= duration;
    if (!chainRoll) {
        if (ends)
            alive = false;
        return;
    }
    // Rolled once per update call, whatever dt is, with 18 chances in 100. The last step of a
    // blast's life still gets its roll.
    const int roll = std::rand() % 100;
    if (ends)
        alive = false;
    if (roll >= 18)
        return;
    chains -= 1;
    const sf::Vector2f from = pos;
    const float dx = offset(18);
    const float dy = offset(18);
    const int grow = std::rand() % 14;
    const float duration2 = hundredths(0.25f, 20);
    // The new blast gets 0 chains, so a chain never goes beyond one generation. Its full radius is
    // 12 to 25 px.
    list.push_back(blastAt(from + sf::Vector2f(dx, dy), 12.f + static_cast<float>(grow), duration2, 0));
    // `this` may be gone from here on.
}

void SkyExplosion::draw(sf::RenderTarget& target) const {
    if (!alive)
        return;
    const float f = 1.f - age / duration;

    sf::CircleShape body = OrganicArt::centredCircle(pos, radius, sf::Color(255, 180, 60, faded(50.f, f)));
    body.setOutlineThickness(2.5f);
    body.setOutlineColor(sf::Color(255, 240, 120, faded(230.f, f)));
    target.draw(body);

    // The lower bound of 1 px keeps the bright core visible in a young blast: a radius of 2 would
    // give only 0.8.
    target.draw(OrganicArt::centredCircle(pos, std::max(0.4f * radius, 1.f),
                                          sf::Color(255, 255, 220, faded(200.f, f))));

    sf::CircleShape ring = OrganicArt::centredCircle(pos, 1.25f * radius, sf::Color::Transparent);
    ring.setOutlineThickness(1.f);
    ring.setOutlineColor(sf::Color(255, 80, 40, faded(120.f, f)));
    target.draw(ring);
}

bool SkyExplosion::contains(sf::Vector2f p, float r) const {
    if (!alive)
        return false;
    const float dx = p.x - pos.x;
    const float dy = p.y - pos.y;
    // Uses the current radius, not the final one, so the reach grows with the blast. Comparing
    // squares needs no root, and touching counts as inside.
    const float reach = r + radius;
    return reach * reach >= dx * dx + dy * dy;
}

// SkyMissile

void SkyMissile::update(float dt, std::vector<SkyExplosion>& blasts) {
    if (!alive)
        return;
    const sf::Vector2f d = target - pos;
    const float dist = vectorLength(d);
    // This return also protects the division below: past it, dist is at least 2, never 0.
    if (dist < kDetonateDistance) {
        detonate(blasts);
        return;
    }
    const sf::Vector2f u = d / dist;
    pos += u * (speed * dt);
    const int rate = std::rand() % 12;
    // Adds 0.12 to 0.175 per second, so filling 0.4 takes about 2.3 to 3.3 s. After that each
    // update has a 7 in 100 chance of an early burst.
    fuse += (0.12f + static_cast<float>(rate) / 200.f) * dt;
    if (fuse > kAirburstFuse) {
        const int roll = std::rand() % 100;
        if (roll < 7) {
            detonate(blasts);
            return;
        }
    }
    const sf::Vector2f left = target - pos;
    // A negative product means the step went past the target: with 5 px to go and a step of 8, it
    // is -3. The missile is put back on the target so that the blast is centred there.
    if (left.x * u.x + left.y * u.y < 0.f) {
        pos = target;
        detonate(blasts);
    }
}

void SkyMissile::detonate(std::vector<SkyExplosion>& blasts) {
    // Makes a second call harmless to the blast list: a missile bursts once.
    if (!alive)
        return;
    alive = false;

    const int grow = std::rand() % 22;
    const float duration = hundredths(0.45f, 25);
    const int chains = 2 + std::rand() % 4;
    // The main blast reaches 24 to 45 px, lasts 0.45 to 0.69 s and can set off 2 to 5 chain
    // blasts.
    blasts.push_back(blastAt(pos, 24.f + static_cast<float>(grow), duration, chains));

    const int small = 1 + std::rand() % 3;
    for (int i = 0; i < small; ++i) {
        // Each roll has its own statement because C++ leaves the order of evaluating function
        // arguments open; this fixes which rand() value goes where.
        const float dx = offset(12);
        const float dy = offset(12);
        const int smallGrow = std::rand() % 12;
        const float smallDuration = hundredths(0.2f, 15);
        const int smallChains = std::rand() % 2;
        blasts.push_back(blastAt(pos + sf::Vector2f(dx, dy), 10.f + static_cast<float>(smallGrow),
                                 smallDuration, smallChains));
    }
}

void SkyMissile::draw(sf::RenderTarget& canvas) const {
    if (!alive)
        return;
    // The two end colours differ, so the line blends from dark at the launch point to orange at
    // the missile.
    sf::VertexArray trail(sf::Lines, 2);
    trail[0] = sf::Vertex(start, sf::Color(80, 60, 40, 255));
    trail[1] = sf::Vertex(pos, sf::Color(255, 120, 60, 255));
    canvas.draw(trail);

    canvas.draw(OrganicArt::centredCircle(pos, 1.5f, sf::Color(255, 220, 140, 255)));
}

// MissileBattery

void MissileBattery::update(float dt, float w, float h) {
    // With launching off, only new launches stop; missiles in flight and blasts still run to their
    // end.
    if (launching) {
        spawnTimer -= dt;
        if (spawnTimer <= 0.f) {
            const int a = liveMissileCount();
            if (a < kMaxAlive) {
                const int extra = std::rand() % 2;
                // Level 2 launches 2 or 3 missiles; from level 3 on it is 3 or 4, cut to the room
                // left.
                int n = std::min(level, 3) + extra;
                if (!missiles.empty())
                    n = std::min(n, kMaxAlive - a);
                const int launches = std::max(n, 1);
                for (int i = 0; i < launches; ++i)
                    spawnMissile(w, h);
            }
            const int pause = std::rand() % 80;
            // The level divides here, so it must be at least 1. Level 1 waits 1.6 to 2.39 s; from
            // level 4 on the base is 0.4 s and the floor of 0.7 s takes effect. A full field also
            // restarts the wait.
            spawnTimer = std::max(
                1.6f / static_cast<float>(std::min(level, 4)) + static_cast<float>(pause) / 100.f, 0.7f);
        }
    }

    // Indices, not references: a detonation or a chain blast appends to the
    // blast list, and blasts appended in this loop take their first step in
    // this frame.
    for (std::size_t i = 0; i < missiles.size(); ++i)
        missiles[i].update(dt, explosions);
    for (std::size_t i = 0; i < explosions.size(); ++i)
        explosions[i].update(dt, explosions);

    missiles.erase(
        std::remove_if(missiles.begin(), missiles.end(), [](const SkyMissile& m) { return !m.alive; }),
        missiles.end());
    explosions.erase(
        std::remove_if(explosions.begin(), explosions.end(), [](const SkyExplosion& e) { return !e.alive; }),
        explosions.end());
}

void MissileBattery::draw(sf::RenderTarget& target) const {
    for (const SkyMissile& m : missiles)
        m.draw(target);
    for (const SkyExplosion& e : explosions)
        e.draw(target);
}

void MissileBattery::spawnMissile(float w, float h) {
    // Checked again for each launch, so a salvo cannot exceed the cap.
    if (liveMissileCount() >= kMaxAlive)
        return;
    SkyMissile m;
    // 0 is the top edge, 1 the left, 2 the right. Side launches start in the upper 45 % of the
    // height.
    const int edge = std::rand() % 3;
    if (edge == 0) {
        const int x = std::rand() % static_cast<int>(w);
        m.start = {static_cast<float>(x), -4.f};
    } else {
        const int y = std::rand() % static_cast<int>(0.45f * h);
        m.start = {edge == 1 ? -4.f : w + 4.f, static_cast<float>(y)};
    }
    // The remainder needs a divisor of at least 1, so w must be at least 41 and h at least 51. A
    // width of 800 gives targets from x = 20 to 779.
    const int tx = std::rand() % static_cast<int>(w - 40.f);
    const int ty = std::rand() % static_cast<int>(h - 50.f);
    m.target = {20.f + static_cast<float>(tx), 40.f + static_cast<float>(ty)};
    const int speed = std::rand() % 55;
    m.speed = 40.f + static_cast<float>(speed);
    m.pos = m.start;
    missiles.push_back(m);
}

// Leaves the level as it is, so the caller sets that separately.
void MissileBattery::reset() {
    missiles.clear();
    explosions.clear();
    spawnTimer = 1.2f;
    launching = true;
}

// Counts the alive flags rather than the list's size, because dead missiles stay in the list until
// the erase at the end of update.
int MissileBattery::liveMissileCount() const {
    return static_cast<int>(
        std::count_if(missiles.begin(), missiles.end(), [](const SkyMissile& m) { return m.alive; }));
}
