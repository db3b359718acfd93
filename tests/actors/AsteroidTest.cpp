/*
 * Checks asteroid motion, splitting, scoring and drawing against small steps worked out by hand.
 * Random parts are checked by replay: randSequence lists the values a seed yields, std::srand
 * restarts that seed right before the call under test, and drawsUsed counts the values the call
 * takes. Public fields are set directly where a drawn value would make the result unpredictable.
 * The drawing tests render one asteroid magnified and read the pixel at the centre of the picture,
 * so the point of interest is first worked out in field coordinates.
 */
#include "actors/Asteroid.h"

#include "support/RandTrace.h"
#include "support/RenderImage.h"

#include <SFML/Graphics/View.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Rocks and saucers: spin, glide, wrap, split, points and looks.

TEST(Asteroid, ConstructorDrawsOneSpinRateByKind) {
    struct Case {
        AsteroidSize size;
        AsteroidKind kind;
        float radius;
        int modulo, offset; // spin = r % modulo - offset
    };
    // A draw of 200 gives a rock 200 % 180 - 90 = -70 and a saucer 200 % 80 - 40 = 0. The two
    // saucer rows differ in size yet expect the same radius and spin range, so size must not
    // affect a saucer's body.
    const Case cases[] = {
        {AsteroidSize::Large, AsteroidKind::Rock, 16.f, 180, 90},
        {AsteroidSize::Medium, AsteroidKind::Rock, 10.f, 180, 90},
        {AsteroidSize::Small, AsteroidKind::Rock, 5.f, 180, 90},
        {AsteroidSize::Medium, AsteroidKind::Saucer, 9.f, 80, 40},
        {AsteroidSize::Large, AsteroidKind::Saucer, 9.f, 80, 40},
    };
    for (const Case& c : cases) {
        for (const unsigned seed : {1u, 8u, 77u}) {
            // The expected draw is fetched first and the seed set again afterwards, so the
            // constructor starts from the same point of the sequence.
            const int r = randSequence(seed, 1)[0];
            std::srand(seed);
            const Asteroid a({10.f, 20.f}, {3.f, 4.f}, c.size, c.kind);
            EXPECT_FLOAT_EQ(a.spinRate, static_cast<float>(r % c.modulo - c.offset));
            EXPECT_FLOAT_EQ(a.radius, c.radius);
            EXPECT_EQ(a.savedVel, sf::Vector2f(3.f, 4.f));
            EXPECT_FLOAT_EQ(a.spinAngle, 0.f);
            EXPECT_FALSE(a.entering);
            EXPECT_TRUE(a.alive);
            // The count matters as well as the value: an extra draw here would shift every later
            // random value of a seeded run.
            EXPECT_EQ(drawsUsed(seed, [&] { Asteroid b({0.f, 0.f}, {0.f, 0.f}, c.size, c.kind); }), 1);
        }
    }
}

