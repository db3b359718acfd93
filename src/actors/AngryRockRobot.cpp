/*
 * Moves, times and draws a drifting robot whose beam cycles between rest and fire while a life
 * timer runs down. spawn places the robot and rolls its timers, update advances them, and both
 * update and outside callers switch the beam on through startBeam. The beam is kept as the segment
 * from beamStart to beamEnd, which update rebuilds after the head has moved. The hit test and the
 * drawing read that same segment, so what is seen is what hits. Rolls come from std::rand, so
 * adding or reordering one changes everything that follows from a given seed.
 */
#include "actors/AngryRockRobot.h"

#include "actors/FieldWrap.h"
#include "actors/VectorMath.h"
#include "services/OrganicArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const float kWrapMargin = 30.f; // px beyond an edge before the robot wraps
const float kBeamOff = 1e9f;    // distance to a beam that is not firing
const float kBeamReach = 2.f;   // px: a circle this close to the beam is hit

// One signed speed a + rand() % n.
float rolled(int a, int n) {
    // The remainder stops at n - 1: rolled(-20, 40) gives whole numbers from -20 to 19. n must be
    // above zero.
    const int r = std::rand() % n;
    return static_cast<float>(a + r);
}

} // namespace

void AngryRockRobot::spawn(float w, float h) {
    // Each case starts 20 px outside the field, inside the 30 px wrap margin, so the first update
    // does not throw the robot to the opposite edge.
    const int edge = std::rand() % 4;
    switch (edge) {
    case 0: {
        const int x = std::rand() % static_cast<int>(w);
        pos = {static_cast<float>(x), -20.f};
        vel.x = rolled(-20, 40);
        vel.y = rolled(25, 30);
        break;
    }
    case 1: {
        const int x = std::rand() % static_cast<int>(w);
        pos = {static_cast<float>(x), h + 20.f};
        vel.x = rolled(-20, 40);
        // The negated roll gives -79 to -55 px/s, which points up into the field.
        vel.y = -rolled(55, 25);
        break;
    }
    case 2: {
        // Keeps side entries away from the corners: with h = 360 the roll is 0 to 279 and the
        // robot enters at y 40 to 319.
        const int y = std::rand() % static_cast<int>(h - 80.f);
        pos = {-20.f, 40.f + static_cast<float>(y)};
        vel.x = rolled(30, 35);
        vel.y = rolled(-15, 30);
        break;
    }
    default: {
        const int y = std::rand() % static_cast<int>(h - 80.f);
        pos = {w + 20.f, 40.f + static_cast<float>(y)};
        vel.x = -rolled(65, 30);
        vel.y = rolled(-15, 30);
        break;
    }
    }
    radius = rolled(12, 8);
    angle = rolled(0, 360);
    spin = rolled(-50, 100);
    beamActive = false;
    clock = 0.f;
    beamTime = 0.f;
    const int pause = std::rand() % 80;
    beamCooldown = 0.6f + static_cast<float>(pause) / 100.f;
    alive = true;
    const int tenths = std::rand() % 140;
    life = 12.f + static_cast<float>(tenths) / 10.f;
    // Set here as well as in update, so a beam started before the first update leaves from the new
    // position.
    head = {pos.x, pos.y - radius - 4.f};
}

void AngryRockRobot::update(float dt, float w, float h) {
    if (!alive)
        return;
    life -= dt;
    if (life <= 0.f) {
        alive = false;
        // distanceToBeam looks at beamActive and not at alive, so a beam left on here would go on
        // hitting after the robot is gone.
        beamActive = false;
        return;
    }
    pos += vel * dt;
    clock += 14.f * dt;
    angle += spin * dt;
    pos.x = wrapPastMargin(pos.x, w, kWrapMargin);
    pos.y = wrapPastMargin(pos.y, h, kWrapMargin);
    // Placed after the wrap so the head crosses the field together with the body. The sideways
    // sway is at most 1.2 px.
    head = {pos.x + 1.2f * std::sin(1.7f * clock), pos.y - 5.f - radius};

    if (!beamActive) {
        beamCooldown -= dt;
        if (beamCooldown <= 0.f)
            startBeam();
    }
    // A beam started just above takes its first step in this same update.
    if (beamActive) {
        const sf::Vector2f start = head + sf::Vector2f(0.f, -2.f);
        // The length has no field of its own: it is measured from the new start to the old end, so
        // this must come before beamStart and beamEnd are overwritten.
        const float length = std::max(vectorLength(beamEnd - start), kMinBeamLength);
        // The sine runs at 3 x 14 = 42 radians per second, so the turn reverses several times a
        // second and the beam trembles around its rolled direction.
        beamAngle += 0.8f * dt * std::sin(3.f * clock);
        beamTime -= dt;
        beamStart = start;
        beamEnd = start + sf::Vector2f(std::cos(beamAngle), std::sin(beamAngle)) * length;
        if (beamTime <= 0.f) {
            beamActive = false;
            const int pause = std::rand() % 160;
            // Rests 0.8 to 2.39 s before the next beam.
            beamCooldown = 0.8f + static_cast<float>(pause) / 100.f;
        }
    }
}

