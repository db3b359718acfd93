#pragma once

#include "actors/Bullet.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

// One alien of the formation; a plain record built by InvaderWave::spawn.
struct Invader {
    sf::Vector2f pos;     // centre, px
    sf::Vector2f home;    // its grid slot, the end of the fly-in
    float delay = 0.f;    // s to wait before flying in
    bool entering = true; // still flying in
    bool alive = true;    // the arcade clears it on a kill
    float width = 11.f;   // px
    float height = 7.f;   // px

    // width x height around pos; boxes that only share an edge do not hit.
    sf::FloatRect bounds() const;
    void draw(sf::RenderTarget& target) const;
};

// The block of aliens every wave brings: it flies its invaders in to a grid,
// marches them sideways, reverses and steps down at the field sides, and
// drops bombs from random live invaders into the shot list it is handed.
// Dead invaders stay in the list until the next spawn.
class InvaderWave {
public:
    std::vector<Invader> invaders; // row by row, each row left to right
    float direction = 1.f;         // march direction: +1 right, -1 left
    float speed = 25.f;            // march speed, px/s
    float drop = 8.f;              // px the block steps down at a side
    float bombTimer = 1.5f;        // s to the next bomb
    bool entering = false;         // some invader is still flying in

    // A new cols x rows formation (each at least 1) marching at `speed`,
    // centred across the field; one rand() picks the entry from above, the
    // left or the right.
    void spawn(int cols, int rows, float marchSpeed, float fieldWidth);
    // Fly-in, or march and at most one bomb; nothing once all are dead.
    void update(float dt, float fieldWidth, std::vector<Bullet>& bullets);
    int aliveCount() const;
    bool allDead() const; // also for an empty formation
    void draw(sf::RenderTarget& target) const;
};
