/*
 * Keeps the timed weapon powers of a ship and the pickups that float on the field, and picks
 * random drops. A pickup only carries a type; apply turns it into a running time, update counts
 * that down, and the queries for barrels, cooldowns and HUD text derive their answers from
 * whichever times are above 0. Values 0 to 8 of PowerType index the timer and tag tables, so their
 * order ties these parts together. Durations and drops draw from the shared rand() sequence, so
 * the number and order of draws affect later results.
 */
#include "actors/PowerUp.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Indexed by the PowerType value, so the rows must keep the enum's order. A type added before None
// without a row here would come out black, the default of sf::Color.
const sf::Color kPowerColors[static_cast<int>(PowerType::None)] = {
    {120, 200, 255}, // TwinGun
    {80, 255, 200},  // TripleGun
    {255, 120, 80},  // Homing
    {255, 255, 100}, // Speed
    {180, 120, 255}, // Shield
    {255, 180, 255}, // Drone
    {255, 80, 80},   // Rapid
    {100, 255, 140}, // Bounce
    {255, 240, 180}, // Beam
    {255, 60, 160},  // ExtraLife
    {60, 220, 255},  // AiTwin
    {255, 140, 60},  // PlatformLeap
    {40, 220, 255},  // SideShooter
    {120, 255, 70},  // KartCup
    {200, 80, 255},  // PondOfLife
    {220, 230, 255}, // MoonDrop
    {180, 200, 60},  // CommandBase
    {255, 90, 200},  // PyramidHop
};

// HUD tags of the nine weapon powers, in PowerType order.
const char* const kHudTags[9] = {"2G", "3G", "HOM", "SPD", "SHD", "DRN", "RPD", "BNC", "BM"};

// Cooldowns as constants rather than products, so that every ship fires on
// exactly the same beat: index [rapid][beam] and [rapid][homing].
const float kFireCooldown[2][2] = {{0.22f, 0.253f}, {0.099f, 0.11385f}};
// Rapid cuts 0.55 to 65 % and Homing to 85 %, giving 0.303875 with both. In the gun table above,
// Rapid leaves 45 % of 0.22 and Beam adds 15 %.
const float kMissileCooldown[2][2] = {{0.55f, 0.4675f}, {0.3575f, 0.303875f}};

const float kDroneTurn = 220.f; // deg/s

// The nine timers of an arsenal in PowerType order.
float Arsenal::*const kPowerTimes[9] = {
    &Arsenal::twinGunTime, &Arsenal::tripleGunTime, &Arsenal::homingTime,
    &Arsenal::speedTime,   &Arsenal::shieldTime,    &Arsenal::droneTime,
    &Arsenal::rapidTime,   &Arsenal::bounceTime,    &Arsenal::beamTime,
};

} // namespace

// Arsenal

void Arsenal::reset() {
    *this = Arsenal{};
}

float Arsenal::rollDuration() {
    // Whole tenths of a second: r = 67 gives 5 + 6.7 = 11.7 s.
    const int r = std::rand() % 140;
    return 5.f + static_cast<float>(r) / 10.f;
}

void Arsenal::apply(PowerType type) {
    const int v = static_cast<int>(type);
    // Extra life, escort ship and portals are the arcade core's business.
    if (type == PowerType::ExtraLife || type == PowerType::AiTwin || isPortal(type))
        return;
    // Drawn before the range check on purpose of sequence: moving it below would change which
    // random numbers follow a None.
    const float d = rollDuration();
    // Guards the table lookup, which has entries for 0 to 8 only.
    if (v < 0 || v > 8)
        return;
    this->*kPowerTimes[v] = d;
    // Otherwise leftover TwinGun time would show up again once TripleGun ran out. The reverse does
    // not hold: a TwinGun gained during TripleGun runs alongside it unseen.
    if (type == PowerType::TripleGun)
        twinGunTime = 0.f;
}

// All eight powers get the same time and so end in the same update. The drone's angle is left as
// it is, so a drone already out does not jump.
void Arsenal::armFully(float seconds) {
    twinGunTime = 0.f;
    tripleGunTime = seconds;
    homingTime = seconds;
    speedTime = seconds;
    shieldTime = seconds;
    droneTime = seconds;
    rapidTime = seconds;
    bounceTime = seconds;
    beamTime = seconds;
}

void Arsenal::update(float dt) {
    for (int i = 0; i < 9; ++i) {
        float& t = this->*kPowerTimes[i];
        // Clamped so that a spent power rests at exactly 0: 0.01 s left minus a step of 0.016
        // gives 0, not -0.006.
        if (t > 0.f)
            t = std::max(t - dt, 0.f);
    }
    // The drone stands still in the frame its time runs out.
    if (droneTime > 0.f)
        droneAngle += kDroneTurn * dt;
}

int Arsenal::gunBarrels() const {
    // TripleGun is tested first because both times can be above 0, and the larger count wins.
    if (tripleGunTime > 0.f)
        return 3;
    if (twinGunTime > 0.f)
        return 2;
    return 1;
}

bool Arsenal::absorbHit() {
    if (shieldTime > 0.f) {
        // One hit costs the whole shield, however many seconds were left.
        shieldTime = 0.f;
        return true;
    }
    return false;
}

float Arsenal::fireCooldown() const {
    // The first index is Rapid, the second Beam: Rapid alone reads [1][0], 0.099 s.
    return kFireCooldown[rapidTime > 0.f ? 1 : 0][beamTime > 0.f ? 1 : 0];
}

