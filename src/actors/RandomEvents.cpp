/*
 * Sends odd visitors across the arcade field, steers them by kind and settles their contact with
 * shots and the ship. Each update empties the hostile shot buffer, perhaps adds a visitor, moves
 * the live ones, erases the dead ones and then appends the buffered shots to the field's list.
 * Shot visitors are merely marked dead, so they stay in actors until the next update; the loops
 * over actors therefore test alive. A visitor's timer means different things by kind: a countdown
 * to its next action for some, a swinging value for others.
 */
#include "actors/RandomEvents.h"

#include "actors/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Indexed by the WeirdId value, so the order must match the ids.
const char* const kNames[20] = {
    "SPACE DOG",     "GRUMPY CAT", "LASER CAT",      "SOMEONE'S MUM",  "SENTIENT CHEESE",
    "TEAPOT GHOST",  "DISCO BEE",  "RUBBER DUCK",    "VOID MAILMAN",   "ANGRY TOASTER",
    "BALLOON UNCLE", "PASTA WORM", "POLICE BOX",     "SPACE PARROT",   "QUANTUM SOCK",
    "COFFEE STORM",  "NEWSPAPER",  "WIZARD HAMSTER", "KARAOKE BANANA", "LOST TOURIST",
};

// Must stay larger than the 20 px at which visitors start outside, or a new one would be wrapped
// to the far side in its first move.
const float kOutside = 40.f;         // px beyond an edge where a visitor wraps
const float kDogEscape = 50.f;       // px beyond an edge where a dog with a rock is gone
const float kDogReach = 8.f;         // px beyond a rock's radius where the dog grabs it
const float kDogChase = 95.f;        // px/s toward the rock
const float kDogRun = 140.f;         // px/s away with the rock
const float kShotHitDistance = 12.f; // px between a friendly shot and a visitor's centre
const float kTouchReach = 8.f;       // px added to the ship's radius for a touch
// 0 to 69 are 70 of 100 values, so 70 % of the attempts succeed.
const int kSpawnChance = 69;         // a spawn when rand() % 100 is at most this

// A heading a = 6.28 u (radians) as a vector of the given length.
sf::Vector2f randomHeading(float length) {
    // The largest value is 0.999 * 6.28 = 6.274, just short of a full circle, so no direction
    // comes up twice.
    const float a = RandomEvents::frand(0.f, 6.28f);
    return {length * std::cos(a), length * std::sin(a)};
}

// Turns a speed toward the inside of the band [low, high].
void keepInside(float p, float low, float high, float& v) {
    // Sets the sign instead of flipping it. A visitor at -20 with a speed of 60 keeps heading in;
    // a flip in each frame outside the band would make it jitter there.
    if (p < low)
        v = std::fabs(v);
    if (p > high)
        v = -std::fabs(v);
}

} // namespace

const char* weirdName(WeirdId id) {
    const int i = static_cast<int>(id);
    if (i < 0 || i >= 20)
        return "???";
    return kNames[i];
}

float RandomEvents::frand(float a, float b) {
    // One rand() in 1000 steps, with b itself not reached: frand(2, 6) gives 4 for r = 500 and
    // 5.996 for r = 999.
    const int r = std::rand() % 1000;
    return a + (b - a) * (static_cast<float>(r) / 1000.f);
}

void RandomEvents::reset() {
    actors.clear();
    threatBullets.clear();
    // The first attempt comes sooner than later ones, which wait 4 to 12 s.
    spawnTimer = frand(2.f, 6.f);
}

void RandomEvents::update(float dt, float w, float h, std::vector<Asteroid>& asteroids,
                          std::vector<Bullet>& bullets, std::vector<PowerPickup>& pickups) {
    // The buffer holds the shots of one update. They are copied into bullets at the end, so
    // keeping old ones would add them again.
    threatBullets.clear();

    spawnTimer -= dt;
    if (spawnTimer <= 0.f) {
        // Set anew whether or not a visitor comes, so an attempt on a full field or a failed roll
        // is skipped, not postponed.
        spawnTimer = frand(4.f, 12.f);
        // Visitors shot since the last update still count: they leave below.
        if (static_cast<int>(actors.size()) < kMostVisitors) {
            const int roll = std::rand() % 100;
            if (roll <= kSpawnChance)
                spawnOne(w, h, asteroids);
        }
    }

    for (WeirdActor& a : actors)
        if (a.alive)
            updateOne(a, dt, w, h, asteroids, pickups);

    // Done after the loop, since erasing inside it would invalidate the iteration. This also
    // removes visitors that were shot since the last update.
    actors.erase(std::remove_if(actors.begin(), actors.end(), [](const WeirdActor& a) { return !a.alive; }),
                 actors.end());
    bullets.insert(bullets.end(), threatBullets.begin(), threatBullets.end());
}

