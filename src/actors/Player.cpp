/*
 * Turns pad state into heading, velocity and shots for one ship, moves it over a field whose edges
 * wrap, and draws it. The input step changes vel, appends to the caller's shot list and runs down
 * the firing and hyperspace cooldowns, which therefore stand still while no input is handled. The
 * motion step then adds vel to pos. Both rely on the power times in arsenal, and ShipGuns builds
 * the shots. During an explosion just the powers and the ring's own time run on; afterwards the
 * ship stays dead until a caller revives it.
 */
#include "actors/Player.h"

#include "actors/ShipGuns.h"
#include "actors/VectorMath.h"
#include "services/OrganicArt.h"
#include "services/PadInput.h"
#include "services/SoundFx.h"

#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const float kTurnRate = 220.f;         // deg/s at full rate
const float kTopSpeed = 160.f;         // px/s
const float kThrust = 140.f;           // px/s^2
const float kSpeedTopSpeed = 232.f;    // px/s with Speed
const float kSpeedThrust = 217.f;      // px/s^2 with Speed
const float kReverseShare = 0.65f;     // of the thrust, backwards
const float kExplosionTime = 0.6f;     // s
const float kHyperspaceCooldown = 3.f; // s

// Scale of a turn or of the thrust for a stick deflection s (0..1): beyond
// 0.2 the stick sets the rate, but never below 0.4; at rest (or with only a
// key) full rate.
float stickScale(float s) {
    // A deflection of 0.1 gives 1, 0.3 gives 0.4 and 0.7 gives 0.7, so the slowest stick turn is
    // 0.4 * 220 = 88 deg/s.
    if (s > 0.2f)
        return s > 0.4f ? s : 0.4f;
    return 1.f;
}

// The corners are relative to the ship centre: the origin stays at (0, 0), so setPosition puts
// that point on pos and setRotation pivots about it. The nose must lie along +x to match heading
// 0.
sf::ConvexShape triangle(sf::Vector2f a, sf::Vector2f b, sf::Vector2f c) {
    sf::ConvexShape shape(3);
    shape.setPoint(0, a);
    shape.setPoint(1, b);
    shape.setPoint(2, c);
    return shape;
}

} // namespace

void Player::reset(sf::Vector2f p) {
    pos = p;
    vel = {0.f, 0.f};
    rotation = -90.f;
    gunCooldown = 0.f;
    missileCooldown = 0.f;
    hyperspaceCooldown = 0.f;
    droneTimer = 0.f;
    explosionTime = 0.f;
    invulnerableTime = 2.f;
    alive = true;
    thrusting = false;
    arsenal.reset();
}

void Player::setCinematic(sf::Vector2f p, float headingDeg, bool thrust) {
    pos = p;
    rotation = headingDeg;
    thrusting = thrust;
    vel = {0.f, 0.f};
    alive = true;
    // Also stops the blink in draw, which would otherwise hide the posed ship at times.
    invulnerableTime = 0.f;
    explosionTime = 0.f;
}

void Player::keepGoing() {
    if (!alive) {
        alive = true;
        // Has to go together with alive: update and draw look at the explosion first, so leftover
        // time would keep the revived ship frozen behind its ring.
        explosionTime = 0.f;
    }
    invulnerableTime = 1.2f;
    gunCooldown = 0.f;
    missileCooldown = 0.f;
}

bool Player::tryAbsorbHit() {
    // Tested before the shield so that a hit during invulnerability does not use the shield up.
    if (invulnerableTime > 0.f)
        return true;
    if (arsenal.absorbHit()) {
        // The shield is gone now; without this second the same overlapping rock could count as a
        // new hit in the next frame.
        invulnerableTime = 1.f;
        return true;
    }
    return false;
}

// Asks neither invulnerability nor shield, so a caller that wants them respected has to check
// first.
void Player::explode() {
    alive = false;
    explosionTime = kExplosionTime;
    vel = {0.f, 0.f};
}

void Player::kill() {
    if (invulnerableTime > 0.f || !alive)
        return;
    if (arsenal.absorbHit()) {
        invulnerableTime = 1.f;
        return;
    }
    explode();
}