void AngryRockRobot::startBeam() {
    beamActive = true;
    // Stays set after the beam ends, until consumeBeamFireEvent reads it, so a short beam is still
    // reported.
    beamFired = true;
    const int t = std::rand() % 40;
    beamTime = 0.35f + static_cast<float>(t) / 100.f;
    const int degrees = std::rand() % 360;
    beamAngle = static_cast<float>(degrees) * kPi / 180.f;
    // 90 to 209 px, so a new beam starts above the kMinBeamLength floor that update applies.
    const int length = 90 + std::rand() % 120;
    beamStart = head + sf::Vector2f(0.f, -2.f);
    beamEnd = beamStart + sf::Vector2f(std::cos(beamAngle), std::sin(beamAngle)) * static_cast<float>(length);
}

bool AngryRockRobot::consumeBeamFireEvent() {
    const bool fired = beamFired;
    beamFired = false;
    return fired;
}

float AngryRockRobot::distanceToBeam(sf::Vector2f p) const {
    if (!beamActive)
        return kBeamOff;
    const sf::Vector2f a = beamStart;
    const sf::Vector2f d = beamEnd - a;
    const float dd = d.x * d.x + d.y * d.y;
    // A segment this short is treated as a point, which keeps the division below away from zero.
    if (dd < 0.0001f)
        return vectorLength(p - a);
    // Position of the nearest point along the segment, 0 at the start and 1 at the end. For a beam
    // from (0, 0) to (100, 0) and p = (130, 40), t is 1.3, clamped to 1, and the distance is 50.
    float t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / dd;
    t = std::max(std::min(t, 1.f), 0.f);
    return vectorLength(p - (a + d * t));
}

bool AngryRockRobot::beamHitsCircle(sf::Vector2f c, float r) const {
    // A resting beam needs no test of its own, because kBeamOff is far larger than any ordinary
    // radius.
    return r + kBeamReach >= distanceToBeam(c);
}

void AngryRockRobot::draw(sf::RenderTarget& target) const {
    if (!alive)
        return;
    using namespace OrganicArt;
    drawGradBlob(target, pos, radius, 0.9f * radius, 24, sf::Color(110, 95, 80), sf::Color(50, 42, 35),
                 sf::Color(90, 70, 55), angle, 0.16f);
    drawGradBlob(target, pos + sf::Vector2f(-3.f, 2.f), 0.35f * radius, 0.28f * radius, 12,
                 sf::Color(255, 120, 40, 160), sf::Color(180, 40, 20, 80), sf::Color(255, 80, 30, 100),
                 0.5f * angle, 0.2f);
    drawTechPanel(target, head + sf::Vector2f(0.f, -5.f), 9.f, 11.f, 0.f, sf::Color(90, 100, 120),
                  sf::Color(200, 210, 220));
    drawGradBlob(target, head + sf::Vector2f(0.f, -13.f), 3.8f, 3.8f, 10, sf::Color(200, 210, 220),
                 sf::Color(80, 90, 110), sf::Color(180, 200, 220), 0.f, 0.05f);
    for (const float side : {-2.2f, 2.2f})
        drawGradBlob(target, head + sf::Vector2f(side, -13.5f), 1.6f, 1.f, 10, sf::Color(255, 90, 70),
                     sf::Color(180, 40, 20), sf::Color(255, 180, 80), 20.f * clock, 0.15f);

    const sf::Color metal(200, 210, 220);
    const sf::Vector2f upperRoot = head + sf::Vector2f(-4.f, -8.f);
    const sf::Vector2f lowerRoot = head + sf::Vector2f(4.f, -8.f);
    // This arm swings between -125 and -15 degrees and the other between 15 and 125; the 0.9
    // offset keeps them out of step.
    drawLine(target, upperRoot, upperRoot + unitAtDegrees(55.f * std::sin(clock) - 70.f) * 8.f, metal, 2.4f);
    drawLine(target, lowerRoot, lowerRoot + unitAtDegrees(70.f - 55.f * std::sin(clock + 0.9f)) * 8.f, metal,
             2.4f);
    drawLine(target, head + sf::Vector2f(-2.f, 0.f), pos + sf::Vector2f(-4.f, 2.f - radius), metal, 2.f);
    drawLine(target, head + sf::Vector2f(2.f, 0.f), pos + sf::Vector2f(4.f, 2.f - radius), metal, 2.f);

    // Sits on the point the beam leaves from, and lights up while it fires.
    drawGradBlob(target, head + sf::Vector2f(0.f, -2.f), 2.2f, 2.2f, 10,
                 beamActive ? sf::Color(255, 255, 180) : sf::Color(120, 140, 160), sf::Color(255, 100, 40),
                 sf::Color(180, 220, 255), 30.f * clock, 0.2f);

    if (beamActive) {
        // Widest and faintest first, so the narrow bright core ends up on top of the glow.
        drawLine(target, beamStart, beamEnd, sf::Color(255, 60, 40, 100), 8.f);
        drawLine(target, beamStart, beamEnd, sf::Color(255, 200, 80, 200), 4.f);
        drawLine(target, beamStart, beamEnd, sf::Color(255, 255, 220, 240), 1.5f);
        drawGradBlob(target, beamEnd, 4.f, 4.f, 12, sf::Color(255, 200, 80), sf::Color(255, 80, 30),
                     sf::Color(255, 255, 200), 40.f * clock, 0.25f);
    }
}
