/*
 * Moves and draws a bicycle rider that crosses the field on its own. spawn picks side, height and
 * speed at random and resets the animation angles; update advances position and angles and keeps
 * the rider looping through the side edges; draw turns those angles and the facing flag into a
 * picture. update and draw do nothing until spawn has set alive.
 */
#include "actors/Cyclist.h"

#include "actors/FieldWrap.h"
#include "actors/VectorMath.h"
#include "services/OrganicArt.h"

#include <cmath>
#include <cstdlib>

namespace {

const float kWrapMargin = 30.f; // px beyond a side edge before the cyclist wraps
const float kBounceBand = 20.f; // px from the top and bottom where it turns back
const float kPedalRate = 14.f;  // rad/s
const float kWheelRate = 480.f; // deg/s

void drawWheel(sf::RenderTarget& target, sf::Vector2f c, float wheelAngle) {
    using namespace OrganicArt;
    drawGradBlob(target, c, 6.f, 6.f, 10, sf::Color(40, 45, 55), sf::Color(20, 22, 28), sf::Color(70, 80, 95),
                 wheelAngle, 0.04f);
    // The clear fill leaves the tyre visible; SFML grows a positive outline outwards, so the rim
    // covers radius 5.2 to 6.5.
    sf::CircleShape rim = centredCircle(c, 5.2f, sf::Color::Transparent);
    rim.setOutlineThickness(1.3f);
    rim.setOutlineColor(sf::Color(160, 200, 220));
    target.draw(rim);
    // Five spokes 36 degrees apart: they fan over 144 degrees and turn with the wheel.
    for (int k = 0; k < 5; ++k)
        drawLine(target, c, c + unitAtDegrees(wheelAngle + 36.f * static_cast<float>(k)) * 4.5f,
                 sf::Color(120, 180, 200, 180), 1.f);
    drawGradBlob(target, c, 1.8f, 1.8f, 10, sf::Color(180, 255, 255), sf::Color(60, 140, 180),
                 sf::Color(100, 220, 255), 0.f, 0.1f);
}

} // namespace

void Cyclist::spawn(float w, float h) {
    // Side, height, speed and drift take one rand() each; reordering them changes what a given
    // seed produces.
    const int side = std::rand();
    facingRight = (side & 1) == 0;
    // 14 px outside the edge is still within the 30 px wrap margin, so the first update does not
    // throw the rider to the far side.
    pos.x = facingRight ? -14.f : w + 14.f;
    // The modulus must not be 0, hence the lower limit on h. With h = 300 it is 210, so y lies
    // between 50 and 259, clear of both bounce bands.
    const int y = std::rand() % static_cast<int>(h - 90.f);
    pos.y = 50.f + static_cast<float>(y);
    const int speed = 45 + std::rand() % 40;
    vel.x = facingRight ? static_cast<float>(speed) : -static_cast<float>(speed);
    const int vy = std::rand() % 16;
    vel.y = static_cast<float>(vy - 8);
    pedalPhase = 0.f;
    wheelAngle = 0.f;
    alive = true;
}

void Cyclist::update(float dt, float w, float h) {
    if (!alive)
        return;
    pos += vel * dt;
    pedalPhase += kPedalRate * dt;
    wheelAngle += (facingRight ? kWheelRate : -kWheelRate) * dt;

    pos.x = wrapPastMargin(pos.x, w, kWrapMargin);

    // Sets the sign instead of flipping it: a rider still inside the band on the next frame keeps
    // heading out, where a plain negation would turn it back.
    if (pos.y < kBounceBand)
        vel.y = std::fabs(vel.y);
    if (pos.y > h - kBounceBand)
        vel.y = -std::fabs(vel.y);
}

void Cyclist::draw(sf::RenderTarget& target) const {
    if (!alive)
        return;
    using namespace OrganicArt;
    const sf::Vector2f p = pos;
    const float s = facingRight ? 1.f : -1.f;
    const sf::Vector2f rear = p + sf::Vector2f(-7.f * s, 4.f);
    const sf::Vector2f front = p + sf::Vector2f(7.f * s, 4.f);
    const sf::Vector2f seat = p + sf::Vector2f(0.f, -2.f);
    const sf::Vector2f saddle = p + sf::Vector2f(0.f, -8.f);
    const sf::Vector2f bar = p + sf::Vector2f(7.f * s, 0.f);
    const sf::Vector2f crank = p + sf::Vector2f(0.f, 2.f);

    drawWheel(target, rear, wheelAngle);
    drawWheel(target, front, wheelAngle);

    const sf::Color frame(80, 230, 255);
    drawLine(target, rear, seat, frame, 2.2f);
    drawLine(target, seat, front, frame, 2.2f);
    drawLine(target, seat, saddle, sf::Color(40, 160, 200), 2.f);
    drawLine(target, saddle, bar, frame, 2.f);

    // The pedals trace an ellipse with half-axes of 4 and 3 px; adding and subtracting one arm
    // keeps them half a turn apart.
    const sf::Vector2f arm(4.f * s * std::cos(pedalPhase), 3.f * std::sin(pedalPhase));
    drawLine(target, crank, crank + arm, sf::Color(200, 210, 220), 1.6f);
    drawLine(target, crank, crank - arm, sf::Color(200, 210, 220), 1.6f);

    drawGradBlob(target, p + sf::Vector2f(s, -6.f), 3.5f, 5.f, 12, sf::Color(255, 200, 170),
                 sf::Color(200, 130, 100), sf::Color(240, 180, 150), 0.f, 0.08f);
    drawGradBlob(target, p + sf::Vector2f(s, -12.f), 3.f, 3.f, 10, sf::Color(255, 220, 190),
                 sf::Color(220, 160, 130), sf::Color(255, 200, 170), 0.f, 0.05f);
    drawTechPanel(target, p + sf::Vector2f(s, -14.f), 5.f, 2.f, 0.f, sf::Color(60, 80, 100),
                  sf::Color(120, 220, 255));
    drawEye(target, p + sf::Vector2f(2.f * s, -12.5f), 1.1f, sf::Color(80, 220, 255));
    drawLine(target, p + sf::Vector2f(s, -8.f), bar, sf::Color(255, 210, 180), 1.8f);
}
