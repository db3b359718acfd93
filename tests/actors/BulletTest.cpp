/*
 * Checks how a shot steers, bounces, expires and reports its hit box, by stepping update with
 * fixed times on a 640 by 360 field. Tests build a bullet with shot, switch on the flags they need
 * and compare its fields afterwards. Together they fix the order inside one update: steer, move,
 * count down life, then bounce. The homing target is passed as a pointer, with null for no target.
 */
#include "actors/Bullet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float length(sf::Vector2f v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Five seconds of life outlast the steps taken here, so a shot dies only in tests that shorten its
// life.
Bullet shot(sf::Vector2f pos, sf::Vector2f vel) {
    Bullet b;
    b.pos = pos;
    b.vel = vel;
    b.radius = 2.f;
    b.friendly = true;
    b.alive = true;
    b.life = 5.f;
    return b;
}

} // namespace

TEST(Bullet, HomingTurnsTowardTarget) {
    // Speed 100 to the right, target straight below: v = (100, k * 100 * 0.01)
    // rescaled to length 100.
    for (const bool missile : {false, true}) {
        Bullet b = shot({0.f, 0.f}, {100.f, 0.f});
        b.homing = true;
        b.missile = missile;
        const sf::Vector2f target(0.f, 100.f);
        b.update(0.01f, 640.f, 360.f, &target);
        // The turn rate per second. For a missile v becomes (100, 6.5), of length 100.211, and
        // scales back to about (99.79, 6.49).
        const float k = missile ? 6.5f : 4.5f;
        const float n = std::sqrt(100.f * 100.f + k * k);
        EXPECT_NEAR(b.vel.x, 100.f * 100.f / n, 1e-3f) << "missile " << missile;
        EXPECT_NEAR(b.vel.y, 100.f * k / n, 1e-3f) << "missile " << missile;
        // It moves with the turned velocity.
        EXPECT_NEAR(b.pos.x, b.vel.x * 0.01f, 1e-4f);
        // Moving with the old velocity would leave y at 0, so this line shows that the turn comes
        // before the move.
        EXPECT_NEAR(b.pos.y, b.vel.y * 0.01f, 1e-4f);
    }
}

TEST(Bullet, HomingKeepsSpeed) {
    struct Case {
        sf::Vector2f vel;
        sf::Vector2f target;
        bool missile;
        float dt;
    };
    const Case cases[] = {
        {{300.f, 0.f}, {-50.f, 0.f}, false, 0.016f}, // target straight behind
        {{0.f, -240.f}, {400.f, 200.f}, true, 0.05f}, {{120.f, 90.f}, {100.f, 300.f}, false, 0.03f},
        {{-30.f, 10.f}, {600.f, 20.f}, true, 0.016f}, {{500.f, 500.f}, {0.f, 359.f}, false, 0.05f},
    };
    for (const Case& c : cases) {
        Bullet b = shot({200.f, 150.f}, c.vel);
        b.homing = true;
        b.missile = c.missile;
        const float before = length(b.vel);
        // Taken before the update and used for both cosines, so that the comparison measures the
        // turn alone and not the change of position.
        const sf::Vector2f toTarget = c.target - b.pos;
        const float cosBefore = (b.vel.x * toTarget.x + b.vel.y * toTarget.y) / (before * length(toTarget));
        b.update(c.dt, 640.f, 360.f, &c.target);
        // The tolerance grows with the speed, since float rounding does too: 0.003 at speed 300.
        EXPECT_NEAR(length(b.vel), before, before * 1e-5f) << c.vel.x << "," << c.vel.y;
        const float cosAfter = (b.vel.x * toTarget.x + b.vel.y * toTarget.y) / (before * length(toTarget));
        // A larger cosine means a smaller angle to the target. Dividing by the old speed is valid
        // because the line above has just shown it unchanged.
        EXPECT_GT(cosAfter, cosBefore) << c.vel.x << "," << c.vel.y;
    }
}

