/*
 * Steers, moves, expires, bounces and draws shots, with flags on one Bullet type choosing the
 * behaviour. update works in a fixed order: homing turns the velocity, the shot moves, its life
 * runs down, and a survivor is then reflected at the edges. friendlyShot builds a plain shot,
 * hostileShot reuses it and changes the side, and callers switch on special behaviour afterwards.
 */
#include "actors/Bullet.h"

#include "actors/VectorMath.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>

#include <cmath>

namespace {

const float kHomingTurn = 4.5f;  // turn rate of a homing shot, per second
const float kMissileTurn = 6.5f; // turn rate of a missile, per second

} // namespace

void Bullet::update(float dt, float w, float h, const sf::Vector2f* target) {
    if (!alive)
        return;

    // Without a target a homing shot flies straight on.
    if (homing && target) {
        const sf::Vector2f d = *target - pos;
        const float dist = vectorLength(d);
        // Within 1 px of the target the direction is unreliable and the division could be by zero,
        // so the heading is kept.
        if (dist > 1.f) {
            const sf::Vector2f dir = d / dist;
            const float speed = vectorLength(vel);
            const float k = missile ? kMissileTurn : kHomingTurn;
            // Adds a push towards the target. At speed 200, k = 4.5 and dt = 0.05 the push is 45,
            // so a target at right angles turns the shot by about 13 degrees.
            const sf::Vector2f turned = vel + dir * (k * speed * dt);
            const float turnedLength = vectorLength(turned);
            // Only the heading turns; the speed stays what it was.
            if (turnedLength > 0.1f)
                vel = turned * (speed / turnedLength);
            else
                vel = turned;
        }
    }

    pos += vel * dt;

    // Counted after the move, so a shot that expires in this step has moved but does not bounce.
    life -= dt;
    if (life <= 0.f) {
        alive = false;
        return;
    }

    // Once its bounces are used up the shot flies out over the edge, and only its life ends it
    // here.
    if (bouncing && bouncesLeft > 0) {
        bool bounced = false;
        if (pos.x < 0.f) {
            pos.x = 0.f;
            // Forces the speed inward instead of flipping its sign, so a shot already heading back
            // in is not sent out again.
            vel.x = std::fabs(vel.x);
            bounced = true;
        }
        if (pos.x > w) {
            pos.x = w;
            vel.x = -std::fabs(vel.x);
            bounced = true;
        }
        if (pos.y < 0.f) {
            pos.y = 0.f;
            vel.y = std::fabs(vel.y);
            bounced = true;
        }
        if (pos.y > h) {
            pos.y = h;
            vel.y = -std::fabs(vel.y);
            bounced = true;
        }
        // A corner reflects both axes but costs a single bounce.
        if (bounced)
            bouncesLeft -= 1;
    }
}

void Bullet::draw(sf::RenderTarget& target) const {
    if (!alive)
        return;

    if (missile) {
        sf::ConvexShape shape(3);
        // The nose points along +x, the zero direction of the rotation, so turning by the heading
        // aims it along the flight.
        shape.setPoint(0, {4.f, 0.f});
        shape.setPoint(1, {-3.f, -2.f});
        shape.setPoint(2, {-3.f, 2.f});
        shape.setPosition(pos);
        shape.setRotation(headingDegrees(vel));
        shape.setFillColor(sf::Color(255, 140, 60, 255));
        target.draw(shape);
        return;
    }

    if (piercing) {
        sf::RectangleShape shape({8.f, 3.f});
        // Half of the 8 x 3 size, so the bar is centred on pos and turns about its middle.
        shape.setOrigin(4.f, 1.5f);
        shape.setPosition(pos);
        shape.setRotation(headingDegrees(vel));
        shape.setFillColor(sf::Color(255, 240, 160, 255));
        target.draw(shape);
        return;
    }

    sf::CircleShape shape(radius, 30);
    shape.setOrigin(radius, radius);
    shape.setPosition(pos);
    // Bouncing is tested before homing: a shot with both is drawn green.
    if (!friendly)
        shape.setFillColor(sf::Color(255, 120, 80, 255));
    else if (bouncing)
        shape.setFillColor(sf::Color(100, 255, 160, 255));
    else if (homing)
        shape.setFillColor(sf::Color(255, 160, 100, 255));
    else
        shape.setFillColor(sf::Color(220, 240, 255, 255));
    target.draw(shape);
}

sf::FloatRect Bullet::bounds() const {
    // A piercing shot has a fixed 6 x 6 box that ignores radius and does not turn with the drawn
    // bar.
    if (piercing)
        return {pos.x - 3.f, pos.y - 3.f, 6.f, 6.f};
    return {pos.x - radius, pos.y - radius, 2.f * radius, 2.f * radius};
}

Bullet hostileShot(sf::Vector2f pos, sf::Vector2f vel, float radius, float life) {
    // Starting from friendlyShot keeps the defaults in one place, so a new field needs setting
    // only there.
    Bullet b = friendlyShot(pos, vel, radius, life);
    b.friendly = false;
    return b;
}

Bullet friendlyShot(sf::Vector2f pos, sf::Vector2f vel, float radius, float life) {
    Bullet b;
    b.pos = pos;
    b.vel = vel;
    b.radius = radius;
    b.friendly = true;
    b.alive = true;
    b.life = life;
    b.homing = false;
    b.bouncing = false;
    b.piercing = false;
    b.missile = false;
    // A caller that sets bouncing must also raise this count, since update needs both before it
    // reflects a shot.
    b.bouncesLeft = 0;
    b.piercesLeft = 0;
    return b;
}