// Chooses a kind, then an edge with a start 20 px outside it and a speed leading inwards; some
// kinds then overwrite parts of that. The edge's random numbers are drawn even when they are
// overwritten.
void RandomEvents::spawnOne(float w, float h, std::vector<Asteroid>& /*asteroids*/) {
    WeirdActor a;
    const int id = std::rand() % 20;
    a.id = static_cast<WeirdId>(id);
    a.life = frand(7.f, 19.f);
    const int edge = std::rand() % 4;
    switch (edge) {
    case 0:
        a.pos = {frand(20.f, w - 20.f), -20.f};
        a.vel.x = frand(-30.f, 30.f);
        a.vel.y = frand(40.f, 80.f);
        break;
    case 1:
        a.pos = {frand(20.f, w - 20.f), h + 20.f};
        a.vel.x = frand(-30.f, 30.f);
        a.vel.y = frand(-80.f, -40.f);
        break;
    case 2:
        a.pos = {-20.f, frand(30.f, h - 30.f)};
        a.vel.x = frand(50.f, 90.f);
        a.vel.y = frand(-20.f, 20.f);
        break;
    default:
        a.pos = {w + 20.f, frand(30.f, h - 30.f)};
        a.vel.x = frand(-90.f, -50.f);
        a.vel.y = frand(-20.f, 20.f);
        break;
    }

    switch (a.id) {
    case WeirdId::BalloonUncle:
        // Rises whatever its edge. One that starts above the top at -20 drifts past -40 and comes
        // back in from below through the wrap.
        a.vel.x = frand(-15.f, 15.f);
        a.vel.y = frand(-35.f, -15.f);
        break;
    case WeirdId::PoliceBox:
        // Appears inside the field, at least 80 px from the sides and 60 px from top and bottom,
        // and stays put for its short life.
        a.pos.x = frand(80.f, w - 80.f);
        a.pos.y = frand(60.f, h - 60.f);
        a.vel = {0.f, 0.f};
        a.life = frand(4.f, 7.f);
        break;
    case WeirdId::CoffeeStorm:
    case WeirdId::Newspaper:
        // Enters from above whatever the edge. In its 5 s it falls 250 to 450 px.
        a.pos = {frand(40.f, w - 40.f), -10.f};
        a.life = 5.f;
        a.vel.x = frand(-10.f, 10.f);
        a.vel.y = frand(50.f, 90.f);
        break;
    default:
        break;
    }
    actors.push_back(a);
}

