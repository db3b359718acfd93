#include "actors/AngryRockRobot.h"
#include "actors/VectorMath.h"
#include "services/Playfield.h"
#include "support/RandTrace.h"
#include "support/RenderImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A robot resting in the middle of the field, far from its next beam.
AngryRockRobot resting(sf::Vector2f at = {300.f, 200.f}) {
    AngryRockRobot r;
    r.pos = at;
    r.vel = {0.f, 0.f};
    r.spin = 0.f;
    r.radius = 15.f;
    r.alive = true;
    r.life = 10.f;
    r.beamCooldown = 5.f;
    return r;
}

// A firing robot whose beam runs from `a` to `b`.
AngryRockRobot beaming(sf::Vector2f a, sf::Vector2f b) {
    AngryRockRobot r = resting();
    r.beamActive = true;
    r.beamStart = a;
    r.beamEnd = b;
    return r;
}

float f(int v) {
    return static_cast<float>(v);
}

} // namespace

// The edge, then its row left to right (free coordinate, vel.x, vel.y), then
// radius, angle, spin, first pause and life.
TEST(AngryRockRobot, SpawnTableAndDraws) {
    for (int edge = 0; edge < 4; ++edge) {
        SCOPED_TRACE(edge);
        const unsigned seed = seedWhere([edge](const std::vector<int>& s) { return s[0] % 4 == edge; });
        const std::vector<int> d = randSequence(seed, 9);
        AngryRockRobot r;
        r.beamFired = true;
        r.beamAngle = 1.f;
        r.beamStart = {1.f, 2.f};
        r.beamEnd = {3.f, 4.f};
        r.beamActive = true;
        r.clock = 5.f;
        EXPECT_EQ(drawsUsed(seed, [&] { r.spawn(kFieldW, kFieldH); }), 9);
        const sf::Vector2f pos[4] = {{f(d[1] % 640), -20.f},
                                     {f(d[1] % 640), kFieldH + 20.f},
                                     {-20.f, 40.f + f(d[1] % 280)},
                                     {kFieldW + 20.f, 40.f + f(d[1] % 280)}};
        const sf::Vector2f vel[4] = {{f(d[2] % 40 - 20), f(25 + d[3] % 30)},
                                     {f(d[2] % 40 - 20), f(-55 - d[3] % 25)},
                                     {f(30 + d[2] % 35), f(d[3] % 30 - 15)},
                                     {f(-65 - d[2] % 30), f(d[3] % 30 - 15)}};
        EXPECT_EQ(r.pos, pos[edge]);
        EXPECT_EQ(r.vel, vel[edge]);
        EXPECT_EQ(r.radius, f(12 + d[4] % 8));
        EXPECT_EQ(r.angle, f(d[5] % 360));
        EXPECT_EQ(r.spin, f(d[6] % 100 - 50));
        EXPECT_FLOAT_EQ(r.beamCooldown, 0.6f + f(d[7] % 80) / 100.f);
        EXPECT_FLOAT_EQ(r.life, 12.f + f(d[8] % 140) / 10.f);
        EXPECT_EQ(r.head, sf::Vector2f(r.pos.x, r.pos.y - r.radius - 4.f));
        EXPECT_TRUE(r.alive);
        EXPECT_FALSE(r.beamActive);
        EXPECT_EQ(r.clock, 0.f);
        EXPECT_EQ(r.beamTime, 0.f);
        // Left as they were.
        EXPECT_TRUE(r.beamFired);
        EXPECT_EQ(r.beamAngle, 1.f);
        EXPECT_EQ(r.beamStart, sf::Vector2f(1.f, 2.f));
        EXPECT_EQ(r.beamEnd, sf::Vector2f(3.f, 4.f));
    }
}

TEST(AngryRockRobot, LifeRunsOutBeforeAnythingMoves) {
    AngryRockRobot r = beaming({300.f, 180.f}, {400.f, 180.f});
    r.vel = {50.f, 0.f};
    r.life = 0.04f;
    r.beamTime = 0.01f; // would end the beam with a cooldown draw
    EXPECT_EQ(drawsUsed(3, [&] { r.update(0.05f, kFieldW, kFieldH); }), 0);
    EXPECT_FALSE(r.alive);
    EXPECT_FALSE(r.beamActive);
    EXPECT_EQ(r.pos, sf::Vector2f(300.f, 200.f));
    EXPECT_EQ(r.beamEnd, sf::Vector2f(400.f, 180.f));
    // A robot off the field does nothing.
    AngryRockRobot gone = resting();
    gone.alive = false;
    gone.beamCooldown = 0.f;
    EXPECT_EQ(drawsUsed(3, [&] { gone.update(0.05f, kFieldW, kFieldH); }), 0);
    EXPECT_FALSE(gone.beamActive);
}