void Player::hyperspace(float w, float h) {
    if (hyperspaceCooldown > 0.f || !alive)
        return;
    // A field no wider than 40 or no taller than 60 leaves one place to land
    // on rather than a division by zero.
    const int spanX = std::max(static_cast<int>(w - 40.f), 1);
    const int spanY = std::max(static_cast<int>(h - 60.f), 1);
    // x and y are drawn in separate statements, x first, so one seed gives one landing place. On a
    // 400 x 300 field x falls in 20 to 379 and y in 40 to 279.
    const int rx = std::rand();
    const int x = 20 + rx % spanX;
    const int ry = std::rand();
    const int y = 40 + ry % spanY;
    pos = {static_cast<float>(x), static_cast<float>(y)};
    hyperspaceCooldown = kHyperspaceCooldown;
    invulnerableTime = 1.2f;
    // Some drift survives the jump: 160 px/s becomes 48.
    vel *= 0.3f;
}

sf::Vector2f Player::bitPosition() const {
    return ShipGuns::dronePosition(pos, arsenal);
}

void Player::update(float dt, float w, float h) {
    // Comes before the early returns, so powers also run out while the ship is exploding or dead.
    arsenal.update(dt);
    if (explosionTime > 0.f) {
        explosionTime -= dt;
        return;
    }
    if (!alive)
        return;
    pos += vel * dt;
    // One field size is added or taken, which suffices while a step is shorter than the field: x =
    // -3 on a width of 400 becomes 397. The upper test comes second because a tiny negative x plus
    // w can round to exactly w, which it then turns into 0.
    if (pos.x < 0.f)
        pos.x += w;
    if (pos.x >= w)
        pos.x -= w;
    if (pos.y < 0.f)
        pos.y += h;
    if (pos.y >= h)
        pos.y -= h;
    if (invulnerableTime > 0.f)
        invulnerableTime -= dt;
}

sf::FloatRect Player::bounds() const {
    return {pos.x - 6.f, pos.y - 6.f, 12.f, 12.f};
}

void Player::handleInput(float dt, std::vector<Bullet>& bullets, SoundFx* sfx) {
    if (!alive)
        return;
    thrusting = false;

    const float turnScale = stickScale(std::fabs(Pad::stickX()));
    if (Pad::left())
        rotation -= kTurnRate * dt * turnScale;
    if (Pad::right())
        rotation += kTurnRate * dt * turnScale;
    // Taken after the turn, so thrust and shots of this frame already follow the new heading.
    const sf::Vector2f dir = unitAtDegrees(rotation);

    const bool fast = arsenal.speedTime > 0.f;
    const float topSpeed = fast ? kSpeedTopSpeed : kTopSpeed;
    const float thrust = fast ? kSpeedThrust : kThrust;
    const float stickY = Pad::stickY();
    // Pushing the stick up gives negative values, hence the sign change: -0.5 scales the thrust by
    // 0.5, while a key alone leaves it at full.
    const float thrustScale = stickY < -0.2f ? stickScale(-stickY) : 1.f;
    if (Pad::up()) {
        thrusting = true;
        vel += dir * (thrust * dt * thrustScale);
    }
    // Not scaled by the stick: 0.65 * 140 = 91 px/s^2. With up and down both held at full thrust,
    // 35 % of the forward push remains.
    if (Pad::down())
        vel -= dir * (kReverseShare * thrust * dt);
    // Scaling the whole vector keeps its direction: (120, 160) has length 200 and becomes (96,
    // 128) at a limit of 160. When Speed runs out, a faster ship is cut to 160 in the next call.
    const float speed = vectorLength(vel);
    if (speed > topSpeed)
        vel *= topSpeed / speed;

    // Counted down before the trigger is read, so a weapon that becomes ready in this frame can
    // fire in it.
    if (gunCooldown > 0.f)
        gunCooldown -= dt;
    if (missileCooldown > 0.f)
        missileCooldown -= dt;

    if (Pad::primary() && gunCooldown <= 0.f) {
        fireVolley(bullets, dir);
        // Assigned rather than added, so overshoot below 0 is dropped and the gap rounds up to
        // whole frames: 0.22 s at 60 frames per second is 14 frames.
        gunCooldown = arsenal.fireCooldown();
        if (sfx)
            sfx->playShoot();
    }
    if (Pad::secondary() && missileCooldown <= 0.f) {
        fireMissile(bullets, dir);
        missileCooldown = arsenal.missileCooldown();
        if (sfx)
            sfx->playMissile();
    }

    // The drone fires without a button. Its timer rests while the power is off and resumes from
    // where it stopped; after reset it is 0, so a new drone shoots in its first frame.
    if (arsenal.droneTime > 0.f) {
        const float t = droneTimer - dt;
        if (t <= 0.f) {
            ShipGuns::fireDroneShot(bullets, pos, dir, arsenal);
            droneTimer = arsenal.rapidTime > 0.f ? 0.18f : 0.35f;
        } else {
            droneTimer = t;
        }
    }

    if (hyperspaceCooldown > 0.f)
        hyperspaceCooldown -= dt;
}

