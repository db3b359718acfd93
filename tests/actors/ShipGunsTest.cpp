/*
 * Checks the shots that the gun, missile and drone functions append to a bullet list, given a
 * position, a velocity, a heading and the arsenal's timers. Expected shots are worked out here
 * from the same inputs and compared field by field. The volley test runs a table of timer
 * combinations, the next one repeats a two-barrel volley on a list that already holds shots, and
 * the last covers missiles and the drone with homing off and on. Fixed inputs and a fresh arsenal
 * for each combination keep the cases independent.
 */
#include "actors/ShipGuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The shots of the player's side, as the ship and the escort build them.

namespace {

const sf::Vector2f kPos(100.f, 120.f);
// Unequal, non-zero components make the inherited share of the ship's velocity show on both axes:
// 0.35 of it adds (3.5, 7) to a gun shot, 0.25 adds (2.5, 5) to the first missile.
const sf::Vector2f kVel(10.f, 20.f);

// The vector must not be zero, since its length is the divisor; the headings passed here have a
// length of at least 1.
sf::Vector2f unit(sf::Vector2f v) {
    return v / std::sqrt(v.x * v.x + v.y * v.y);
}

// Filled by position in brace lists, so the order of the fields matters: swapping two of the same
// type would still compile and compare the wrong values.
struct Want {
    sf::Vector2f pos;
    sf::Vector2f vel;
    float radius;
    float life;
    bool homing, bouncing, piercing, missile;
    int bounces, pierces;
};

// Mismatches don't stop the test, so one run reports every differing field, labelled with the case
// name.
void expectShot(const Bullet& got, const Want& want, const char* what) {
    EXPECT_NEAR(got.pos.x, want.pos.x, 1e-4f) << what;
    EXPECT_NEAR(got.pos.y, want.pos.y, 1e-4f) << what;
    EXPECT_NEAR(got.vel.x, want.vel.x, 1e-3f) << what;
    EXPECT_NEAR(got.vel.y, want.vel.y, 1e-3f) << what;
    EXPECT_FLOAT_EQ(got.radius, want.radius) << what;
    EXPECT_FLOAT_EQ(got.life, want.life) << what;
    EXPECT_TRUE(got.friendly) << what;
    EXPECT_TRUE(got.alive) << what;
    EXPECT_EQ(got.homing, want.homing) << what;
    EXPECT_EQ(got.bouncing, want.bouncing) << what;
    EXPECT_EQ(got.piercing, want.piercing) << what;
    EXPECT_EQ(got.missile, want.missile) << what;
    EXPECT_EQ(got.bouncesLeft, want.bounces) << what;
    EXPECT_EQ(got.piercesLeft, want.pierces) << what;
}

// A plain gun shot along u at speed, with the beam and bounce fields.
Want gun(sf::Vector2f u, float speed, bool beam, bool bounce, sf::Vector2f shift = {0.f, 0.f}) {
    // For example, u = (1, 0) at 260 without beam or bounce gives position (108, 120) and velocity
    // (263.5, 7). The shift moves the muzzle sideways without turning the shot.
    return {kPos + u * 8.f + shift,
            kVel * 0.35f + u * speed,
            beam ? 2.5f : 1.5f,
            beam ? 1.4f : 1.1f,
            false,
            bounce,
            beam,
            false,
            bounce ? 4 : 0,
            beam ? 4 : 0};
}

} // namespace

