/*
 * Flies a tumbling enemy across the field and lets it shoot in whatever direction its turning body
 * happens to face. spawn rolls the start, drift, spin and first shot delay; update advances them
 * and appends shots to the caller's list. draw changes nothing and derives the whole pose from
 * pos, angle and clock. Until spawn sets alive, update and draw return at once.
 */
#include "actors/StickFigure.h"

#include "actors/FieldWrap.h"
#include "actors/VectorMath.h"
#include "services/OrganicArt.h"

#include <cmath>
#include <cstdlib>

namespace {

const float kWrapMargin = 20.f; // px beyond an edge before the figure wraps
const float kShotSpeed = 90.f;  // px/s
const float kShotReach = 10.f;  // px from the centre where a shot starts

} // namespace

void StickFigure::spawn(float w, float h) {
    const int side = std::rand();
    // h must be at least 81 so that the divisor is 1 or more. At h = 480 y is 0 to 399, which
    // starts the figure 40 to 439 px down.
    const int y = std::rand() % static_cast<int>(h - 80.f);
    const int speed = 35 + std::rand() % 35;
    if ((side & 1) == 1) {
        // 10 px outside is still within the 20 px wrap margin, so the first step does not throw it
        // to the far side.
        pos = {w + 10.f, 40.f + static_cast<float>(y)};
        vel.x = -static_cast<float>(speed);
    } else {
        pos = {-10.f, 40.f + static_cast<float>(y)};
        vel.x = static_cast<float>(speed);
    }
    const int vy = std::rand() % 30;
    vel.y = static_cast<float>(vy - 15);
    const int a = std::rand() % 360;
    angle = static_cast<float>(a);
    const int s = std::rand() % 160;
    spin = 100.f + static_cast<float>(s);
    const int turn = std::rand();
    if ((turn & 1) == 1)
        spin = -spin;
    clock = 0.f;
    alive = true;
    const int t = std::rand() % 100;
    shotTimer = static_cast<float>(t) / 80.f + 0.8f;
}

void StickFigure::update(float dt, float w, float h, std::vector<Bullet>& bullets) {
    if (!alive)
        return;
    pos += vel * dt;
    angle += spin * dt;
    clock += 10.f * dt;
    pos.x = wrapPastMargin(pos.x, w, kWrapMargin);
    pos.y = wrapPastMargin(pos.y, h, kWrapMargin);

    shotTimer -= dt;
    if (shotTimer <= 0.f) {
        const int t = std::rand() % 120;
        // 1.2 to 2.39 s. The timer is set anew, not added to, so a long frame gives one shot and
        // no burst.
        shotTimer = 1.2f + static_cast<float>(t) / 100.f;
        const sf::Vector2f u = unitAtDegrees(angle + 90.f);
        bullets.push_back(hostileShot(pos + u * kShotReach, u * kShotSpeed, 1.5f, 2.5f));
    }
}

void StickFigure::draw(sf::RenderTarget& target) const {
    if (!alive)
        return;
    using namespace OrganicArt;
    const float a = angle;
    // clock gains 10 per second: an arm cycle takes about 0.63 s, a leg cycle about 0.48 s.
    const float armSwing = 55.f * std::sin(clock);
    const float legSwing = 40.f * std::cos(1.3f * clock);

    for (int i = 0; i < 3; ++i) {
        const float theta = (a + 25.f * static_cast<float>(i)) * kPi / 180.f;
        const std::vector<sf::Vector2f> wedge = {
            {0.f, 0.f},
            {10.f * std::cos(theta), 10.f * std::sin(theta)},
            {8.f * std::cos(theta + 0.4f), 8.f * std::sin(theta + 0.4f)},
        };
        drawGradPoly(target, wedge, pos, 0.f, sf::Color(255, 200, 160, 40), sf::Color(200, 100, 80, 10));
    }

    drawGradBlob(target, pos, 3.5f, 3.5f, 12, sf::Color(255, 210, 180), sf::Color(180, 120, 90),
                 sf::Color(230, 170, 140), a, 0.12f);
    const sf::Vector2f head = pos + unitAtDegrees(a - 90.f) * 6.f;
    drawGradBlob(target, head, 3.2f, 3.2f, 10, sf::Color(255, 220, 190), sf::Color(200, 150, 120),
                 sf::Color(240, 200, 170), a, 0.06f);
    drawEye(target, head + sf::Vector2f(0.8f, 0.f), 1.1f, sf::Color(255, 80, 80));

    const sf::Vector2f hip = pos + unitAtDegrees(a + 90.f) * 3.f;
    // Each pair mirrors about the body axis: arms rest 70 degrees either side of the head, legs 30
    // either side of the opposite direction. The opposite swing signs keep that symmetry.
    const struct {
        sf::Vector2f root;
        float direction; // degrees
    } limbs[4] = {
        {pos, a - 20.f + armSwing},
        {pos, a + 200.f - armSwing},
        {hip, a + 120.f + legSwing},
        {hip, a + 60.f - legSwing},
    };
    for (const auto& limb : limbs) {
        const sf::Vector2f end = limb.root + unitAtDegrees(limb.direction) * 7.f;
        drawLine(target, limb.root, end, sf::Color(255, 200, 170), 2.2f);
        drawGradBlob(target, end, 1.6f, 1.6f, 10, sf::Color(255, 180, 150), sf::Color(160, 100, 80),
                     sf::Color(220, 150, 120), 0.f, 0.1f);
    }

    // Repeats the first arm's direction, so the parts at 10 and 14 px stay in line beyond its 7 px
    // end. Change both formulas together.
    const float psi = a - 20.f + armSwing;
    drawTechPanel(target, pos + unitAtDegrees(psi) * 10.f, 7.f, 2.5f, psi, sf::Color(100, 110, 130),
                  sf::Color(220, 230, 255));
    drawGradBlob(target, pos + unitAtDegrees(psi) * 14.f, 2.f, 2.f, 10, sf::Color(255, 220, 120),
                 sf::Color(255, 100, 40), sf::Color(255, 180, 80), 40.f * clock, 0.25f);
}