// The pause runs out: the beam starts from the head placed in this update
// and takes its first step at once; the event is reported once.
TEST(AngryRockRobot, BeamStartsFromTheNewHeadAndStepsAtOnce) {
    const float dt = 0.05f;
    AngryRockRobot r = resting();
    r.vel = {20.f, -10.f};
    r.beamCooldown = 0.03f;
    const std::vector<int> d = randSequence(9, 4);
    std::srand(9);
    r.update(dt, kFieldW, kFieldH);

    const sf::Vector2f pos(301.f, 199.5f);
    EXPECT_EQ(r.pos, pos);
    const float clock = 14.f * dt;
    EXPECT_FLOAT_EQ(r.head.x, pos.x + 1.2f * std::sin(1.7f * clock));
    EXPECT_FLOAT_EQ(r.head.y, pos.y - 5.f - 15.f);
    ASSERT_TRUE(r.beamActive);
    EXPECT_FLOAT_EQ(r.beamTime, 0.35f + f(d[0] % 40) / 100.f - dt);
    const float angle = f(d[1] % 360) * kPi / 180.f + 0.8f * dt * std::sin(3.f * clock);
    EXPECT_FLOAT_EQ(r.beamAngle, angle);
    EXPECT_EQ(r.beamStart, r.head + sf::Vector2f(0.f, -2.f));
    const float length = f(90 + d[2] % 120);
    EXPECT_NEAR(vectorLength(r.beamEnd - r.beamStart), length, 1e-3f);
    EXPECT_NEAR(r.beamEnd.x, r.beamStart.x + length * std::cos(angle), 1e-3f);
    EXPECT_NEAR(r.beamEnd.y, r.beamStart.y + length * std::sin(angle), 1e-3f);

    EXPECT_TRUE(r.consumeBeamFireEvent());
    EXPECT_FALSE(r.consumeBeamFireEvent());
    r.update(dt, kFieldW, kFieldH);
    EXPECT_FALSE(r.consumeBeamFireEvent()); // the same beam is not reported again
}

TEST(AngryRockRobot, FiringBeamKeepsItsLengthButNeverBelowEighty) {
    // The head bobs between the two updates, so the length is measured from
    // the old end to the new start.
    for (const float oldLength : {150.f, 81.f, 30.f, 0.f}) {
        SCOPED_TRACE(oldLength);
        AngryRockRobot r = resting();
        r.beamActive = true;
        r.beamTime = 1.f;
        r.update(0.f, kFieldW, kFieldH); // places the head
        const sf::Vector2f oldEnd = r.head + sf::Vector2f(oldLength, -2.f);
        r.beamEnd = oldEnd;
        r.update(0.02f, kFieldW, kFieldH);
        const float measured = vectorLength(oldEnd - r.beamStart);
        EXPECT_NEAR(vectorLength(r.beamEnd - r.beamStart), std::max(measured, 80.f), 1e-3f);
        if (oldLength > 100.f) {
            EXPECT_NEAR(measured, oldLength, 1.f);
        }
    }
}

TEST(AngryRockRobot, BeamEndsIntoAFreshPause) {
    AngryRockRobot r = beaming({300.f, 178.f}, {400.f, 178.f});
    r.beamTime = 0.02f;
    const std::vector<int> d = randSequence(6, 2);
    EXPECT_EQ(drawsUsed(6, [&] { r.update(0.05f, kFieldW, kFieldH); }), 1);
    EXPECT_FALSE(r.beamActive);
    EXPECT_FLOAT_EQ(r.beamCooldown, 0.8f + f(d[0] % 160) / 100.f);
}

