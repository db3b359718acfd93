#include "services/DrawBatch.h"

#include "services/OrganicArt.h"
#include "support/RenderImage.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

bool samePixels(const sf::Image& a, const sf::Image& b) {
    return a.getSize() == b.getSize() &&
           std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), 4u * a.getSize().x * a.getSize().y) == 0;
}

sf::Image batched(const std::function<void(DrawBatch&)>& pieces) {
    return renderImage(160, 120, [&](sf::RenderTarget& t) {
        DrawBatch batch(t);
        pieces(batch);
    });
}

sf::Image oneByOne(const std::function<void(DrawBatch&)>& pieces) {
    DrawBatch::setOneByOneForTest(true);
    const sf::Image image = batched(pieces);
    DrawBatch::setOneByOneForTest(false);
    return image;
}

} // namespace

// Translucent pieces of every kind overlapping: batched, they make the
// picture of each piece drawn on its own, in the same order.
TEST(DrawBatch, BatchedPiecesMakeThePictureOfThePiecesDrawnOneByOne) {
    const auto pieces = [](DrawBatch& batch) {
        batch.gradientQuad({5.f, 5.f}, {150.f, 60.f}, {200, 40, 40, 120}, {40, 200, 40, 60},
                           {40, 40, 200, 200}, {200, 200, 40, 90});
        sf::CircleShape ring = OrganicArt::centredCircle({60.3f, 50.7f}, 17.4f, sf::Color(180, 220, 200, 90));
        ring.setOutlineThickness(1.f);
        ring.setOutlineColor({220, 255, 240, 160});
        batch.shape(ring);
        batch.vertices(OrganicArt::gradBlobFan({90.f, 60.f}, 30.f, 18.f, 14, {255, 255, 220, 200},
                                               {80, 40, 60, 120}, {20, 200, 60, 40}, 33.f, 0.2f));
        batch.thickLine({10.f, 100.f}, {150.f, 70.f}, {255, 80, 60, 100}, 2.4f);
        batch.line({0.5f, 110.5f}, sf::Color::White, {159.5f, 110.5f}, sf::Color::Red);
        batch.circle({120.6f, 90.2f}, 9.7f, {20, 20, 30, 180});
        batch.direct().draw(OrganicArt::centredCircle({30.f, 30.f}, 6.f, sf::Color::Yellow));
        batch.circle({30.f, 30.f}, 4.f, {0, 0, 255, 128});
    };
    EXPECT_TRUE(samePixels(batched(pieces), oneByOne(pieces)));
}

// circle() makes the triangles of OrganicArt::centredCircle's shape without
// building it: the same pixels for whole and fractional places and sizes,
// the tiny ones of an eye's glint included.
TEST(DrawBatch, ACircleIsTheCentredCircleShape) {
    struct Case {
        sf::Vector2f centre;
        float radius;
        std::size_t points;
    };
    const Case cases[] = {{{80.f, 60.f}, 40.f, 30},     {{33.37f, 71.91f}, 12.26f, 30},
                          {{10.5f, 10.5f}, 0.252f, 30}, {{100.1f, 20.9f}, 1.4f, 30},
                          {{70.f, 70.f}, 25.f, 7},      {{5.f, 115.f}, 9.f, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const sf::Color fill(240, 245, 255, 220);
        const sf::Image shapeDrawn = batched([&](DrawBatch& batch) {
            sf::CircleShape disc(c.radius, c.points);
            disc.setOrigin(c.radius, c.radius);
            disc.setPosition(c.centre);
            disc.setFillColor(fill);
            batch.shape(disc);
        });
        const sf::Image circleDrawn =
            batched([&](DrawBatch& batch) { batch.circle(c.centre, c.radius, fill, c.points); });
        EXPECT_TRUE(samePixels(shapeDrawn, circleDrawn));
    }

    // The three discs of an eye are OrganicArt's eye circles.
    const sf::Vector2f at(50.5f, 40.25f);
    const sf::Image circles = batched([&](DrawBatch& batch) {
        for (const sf::CircleShape& c : OrganicArt::eyeCircles(at, 6.3f, sf::Color::Red))
            batch.shape(c);
    });
    const sf::Image discs = batched([&](DrawBatch& batch) {
        for (const OrganicArt::EyeDisc& d : OrganicArt::eyeDiscs(at, 6.3f, sf::Color::Red))
            batch.circle(d.centre, d.radius, d.fill);
    });
    EXPECT_TRUE(samePixels(circles, discs));
}

// A batch takes over the storage an earlier one left, never its contents.
TEST(DrawBatch, ALaterBatchDrawsOnlyItsOwnPieces) {
    const sf::Image first = batched([](DrawBatch& batch) {
        for (int i = 0; i < 200; ++i)
            batch.circle({static_cast<float>(i % 160), 20.f}, 5.f, sf::Color::Green);
    });
    ASSERT_NE(first.getPixel(80, 20), sf::Color::Black);
    const sf::Image later = batched([](DrawBatch& batch) {
        batch.circle({80.f, 90.f}, 5.f, sf::Color::Blue);
    });
    EXPECT_EQ(later.getPixel(80, 20), sf::Color::Black);
    EXPECT_EQ(later.getPixel(80, 90), sf::Color::Blue);
}