void RandomEvents::updateOne(WeirdActor& a, float dt, float w, float h, std::vector<Asteroid>& asteroids,
                             std::vector<PowerPickup>& pickups) {
    a.clock += dt;
    a.age += dt;
    a.life -= dt;
    // Checked before the kind's own step, so an expiring visitor neither moves, shoots nor drops
    // anything in its last update.
    if (a.life <= 0.f) {
        a.alive = false;
        return;
    }
    const float c = a.clock;
    bool wraps = true;

    switch (a.id) {
    case WeirdId::SpaceDog: {
        wraps = false;
        // The dog has two phases: until triggered it hunts a rock, choosing the nearest anew in
        // each update; afterwards it runs off. With no rock to hunt it keeps its last velocity.
        if (!a.triggered) {
            // The nearest live rock that has finished gliding in; never a saucer.
            int best = -1;
            float bestD2 = 0.f;
            for (std::size_t i = 0; i < asteroids.size(); ++i) {
                const Asteroid& rock = asteroids[i];
                if (!rock.alive || rock.kind != AsteroidKind::Rock || rock.entering)
                    continue;
                const sf::Vector2f d = rock.pos - a.pos;
                const float d2 = d.x * d.x + d.y * d.y;
                if (best < 0 || d2 < bestD2) {
                    best = static_cast<int>(i);
                    bestD2 = d2;
                }
            }
            if (best >= 0) {
                Asteroid& rock = asteroids[static_cast<std::size_t>(best)];
                // Compared in squares to save a root: a rock of radius 20 is grabbed when bestD2
                // is below 28 * 28 = 784.
                const float reach = rock.radius + kDogReach;
                if (bestD2 < reach * reach) {
                    rock.alive = false;
                    a.triggered = true;
                    // Keeps the horizontal direction of the chase, so the dog runs on past the
                    // rock rather than turning back.
                    const float vx = a.vel.x >= 0.f ? kDogRun : -kDogRun;
                    a.vel = {vx, frand(-40.f, 40.f)};
                    // Gives it time to leave before life ends: 4 s at 140 px/s covers 560 px.
                    a.life = std::max(a.life, 4.f);
                } else {
                    // Scales the offset to 95 px/s: (60, 80) is 100 px away and gives (57, 76).
                    // The root cannot be 0 here, because a dog this close would have taken the
                    // branch above.
                    a.vel = (rock.pos - a.pos) * (kDogChase / std::sqrt(bestD2));
                }
            }
        } else {
            a.vel.y += 20.f * std::sin(12.f * c) * dt;
        }
        a.pos += a.vel * dt;
        // No countdown for this kind: the value swings between -3 and 3. PastaWorm uses timer
        // likewise, between -10 and 10.
        a.timer = 3.f * std::sin(18.f * c);
        // The wrap is off for the dog, so this is how it leaves with its rock; before the grab,
        // crossing an edge does not end it.
        if (a.triggered && (a.pos.x < -kDogEscape || a.pos.x > w + kDogEscape || a.pos.y < -kDogEscape ||
                            a.pos.y > h + kDogEscape))
            a.alive = false;
        break;
    }
    case WeirdId::GrumpyCat:
        a.pos += a.vel * (0.2f * dt);
        // Loses 2 % per call, so after 60 calls about 30 % of the speed is left.
        a.vel *= 0.98f;
        break;
    case WeirdId::LaserCat:
        // The swing comes from the clock and is not stored in vel, which adds a slow drift at 30
        // %. It amounts to about 23 px sideways and 13 px up and down.
        a.pos += sf::Vector2f(70.f * std::cos(3.f * c) + 0.3f * a.vel.x,
                              55.f * std::sin(4.2f * c) + 0.3f * a.vel.y) *
                 dt;
        break;
    case WeirdId::SomeonesMum:
        a.pos += a.vel * dt;
        a.timer -= dt;
        if (a.timer <= 0.f) {
            a.timer = frand(1.1f, 1.7f);
            const float vx = frand(-40.f, 40.f);
            threatBullets.push_back(hostileShot(a.pos, {vx, 110.f}, 3.f, 3.f));
        }
        break;
    case WeirdId::SentientCheese:
        a.vel.y += 80.f * std::sin(5.f * c) * dt;
        a.pos += a.vel * dt;
        // Kept 10 px inside the edges, so it bounces instead of wrapping. The vertical check
        // follows the sine push, so it has the last word on the direction.
        keepInside(a.pos.x, 10.f, w - 10.f, a.vel.x);
        keepInside(a.pos.y, 10.f, h - 10.f, a.vel.y);
        break;
    case WeirdId::DiscoBee:
        a.pos += sf::Vector2f(120.f * std::cos(8.f * c) + 0.2f * a.vel.x,
                              100.f * std::sin(11.f * c) + 0.2f * a.vel.y) *
                 dt;
        break;
    case WeirdId::VoidMailman:
        a.pos += a.vel * dt;
        // The triggered flag limits each mailman to one parcel.
        if (a.age > 1.5f && !a.triggered) {
            a.triggered = true;
            PowerPickup parcel;
            parcel.type = randomPowerType();
            parcel.pos = a.pos;
            parcel.phase = 0.f;
            parcel.life = 10.f;
            parcel.alive = true;
            pickups.push_back(parcel);
        }
        break;
    case WeirdId::AngryToaster:
        a.pos += a.vel * dt;
        a.timer -= dt;
        if (a.timer <= 0.f) {
            a.timer = frand(0.7f, 1.2f);
            const float vx = frand(-50.f, 50.f);
            // Negative values send the toast upwards, starting 6 px above the centre.
            const float vy = frand(-140.f, -80.f);
            threatBullets.push_back(hostileShot({a.pos.x, a.pos.y - 6.f}, {vx, vy}, 2.5f, 2.5f));
        }
        break;
    case WeirdId::BalloonUncle:
        a.pos += a.vel * dt;
        a.vel.x += 10.f * std::sin(c) * dt;
        break;
    case WeirdId::PastaWorm:
        a.pos += a.vel * dt;
        a.timer = 10.f * std::sin(6.f * c);
        break;
    case WeirdId::PoliceBox:
        wraps = false;
        break;
    case WeirdId::SpaceParrot:
        a.pos += a.vel * dt;
        a.vel.y += 30.f * std::sin(3.f * c) * dt;
        break;
    case WeirdId::QuantumSock:
        a.pos += a.vel * dt;
        a.timer -= dt;
        if (a.timer <= 0.f) {
            a.timer = 1.2f;
            // On a 400 x 300 field (60, 200) becomes (340, 100). The velocity is not mirrored, so
            // it flies on in the same direction from there.
            a.pos = {w - a.pos.x, h - a.pos.y}; // mirrored through the field centre
        }
        break;
    case WeirdId::KaraokeBanana:
        a.pos += a.vel * dt;
        a.timer -= dt;
        if (a.timer <= 0.f) {
            a.timer = 0.5f;
            threatBullets.push_back(hostileShot(a.pos, randomHeading(90.f), 2.f, 2.f));
        }
        break;
    case WeirdId::LostTourist:
        a.timer -= dt;
        if (a.timer <= 0.f) {
            a.timer = 0.8f;
            // Chosen before the move, so the new direction counts in this frame already.
            a.vel = randomHeading(40.f);
        }
        a.pos += a.vel * dt;
        break;
    case WeirdId::TeapotGhost:
    case WeirdId::RubberDuck:
    case WeirdId::CoffeeStorm:
    case WeirdId::Newspaper:
    case WeirdId::WizardHamster:
    default:
        a.pos += a.vel * dt;
        break;
    }

    // Wrapped by assignment: a visitor past 40 px beyond an edge reappears
    // 40 px beyond the opposite one.
    if (wraps) {
        // The test is strict, so a visitor placed exactly at the far limit is not sent back at
        // once.
        if (a.pos.x < -kOutside)
            a.pos.x = w + kOutside;
        else if (a.pos.x > w + kOutside)
            a.pos.x = -kOutside;
        if (a.pos.y < -kOutside)
            a.pos.y = h + kOutside;
        else if (a.pos.y > h + kOutside)
            a.pos.y = -kOutside;
    }
}

