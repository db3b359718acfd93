#pragma once

#include "actors/Bullet.h"
#include "actors/PowerUp.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

// The AI twin: a computer-flown copy of the ship that the escort pickup calls
// in for 7 s. It flies in from a side, takes station beside the player,
// attacks the target it is pointed at with a fully armed weapon set of its
// own, and flies off shortly before its time runs out. It is never hit; its
// shots are ordinary friendly shots in the shot list.
class Wingman {
public:
    bool active = false;         // on the field
    int state = 0;               // 0 entering, 1 escorting, 2 leaving
    sf::Vector2f pos;            // ship centre, px
    sf::Vector2f vel;            // px/s
    float heading = -90.f;       // nose direction, degrees (never normalised)
    float timeLeft = 0.f;        // s of escort left
    float volleyCooldown = 0.f;  // s to the next gun volley
    float missileCooldown = 0.f; // s to the next missile salvo
    float droneTimer = 0.f;      // s to the drone's next shot
    float side = 1.f;            // +1 right, -1 left: the side it came from, then the side it leaves to
    bool thrusting = false;      // engine lit
    Arsenal arsenal;             // its own weapon powers and drone angle

    // Starts the escort at a side edge with 7 s (two rand() calls: the side,
    // then above or below the player). A summon while active restarts it.
    void summon(sf::Vector2f playerPos, float w, float h);
    // Off the field at once, arsenal cleared.
    void dismiss();
    // One frame of flying and shooting; targetPos is only used with threats.
    // Nothing when not active.
    void update(float dt, float w, float h, sf::Vector2f playerPos, sf::Vector2f targetPos, bool threats,
                std::vector<Bullet>& bullets);
    void draw(sf::RenderTarget& target) const; // nothing when not active
    sf::Vector2f bitPosition() const;          // the drone's position

    // The player's ship's shots, built from the escort's position, velocity
    // and arsenal along the unit vector dir.
    void fireVolley(std::vector<Bullet>& bullets, sf::Vector2f dir) const;
    void fireMissile(std::vector<Bullet>& bullets, sf::Vector2f dir) const;
    void fireBit(std::vector<Bullet>& bullets, sf::Vector2f dir) const;
};
