/*
 * Flies and fires a computer-controlled escort through three stages: entering, escorting and
 * leaving. summon resets the timers and places the ship outside a side edge; update then runs one
 * stage per frame, steered by timeLeft, and ends the escort through dismiss. Each stage turns the
 * nose, changes vel, caps it and moves pos before any shot is made, so shots start from this
 * frame's position and heading. The guns themselves are in ShipGuns, which is handed the escort's
 * own arsenal. draw only reads the state that update leaves.
 */
#include "actors/Wingman.h"

#include "actors/FieldWrap.h"
#include "actors/ShipGuns.h"
#include "actors/VectorMath.h"
#include "services/OrganicArt.h"

#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <cstdlib>

namespace {

const float kEscortTime = 7.f;      // s on the field per summon
const float kEntrySpeed = 170.f;    // px/s at the edge
const float kEntryX = 24.f;         // px outside the side edge where it appears
const float kEntryOffsetY = 28.f;   // px above or below the player
const float kEdgeClearance = 40.f;  // px: the start height keeps this far from top and bottom
const float kGoalAbove = 36.f;      // px above the player: the entry's goal
const float kArrive = 38.f;         // px from the goal where escorting starts
const float kArriveByTime = 5.8f;   // s left below which escorting starts anyway
const float kLeaveAt = 1.5f;        // s left at which it turns for home
const float kStationSide = 42.f;    // px beside the player
const float kStationAbove = 18.f;   // px above the player
const float kCloseIn = 160.f;       // px: a target this close pulls the station toward it
const float kSteerSlack = 12.f;     // px from the station where it stops thrusting
const float kAimCone = 28.f;        // degrees: a volley needs the target this close to the nose
const float kWrapMargin = 30.f;     // px
const float kGoneMargin = 40.f;     // px outside the field where a leaving escort ends
const float kDroneInterval = 0.16f; // s between drone shots

// heading turned toward goal (degrees) by the difference, brought into
// -180..180, times `share`.
float turnedToward(float heading, float goal, float share) {
    // Takes the short way round: from 170 to -170 the raw difference is -340, which becomes 20, so
    // half a share gives 180. Loops are needed because heading is never normalised and may be
    // several turns away from goal.
    float d = goal - heading;
    while (d > 180.f)
        d -= 360.f;
    while (d < -180.f)
        d += 360.f;
    return heading + d * share;
}

// The angle between a direction (degrees) and the heading, brought into -180..180.
float offAxis(float direction, float heading) {
    // A full share returns heading plus the shortest turn, so the subtraction leaves just that
    // turn: heading 350 and direction 10 give 20.
    return turnedToward(heading, direction, 1.f) - heading;
}

sf::Vector2f capped(sf::Vector2f v, float most) {
    const float length = vectorLength(v);
    // Keeps the direction and shortens only the length: (180, 240) capped at 200 becomes (120,
    // 160). A zero vector is never divided, since its length does not exceed a positive cap.
    return length > most ? v * (most / length) : v;
}

// Saves the square root; callers compare it with a squared limit.
float squaredDistance(sf::Vector2f a, sf::Vector2f b) {
    const sf::Vector2f d = a - b;
    return d.x * d.x + d.y * d.y;
}

sf::ConvexShape shipTriangle(sf::Vector2f a, sf::Vector2f b, sf::Vector2f c, sf::Vector2f pos,
                             float heading) {
    // The points are in ship coordinates with the nose along +x, matching rotation 0. The origin
    // stays at (0, 0), so the triangle turns about the ship's centre.
    sf::ConvexShape shape(3);
    shape.setPoint(0, a);
    shape.setPoint(1, b);
    shape.setPoint(2, c);
    shape.setPosition(pos);
    shape.setRotation(heading);
    return shape;
}

} // namespace

void Wingman::summon(sf::Vector2f playerPos, float w, float h) {
    active = true;
    state = 0;
    thrusting = true;
    timeLeft = kEscortTime;
    volleyCooldown = 0.f;
    // This runs down only while escorting, so the first missile waits 0.2 s after the entry has
    // ended.
    missileCooldown = 0.2f;
    droneTimer = 0.f;
    arsenal.armFully(12.f);

    const int fromRight = std::rand();
    if ((fromRight & 1) == 1) {
        side = 1.f;
        pos.x = w + kEntryX;
        vel = {-kEntrySpeed, 0.f};
        heading = 180.f;
    } else {
        side = -1.f;
        pos.x = -kEntryX;
        vel = {kEntrySpeed, 0.f};
        heading = 0.f;
    }
    const int above = std::rand();
    const float y = (above & 1) == 1 ? playerPos.y - kEntryOffsetY : playerPos.y + kEntryOffsetY;
    // With the player at y = 50 and the upper side chosen, 22 is raised to 40.
    pos.y = std::min(std::max(y, kEdgeClearance), h - kEdgeClearance);
}