TEST(Bullet, HomingFliesStraightWithoutUsableTarget) {
    // No target, a target within 1 px, a shot at rest, a target for a shot
    // that does not home.
    struct Case {
        sf::Vector2f vel;
        bool homing;
        bool hasTarget;
        sf::Vector2f target;
    };
    // The shot starts at (100, 100), so the second target is about 0.71 px away and the third
    // exactly 1 px, which still counts as too close. The shot at rest has no length to rescale to;
    // a division by it would give NaN, and the exact comparison of vel would fail.
    const Case cases[] = {
        {{100.f, 50.f}, true, false, {}},
        {{100.f, 50.f}, true, true, {100.5f, 100.5f}},
        {{100.f, 50.f}, true, true, {101.f, 100.f}},
        {{0.f, 0.f}, true, true, {300.f, 300.f}},
        {{100.f, 50.f}, false, true, {300.f, 300.f}},
    };
    for (const Case& c : cases) {
        Bullet b = shot({100.f, 100.f}, c.vel);
        b.homing = c.homing;
        b.update(0.02f, 640.f, 360.f, c.hasTarget ? &c.target : nullptr);
        EXPECT_EQ(b.vel, c.vel) << c.target.x << "," << c.target.y;
        EXPECT_FLOAT_EQ(b.pos.x, 100.f + c.vel.x * 0.02f);
        EXPECT_FLOAT_EQ(b.pos.y, 100.f + c.vel.y * 0.02f);
    }
}

TEST(Bullet, Bounces) {
    struct Case {
        const char* name;
        sf::Vector2f pos, vel;
        bool bouncing;
        int bounces;
        sf::Vector2f wantPos, wantVel;
        int wantBounces;
    };
    // At 200 px/s a step of 0.01 s covers 2 px, so 639 becomes 641, is set back to 640 and the
    // speed turns. A corner turns both axes but costs one bounce, 3 to 2. Reaching 640 exactly is
    // not yet outside and costs nothing. With no bounces left, or without the flag, the shot
    // passes the edge and is not set back.
    const Case cases[] = {
        {"bottom-right corner", {639.f, 359.f}, {200.f, 200.f}, true, 3, {640.f, 360.f}, {-200.f, -200.f}, 2},
        {"top-left corner", {1.f, 1.f}, {-200.f, -300.f}, true, 1, {0.f, 0.f}, {200.f, 300.f}, 0},
        {"left edge", {1.f, 100.f}, {-200.f, 50.f}, true, 2, {0.f, 100.5f}, {200.f, 50.f}, 1},
        {"bottom edge", {300.f, 359.f}, {10.f, 200.f}, true, 2, {300.1f, 360.f}, {10.f, -200.f}, 1},
        {"exactly on the edge", {639.f, 100.f}, {100.f, 0.f}, true, 2, {640.f, 100.f}, {100.f, 0.f}, 2},
        {"no bounces left", {1.f, 100.f}, {-200.f, 0.f}, true, 0, {-1.f, 100.f}, {-200.f, 0.f}, 0},
        {"not bouncing", {639.f, 100.f}, {200.f, 0.f}, false, 3, {641.f, 100.f}, {200.f, 0.f}, 3},
    };
    for (const Case& c : cases) {
        Bullet b = shot(c.pos, c.vel);
        b.bouncing = c.bouncing;
        b.bouncesLeft = c.bounces;
        b.update(0.01f, 640.f, 360.f, nullptr);
        EXPECT_NEAR(b.pos.x, c.wantPos.x, 1e-3f) << c.name;
        EXPECT_NEAR(b.pos.y, c.wantPos.y, 1e-3f) << c.name;
        EXPECT_EQ(b.vel, c.wantVel) << c.name;
        EXPECT_EQ(b.bouncesLeft, c.wantBounces) << c.name;
        // Leaving the field does not end a shot in update, as the last two cases show.
        EXPECT_TRUE(b.alive) << c.name;
    }
}

