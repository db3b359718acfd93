/*
 * Moves, splits, scores and draws rocks and saucers, which share one class and differ by kind. The
 * constructor derives radius and spin from kind and size; beginEntry then optionally sets the
 * drift aside, and update takes the asteroid through the wait, the glide and the restored drift,
 * one stage per call. split builds fragments through the same constructor, so they get their
 * radius and spin the same way. The code here reads alive but does not clear it, so removal is up
 * to the caller.
 */
#include "actors/Asteroid.h"

#include "actors/FieldWrap.h"
#include "actors/VectorMath.h"
#include "services/OrganicArt.h"

#include <cmath>
#include <cstdlib>

namespace {

const float kGlideSpeed = 95.f;  // px/s
const float kSaucerRadius = 9.f; // px
// Indexed by the value of AsteroidSize, as is kRockPoints, so the order must stay Large, Medium,
// Small.
const float kRockRadius[3] = {16.f, 10.f, 5.f};
const int kRockPoints[3] = {20, 50, 100};

int sizeIndex(AsteroidSize size) {
    return static_cast<int>(size);
}

// An enum with an int base can hold a value outside its named ones; this guards the table lookups.
bool validSize(AsteroidSize size) {
    return sizeIndex(size) >= 0 && sizeIndex(size) <= 2;
}

} // namespace

Asteroid::Asteroid(sf::Vector2f position, sf::Vector2f velocity, AsteroidSize sizeClass, AsteroidKind kindOf)
    : pos(position), vel(velocity), savedVel(velocity), size(sizeClass), kind(kindOf) {
    // Rolled before the kind is known to matter, so a rock and a saucer each use up one random
    // number.
    const int r = std::rand();
    if (kind == AsteroidKind::Saucer) {
        radius = kSaucerRadius;
        spinRate = static_cast<float>(r % 80 - 40);
    } else {
        // An unknown size gets the Large radius, though scoreValue gives it 0 points and split
        // ignores it.
        radius = validSize(size) ? kRockRadius[sizeIndex(size)] : kRockRadius[0];
        spinRate = static_cast<float>(r % 180 - 90);
    }
}

void Asteroid::beginEntry(sf::Vector2f target, float delay) {
    // Call this once per entry: a second call before the glide ends would save the zero velocity,
    // and the asteroid would stay still on arrival. pos is left alone, so the glide starts from
    // wherever the caller put it.
    savedVel = vel;
    vel = {0.f, 0.f};
    entryTarget = target;
    entryDelay = delay;
    entering = true;
}

void Asteroid::update(float dt, float w, float h) {
    if (!alive)
        return;
    spinAngle += spinRate * dt;
    if (entering) {
        if (entryDelay > 0.f) {
            entryDelay -= dt;
            // The update that uses up the delay still ends here; the glide starts on the next one.
            // Spin has already advanced, so a waiting asteroid keeps turning.
            return;
        }
        const sf::Vector2f d = entryTarget - pos;
        const float dist = vectorLength(d);
        const float step = kGlideSpeed * dt;
        // Landing exactly on the target prevents overshoot: at dt = 0.05 a step is 4.75 px, so any
        // distance up to that arrives now. The 2 px test also keeps a zero distance out of the
        // division below.
        if (dist < 2.f || step >= dist) {
            pos = entryTarget;
            vel = savedVel;
            entering = false;
        } else {
            pos += d * (step / dist);
        }
        // Leaves before the wrap, so a glide can start beyond the margin without being moved to
        // the other side.
        return;
    }
    pos += vel * dt;
    pos.x = wrapPastMargin(pos.x, w, radius);
    pos.y = wrapPastMargin(pos.y, h, radius);
}

sf::FloatRect Asteroid::bounds() const {
    return {pos.x - radius, pos.y - radius, 2.f * radius, 2.f * radius};
}

int Asteroid::scoreValue() const {
    if (kind == AsteroidKind::Saucer)
        return 400;
    return validSize(size) ? kRockPoints[sizeIndex(size)] : 0;
}

