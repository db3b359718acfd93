#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

// One shot of any shooter, friendly or hostile. A plain record that each
// shooter fills field by field; the owner wraps it (unless it bounces), tests
// it for hits and erases it once it is dead.
struct Bullet {
    sf::Vector2f pos;      // centre, px
    sf::Vector2f vel;      // px/s
    float radius = 0.f;    // px: drawn radius and hit radius; half-size of bounds unless piercing
    bool friendly = false; // fired by the player's side
    bool alive = true;     // false once spent
    float life = 0.f;      // s left; the shot dies when it reaches 0
    bool homing = false;   // steers toward the target passed to update
    bool bouncing = false; // reflects off the field edges while bouncesLeft > 0
    bool piercing = false; // beam bolt: a bar with a fixed 6 x 6 hit box
    bool missile = false;  // missile triangle, homes with the stronger turn rate
    int bouncesLeft = 0;   // edge bounces left
    int piercesLeft = 0;   // further hits a piercing shot survives (counted by the owner)

    // Steers (homing with a target), moves, ages and bounces off the box
    // [0, w] x [0, h]. A null target steers nothing. Does nothing when dead.
    void update(float dt, float w, float h, const sf::Vector2f* target);
    void draw(sf::RenderTarget& target) const;
    // Hit box: 6 x 6 around pos for a piercing shot, else the square of
    // half-size radius. Owners test it with sf::FloatRect::intersects, where
    // boxes that only touch along an edge do not hit.
    sf::FloatRect bounds() const;
};

// A plain hostile shot: not friendly, alive, no homing, bouncing, piercing or
// missile flag, no bounces or pierces left.
Bullet hostileShot(sf::Vector2f pos, sf::Vector2f vel, float radius, float life);
// The same plain shot of the player's side (friendly).
Bullet friendlyShot(sf::Vector2f pos, sf::Vector2f vel, float radius, float life);
