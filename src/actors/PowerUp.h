#pragma once

#include "actors/PowerType.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>

// The timed weapon powers of one ship (values 0 to 8 of PowerType). A power
// is on while its time is above 0. Held by the ship, the escort ship and the
// ships of two minigames, which read the times directly.
struct Arsenal {
    float twinGunTime = 0.f;   // s left of TwinGun (0 = off)
    float tripleGunTime = 0.f; // s left of TripleGun
    float homingTime = 0.f;    // s left of Homing
    float speedTime = 0.f;     // s left of Speed
    float shieldTime = 0.f;    // s left of Shield
    float droneTime = 0.f;     // s left of Drone
    float rapidTime = 0.f;     // s left of Rapid
    float bounceTime = 0.f;    // s left of Bounce
    float beamTime = 0.f;      // s left of Beam
    float droneAngle = 0.f;    // degrees, the drone's orbit angle; never wrapped

    // All ten fields 0.
    void reset();
    // A fresh power duration: 5.0 to 18.9 s in steps of 0.1 (one rand()).
    float rollDuration();
    // Gives a weapon power a fresh duration, replacing what was left (so it
    // may get shorter); TripleGun also ends TwinGun. ExtraLife, AiTwin and
    // the portals return without drawing a random number; None and values
    // outside the list draw one and change nothing.
    void apply(PowerType type);
    // Every weapon power but TwinGun set to the given seconds, TwinGun off.
    void armFully(float seconds);
    // Counts the times down to exactly 0 and turns the drone at 220 deg/s
    // while it is still on after the countdown.
    void update(float dt);

    int gunBarrels() const;
    // Ends a running shield at once. Returns whether the hit was absorbed.
    [[nodiscard]] bool absorbHit();
    float fireCooldown() const;    // s between gun volleys
    float missileCooldown() const; // s between missile salvos
    // The powers that are on, in PowerType order: tag, ":" and the seconds
    // left rounded half up, one space apart ("2G:12 SHD:7"); empty when none.
    std::string hudLine() const;
};

// A capsule or portal floating on the field, built as {type, pos, 0, life, true}.
struct PowerPickup {
    PowerType type = PowerType::None;
    sf::Vector2f pos;  // centre, px; the drawing bobs around it, the hit box does not
    float phase = 0.f; // animation phase: the bob is 2.5 sin(phase) px; grows by 5 per second
    float life = 0.f;  // s left before it vanishes
    bool alive = true; // false once vanished or collected

    void update(float dt);
    void draw(sf::RenderTarget& target) const;
    // 20 x 20 around pos for a portal (types 11 to 17), else 14 x 8. Owners
    // test it with sf::FloatRect::intersects: touching edges do not hit.
    sf::FloatRect bounds() const;
};

// The type of a random drop: AiTwin 3 %, ExtraLife 5 %, else one of the nine
// weapon powers (a second rand()). Never a portal or None.
PowerType randomPowerType();
// One of the seven portals, equally likely (one rand()).
PowerType randomPortalType();

// Colour of a power: one fixed colour per type, white for None and for any
// value outside 0 to 17.
sf::Color powerColor(PowerType type);
