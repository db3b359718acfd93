#pragma once

#include "actors/Bullet.h"
#include "actors/PowerUp.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

class SoundFx;

// The ship the player flies on the arcade field (and, posed, the ship of the
// intro). It turns, thrusts, drifts without friction, wraps at the field
// edges, fires into the shot list it is handed and jumps through hyperspace.
// Hits, lives and respawns belong to the arcade: it asks tryAbsorbHit, calls
// explode, and brings the ship back with reset or keepGoing.
// Per arcade frame: handleInput, then update; draw once per drawn frame.
class Player {
public:
    sf::Vector2f pos{200.f, 220.f}; // ship centre, px
    sf::Vector2f vel;               // px/s
    float rotation = -90.f;         // heading, degrees (never normalised); -90 points up
    float gunCooldown = 0.f;        // s until the next gun volley may fire
    float missileCooldown = 0.f;    // s until the next missile salvo may fire
    float hyperspaceCooldown = 0.f; // s until the next hyperspace jump is allowed
    float invulnerableTime = 2.f;   // s of invulnerability left; the ship blinks meanwhile
    float explosionTime = 0.f;      // s left of the explosion ring (0.6 at explode)
    float droneTimer = 0.f;         // s until the drone's next shot
    bool alive = true;              // the ship is flying
    bool thrusting = false;         // forward thrust this frame (draws the flame)
    Arsenal arsenal;                // weapon-power timers and the drone angle

    // Respawn at p: at rest, pointing up, cooldowns and explosion 0,
    // invulnerable 2 s, alive, powers cleared.
    void reset(sf::Vector2f p);
    // Poses the ship (intro): position, heading and flame; at rest, alive,
    // not invulnerable, no explosion. Cooldowns and powers are untouched.
    void setCinematic(sf::Vector2f p, float headingDeg, bool thrust);
    // Into the next wave or back from a minigame: a wreck comes alive where it
    // is; invulnerable 1.2 s; gun and missile cooldowns 0; powers kept.
    void keepGoing();
    // True when a hit is to be ignored: always while invulnerable (the shield
    // is not looked at); otherwise when the shield takes it, which leaves the
    // ship invulnerable for 1 s. False: the hit counts.
    [[nodiscard]] bool tryAbsorbHit();
    // Not alive, at rest, the explosion ring for 0.6 s.
    void explode();
    // Nothing while invulnerable or not alive; else the shield takes the hit
    // (invulnerable 1 s) or the ship explodes.
    void kill();
    // A random jump on the w x h field (x then y from rand()); nothing at all,
    // no random number either, during the 3 s cooldown or when not alive.
    void hyperspace(float w, float h);
    sf::Vector2f bitPosition() const; // the drone's position

    // Powers count down; then the explosion, or motion, wrap (no margin) and
    // the invulnerability countdown of a flying ship.
    void update(float dt, float w, float h);
    void draw(sf::RenderTarget& target) const;
    // 12 x 12 around pos; boxes that only share an edge do not hit.
    sf::FloatRect bounds() const;

    // Steering and firing from Pad; nothing at all while not alive. sfx may
    // be null (silent).
    void handleInput(float dt, std::vector<Bullet>& bullets, SoundFx* sfx);
    void fireVolley(std::vector<Bullet>& bullets, sf::Vector2f dir) const;
    void fireMissile(std::vector<Bullet>& bullets, sf::Vector2f dir) const;
    // A volley and a salvo along the heading, with their sounds, reading and
    // setting no cooldown. Nothing when not alive.
    void fireCinematic(std::vector<Bullet>& bullets, SoundFx* sfx) const;
};