TEST(Bullet, LastBounceThenLeavesField) {
    Bullet b = shot({635.f, 100.f}, {1000.f, 0.f});
    b.bouncing = true;
    b.bouncesLeft = 1;
    b.update(0.01f, 640.f, 360.f, nullptr);
    // The step reaches 645 and is set back onto the edge, so the walk below starts from exactly
    // 640.
    EXPECT_EQ(b.pos.x, 640.f);
    EXPECT_EQ(b.bouncesLeft, 0);
    // Heading left now; walk it out of the left edge: no bounce, no wrap.
    for (int i = 0; i < 70; ++i)
        b.update(0.01f, 640.f, 360.f, nullptr);
    // 70 steps of 10 px lead from 640 to about -60, well past the left edge, in 0.7 s of a 5 s
    // life. A bounce would have turned the speed positive, and a wrap would have put x back on the
    // right.
    EXPECT_LT(b.pos.x, 0.f);
    EXPECT_EQ(b.vel.x, -1000.f);
    EXPECT_TRUE(b.alive);
}

TEST(Bullet, LifeEndsBeforeBounce) {
    Bullet b = shot({639.f, 100.f}, {200.f, 0.f});
    b.bouncing = true;
    b.bouncesLeft = 2;
    b.life = 0.005f;
    b.update(0.01f, 640.f, 360.f, nullptr);
    EXPECT_FALSE(b.alive);
    // The move from 639 to 641 happens even in the update that ends the life. The bounce is then
    // skipped, so position, speed and bounce count stay as the move left them.
    EXPECT_FLOAT_EQ(b.pos.x, 641.f); // died outside the field
    EXPECT_EQ(b.vel.x, 200.f);
    EXPECT_EQ(b.bouncesLeft, 2);

    // A dead shot no longer moves.
    b.update(0.01f, 640.f, 360.f, nullptr);
    EXPECT_FLOAT_EQ(b.pos.x, 641.f);
}

TEST(Bullet, DiesWhenLifeReachesZero) {
    Bullet b = shot({100.f, 100.f}, {10.f, 0.f});
    // 0.5 and 0.25 are exact in binary, so the second step brings life to precisely 0 and tests
    // that zero itself is fatal, not just values below it.
    b.life = 0.5f;
    b.update(0.25f, 640.f, 360.f, nullptr);
    EXPECT_TRUE(b.alive);
    b.update(0.25f, 640.f, 360.f, nullptr);
    EXPECT_FALSE(b.alive);
}

TEST(Bullet, Bounds) {
    Bullet b = shot({100.f, 50.f}, {});
    b.radius = 2.5f;
    // The box is a square of twice the radius centred on pos: 100 - 2.5 = 97.5, side 5. These
    // values are exact in float, so the rectangles can be compared directly.
    EXPECT_EQ(b.bounds(), sf::FloatRect(97.5f, 47.5f, 5.f, 5.f));
    b.radius = 10.f;
    EXPECT_EQ(b.bounds(), sf::FloatRect(90.f, 40.f, 20.f, 20.f));
    b.piercing = true;
    // A piercing shot has a fixed 6 by 6 box. Radius 10 would give a larger one and 0.5 a smaller
    // one, so the two checks show that the radius is ignored both ways.
    EXPECT_EQ(b.bounds(), sf::FloatRect(97.f, 47.f, 6.f, 6.f));
    b.radius = 0.5f;
    EXPECT_EQ(b.bounds(), sf::FloatRect(97.f, 47.f, 6.f, 6.f));
}

TEST(Bullet, BoundsEdgeOfHit) {
    // Radius 2 around x = 10: the box ends at 12. A box starting there only
    // touches; one pixel closer overlaps; one further is clear.
    const Bullet b = shot({10.f, 10.f}, {});
    struct Case {
        float left;
        bool hit;
    };
    // Both boxes span y from 8 to 12, so x alone decides. SFML counts an overlap only if it has
    // some area, which makes a shared edge at 12 a miss.
    const Case cases[] = {{12.f, false}, {11.f, true}, {13.f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(b.bounds().intersects(sf::FloatRect(c.left, 8.f, 4.f, 4.f)), c.hit) << c.left;
}
