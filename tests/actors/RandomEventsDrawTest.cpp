// The twenty visitors drawn into a real render texture (needs an X display;
// the suite runs under Xvfb), with probes of the looks that change.
#include "actors/RandomEvents.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Actor = RandomEvents::WeirdActor;

// A pixel centre: integer offsets from it are pixel centres too.
const sf::Vector2f kAt(320.5f, 180.5f);

// One texture for the whole suite: making one costs far more than drawing.
std::unique_ptr<sf::RenderTexture> canvas_;

sf::RenderTexture& canvas() {
    return *canvas_;
}

sf::Image drawn(WeirdId id, float clock, sf::Vector2f vel = {10.f, 0.f}, bool triggered = false,
                bool alive = true) {
    RandomEvents e;
    Actor a;
    a.id = id;
    a.pos = kAt;
    a.vel = vel;
    a.clock = clock;
    a.triggered = triggered;
    a.alive = alive;
    e.actors.push_back(a);
    sf::RenderTexture& t = canvas();
    t.clear(sf::Color::Black);
    e.draw(t);
    t.display();
    return t.getTexture().copyToImage();
}

// The pixel whose centre is kAt + offset (for whole offsets).
sf::Color at(const sf::Image& img, sf::Vector2f offset) {
    const sf::Vector2f p = kAt + offset;
    return img.getPixel(static_cast<unsigned>(std::floor(p.x)), static_cast<unsigned>(std::floor(p.y)));
}

// Lit pixels with offsets from kAt inside [x0, x1] x [y0, y1], and outside it.
struct Lit {
    int inside = 0, outside = 0;
};
Lit countLit(const sf::Image& img, float x0, float x1, float y0, float y1) {
    Lit lit;
    for (unsigned y = 0; y < 360; ++y)
        for (unsigned x = 0; x < 640; ++x) {
            if (img.getPixel(x, y) == sf::Color::Black)
                continue;
            const float dx = static_cast<float>(x) + 0.5f - kAt.x;
            const float dy = static_cast<float>(y) + 0.5f - kAt.y;
            const bool in = dx >= x0 && dx <= x1 && dy >= y0 && dy <= y1;
            (in ? lit.inside : lit.outside) += 1;
        }
    return lit;
}

} // namespace

class RandomEventsDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        canvas_ = std::make_unique<sf::RenderTexture>();
        ASSERT_TRUE(canvas_->create(640, 360));
    }
    static void TearDownTestSuite() { canvas_.reset(); }
};

// Every figure puts a small cartoon on the screen around the visitor's
// position and nothing far from it; a dead visitor still in the list puts
// nothing at all.
TEST_F(RandomEventsDraw, EachFigureDrawsAroundItsPosition) {
    for (int i = 0; i < 20; ++i) {
        const WeirdId id = static_cast<WeirdId>(i);
        SCOPED_TRACE(weirdName(id));
        const Lit lit = countLit(drawn(id, 0.37f), -32.f, 32.f, -32.f, 32.f);
        EXPECT_GT(lit.inside, 30);
        EXPECT_EQ(lit.outside, 0);
        const Lit dead = countLit(drawn(id, 0.37f, {10.f, 0.f}, false, false), -32.f, 32.f, -32.f, 32.f);
        EXPECT_EQ(dead.inside + dead.outside, 0);
    }
}

// The dog's head and eye turn with its facing; the rock it carries rides
// 11 px above its centre.
TEST_F(RandomEventsDraw, DogFacesItsWayAndShowsItsRock) {
    for (const float s : {1.f, -1.f}) {
        SCOPED_TRACE(s);
        const sf::Image img = drawn(WeirdId::SpaceDog, 0.f, {30.f * s, 0.f});
        // The eyeball, clear of the pupil, at (9.2 s, -3.5); the tail's
        // brown on the other side.
        EXPECT_GT(at(img, {10.f * s, -3.f}).b, 200);
        EXPECT_LT(at(img, {-10.f * s, -3.f}).b, 120);
    }
    const sf::Image empty = drawn(WeirdId::SpaceDog, 0.f);
    const sf::Image carrying = drawn(WeirdId::SpaceDog, 0.f, {10.f, 0.f}, true);
    EXPECT_EQ(at(empty, {0.f, -12.f}), sf::Color::Black);
    const sf::Color rock = at(carrying, {0.f, -12.f});
    EXPECT_GT(rock.r, 90); // grey
    EXPECT_NEAR(rock.r, rock.g, 20);
    EXPECT_NEAR(rock.g, rock.b, 25);
}

// The mailman's bag swaps sides with his facing.
TEST_F(RandomEventsDraw, MailmansBagTurnsWithHim) {
    for (const float s : {1.f, -1.f}) {
        SCOPED_TRACE(s);
        const sf::Image img = drawn(WeirdId::VoidMailman, 0.f, {30.f * s, 0.f});
        EXPECT_NE(at(img, {10.f * s, -8.f}), sf::Color::Black);
        EXPECT_EQ(at(img, {-10.f * s, -8.f}), sf::Color::Black);
    }
}

TEST_F(RandomEventsDraw, TheLooksThatChangeWithTheClock) {
    // The bee is yellow at c = 0 and black at 0.09 (it flips every 1/12 s).
    const sf::Color yellow = at(drawn(WeirdId::DiscoBee, 0.f), {0.f, 1.f});
    const sf::Color black = at(drawn(WeirdId::DiscoBee, 0.09f), {0.f, 1.f});
    EXPECT_GT(yellow.r, black.r + 100);
    EXPECT_GT(yellow.g, black.g + 100);
    // The police box lamp is dimmer at c = 0 (alpha 90) than at its peak
    // (alpha 180, sin 20c = 1).
    const sf::Color dim = at(drawn(WeirdId::PoliceBox, 0.f), {0.f, -10.f});
    const sf::Color bright = at(drawn(WeirdId::PoliceBox, 3.14159265f / 40.f), {0.f, -10.f});
    EXPECT_GT(bright.r, dim.r + 30);
    // The sock's double shows only while sin 14c > 0, and only it reaches
    // 8 px and more to the right.
    EXPECT_GT(countLit(drawn(WeirdId::QuantumSock, 0.1f), 8.f, 20.f, -20.f, 20.f).inside, 0);
    EXPECT_EQ(countLit(drawn(WeirdId::QuantumSock, 0.3f), 8.f, 20.f, -20.f, 20.f).inside, 0);
    // The laser cat's dot sweeps: at c = 0 it sits 18 px to the right.
    EXPECT_GT(at(drawn(WeirdId::LaserCat, 0.f), {18.f, 0.f}).r, 200);
    EXPECT_EQ(at(drawn(WeirdId::GrumpyCat, 0.f), {18.f, 0.f}), sf::Color::Black);
}

// Only the dog and the mailman turn with their facing: every other figure
// looks the same pixel for pixel whichever way it moves.
TEST_F(RandomEventsDraw, OnlyTheDogAndTheMailmanTurnWithTheirFacing) {
    for (int i = 0; i < 20; ++i) {
        const WeirdId id = static_cast<WeirdId>(i);
        SCOPED_TRACE(weirdName(id));
        const sf::Image right = drawn(id, 0.37f, {30.f, 5.f});
        const sf::Image left = drawn(id, 0.37f, {-30.f, 5.f});
        const bool same =
            std::equal(right.getPixelsPtr(), right.getPixelsPtr() + 640 * 360 * 4, left.getPixelsPtr());
        EXPECT_EQ(same, id != WeirdId::SpaceDog && id != WeirdId::VoidMailman);
    }
}