void Wingman::dismiss() {
    active = false;
    arsenal.reset();
}

void Wingman::update(float dt, float w, float h, sf::Vector2f playerPos, sf::Vector2f targetPos, bool threats,
                     std::vector<Bullet>& bullets) {
    if (!active)
        return;
    timeLeft -= dt;
    arsenal.update(dt);
    // Comes after arsenal.update, so the fresh arming has the last word in the frame. Once
    // leaving, the arsenal is no longer renewed and just runs on.
    if (state == 0 || state == 1)
        arsenal.armFully(std::max(1.f, timeLeft + 1.f));

    if (state == 0) {
        const sf::Vector2f goal(playerPos.x, playerPos.y - kGoalAbove);
        // Turns by a share of the remaining angle, about 13 percent at 60 frames per second. The
        // limit of 1 stops a long frame from turning past the goal.
        heading = turnedToward(heading, headingDegrees(goal - pos), std::min(8.f * dt, 1.f));
        vel = capped(vel + unitAtDegrees(heading) * (220.f * dt), 200.f);
        thrusting = true;
        pos += vel * dt;
        // The time test ends the entry about 1.2 s after the summon, even if a fast player keeps
        // the goal out of reach.
        if (squaredDistance(pos, goal) < kArrive * kArrive || timeLeft < kArriveByTime)
            state = 1;
        return;
    }

    if (state == 1) {
        if (timeLeft <= kLeaveAt) {
            // There is no return here: the leaving code below already runs in this frame. side now
            // means the nearer edge, whichever one it came in from.
            state = 2;
            thrusting = true;
            side = pos.x < w / 2.f ? -1.f : 1.f;
        } else {
            // Right of the player, then left below 5.714 s, then right again below 2.857 s.
            const bool left = (static_cast<int>(0.35f * timeLeft) & 1) == 1;
            sf::Vector2f station(playerPos.x + (left ? -kStationSide : kStationSide),
                                 playerPos.y - kStationAbove);
            // Shifts the station 55 percent of the way to the target: station x 100 and target x
            // 200 give 155.
            if (threats && squaredDistance(targetPos, pos) < kCloseIn * kCloseIn)
                station = station * 0.45f + targetPos * 0.55f;

            const sf::Vector2f aim = threats ? targetPos : station;
            heading = turnedToward(heading, headingDegrees(aim - pos), std::min(10.f * dt, 1.f));

            // Thrust goes straight to the station while the nose follows aim, so the escort can
            // slide sideways and keep its guns on a target.
            const sf::Vector2f toStation = station - pos;
            const float dist = vectorLength(toStation);
            thrusting = dist > kSteerSlack;
            // Dividing by dist makes toStation a unit vector; the 12 px slack also keeps dist away
            // from zero. Inside the slack the speed is damped instead, so the ship settles.
            if (thrusting)
                vel += toStation * (210.f * dt / dist);
            else
                vel *= 1.f - 1.8f * dt;
            vel = capped(vel, 195.f);
            pos += vel * dt;
            pos.x = wrapPastMargin(pos.x, w, kWrapMargin);
            pos.y = wrapPastMargin(pos.y, h, kWrapMargin);

            // A cooldown at or below zero stays there, which leaves the weapon ready until its
            // conditions are met.
            if (volleyCooldown > 0.f)
                volleyCooldown -= dt;
            if (missileCooldown > 0.f)
                missileCooldown -= dt;

            const sf::Vector2f dir = unitAtDegrees(heading);
            if (threats) {
                const bool onTarget = std::abs(offAxis(headingDegrees(targetPos - pos), heading)) < kAimCone;
                if (onTarget && volleyCooldown <= 0.f) {
                    fireVolley(bullets, dir);
                    volleyCooldown = 0.85f * arsenal.fireCooldown();
                }
                // Unlike the guns, missiles do not wait for the target to enter the aim cone.
                if (missileCooldown <= 0.f) {
                    fireMissile(bullets, dir);
                    missileCooldown = 0.9f * arsenal.missileCooldown();
                }
            } else if (volleyCooldown <= 0.f) {
                fireVolley(bullets, dir);
                volleyCooldown = 0.85f * arsenal.fireCooldown();
            }

            if (arsenal.droneTime > 0.f) {
                // The drone's timer moves only while droneTime lasts. It is set anew after a shot,
                // so one frame fires at most once.
                const float t2 = droneTimer - dt;
                if (t2 <= 0.f) {
                    droneTimer = kDroneInterval;
                    fireBit(bullets, dir);
                } else {
                    droneTimer = t2;
                }
            }
            return;
        }
    }

    // Leaving, toward the side it chose, firing its guns on the way out.
    thrusting = true;
    // No wrapping in this stage, otherwise the ship would reappear opposite instead of getting 40
    // px clear of the field.
    heading = turnedToward(heading, side > 0.f ? 0.f : 180.f, std::min(6.f * dt, 1.f));
    const sf::Vector2f dir = unitAtDegrees(heading);
    vel = capped(vel + dir * (280.f * dt), 280.f);
    pos += vel * dt;
    if (volleyCooldown > 0.f) {
        volleyCooldown -= dt;
    } else {
        fireVolley(bullets, dir);
        volleyCooldown = arsenal.fireCooldown();
    }
    const bool gone =
        pos.x < -kGoneMargin || pos.x > w + kGoneMargin || pos.y < -kGoneMargin || pos.y > h + kGoneMargin;
    // Comes last because dismiss resets the arsenal that the volley above still needs.
    if (gone || timeLeft <= 0.f)
        dismiss();
}

