#include "actors/Cyclist.h"
#include "services/Playfield.h"
#include "support/RandTrace.h"
#include "support/RenderImage.h"

#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

Cyclist riding(sf::Vector2f at, sf::Vector2f vel, bool right = true) {
    Cyclist c;
    c.pos = at;
    c.vel = vel;
    c.facingRight = right;
    c.alive = true;
    return c;
}

} // namespace

// Side (rand() & 1: even faces right), height, speed, vertical speed.
TEST(Cyclist, SpawnDrawsInOrder) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<int> d = randSequence(seed, 4);
        Cyclist c;
        c.pedalPhase = 3.f;
        c.wheelAngle = 90.f;
        EXPECT_EQ(drawsUsed(seed, [&] { c.spawn(kFieldW, kFieldH); }), 4);
        const bool right = (d[0] & 1) == 0;
        const float speed = 45.f + static_cast<float>(d[2] % 40);
        EXPECT_EQ(c.facingRight, right);
        EXPECT_EQ(c.pos, sf::Vector2f(right ? -14.f : kFieldW + 14.f, 50.f + static_cast<float>(d[1] % 270)));
        EXPECT_EQ(c.vel, sf::Vector2f(right ? speed : -speed, static_cast<float>(d[3] % 16 - 8)));
        EXPECT_EQ(c.pedalPhase, 0.f);
        EXPECT_EQ(c.wheelAngle, 0.f);
        EXPECT_TRUE(c.alive);
    }
}

// Wrap in x with a 30 px margin; in y only the sign of the speed turns, and
// the rider is not moved back.
TEST(Cyclist, WrapsSidewaysAndBouncesBetweenBands) {
    struct Case {
        const char* name;
        sf::Vector2f at, vel;
        sf::Vector2f wantPos, wantVel;
    };
    const Case cases[] = {
        {"past the left margin", {-30.5f, 100.f}, {-50.f, 0.f}, {669.5f, 100.f}, {-50.f, 0.f}},
        {"on the left margin", {-30.f, 100.f}, {-50.f, 0.f}, {-30.f, 100.f}, {-50.f, 0.f}},
        {"past the right margin", {670.5f, 100.f}, {50.f, 0.f}, {-29.5f, 100.f}, {50.f, 0.f}},
        {"above the band, rising", {100.f, 19.f}, {50.f, -6.f}, {100.f, 19.f}, {50.f, 6.f}},
        {"above the band, already falling", {100.f, 5.f}, {50.f, 6.f}, {100.f, 5.f}, {50.f, 6.f}},
        {"below the band, falling", {100.f, 341.f}, {50.f, 7.f}, {100.f, 341.f}, {50.f, -7.f}},
        {"on the band edge", {100.f, 20.f}, {50.f, -6.f}, {100.f, 20.f}, {50.f, -6.f}},
        {"level rider", {100.f, 10.f}, {50.f, 0.f}, {100.f, 10.f}, {50.f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cyclist rider = riding(c.at, c.vel);
        rider.update(0.f, kFieldW, kFieldH);
        EXPECT_EQ(rider.pos, c.wantPos);
        EXPECT_EQ(rider.vel, c.wantVel);
    }
}

TEST(Cyclist, WheelsTurnWithTheDirectionOfTravel) {
    Cyclist right = riding({100.f, 100.f}, {60.f, 0.f}, true);
    Cyclist left = riding({100.f, 100.f}, {-60.f, 0.f}, false);
    right.update(0.05f, kFieldW, kFieldH);
    left.update(0.05f, kFieldW, kFieldH);
    EXPECT_FLOAT_EQ(right.wheelAngle, 24.f);
    EXPECT_FLOAT_EQ(left.wheelAngle, -24.f);
    EXPECT_FLOAT_EQ(right.pedalPhase, 0.7f);
    EXPECT_FLOAT_EQ(left.pedalPhase, 0.7f);
    EXPECT_FLOAT_EQ(right.pos.x, 103.f);
    EXPECT_FLOAT_EQ(left.pos.x, 97.f);

    Cyclist gone = riding({100.f, 100.f}, {60.f, 0.f});
    gone.alive = false;
    gone.update(0.05f, kFieldW, kFieldH);
    EXPECT_EQ(gone.pos, sf::Vector2f(100.f, 100.f));
    EXPECT_EQ(gone.wheelAngle, 0.f);
}

TEST(Cyclist, LongRunStaysInItsBands) {
    std::srand(12);
    Cyclist c;
    c.spawn(kFieldW, kFieldH);
    for (int frame = 0; frame < 20000; ++frame) {
        c.update(0.05f, kFieldW, kFieldH);
        ASSERT_GE(c.pos.x, -30.f);
        ASSERT_LE(c.pos.x, kFieldW + 30.f);
        // A bounce turns it within one frame of at most 8 * 0.05 px.
        ASSERT_GT(c.pos.y, 20.f - 0.5f);
        ASSERT_LT(c.pos.y, kFieldH - 20.f + 0.5f);
        if (frame % 4000 == 0)
            c.spawn(kFieldW, kFieldH);
    }
}

// The frame bar from the saddle to the handlebar lies ahead of the rider:
// mirrored in x when the cyclist faces left.
TEST(Cyclist, DrawingIsMirroredWhenFacingLeft) {
    const sf::Vector2f at(100.f, 100.5f);
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "facing right" : "facing left");
        const Cyclist c = riding(at, {0.f, 0.f}, right);
        const sf::Image img = renderImage(640, 360, [&](sf::RenderTarget& t) { c.draw(t); });
        const unsigned ahead = right ? 103 : 96;  // pixel centre at x +- 3.5
        const unsigned behind = right ? 96 : 103; // the other side
        EXPECT_NE(img.getPixel(ahead, 96), sf::Color::Black);
        EXPECT_EQ(img.getPixel(behind, 96), sf::Color::Black);
        // Both hubs, at +-7 px, 4 px below the frame centre.
        EXPECT_GT(img.getPixel(107, 104).g, 150);
        EXPECT_GT(img.getPixel(93, 104).g, 150);
    }
    Cyclist gone = riding(at, {0.f, 0.f});
    gone.alive = false;
    const sf::Image none = renderImage(640, 360, [&](sf::RenderTarget& t) { gone.draw(t); });
    EXPECT_EQ(none.getPixel(107, 104), sf::Color::Black);
}

