/*
 * Builds the shots of one firing ship and appends them to the caller's bullet list; no state is
 * kept here between calls. The arsenal's timers are read at the moment of firing and turned into
 * flags and counts on each shot. Gun shots and missiles add a share of the ship's velocity to
 * their own speed, drone shots do not. The heading must have length 1, because it is multiplied
 * directly by speeds and distances.
 */
#include "actors/ShipGuns.h"

#include "actors/VectorMath.h"

#include <cmath>

namespace {

const float kCos18 = 0.95105654f;
const float kSin18 = 0.309017f;

// The ship's right-hand side on screen: dir turned by +90 degrees.
sf::Vector2f rightOf(sf::Vector2f dir) {
    // With y growing downwards, a ship heading up, (0, -1), gets (1, 0), the right of the screen.
    return normalizedOrZero(sf::Vector2f(-dir.y, dir.x));
}

// One gun shot along the unit direction u at `speed` px/s.
Bullet gunShot(sf::Vector2f pos, sf::Vector2f vel, sf::Vector2f u, float speed, const Arsenal& arsenal) {
    // Beam and bounce are separate timers, so one shot can both pierce and bounce. It starts 8 px
    // ahead along u. A ship moving at 100 px/s along u with a speed of 270 gives 35 + 270 = 305
    // px/s.
    const bool beam = arsenal.beamTime > 0.f;
    const bool bounce = arsenal.bounceTime > 0.f;
    Bullet shot =
        friendlyShot(pos + u * 8.f, vel * 0.35f + u * speed, beam ? 2.5f : 1.5f, beam ? 1.4f : 1.1f);
    shot.bouncing = bounce;
    shot.piercing = beam;
    shot.bouncesLeft = bounce ? 4 : 0;
    shot.piercesLeft = beam ? 4 : 0;
    return shot;
}

Bullet missileShot(sf::Vector2f pos, sf::Vector2f vel, bool homing) {
    Bullet shot = friendlyShot(pos, vel, 2.5f, 2.4f);
    shot.homing = homing;
    shot.missile = true;
    return shot;
}

} // namespace

namespace ShipGuns {

sf::Vector2f dronePosition(sf::Vector2f pos, const Arsenal& arsenal) {
    return pos + unitAtDegrees(arsenal.droneAngle) * 16.f;
}

void fireVolley(std::vector<Bullet>& bullets, sf::Vector2f pos, sf::Vector2f vel, sf::Vector2f dir,
                const Arsenal& arsenal) {
    const sf::Vector2f p = rightOf(dir);
    switch (arsenal.gunBarrels()) {
    case 3: {
        // Turned by -18 degrees (to the ship's left), then by +18 degrees.
        const sf::Vector2f left(dir.x * kCos18 + dir.y * kSin18, -dir.x * kSin18 + dir.y * kCos18);
        const sf::Vector2f right(dir.x * kCos18 - dir.y * kSin18, dir.x * kSin18 + dir.y * kCos18);
        // The middle shot is 20 px/s faster than the outer two, so it runs ahead of them.
        bullets.push_back(gunShot(pos, vel, dir, 270.f, arsenal));
        bullets.push_back(gunShot(pos, vel, left, 250.f, arsenal));
        bullets.push_back(gunShot(pos, vel, right, 250.f, arsenal));
        break;
    }
    case 2: {
        // A lean of 0.08 is about 4.6 degrees; normalizing afterwards keeps the speed at 260.
        bullets.push_back(gunShot(pos, vel, normalizedOrZero(dir + p * 0.08f), 260.f, arsenal));
        bullets.push_back(gunShot(pos, vel, normalizedOrZero(dir - p * 0.08f), 260.f, arsenal));
        // Both barrels sit 4 px off the centre line; moved through their
        // indices once both shots are in the list.
        const std::size_t second = bullets.size() - 1;
        // The shot that leans right also moves right, so the pair spreads instead of crossing.
        bullets[second - 1].pos += p * 4.f;
        bullets[second].pos -= p * 4.f;
        break;
    }
    // Takes one barrel and any other count. Only here does the beam also raise the speed.
    default: {
        const float speed = arsenal.beamTime > 0.f ? 300.f : 260.f;
        bullets.push_back(gunShot(pos, vel, dir, speed, arsenal));
        break;
    }
    }
}

void fireMissile(std::vector<Bullet>& bullets, sf::Vector2f pos, sf::Vector2f vel, sf::Vector2f dir,
                 const Arsenal& arsenal) {
    const bool homing = arsenal.homingTime > 0.f;
    const sf::Vector2f firstPos = pos + dir * 9.f;
    bullets.push_back(missileShot(firstPos, vel * 0.25f + dir * 190.f, homing));
    if (homing) {
        const sf::Vector2f p = rightOf(dir);
        const sf::Vector2f u2 = normalizedOrZero(dir + p * 0.15f);
        // Leans about 8.5 degrees and is slower than the first missile, so the two separate in
        // flight.
        bullets.push_back(missileShot(firstPos + p * 3.f, vel * 0.2f + u2 * 175.f, true));
    }
}

void fireDroneShot(std::vector<Bullet>& bullets, sf::Vector2f pos, sf::Vector2f dir, const Arsenal& arsenal) {
    Bullet shot = friendlyShot(dronePosition(pos, arsenal), dir * 220.f, 1.5f, 0.9f);
    shot.homing = arsenal.homingTime > 0.f;
    bullets.push_back(shot);
}

} // namespace ShipGuns