TEST(AngryRockRobot, WrapsWithThirtyPixelMargin) {
    struct Case {
        sf::Vector2f at, want;
    };
    const Case cases[] = {{{100.f, -30.5f}, {100.f, 389.5f}},
                          {{100.f, -30.f}, {100.f, -30.f}},
                          {{-30.5f, 100.f}, {669.5f, 100.f}},
                          {{670.5f, 100.f}, {-29.5f, 100.f}},
                          {{100.f, 390.5f}, {100.f, -29.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        AngryRockRobot r = resting(c.at);
        r.update(0.f, kFieldW, kFieldH);
        EXPECT_EQ(r.pos, c.want);
    }
}

// Distance to the segment, clamped to its end points; a circle whose edge
// lies exactly 2 px from the beam is hit.
TEST(AngryRockRobot, BeamDistanceAndHitEdge) {
    const AngryRockRobot r = beaming({100.f, 100.f}, {200.f, 100.f});
    struct Case {
        sf::Vector2f c;
        float radius;
        float distance;
        bool hit;
    };
    const Case cases[] = {
        {{150.f, 110.f}, 8.f, 10.f, true},  // edge exactly 2 px away
        {{150.f, 110.f}, 9.f, 10.f, true},  // one pixel closer
        {{150.f, 110.f}, 7.f, 10.f, false}, // one pixel further
        {{150.f, 90.f}, 8.f, 10.f, true},   // the other side
        {{206.f, 108.f}, 8.f, 10.f, true},  // beyond the end: measured to the end point
        {{206.f, 108.f}, 7.f, 10.f, false}, {{90.f, 100.f}, 8.f, 10.f, true}, // before the start
        {{150.f, 100.f}, 0.f, 0.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c.x << "," << c.c.y << " r " << c.radius);
        EXPECT_FLOAT_EQ(r.distanceToBeam(c.c), c.distance);
        EXPECT_EQ(r.beamHitsCircle(c.c, c.radius), c.hit);
    }
    // A beam of no length measures to its start.
    const AngryRockRobot dot = beaming({100.f, 100.f}, {100.f, 100.f});
    EXPECT_FLOAT_EQ(dot.distanceToBeam({103.f, 104.f}), 5.f);
    // Off, nothing is hit, wherever it is.
    AngryRockRobot off = r;
    off.beamActive = false;
    EXPECT_EQ(off.distanceToBeam({150.f, 100.f}), 1e9f);
    EXPECT_FALSE(off.beamHitsCircle({150.f, 100.f}, 1000.f));
}

TEST(AngryRockRobot, LongRunStaysFiniteWithBeamsOfEightyOrMore) {
    std::srand(55);
    AngryRockRobot r;
    int beams = 0, lives = 0;
    for (int frame = 0; frame < 40000; ++frame) {
        if (!r.alive) {
            r.spawn(kFieldW, kFieldH);
            ++lives;
        }
        r.update(0.05f, kFieldW, kFieldH);
        if (r.consumeBeamFireEvent())
            ++beams;
        ASSERT_TRUE(std::isfinite(r.pos.x) && std::isfinite(r.pos.y));
        ASSERT_GE(r.pos.x, -30.f);
        ASSERT_LE(r.pos.x, kFieldW + 30.f);
        if (r.beamActive) {
            ASSERT_TRUE(r.alive);
            ASSERT_GE(vectorLength(r.beamEnd - r.beamStart), 80.f - 1e-3f);
            ASSERT_EQ(r.beamStart, r.head + sf::Vector2f(0.f, -2.f));
        }
    }
    EXPECT_GT(lives, 50);
    EXPECT_GT(beams, 500);
}

TEST(AngryRockRobot, DrawsBodyAndBeamOnlyWhileFiring) {
    AngryRockRobot r = resting({300.5f, 200.5f});
    r.update(0.f, kFieldW, kFieldH);
    r.beamActive = true;
    r.beamStart = r.head + sf::Vector2f(0.f, -2.f);
    r.beamEnd = r.beamStart + sf::Vector2f(-150.f, 0.f);
    const sf::Vector2f onBeam = r.beamStart + sf::Vector2f(-100.f, 0.f);
    const auto px = [](const sf::Image& img, sf::Vector2f p) {
        return img.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
    };
    const sf::Image firing = renderImage(640, 360, [&](sf::RenderTarget& t) { r.draw(t); });
    const sf::Color core = px(firing, onBeam);
    EXPECT_GT(core.r, 240); // the white-hot core over the two glows
    EXPECT_GT(core.g, 220);
    EXPECT_GT(core.b, 180);
    EXPECT_NE(px(firing, r.pos + sf::Vector2f(8.f, 4.f)), sf::Color::Black); // rock body

    r.beamActive = false;
    const sf::Image idle = renderImage(640, 360, [&](sf::RenderTarget& t) { r.draw(t); });
    EXPECT_EQ(px(idle, onBeam), sf::Color::Black);
    EXPECT_NE(px(idle, r.pos + sf::Vector2f(8.f, 4.f)), sf::Color::Black);
    r.alive = false;
    const sf::Image none = renderImage(640, 360, [&](sf::RenderTarget& t) { r.draw(t); });
    EXPECT_EQ(px(none, r.pos), sf::Color::Black);
}
