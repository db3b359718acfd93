/*
 * Checks a drifting, spinning figure that enters from a side, wraps around the field and fires at
 * intervals. As with the missiles, expected values are rebuilt from the seeded rand() sequence, so
 * adding or reordering a draw breaks the tests even if the ranges stay the same. Spawning,
 * wrapping and firing are tested apart by freezing the other motions, then together over a long
 * run. Shots go into a list owned by the caller, and clearing the alive flag stops both updating
 * and drawing.
 */
#include "actors/StickFigure.h"
#include "actors/VectorMath.h"
#include "services/Playfield.h"
#include "support/RandTrace.h"
#include "support/RenderImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// No motion, no spin and 5 s until the next shot, so a short update changes nothing but what the
// test sets up. The angle is left to tests that depend on it.
StickFigure standing(sf::Vector2f at) {
    StickFigure f;
    f.pos = at;
    f.vel = {0.f, 0.f};
    f.spin = 0.f;
    f.shotTimer = 5.f;
    f.alive = true;
    return f;
}

} // namespace

// Side, height, speed, vertical drift, angle, spin and its sign, shot timer:
// one rand() each, in that order.
TEST(StickFigure, SpawnDrawsInOrder) {
    for (int side = 0; side < 2; ++side) {
        for (int turn = 0; turn < 2; ++turn) {
            // The side is decided by the lowest bit of the first number and the spin's sign by
            // that of the seventh, so the search covers all four combinations.
            const unsigned seed = seedWhere(
                [&](const std::vector<int>& s) { return (s[0] & 1) == side && (s[6] & 1) == turn; });
            SCOPED_TRACE(testing::Message() << "side " << side << " turn " << turn);
            const std::vector<int> d = randSequence(seed, 8);
            StickFigure f;
            EXPECT_EQ(drawsUsed(seed, [&] { f.spawn(kFieldW, kFieldH); }), 8);
            const float y = 40.f + static_cast<float>(d[1] % 280);
            const float speed = 35.f + static_cast<float>(d[2] % 35);
            // Starts 10 px outside, within the 20 px wrap margin; farther out, the first update
            // would wrap it to the opposite side.
            EXPECT_EQ(f.pos, sf::Vector2f(side ? kFieldW + 10.f : -10.f, y));
            // The sign makes it head into the field: leftward from the right edge, rightward from
            // the left.
            EXPECT_EQ(f.vel.x, side ? -speed : speed);
            EXPECT_EQ(f.vel.y, static_cast<float>(d[3] % 30 - 15));
            EXPECT_EQ(f.angle, static_cast<float>(d[4] % 360));
            const float spin = 100.f + static_cast<float>(d[5] % 160);
            EXPECT_EQ(f.spin, turn ? -spin : spin);
            EXPECT_FLOAT_EQ(f.shotTimer, static_cast<float>(d[7] % 100) / 80.f + 0.8f);
            EXPECT_EQ(f.clock, 0.f);
            EXPECT_TRUE(f.alive);
        }
    }
}

