#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

// A rock with a small robot head: drifts in from a random edge, wraps around
// the field, and alternates between resting and sweeping a laser beam from
// its head. It leaves by itself when its life runs out. The arcade core
// spawns it, plays the beam sound on consumeBeamFireEvent, applies the beam
// through beamHitsCircle and clears alive and beamActive when it kills it.
class AngryRockRobot {
public:
    sf::Vector2f pos;         // body centre, px
    sf::Vector2f vel;         // drift, px/s
    sf::Vector2f head;        // head point above the body; the beam leaves 2 px above it
    sf::Vector2f beamStart;   // start of the beam segment, px
    sf::Vector2f beamEnd;     // end of the beam segment, px
    float radius = 14.f;      // body radius, px (12 to 19 after spawn)
    float angle = 0.f;        // body rotation, degrees
    float spin = 40.f;        // deg/s
    float clock = 0.f;        // animation clock, grows 14 per second
    float beamAngle = 0.f;    // beam direction, radians
    float beamTime = 0.f;     // s of beam left while it fires
    float beamCooldown = 2.f; // s to the next beam while it rests
    float life = 18.f;        // s left on the field
    bool beamActive = false;  // the beam is firing
    bool beamFired = false;   // a beam started since the last consumeBeamFireEvent
    bool alive = false;       // on the field

    static constexpr float kMinBeamLength = 80.f; // px: a firing beam never gets shorter

    // A new robot just outside a random edge; w at least 1, h at least 81.
    void spawn(float w, float h);
    // Life first (a robot that runs out neither moves nor fires), then
    // motion, wrap with a 30 px margin, the head and the beam cycle. Nothing
    // when not alive.
    void update(float dt, float w, float h);
    // Turns the beam on from the current head with a fresh duration,
    // direction and length.
    void startBeam();
    // Whether a beam started since the last call; clears the flag.
    [[nodiscard]] bool consumeBeamFireEvent();
    // Distance from p to the beam segment (clamped to its end points); 1e9
    // while the beam is off.
    float distanceToBeam(sf::Vector2f p) const;
    // Whether a circle of radius r at c reaches the beam: an edge exactly
    // 2 px from the segment counts as a hit. False while the beam is off.
    bool beamHitsCircle(sf::Vector2f c, float r) const;
    void draw(sf::RenderTarget& target) const; // nothing when not alive
};