float Arsenal::missileCooldown() const {
    return kMissileCooldown[rapidTime > 0.f ? 1 : 0][homingTime > 0.f ? 1 : 0];
}

std::string Arsenal::hudLine() const {
    std::ostringstream line;
    bool first = true;
    for (int i = 0; i < 9; ++i) {
        const float t = this->*kPowerTimes[i];
        if (t <= 0.f)
            continue;
        if (!first)
            line << ' ';
        // 6.4 s prints 6 and 6.5 s prints 7. A power with less than half a second left is still
        // listed, with 0.
        first = false;
        // Nearest whole second, halves going up; added in double so that a
        // time just under a half does not round up through float rounding.
        line << kHudTags[i] << ':' << static_cast<int>(static_cast<double>(t) + 0.5);
    }
    return line.str();
}

// PowerPickup

void PowerPickup::update(float dt) {
    if (!alive)
        return;
    phase += 5.f * dt;
    // Expiry just clears the flag; taking the pickup out of its list is left to the owner.
    life -= dt;
    if (life <= 0.f)
        alive = false;
}

void PowerPickup::draw(sf::RenderTarget& target) const {
    if (!alive)
        return;
    const float bob = pos.y + 2.5f * std::sin(phase);
    const sf::Color c = powerColor(type);

    if (isPortal(type)) {
        // Five points make the circle a pentagon. As phase grows by 5 per second, this one turns
        // at 175 deg/s and the dark inner one at 250 deg/s the other way.
        sf::CircleShape outer(10.f, 5);
        outer.setOrigin(10.f, 10.f);
        outer.setPosition(pos.x, bob);
        outer.setRotation(35.f * phase);
        outer.setFillColor(sf::Color(c.r, c.g, c.b, 220));
        outer.setOutlineThickness(1.6f);
        outer.setOutlineColor(sf::Color(255, 255, 255, 230));
        target.draw(outer);

        sf::CircleShape inner(3.8f, 5);
        inner.setOrigin(3.8f, 3.8f);
        inner.setPosition(pos.x, bob);
        inner.setRotation(-50.f * phase);
        inner.setFillColor(sf::Color(12, 8, 28, 230));
        target.draw(inner);

        sf::CircleShape dot(1.8f, 30);
        dot.setOrigin(1.8f, 1.8f);
        dot.setPosition(pos.x, bob - 5.5f);
        dot.setFillColor(sf::Color(255, 255, 255, 200));
        target.draw(dot);
        return;
    }

    const bool special = type == PowerType::ExtraLife || type == PowerType::AiTwin;
    sf::RectangleShape capsule({14.f, 8.f});
    // Half the size, so the capsule is centred on the same point as its 14 x 8 hit box, apart from
    // the bob.
    capsule.setOrigin(7.f, 4.f);
    capsule.setPosition(pos.x, bob);
    capsule.setFillColor(sf::Color(c.r, c.g, c.b, 200));
    capsule.setOutlineThickness(1.f);
    capsule.setOutlineColor(special ? sf::Color(200, 240, 255, 255) : sf::Color::White);
    target.draw(capsule);

    if (type == PowerType::ExtraLife) {
        sf::CircleShape orb(3.f, 30);
        orb.setOrigin(3.f, 3.f);
        orb.setPosition(pos.x, bob);
        orb.setFillColor(sf::Color(255, 220, 240, 255));
        target.draw(orb);
    } else if (type == PowerType::AiTwin) {
        sf::ConvexShape ship(3);
        ship.setPoint(0, {4.f, 0.f});
        ship.setPoint(1, {-3.f, -2.5f});
        ship.setPoint(2, {-3.f, 2.5f});
        ship.setPosition(pos.x, bob);
        ship.setRotation(-90.f);
        ship.setFillColor(sf::Color(220, 250, 255, 255));
        target.draw(ship);
    } else {
        sf::CircleShape dot(2.5f, 30);
        dot.setOrigin(2.5f, 2.5f);
        dot.setPosition(pos.x, bob);
        dot.setFillColor(sf::Color::White);
        target.draw(dot);
    }
}

sf::FloatRect PowerPickup::bounds() const {
    // The sizes follow the drawn shapes: a portal of radius 10, or the capsule.
    if (isPortal(type))
        return {pos.x - 10.f, pos.y - 10.f, 20.f, 20.f};
    return {pos.x - 7.f, pos.y - 4.f, 14.f, 8.f};
}

// Free functions

PowerType randomPowerType() {
    // 0 to 2 are three values of 100 and 3 to 7 are five. The other 92 share nine weapons, about
    // 10.2 % each.
    const int r = std::rand() % 100;
    if (r <= 2)
        return PowerType::AiTwin;
    if (r <= 7)
        return PowerType::ExtraLife;
    const int weapon = std::rand() % 9;
    // The cast works because the weapon powers hold the values 0 to 8 without a gap.
    return static_cast<PowerType>(weapon);
}

PowerType randomPortalType() {
    const int i = std::rand() % kPortalCount;
    return kPortals[i];
}

sf::Color powerColor(PowerType type) {
    const int v = static_cast<int>(type);
    // None equals the table size, so it has to be excluded along with everything above it.
    if (v < 0 || v >= static_cast<int>(PowerType::None))
        return sf::Color::White;
    return kPowerColors[v];
}