void RandomEvents::resolvePlayerBullets(std::vector<Bullet>& bullets, int& score, ParticleSystem& particles) {
    const float hit2 = kShotHitDistance * kShotHitDistance;
    for (Bullet& b : bullets) {
        if (!b.alive || !b.friendly)
            continue;
        for (WeirdActor& a : actors) {
            if (!a.alive)
                continue;
            const sf::Vector2f d = a.pos - b.pos;
            // Squared distances again: a shot exactly 12 px away misses.
            if (d.x * d.x + d.y * d.y >= hit2)
                continue;
            // Clearing both flags keeps the count right: later shots skip this visitor, so its 200
            // points are given once, and the break stops this shot from taking a second one.
            b.alive = false;
            a.alive = false;
            score += 200;
            particles.burst(a.pos, 24, sf::Color(255, 200, 100, 255));
            particles.confetti(a.pos, 16);
            break;
        }
    }
}

bool RandomEvents::touchesPlayer(sf::Vector2f p, float r) const {
    // A ship radius of 8 gives a reach of 16 px; at exactly 16 there is no touch. The visitor is
    // left as it is, so the answer stays true for as long as they overlap.
    const float reach = r + kTouchReach;
    for (const WeirdActor& a : actors) {
        if (!a.alive)
            continue;
        const sf::Vector2f d = a.pos - p;
        if (d.x * d.x + d.y * d.y < reach * reach)
            return true;
    }
    return false;
}

void RandomEvents::draw(sf::RenderTarget& target) const {
    // Skipping the dead makes a shot visitor vanish at once, although it is erased only in the
    // next update.
    for (const WeirdActor& a : actors)
        if (a.alive)
            drawActor(a, target);
}

void RandomEvents::appendThreatBullets(std::vector<Bullet>& /*out*/) {}

void RandomEvents::applyHazards(std::vector<Asteroid>& /*asteroids*/, InvaderWave& /*wave*/,
                                ParticleSystem& /*particles*/, int& /*score*/) {}