void Player::fireVolley(std::vector<Bullet>& bullets, sf::Vector2f dir) const {
    ShipGuns::fireVolley(bullets, pos, vel, dir, arsenal);
}

void Player::fireMissile(std::vector<Bullet>& bullets, sf::Vector2f dir) const {
    ShipGuns::fireMissile(bullets, pos, vel, dir, arsenal);
}

void Player::fireCinematic(std::vector<Bullet>& bullets, SoundFx* sfx) const {
    if (!alive)
        return;
    const sf::Vector2f dir = unitAtDegrees(rotation);
    fireVolley(bullets, dir);
    fireMissile(bullets, dir);
    if (sfx) {
        sfx->playShoot();
        sfx->playMissile();
    }
}

void Player::draw(sf::RenderTarget& target) const {
    if (explosionTime > 0.f) {
        // f falls from 1 to 0. Halfway, at 0.3 s, the radius is 6 * (1 + 4 * 0.5) = 18 px and the
        // fill alpha 100; the ring ends near 30 px, fully faded.
        const float f = explosionTime / kExplosionTime;
        sf::CircleShape ring = OrganicArt::centredCircle(
            pos, 6.f * (1.f + 4.f * (1.f - f)),
            sf::Color(255, 160, 40, static_cast<sf::Uint8>(static_cast<int>(200.f * f))));
        ring.setOutlineColor(sf::Color(255, 240, 120, static_cast<sf::Uint8>(static_cast<int>(255.f * f))));
        ring.setOutlineThickness(2.f);
        target.draw(ring);
        return;
    }
    if (!alive)
        return;
    // Blinks while invulnerable: shown 0.1 s, hidden 0.1 s, hidden last.
    if (invulnerableTime > 0.f && (static_cast<int>(10.f * invulnerableTime) & 1) == 0)
        return;

    if (arsenal.shieldTime > 0.f) {
        sf::CircleShape bubble = OrganicArt::centredCircle(pos, 11.f, sf::Color(160, 100, 255, 40));
        bubble.setOutlineColor(sf::Color(200, 160, 255, 200));
        bubble.setOutlineThickness(1.5f);
        target.draw(bubble);
    }

    sf::ConvexShape hull = triangle({8.f, 0.f}, {-6.f, -4.5f}, {-6.f, 4.5f});
    hull.setPosition(pos);
    hull.setRotation(rotation);
    hull.setFillColor(arsenal.speedTime > 0.f ? sf::Color(255, 255, 160) : sf::Color(180, 230, 200));
    hull.setOutlineColor(sf::Color(80, 160, 120));
    hull.setOutlineThickness(1.f);
    target.draw(hull);

    if (arsenal.gunBarrels() > 1) {
        // At right angles to the heading, so both ports turn with the hull. TripleGun shows the
        // same two ports as TwinGun.
        const sf::Vector2f side = unitAtDegrees(rotation + 90.f) * 5.f;
        for (const sf::Vector2f port : {pos + side, pos - side}) {
            target.draw(OrganicArt::centredCircle(port, 1.5f, sf::Color(120, 220, 255)));
        }
    }

    if (thrusting) {
        sf::ConvexShape flame = triangle({-7.f, 0.f}, {-11.f, -2.5f}, {-11.f, 2.5f});
        flame.setPosition(pos);
        flame.setRotation(rotation);
        flame.setFillColor(sf::Color(255, 160, 60));
        target.draw(flame);
    }

    if (arsenal.droneTime > 0.f) {
        const sf::Vector2f bit = bitPosition();
        sf::CircleShape drone = OrganicArt::centredCircle(bit, 3.f, sf::Color(255, 180, 255));
        drone.setOutlineColor(sf::Color::White);
        drone.setOutlineThickness(1.f);
        target.draw(drone);
        // The colours blend along the line, from faint at the ship to stronger at the drone.
        const sf::Vertex tether[2] = {sf::Vertex(pos, sf::Color(255, 180, 255, 80)),
                                      sf::Vertex(bit, sf::Color(255, 180, 255, 180))};
        target.draw(tether, 2, sf::Lines);
    }
}