sf::Vector2f Wingman::bitPosition() const {
    return ShipGuns::dronePosition(pos, arsenal);
}

// Being const, the three fire methods cannot restart a cooldown; update does that after each call.
void Wingman::fireVolley(std::vector<Bullet>& bullets, sf::Vector2f dir) const {
    ShipGuns::fireVolley(bullets, pos, vel, dir, arsenal);
}

void Wingman::fireMissile(std::vector<Bullet>& bullets, sf::Vector2f dir) const {
    ShipGuns::fireMissile(bullets, pos, vel, dir, arsenal);
}

void Wingman::fireBit(std::vector<Bullet>& bullets, sf::Vector2f dir) const {
    ShipGuns::fireDroneShot(bullets, pos, dir, arsenal);
}

void Wingman::draw(sf::RenderTarget& target) const {
    if (!active)
        return;
    sf::CircleShape aura = OrganicArt::centredCircle(pos, 11.f, sf::Color(40, 180, 255, 35));
    aura.setOutlineColor(sf::Color(120, 230, 255, 210));
    aura.setOutlineThickness(1.5f);
    target.draw(aura);

    sf::ConvexShape hull = shipTriangle({8.f, 0.f}, {-6.f, -4.5f}, {-6.f, 4.5f}, pos, heading);
    hull.setFillColor(sf::Color(90, 230, 255, 255));
    hull.setOutlineColor(sf::Color(200, 255, 255, 255));
    hull.setOutlineThickness(1.f);
    target.draw(hull);

    sf::RectangleShape canopy({5.f, 1.5f});
    // Half the canopy's size, so it is centred on pos and turns about its own middle.
    canopy.setOrigin(2.5f, 0.75f);
    canopy.setPosition(pos);
    canopy.setRotation(heading);
    canopy.setFillColor(sf::Color(255, 255, 255, 220));
    target.draw(canopy);

    // At right angles to the nose, so adding and subtracting it gives both wing tips.
    const sf::Vector2f wing = unitAtDegrees(heading + 90.f) * 5.f;
    for (const sf::Vector2f at : {pos + wing, pos - wing}) {
        target.draw(OrganicArt::centredCircle(at, 1.5f, sf::Color(160, 255, 255, 255)));
    }

    if (thrusting) {
        sf::ConvexShape flame = shipTriangle({-7.f, 0.f}, {-12.f, -2.8f}, {-12.f, 2.8f}, pos, heading);
        flame.setFillColor(sf::Color(80, 200, 255, 255));
        target.draw(flame);
    }

    if (arsenal.droneTime > 0.f) {
        const sf::Vector2f bit = bitPosition();
        sf::CircleShape drone = OrganicArt::centredCircle(bit, 3.f, sf::Color(120, 220, 255, 255));
        drone.setOutlineColor(sf::Color::White);
        drone.setOutlineThickness(1.f);
        target.draw(drone);
        const sf::Vertex tether[2] = {sf::Vertex(pos, sf::Color(80, 200, 255, 80)),
                                      sf::Vertex(bit, sf::Color(160, 240, 255, 180))};
        target.draw(tether, 2, sf::Lines);
    }
}