// The five spokes stand 36 degrees apart from the wheel angle, fanning over
// 144 degrees: seen ten times enlarged around the rear hub, each spoke shows
// 3.5 px out from the hub along its angle, and the far side of the wheel has
// none (where spokes 72 degrees apart would stand). The wheel angle turns
// them; the facing does not.
TEST(Cyclist, SpokesFanOverAHundredFortyFourDegrees) {
    const sf::Vector2f at(100.f, 100.f);
    struct Case {
        bool right;
        float wheelAngle; // degrees
    };
    for (const Case c : {Case{true, 0.f}, Case{true, -30.f}, Case{false, 0.f}}) {
        SCOPED_TRACE(testing::Message()
                     << (c.right ? "facing right" : "facing left") << ", wheel " << c.wheelAngle);
        Cyclist rider = riding(at, {0.f, 0.f}, c.right);
        rider.wheelAngle = c.wheelAngle;
        const sf::Vector2f rearHub = at + sf::Vector2f(c.right ? -7.f : 7.f, 4.f);
        const sf::Image img = renderImage(200, 200, [&](sf::RenderTarget& t) {
            t.setView(sf::View(rearHub, {20.f, 20.f})); // 10 texture pixels per field pixel
            rider.draw(t);
        });
        // The texture pixel 3.5 field px out from the hub, `degrees` past the wheel angle.
        auto probe = [&](float degrees) {
            const float r = (c.wheelAngle + degrees) * 3.14159265f / 180.f;
            return img.getPixel(static_cast<unsigned>(100.f + 35.f * std::cos(r)),
                                static_cast<unsigned>(100.f + 35.f * std::sin(r)));
        };
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(36 * k);
            EXPECT_GT(probe(36.f * static_cast<float>(k)).g, 110); // a spoke over the dark tyre
        }
        // Clear of the frame bar and the cranks in all three cases.
        for (const float bare : {180.f, 252.f, 288.f}) {
            SCOPED_TRACE(bare);
            EXPECT_LT(probe(bare).g, 95);
        }
    }
}