TEST(ShipGuns, VolleyPatternsByBarrelsBeamAndBounce) {
    const sf::Vector2f dir(1.f, 0.f);
    const sf::Vector2f p(0.f, 1.f); // the ship's right when it points right
    // The side barrels are turned 18 degrees from the heading: cos 18° is about 0.951 and sin 18°
    // about 0.309. With y growing downwards, left has the negative y.
    const sf::Vector2f left(0.95105654f, -0.309017f);
    const sf::Vector2f right(0.95105654f, 0.309017f);
    struct Case {
        const char* name;
        float twin, triple, beam, bounce;
        std::vector<Want> shots;
    };
    // The four numbers are the twin, triple, beam and bounce times, and zero means off. Shots are
    // listed in the order they are appended.
    const Case cases[] = {
        {"one barrel", 0, 0, 0, 0, {gun(dir, 260.f, false, false)}},
        {"one barrel with Beam", 0, 0, 5, 0, {gun(dir, 300.f, true, false)}},
        {"one barrel with Bounce", 0, 0, 0, 5, {gun(dir, 260.f, false, true)}},
        {"two barrels",
         5,
         0,
         0,
         0,
         {gun(unit(dir + p * 0.08f), 260.f, false, false, p * 4.f),
          gun(unit(dir - p * 0.08f), 260.f, false, false, p * -4.f)}},
        {"two barrels with Beam keep 260",
         5,
         0,
         5,
         5,
         {gun(unit(dir + p * 0.08f), 260.f, true, true, p * 4.f),
          gun(unit(dir - p * 0.08f), 260.f, true, true, p * -4.f)}},
        {"three barrels",
         0,
         5,
         0,
         0,
         {gun(dir, 270.f, false, false), gun(left, 250.f, false, false), gun(right, 250.f, false, false)}},
        {"twin and triple give three, Beam keeps 270 and 250",
         5,
         5,
         5,
         0,
         {gun(dir, 270.f, true, false), gun(left, 250.f, true, false), gun(right, 250.f, true, false)}},
    };
    for (const Case& c : cases) {
        Arsenal arsenal;
        arsenal.twinGunTime = c.twin;
        arsenal.tripleGunTime = c.triple;
        arsenal.beamTime = c.beam;
        arsenal.bounceTime = c.bounce;
        arsenal.homingTime = 5.f; // gun shots never home
        std::vector<Bullet> bullets;
        ShipGuns::fireVolley(bullets, kPos, kVel, dir, arsenal);
        // Stops here on a wrong count, because the loop below indexes the expected shots by the
        // bullet's position.
        ASSERT_EQ(bullets.size(), c.shots.size()) << c.name;
        for (std::size_t i = 0; i < bullets.size(); ++i)
            expectShot(bullets[i], c.shots[i], c.name);
    }
}

// The two-barrel spread is applied once both shots are in the list, also
// when the first append moves the list's storage.
TEST(ShipGuns, TwoBarrelVolleyIntoAFullList) {
    Arsenal arsenal;
    arsenal.twinGunTime = 5.f;
    std::vector<Bullet> bullets(3);
    // Asks for no spare capacity, so that the first append has to reallocate and any reference
    // taken before it would dangle.
    bullets.shrink_to_fit();
    const sf::Vector2f dir(0.f, -1.f);
    const sf::Vector2f p(1.f, 0.f); // pointing up, the right is +x
    ShipGuns::fireVolley(bullets, kPos, kVel, dir, arsenal);
    ASSERT_EQ(bullets.size(), 5u);
    // The three bullets already in the list keep indices 0 to 2, so the new pair starts at 3.
    expectShot(bullets[3], gun(unit(dir + p * 0.08f), 260.f, false, false, p * 4.f), "first");
    expectShot(bullets[4], gun(unit(dir - p * 0.08f), 260.f, false, false, p * -4.f), "second");
}

TEST(ShipGuns, MissileSalvoAndDroneShot) {
    const sf::Vector2f dir(0.f, -1.f);
    const sf::Vector2f p(1.f, 0.f);
    for (const bool homing : {false, true}) {
        Arsenal arsenal;
        arsenal.homingTime = homing ? 3.f : 0.f;
        arsenal.beamTime = 3.f;   // missiles never pierce
        arsenal.bounceTime = 3.f; // nor bounce
        arsenal.droneAngle = 90.f;
        std::vector<Bullet> bullets;
        ShipGuns::fireMissile(bullets, kPos, kVel, dir, arsenal);
        // Homing adds a second missile and makes both of them home.
        ASSERT_EQ(bullets.size(), homing ? 2u : 1u);
        const sf::Vector2f first = kPos + dir * 9.f;
        expectShot(bullets[0],
                   {first, kVel * 0.25f + dir * 190.f, 2.5f, 2.4f, homing, false, false, true, 0, 0},
                   "first");
        if (homing) {
            // The second missile starts 3 px to the right and veers right: its velocity is about
            // (2, 4) + (26, -173.1) = (28, -169.1).
            expectShot(bullets[1],
                       {first + p * 3.f, kVel * 0.2f + unit(dir + p * 0.15f) * 175.f, 2.5f, 2.4f, true, false,
                        false, true, 0, 0},
                       "second");
        }

        // Emptied so that the drone's shot is at index 0 whether one or two missiles came before.
        bullets.clear();
        ShipGuns::fireDroneShot(bullets, kPos, dir, arsenal);
        ASSERT_EQ(bullets.size(), 1u);
        // From the drone at 90 degrees (below the ship), along the ship's
        // heading, with no share of the ship's velocity.
        expectShot(
            bullets[0],
            {kPos + sf::Vector2f(0.f, 16.f), dir * 220.f, 1.5f, 0.9f, homing, false, false, false, 0, 0},
            "drone");
    }
}
