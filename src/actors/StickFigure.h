#pragma once

#include "actors/Bullet.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

// The spinning stick figure: tumbles across the field, wraps at the edges
// and now and then fires a slow hostile shot from its hip. The arcade core
// spawns it and clears alive when it destroys it.
class StickFigure {
public:
    sf::Vector2f pos;       // centre, px
    sf::Vector2f vel;       // drift, px/s
    float angle = 0.f;      // body rotation, degrees; the head points along angle - 90
    float spin = 140.f;     // deg/s
    float clock = 0.f;      // animation clock, grows 10 per second
    float shotTimer = 1.5f; // s to the next shot
    bool alive = false;     // on the field

    // A new figure at the left or right edge; h at least 81. May restart a
    // live one.
    void spawn(float w, float h);
    // Moves, spins, wraps with a 20 px margin and may append one hostile shot
    // to `bullets`. Nothing when not alive.
    void update(float dt, float w, float h, std::vector<Bullet>& bullets);
    void draw(sf::RenderTarget& target) const; // nothing when not alive
};