void Asteroid::split(const Asteroid& parent, std::vector<Asteroid>& out) {
    if (parent.kind == AsteroidKind::Saucer || parent.size == AsteroidSize::Small || !validSize(parent.size))
        return;
    // By value: the first append may move the list that holds the parent.
    const sf::Vector2f at = parent.pos;
    const AsteroidSize next = parent.size == AsteroidSize::Large ? AsteroidSize::Medium : AsteroidSize::Small;
    for (int i = 0; i < 2; ++i) {
        const int angle = std::rand() % 360;
        // 35 to 74 px/s in a direction rolled for each fragment; nothing of the parent's velocity
        // is passed on.
        const int speed = 35 + std::rand() % 40;
        const sf::Vector2f velocity = unitAtDegrees(static_cast<float>(angle)) * static_cast<float>(speed);
        out.push_back(Asteroid(at, velocity, next, AsteroidKind::Rock));
    }
}

void Asteroid::draw(sf::RenderTarget& target) const {
    if (!alive)
        return;
    const float r = radius;
    if (kind != AsteroidKind::Saucer) {
        OrganicArt::drawGradBlob(target, pos, r, 0.92f * r, 20, sf::Color(130, 120, 105, 255),
                                 sf::Color(55, 50, 45, 255), sf::Color(95, 85, 75, 255), spinAngle, 0.14f);
        // The crater and the highlight sit fixed on screen; only the body's
        // lumps turn.
        OrganicArt::drawGradBlob(target, pos + sf::Vector2f(-0.25f * r, -0.15f * r), 0.28f * r, 0.22f * r, 12,
                                 sf::Color(70, 65, 58, 255), sf::Color(40, 38, 34, 255),
                                 sf::Color(60, 55, 50, 255), 0.5f * spinAngle, 0.1f);
        OrganicArt::drawGradBlob(target, pos + sf::Vector2f(0.2f * r, -0.3f * r), 0.18f * r, 0.12f * r, 10,
                                 sf::Color(180, 170, 150, 160), sf::Color(120, 110, 95, 80),
                                 sf::Color(160, 150, 130, 100), 0.f, 0.05f);
        return;
    }

    // Corner offsets from the centre, scaled by the radius, for a flat hull three times as wide as
    // it is high.
    const std::vector<sf::Vector2f> hull = {{-r, 0.f}, {-0.5f * r, -0.32f * r}, {0.5f * r, -0.32f * r},
                                            {r, 0.f},  {0.55f * r, 0.32f * r},  {-0.55f * r, 0.32f * r}};
    OrganicArt::drawGradPoly(target, hull, pos, 0.15f * spinAngle, sf::Color(200, 230, 140, 255),
                             sf::Color(80, 120, 60, 255));
    OrganicArt::drawGradBlob(target, pos + sf::Vector2f(0.f, -0.15f * r), 0.42f * r, 0.38f * r, 12,
                             sf::Color(160, 220, 255, 200), sf::Color(40, 100, 180, 120),
                             sf::Color(200, 240, 255, 160), 0.f, 0.08f);
    // Five lights circle the rim as it spins; neighbours alternate colour and
    // swap every 10 degrees of spin (& 1: the spin angle can be negative).
    const int phase = static_cast<int>(0.1f * spinAngle);
    for (int k = 0; k < 5; ++k) {
        // 1.2566371 is a fifth of a full turn in radians. The unequal factors below flatten the
        // circle into an ellipse, as if the rim were seen from the side.
        const float a = 1.2566371f * static_cast<float>(k) + 0.02f * spinAngle;
        const sf::Vector2f at = pos + sf::Vector2f(0.7f * r * std::cos(a), 0.22f * r * std::sin(a));
        // At a spin of -25 degrees phase is -2, so k = 1 gives -1, and -1 & 1 is 1, which is red;
        // a remainder by 2 would give -1 there.
        const bool red = ((phase + k) & 1) != 0;
        OrganicArt::drawGradBlob(target, at, 1.6f, 1.6f, 10,
                                 red ? sf::Color(255, 80, 60, 255) : sf::Color(255, 255, 120, 255),
                                 sf::Color(200, 40, 40, 255), sf::Color(255, 220, 100, 255), 0.f, 0.2f);
    }
}