TEST(StickFigure, WrapsWithTwentyPixelMargin) {
    struct Case {
        sf::Vector2f at, want;
    };
    // Wrapping shifts by the field size plus both margins, 680 across and 400 down, and so keeps
    // the overshoot: -20.5 + 680 = 659.5. A figure exactly on the margin stays put.
    const Case cases[] = {
        {{-20.5f, 100.f}, {659.5f, 100.f}}, {{-20.f, 100.f}, {-20.f, 100.f}},
        {{660.5f, 100.f}, {-19.5f, 100.f}}, {{660.f, 100.f}, {660.f, 100.f}},
        {{300.f, -20.5f}, {300.f, 379.5f}}, {{300.f, 380.5f}, {300.f, -19.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        StickFigure f = standing(c.at);
        std::vector<Bullet> shots;
        // A zero time step leaves wrapping as the one thing that can change the position.
        f.update(0.f, kFieldW, kFieldH, shots);
        EXPECT_EQ(f.pos, c.want);
    }
}

// The shot leaves along angle + 90 (away from the head) from 10 px out at
// 90 px/s, in the frame the timer reaches 0, one shot at a time.
TEST(StickFigure, FiresFromTheHipWhenTheTimerRunsOut) {
    struct Case {
        float angle;
        sf::Vector2f dir;
    };
    // With y pointing down the screen, angle 0 fires along 90 degrees, which is (0, 1), straight
    // down; angle 90 fires along 180 degrees, to the left.
    const Case cases[] = {{0.f, {0.f, 1.f}}, {90.f, {-1.f, 0.f}}, {-90.f, {1.f, 0.f}}, {180.f, {0.f, -1.f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        StickFigure f = standing({200.f, 150.f});
        f.angle = c.angle;
        // Equal to the time step, so the timer lands exactly on 0 and shows that 0 itself already
        // fires.
        f.shotTimer = 0.05f;
        std::vector<Bullet> shots(1); // a shot already in the list stays first
        const std::vector<int> d = randSequence(4, 2);
        std::srand(4);
        f.update(0.05f, kFieldW, kFieldH, shots);
        ASSERT_EQ(shots.size(), 2u);
        const Bullet& b = shots[1];
        EXPECT_NEAR(b.pos.x, 200.f + 10.f * c.dir.x, 1e-4f);
        EXPECT_NEAR(b.pos.y, 150.f + 10.f * c.dir.y, 1e-4f);
        EXPECT_NEAR(b.vel.x, 90.f * c.dir.x, 1e-3f);
        EXPECT_NEAR(b.vel.y, 90.f * c.dir.y, 1e-3f);
        EXPECT_EQ(b.radius, 1.5f);
        EXPECT_EQ(b.life, 2.5f);
        EXPECT_FALSE(b.friendly);
        EXPECT_TRUE(b.alive);
        EXPECT_FALSE(b.homing || b.bouncing || b.piercing || b.missile);
        EXPECT_EQ(b.bouncesLeft + b.piercesLeft, 0);
        // The next interval is 1.2 to 2.39 s and comes from the first number, so the shot itself
        // draws none before it.
        EXPECT_FLOAT_EQ(f.shotTimer, 1.2f + static_cast<float>(d[0] % 120) / 100.f);
    }
    // Between shots nothing is drawn and nothing appended.
    StickFigure f = standing({200.f, 150.f});
    f.shotTimer = 0.3f;
    std::vector<Bullet> shots;
    EXPECT_EQ(drawsUsed(2, [&] { f.update(0.05f, kFieldW, kFieldH, shots); }), 0);
    EXPECT_TRUE(shots.empty());
    // A figure that is not on the field does nothing at all.
    StickFigure gone = standing({200.f, 150.f});
    gone.alive = false;
    // The timer has already run out, so the alive flag alone holds back the shot.
    gone.shotTimer = 0.f;
    EXPECT_EQ(drawsUsed(2, [&] { gone.update(0.05f, kFieldW, kFieldH, shots); }), 0);
    EXPECT_TRUE(shots.empty());
}

TEST(StickFigure, LongRunStaysOnTheWrappedField) {
    std::srand(31);
    StickFigure f;
    f.spawn(kFieldW, kFieldH);
    std::vector<Bullet> shots;
    for (int frame = 0; frame < 20000; ++frame) {
        const std::size_t before = shots.size();
        f.update(0.05f, kFieldW, kFieldH, shots);
        // The shortest interval, 1.2 s, is far longer than a frame, so two shots in one update
        // would mean the timer was not reset.
        ASSERT_LE(shots.size(), before + 1);
        ASSERT_GE(f.pos.x, -20.f);
        ASSERT_LE(f.pos.x, kFieldW + 20.f);
        ASSERT_GE(f.pos.y, -20.f);
        ASSERT_LE(f.pos.y, kFieldH + 20.f);
        ASSERT_GT(f.shotTimer, 0.f);
        // The longest interval is 1.2 + 119 / 100 = 2.39 s; a spawn sets at most about 2.04 s.
        ASSERT_LE(f.shotTimer, 2.39f + 1e-4f);
        // Spawning again gives the run new speeds, sides and spins. It also restarts the shot
        // timer.
        if (frame % 3000 == 0)
            f.spawn(kFieldW, kFieldH);
    }
    // The run lasts 1000 s with at most about 2.4 s between shots, so at least some 416 are due;
    // 400 leaves room for the timers restarted by a spawn.
    EXPECT_GT(shots.size(), 400u);
}

TEST(StickFigure, DrawsBodyAndMuzzleGlowAndNothingWhenGone) {
    StickFigure f = standing({200.5f, 150.5f});
    f.angle = 20.f; // the first arm and the blaster point along +x at clock 0
    const sf::Image img = renderImage(640, 360, [&](sf::RenderTarget& t) { f.draw(t); });
    // Muzzle glow 14 px out along the blaster, beyond the panel's end.
    const sf::Color glow = img.getPixel(215, 150);
    EXPECT_GT(glow.r, 240);
    EXPECT_GT(glow.g, 120);
    EXPECT_LT(glow.b, 140);
    // Head 6 px up along angle - 90: skin or eye, not background.
    const sf::Vector2f head = f.pos + unitAtDegrees(f.angle - 90.f) * 6.f;
    EXPECT_NE(img.getPixel(static_cast<unsigned>(head.x), static_cast<unsigned>(head.y)), sf::Color::Black);
    // 30 px above the centre is beyond the figure, so drawing must leave the background alone
    // there.
    EXPECT_EQ(img.getPixel(200, 120), sf::Color::Black);

    // Position, angle and clock are unchanged, so the black pixels below come from the flag alone.
    f.alive = false;
    const sf::Image none = renderImage(640, 360, [&](sf::RenderTarget& t) { f.draw(t); });
    EXPECT_EQ(none.getPixel(215, 150), sf::Color::Black);
    EXPECT_EQ(none.getPixel(200, 150), sf::Color::Black);
}