TEST(Asteroid, EntryWaitsThenGlidesAtNinetyFiveAndDriftsOnArrival) {
    Asteroid a({100.f, -25.f}, {12.f, -5.f}, AsteroidSize::Large, AsteroidKind::Rock);
    // Replaces the drawn rate, so that 0.36 s of delay turns the body by exactly 50 * 0.36 = 18
    // degrees.
    a.spinRate = 50.f;
    a.beginEntry({100.f, 60.f}, 0.36f);
    // The entry parks the drift in savedVel and zeroes vel; the drift comes back on arrival.
    EXPECT_EQ(a.vel, sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(a.savedVel, sf::Vector2f(12.f, -5.f));

    // The delay: spins, stays put.
    for (int i = 0; i < 9; ++i)
        a.update(0.04f, 640.f, 360.f);
    // Nine steps of 0.04 s add up to the 0.36 s delay only within float rounding. The tenth update
    // uses up whatever is left, and even then the rock must not start moving.
    EXPECT_EQ(a.pos, sf::Vector2f(100.f, -25.f));
    EXPECT_NEAR(a.spinAngle, 18.f, 1e-3f);
    a.update(0.04f, 640.f, 360.f); // the last of the delay
    EXPECT_EQ(a.pos, sf::Vector2f(100.f, -25.f));

    // The glide: 95 px/s straight at the target, no wrapping above the field.
    a.update(0.1f, 640.f, 360.f);
    // 95 px/s for 0.1 s is 9.5 px, from -25 to -15.5. That is still above the field, where a
    // drifting rock of radius 16 would stay but one further out would wrap.
    EXPECT_NEAR(a.pos.y, -15.5f, 1e-3f);
    EXPECT_TRUE(a.entering);
    while (a.entering)
        a.update(0.05f, 640.f, 360.f);
    // 75.5 px remain at 4.75 px a step: fifteen steps leave 4.25 px, and the sixteenth snaps. The
    // snap puts the rock on the target itself, so exact comparison is right here.
    EXPECT_EQ(a.pos, sf::Vector2f(100.f, 60.f));
    EXPECT_EQ(a.vel, sf::Vector2f(12.f, -5.f));
    a.update(0.5f, 640.f, 360.f);
    // Half a second of the restored drift: 100 + 12 * 0.5 = 106 and 60 - 5 * 0.5 = 57.5.
    EXPECT_NEAR(a.pos.x, 106.f, 1e-3f);
    EXPECT_NEAR(a.pos.y, 57.5f, 1e-3f);
}

TEST(Asteroid, GlideSnapsWithinTwoPixelsOrWhenTheStepReaches) {
    struct Case {
        float distance, dt;
        bool snaps;
    };
    // At 95 px/s a step of 0.05 s covers 4.75 px. From 4.75 px away that arrives; from 4.8 px it
    // falls 0.05 px short, and the rock stays in its entry although the next update would snap it.
    const Case cases[] = {
        {1.99f, 0.001f, true}, // closer than 2 px
        {2.5f, 0.001f, false}, // a 0.095 px step
        {4.75f, 0.05f, true},  // the step equals the distance
        {4.8f, 0.05f, false},
    };
    for (const Case& c : cases) {
        Asteroid a({0.f, 0.f}, {7.f, 0.f}, AsteroidSize::Small, AsteroidKind::Rock);
        a.beginEntry({c.distance, 0.f}, 0.f);
        a.update(c.dt, 640.f, 360.f);
        EXPECT_EQ(!a.entering, c.snaps) << c.distance;
        if (c.snaps) {
            // The arriving update ends on the target with the drift restored but not yet applied;
            // otherwise x would already lie past the target.
            EXPECT_EQ(a.pos, sf::Vector2f(c.distance, 0.f));
            EXPECT_EQ(a.vel, sf::Vector2f(7.f, 0.f));
        } else {
            EXPECT_NEAR(a.pos.x, 95.f * c.dt, 1e-4f);
        }
    }
}

TEST(Asteroid, WrapsOnceWhollyOffTheField) {
    struct Case {
        AsteroidSize size;
        sf::Vector2f start, vel; // one 0.1 s step
        sf::Vector2f want;
    };
    // The span is the field plus one radius on both sides: 640 + 2 * 16 = 672 for a large rock,
    // 360 + 2 * 5 = 370 for a small one. The limit itself does not wrap, so a rock at -16 or 656
    // stays, and one wrapped to the far side lands inside the limits instead of jumping back.
    const Case cases[] = {
        {AsteroidSize::Large, {-15.5f, 100.f}, {-10.f, 0.f}, {655.5f, 100.f}}, // -16.5 by 672
        {AsteroidSize::Large, {-15.f, 100.f}, {-10.f, 0.f}, {-16.f, 100.f}},   // -16 stays
        {AsteroidSize::Large, {655.f, 100.f}, {10.f, 0.f}, {656.f, 100.f}},    // 656 stays
        {AsteroidSize::Large, {655.5f, 100.f}, {10.f, 0.f}, {-15.5f, 100.f}},
        {AsteroidSize::Small, {300.f, 364.5f}, {0.f, 10.f}, {300.f, -4.5f}}, // 365.5 by 370
        {AsteroidSize::Small, {300.f, -4.5f}, {0.f, -10.f}, {300.f, 364.5f}},
    };
    for (const Case& c : cases) {
        Asteroid a(c.start, c.vel, c.size, AsteroidKind::Rock);
        a.update(0.1f, 640.f, 360.f);
        EXPECT_NEAR(a.pos.x, c.want.x, 1e-3f) << c.start.x << "," << c.start.y;
        EXPECT_NEAR(a.pos.y, c.want.y, 1e-3f) << c.start.x << "," << c.start.y;
    }
}

TEST(Asteroid, DeadRockStandsStill) {
    Asteroid a({50.f, 50.f}, {10.f, 0.f}, AsteroidSize::Large, AsteroidKind::Rock);
    // A drawn rate could be 0, and then the unchanged spin angle would prove nothing.
    a.spinRate = 30.f;
    a.alive = false;
    a.update(1.f, 640.f, 360.f);
    EXPECT_EQ(a.pos, sf::Vector2f(50.f, 50.f));
    EXPECT_FLOAT_EQ(a.spinAngle, 0.f);
}

TEST(Asteroid, SplitDrawsAngleSpeedAndSpinPerFragment) {
    struct Case {
        AsteroidSize size;
        AsteroidKind kind;
        int fragments;
        AsteroidSize next;
        float radius;
    };
    // Rows with 0 fragments never enter the loop below, so their next size and radius are only
    // placeholders.
    const Case cases[] = {
        {AsteroidSize::Large, AsteroidKind::Rock, 2, AsteroidSize::Medium, 10.f},
        {AsteroidSize::Medium, AsteroidKind::Rock, 2, AsteroidSize::Small, 5.f},
        {AsteroidSize::Small, AsteroidKind::Rock, 0, AsteroidSize::Small, 0.f},
        {AsteroidSize::Medium, AsteroidKind::Saucer, 0, AsteroidSize::Small, 0.f},
    };
    for (const Case& c : cases) {
        std::srand(1);
        Asteroid parent({200.f, 150.f}, {50.f, 50.f}, c.size, c.kind);
        const unsigned seed = 42;
        const std::vector<int> r = randSequence(seed, 6);
        // The parent's constructor has already drawn a spin rate, so the seed is set again to make
        // the split start at r[0].
        std::srand(seed);
        std::vector<Asteroid> out;
        Asteroid::split(parent, out);
        ASSERT_EQ(static_cast<int>(out.size()), c.fragments);
        for (int i = 0; i < c.fragments; ++i) {
            const Asteroid& f = out[static_cast<std::size_t>(i)];
            // Fragment i owns the three values from r[3 * i]: angle, speed, then the spin drawn on
            // construction. A first value of 450 gives 90 degrees, so the fragment flies straight
            // along +y at 35 to 74 px/s; the parent's own velocity plays no part.
            const float angle = static_cast<float>(r[3 * i] % 360) * 3.1415927f / 180.f;
            const float speed = static_cast<float>(35 + r[3 * i + 1] % 40);
            EXPECT_NEAR(f.vel.x, speed * std::cos(angle), 1e-3f);
            EXPECT_NEAR(f.vel.y, speed * std::sin(angle), 1e-3f);
            EXPECT_FLOAT_EQ(f.spinRate, static_cast<float>(r[3 * i + 2] % 180 - 90));
            EXPECT_EQ(f.pos, parent.pos);
            EXPECT_EQ(f.size, c.next);
            EXPECT_EQ(f.kind, AsteroidKind::Rock);
            EXPECT_FLOAT_EQ(f.radius, c.radius);
            EXPECT_FALSE(f.entering);
        }
        EXPECT_TRUE(parent.alive); // the arcade clears it
        // This second split appends to the same list, which is harmless because the fragments were
        // checked before it. A parent that leaves no fragments must draw nothing.
        EXPECT_EQ(drawsUsed(seed, [&] { Asteroid::split(parent, out); }), 3 * c.fragments);
    }
}

// The parent may be an element of the very list the fragments go to, also
// when the first append moves the list's storage.
TEST(Asteroid, SplitIntoItsOwnFullList) {
    std::vector<Asteroid> rocks;
    rocks.push_back(Asteroid({10.f, 10.f}, {0.f, 0.f}, AsteroidSize::Large, AsteroidKind::Rock));
    rocks.push_back(Asteroid({321.f, 123.f}, {5.f, 5.f}, AsteroidSize::Large, AsteroidKind::Rock));
    rocks.shrink_to_fit();
    // shrink_to_fit is only a request. With spare capacity the first append would not reallocate,
    // and the test would pass without exercising the case it is for.
    ASSERT_EQ(rocks.capacity(), rocks.size());
    Asteroid::split(rocks[1], rocks);
    ASSERT_EQ(rocks.size(), 4u);
    // The second fragment is built after the storage has moved, so its position and size show
    // whether the parent's data was kept beyond that point.
    for (std::size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(rocks[i].pos, sf::Vector2f(321.f, 123.f));
        EXPECT_EQ(rocks[i].size, AsteroidSize::Medium);
    }
}

TEST(Asteroid, ScoreValueBySizeAndKind) {
    EXPECT_EQ(Asteroid({}, {}, AsteroidSize::Large, AsteroidKind::Rock).scoreValue(), 20);
    EXPECT_EQ(Asteroid({}, {}, AsteroidSize::Medium, AsteroidKind::Rock).scoreValue(), 50);
    EXPECT_EQ(Asteroid({}, {}, AsteroidSize::Small, AsteroidKind::Rock).scoreValue(), 100);
    // A saucer is worth 400 whatever its size; the size decides only for rocks, and a value
    // outside the three sizes scores 0.
    EXPECT_EQ(Asteroid({}, {}, AsteroidSize::Large, AsteroidKind::Saucer).scoreValue(), 400);
    EXPECT_EQ(Asteroid({}, {}, AsteroidSize::Small, AsteroidKind::Saucer).scoreValue(), 400);
    EXPECT_EQ(Asteroid({}, {}, static_cast<AsteroidSize>(7), AsteroidKind::Rock).scoreValue(), 0);
}

namespace {

// The picture of one asteroid around `centre`, magnified: a 64 x 64 image of
// the 8 x 8 px square centred there.
sf::Image closeUp(const Asteroid& a, sf::Vector2f centre) {
    // 64 pixels over 8 field px is 8 pixels per field px, so pixel (32, 32) lies within a tenth of
    // a field px of the centre.
    return renderImage(64, 64, [&](sf::RenderTarget& t) {
        t.setView(sf::View(centre, {8.f, 8.f}));
        a.draw(t);
    });
}

} // namespace

// The crater sits fixed on screen however the body turns.
TEST(AsteroidDraw, CraterStaysPutWhileTheBodyTurns) {
    for (const float spin : {0.f, 90.f, 180.f, -135.f}) {
        Asteroid a({100.f, 100.f}, {}, AsteroidSize::Large, AsteroidKind::Rock);
        a.spinAngle = spin;
        const sf::Color c = closeUp(a, {96.f, 97.6f}).getPixel(32, 32); // pos + (-0.25 r, -0.15 r)
        EXPECT_NEAR(c.r, 70, 8) << spin;
        EXPECT_NEAR(c.g, 65, 8) << spin;
        EXPECT_NEAR(c.b, 58, 8) << spin;
    }
}

// Saucer lights: int(0.1 spin) + k odd is red, even is yellow, also for a
// negative spin angle.
TEST(AsteroidDraw, SaucerLightColoursFollowTheSpinParity) {
    struct Case {
        float spin;
        bool firstRed;
    };
    // 0.1 * 15 = 1.5 truncates to 1, odd, so light 0 is red; 25 gives 2, yellow. For -15 the
    // result is -1, whose remainder by 2 is -1 in C++, so a parity check that compares with 1
    // would get the colour wrong.
    const Case cases[] = {{0.f, false}, {15.f, true}, {25.f, false}, {-15.f, true}, {-25.f, false}};
    for (const Case& c : cases) {
        Asteroid a({100.f, 100.f}, {}, AsteroidSize::Medium, AsteroidKind::Saucer);
        a.spinAngle = c.spin;
        const float angle = 0.02f * c.spin; // light k = 0
        // The lights circle on a flat ellipse, 0.7 by 0.22 of the radius 9, at 0.02 radians per
        // unit of spin angle. The sample point has to follow them.
        const sf::Vector2f light(100.f + 6.3f * std::cos(angle), 100.f + 1.98f * std::sin(angle));
        const sf::Color got = closeUp(a, light).getPixel(32, 32);
        // Both colours are strong in red, so green tells them apart.
        if (c.firstRed) {
            EXPECT_LT(got.g, 140) << c.spin;
        } else {
            EXPECT_GT(got.g, 200) << c.spin;
        }
        EXPECT_GT(got.r, 230) << c.spin;
    }
}
