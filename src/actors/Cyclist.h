#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

// The cyclist: rides across the field, wrapping left and right and bouncing
// between the top and bottom bands; it never shoots. The arcade core spawns
// it and clears alive when it destroys it.
class Cyclist {
public:
    sf::Vector2f pos;        // centre of the bicycle's frame, px
    sf::Vector2f vel;        // px/s
    float pedalPhase = 0.f;  // crank angle, radians
    float wheelAngle = 0.f;  // wheel turn, degrees
    bool facingRight = true; // rides toward +x; the drawing is mirrored when clear
    bool alive = false;      // on the field

    // A new cyclist at the left or right edge; h at least 91. May restart a
    // live one.
    void spawn(float w, float h);
    // Rides, turns wheels and pedals, wraps in x with a 30 px margin and
    // bounces in y between 20 and h - 20 (only the sign of the vertical speed
    // changes). Nothing when not alive.
    void update(float dt, float w, float h);
    void draw(sf::RenderTarget& target) const; // nothing when not alive
};
