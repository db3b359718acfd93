/*
 * Checks the geometry and colours of blobs, polygons, panels, lines and eyes in two ways. Most
 * tests inspect the vertex arrays and shapes that the builders return, without drawing; the last
 * one renders through the draw functions and samples pixels. The fans share one layout: vertex 0
 * is the centre, the rim follows, and the last vertex repeats the first rim point to close the
 * outline. Positive angles turn clockwise on screen because y points down.
 */
#include "services/OrganicArt.h"

#include "support/RenderImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float distance(sf::Vector2f a, sf::Vector2f b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

void expectNear(sf::Vector2f got, sf::Vector2f want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

// The two edge colours differ in every channel, alpha included, so swapped edges or a channel left
// out of the blend show up in the exact comparisons.
const sf::Color kCore(10, 20, 30, 255);
const sf::Color kEdgeA(0, 100, 200, 0);
const sf::Color kEdgeB(255, 0, 100, 255);

} // namespace

TEST(OrganicArtBlob, VertexCountsPerSegmentCount) {
    for (const int segments : {10, 12, 16, 20, 24}) {
        const sf::VertexArray fan =
            OrganicArt::gradBlobFan({50, 40}, 12, 8, segments, kCore, kEdgeA, kEdgeB, 30, 0.2f);
        ASSERT_EQ(fan.getVertexCount(), static_cast<std::size_t>(segments + 2)) << segments;
        EXPECT_EQ(fan.getPrimitiveType(), sf::TriangleFan);
        expectNear(fan[0].position, {50, 40}, "centre");
        EXPECT_EQ(fan[0].color, kCore);
        expectNear(fan[segments + 1].position, fan[1].position, "closing vertex");
        EXPECT_EQ(fan[segments + 1].color, fan[1].color);
    }
    // Zero segments are accepted and give an empty array, without even the centre vertex.
    EXPECT_EQ(OrganicArt::gradBlobFan({0, 0}, 5, 5, 0, kCore, kEdgeA, kEdgeB, 0, 0).getVertexCount(), 0u);
}

TEST(OrganicArtBlob, RoundFanAndRimColourSwingsTwice) {
    // 16 segments: rim vertex i sits at (i - 1) * 22.5 degrees.
    const sf::VertexArray fan = OrganicArt::gradBlobFan({100, 60}, 20, 20, 16, kCore, kEdgeA, kEdgeB, 0, 0);
    for (std::size_t i = 1; i < fan.getVertexCount(); ++i)
        EXPECT_NEAR(distance(fan[i].position, {100, 60}), 20.f, 1e-3f) << i;
    expectNear(fan[1].position, {120, 60}, "first rim point");
    expectNear(fan[5].position, {100, 80}, "90 degrees is down");
    // t = 0.5 + 0.5 sin 2 theta: edge A at 135 and 315 degrees, edge B at 45 and 225.
    EXPECT_EQ(fan[3].color, kEdgeB);
    // Vertex 11 is at 10 x 22.5 = 225 degrees, where sin 450 = 1 gives t = 1, edge B. Vertex 7 is
    // at 135 degrees, where sin 270 = -1 gives t = 0, edge A.
    EXPECT_EQ(fan[11].color, kEdgeB);
    EXPECT_EQ(fan[7].color, kEdgeA);
    EXPECT_EQ(fan[15].color, kEdgeA);
    // Halfway (t = 0.5) every channel is cut toward zero: 127.5 -> 127, 50 -> 50.
    EXPECT_EQ(fan[1].color, sf::Color(127, 50, 150, 127));
}

TEST(OrganicArtBlob, WobbleLobesAndRotation) {
    // 16 segments give 4 lobes: at 22.5 degrees sin(4 theta) = 1, so f = 1 + wobble.
    const sf::VertexArray wobbly =
        OrganicArt::gradBlobFan({0, 0}, 10, 10, 16, kCore, kEdgeA, kEdgeB, 0, 0.25f);
    EXPECT_NEAR(distance(wobbly[2].position, {0, 0}), 12.5f, 1e-3f);
    // Vertex 4 is at 67.5 degrees, where sin 270 = -1 makes a trough: 10 x (1 - 0.25) = 7.5.
    EXPECT_NEAR(distance(wobbly[4].position, {0, 0}), 7.5f, 1e-3f);

    // A quarter turn moves the rim points along the ellipse; it stays wider than high.
    const sf::VertexArray turned = OrganicArt::gradBlobFan({0, 0}, 30, 10, 20, kCore, kEdgeA, kEdgeB, 90, 0);
    // The turn is added to the angle before the radii apply: (30 cos 90, 10 sin 90) = (0, 10).
    // Turning the finished ellipse would give (0, 30).
    expectNear(turned[1].position, {0, 10}, "first rim point turned a quarter");
    // Starting from 0 works because the blob surrounds the origin. Steps of 18 degrees from 90
    // also reach 180, 270 and 360, so the full extents are hit.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (std::size_t i = 1; i < turned.getVertexCount(); ++i) {
        minX = std::min(minX, turned[i].position.x);
        maxX = std::max(maxX, turned[i].position.x);
        minY = std::min(minY, turned[i].position.y);
        maxY = std::max(maxY, turned[i].position.y);
    }
    EXPECT_NEAR(maxX - minX, 60.f, 0.5f);
    EXPECT_NEAR(maxY - minY, 20.f, 0.5f);
}

TEST(OrganicArtBlob, RotationShiftsTheLobesThreefoldAndTurnsTheShading) {
    // 12 segments, 3 lobes, turned 15 degrees: the first rim point sits at
    // theta = 15 degrees, where 3 theta + 3 x 15 = 90 puts a lobe's peak
    // (f = 1 + wobble) and sin 2 theta = 0.5 shades it three quarters of the
    // way from edge A to edge B.
    const sf::Color edgeA(0, 10, 0, 255);
    // At t = 0.75 no channel is a whole number, and rounding instead of cutting would change
    // green, blue and alpha.
    const sf::Color edgeB(255, 251, 101, 0);
    const sf::VertexArray fan = OrganicArt::gradBlobFan({0, 0}, 10, 10, 12, kCore, edgeA, edgeB, 15, 0.2f);
    const float theta = 15.f * 3.14159265f / 180.f;
    expectNear(fan[1].position, {12 * std::cos(theta), 12 * std::sin(theta)}, "lobe peak");
    EXPECT_EQ(fan[1].color, sf::Color(191, 190, 75, 63)); // 191.25, 190.75, 75.75, 63.75 cut
    // 30 degrees further on, 3 theta + 45 = 180: the rim at the plain radius.
    EXPECT_NEAR(distance(fan[2].position, {0, 0}), 10.f, 1e-3f);
}

TEST(OrganicArtPoly, FanFromPositionAndTooFewPoints) {
    EXPECT_EQ(OrganicArt::gradPolyFan({{0, 0}, {5, 5}}, {10, 10}, 0, kCore, kEdgeB).getVertexCount(), 0u);

    const std::vector<sf::Vector2f> points = {{10, 0}, {0, 10}, {-10, 0}};
    // Here the points themselves are turned, unlike the blob's rim: a quarter turn maps (x, y) to
    // (-y, x), so (10, 0) becomes (0, 10) and lands at (50, 60) once the position is added.
    const sf::VertexArray fan = OrganicArt::gradPolyFan(points, {50, 50}, 90, kCore, kEdgeB);
    ASSERT_EQ(fan.getVertexCount(), 5u);
    EXPECT_EQ(fan.getPrimitiveType(), sf::TriangleFan);
    expectNear(fan[0].position, {50, 50}, "position");
    EXPECT_EQ(fan[0].color, kCore);
    expectNear(fan[1].position, {50, 60}, "(10, 0) turned 90 degrees");
    expectNear(fan[2].position, {40, 50}, "(0, 10) turned 90 degrees");
    expectNear(fan[3].position, {50, 40}, "(-10, 0) turned 90 degrees");
    expectNear(fan[4].position, fan[1].position, "closing vertex");
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(fan[i].color, kEdgeB);
}

TEST(OrganicArtPanel, CornersInOrderAndTurned) {
    // The edge colour comes before the core colour, the reverse of the other two fan builders.
    // Half sizes of 20 and 10 around (100, 50) give x = 80 and 120, y = 40 and 60.
    const sf::VertexArray flat = OrganicArt::techPanelFan({100, 50}, 40, 20, 0, kEdgeB, kCore);
    ASSERT_EQ(flat.getVertexCount(), 6u);
    EXPECT_EQ(flat[0].color, kCore);
    expectNear(flat[0].position, {100, 50}, "centre");
    expectNear(flat[1].position, {80, 40}, "top left");
    expectNear(flat[2].position, {120, 40}, "top right");
    expectNear(flat[3].position, {120, 60}, "bottom right");
    expectNear(flat[4].position, {80, 60}, "bottom left");
    expectNear(flat[5].position, {80, 40}, "closing corner");
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_EQ(flat[i].color, kEdgeB);

    const sf::VertexArray turned = OrganicArt::techPanelFan({0, 0}, 40, 20, 90, kEdgeB, kCore);
    expectNear(turned[1].position, {10, -20}, "top left turned a quarter");
}

TEST(OrganicArtLine, ShortLinesDrawNothing) {
    sf::RectangleShape band;
    // The cutoff lies between lengths 0.005 and 0.02; the result tells the caller whether there is
    // a band to draw.
    EXPECT_FALSE(OrganicArt::lineBand({5, 5}, {5.005f, 5}, sf::Color::Red, 3, band));
    EXPECT_TRUE(OrganicArt::lineBand({5, 5}, {5.02f, 5}, sf::Color::Red, 3, band));

    ASSERT_TRUE(OrganicArt::lineBand({10, 10}, {10, 50}, sf::Color::Red, 4, band));
    EXPECT_NEAR(band.getSize().x, 40.f, 1e-4f);
    EXPECT_NEAR(band.getSize().y, 4.f, 1e-4f);
    EXPECT_NEAR(band.getRotation(), 90.f, 1e-3f);
    // The thickness is split evenly about the line, x = 8 to 12 around 10, while the length starts
    // at the first point instead of being centred on it.
    const sf::FloatRect box = band.getGlobalBounds();
    EXPECT_NEAR(box.left, 8.f, 1e-3f);
    EXPECT_NEAR(box.width, 4.f, 1e-3f);
    EXPECT_NEAR(box.top, 10.f, 1e-3f);
    EXPECT_NEAR(box.height, 40.f, 1e-3f);
}

TEST(OrganicArtEye, CirclesAndOffsets) {
    const std::array<sf::CircleShape, 3> eye = OrganicArt::eyeCircles({100, 50}, 10, sf::Color::Red);
    const float radii[3] = {10.f, 4.5f, 1.8f};
    // In order: the white, the pupil 2 to the left, the glint 3.5 left and 2.5 up. The glint's
    // centre lies inside the pupil, so it has to be drawn after it to be seen.
    const sf::Vector2f centres[3] = {{100, 50}, {98, 50}, {96.5f, 47.5f}};
    const sf::Color fills[3] = {{240, 245, 255, 220}, {20, 20, 30, 255}, sf::Color::Red};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(eye[i].getPointCount(), 30u) << i;
        EXPECT_NEAR(eye[i].getRadius(), radii[i], 1e-4f) << i;
        expectNear(eye[i].getPosition(), centres[i], "circle centre");
        expectNear(eye[i].getOrigin(), {radii[i], radii[i]}, "origin at the centre");
        EXPECT_EQ(eye[i].getFillColor(), fills[i]) << i;
    }
}

TEST(OrganicArtDraw, PixelsOnARenderTexture) {
    const sf::Image image = renderImage(200, 120, [](sf::RenderTarget& target) {
        OrganicArt::drawGradBlob(target, {40, 40}, 20, 20, 16, sf::Color(0, 255, 0), sf::Color(0, 0, 255),
                                 sf::Color(0, 0, 255), 0, 0);
        OrganicArt::drawLine(target, {100, 20}, {180, 20}, sf::Color::Red, 4);
        OrganicArt::drawLine(target, {100, 40}, {100.005f, 40}, sf::Color::Red, 40);
        OrganicArt::drawEye(target, {150, 80}, 10, sf::Color::Yellow);
        // If drawn, these two points and the centre would form a triangle over pixel (20, 103),
        // which is checked below.
        OrganicArt::drawGradPoly(target, {{-5, 5}, {5, 5}}, {20, 100}, 0, sf::Color::White, sf::Color::White);
        OrganicArt::drawTechPanel(target, {60, 100}, 20, 10, 0, sf::Color::White, sf::Color::White);
    });
    // Blob: core colour at the centre, black outside the rim.
    const sf::Color core = image.getPixel(40, 40);
    // The limits are loose because the pixel is sampled at its middle, (40.5, 40.5), where a
    // little edge colour is already mixed in.
    EXPECT_GT(core.g, 200);
    EXPECT_LT(core.b, 60);
    EXPECT_EQ(image.getPixel(40, 15), sf::Color::Black);
    // Line: a band of 4 centred on y = 20 from x = 100 to 180 (image rows run down).
    EXPECT_EQ(image.getPixel(140, 18), sf::Color::Red);
    EXPECT_EQ(image.getPixel(140, 21), sf::Color::Red);
    EXPECT_EQ(image.getPixel(140, 23), sf::Color::Black);
    EXPECT_EQ(image.getPixel(98, 20), sf::Color::Black);
    EXPECT_EQ(image.getPixel(182, 20), sf::Color::Black);
    // The too-short line left no band.
    EXPECT_EQ(image.getPixel(100, 30), sf::Color::Black);
    // Eye: dark pupil left of centre, glint up-left, white of the eye on the right.
    EXPECT_EQ(image.getPixel(149, 80), sf::Color(20, 20, 30));
    EXPECT_EQ(image.getPixel(146, 77), sf::Color::Yellow);
    const sf::Color white = image.getPixel(157, 80);
    // Alpha 220 over black leaves 240 x 220 / 255 = 207; the margin of 2 allows for rounding in
    // the blend.
    EXPECT_NEAR(white.r, 240 * 220 / 255, 2);
    EXPECT_NEAR(white.b, 255 * 220 / 255, 2);
    // A two-point polygon draws nothing; the panel fills its rectangle.
    EXPECT_EQ(image.getPixel(20, 103), sf::Color::Black);
    EXPECT_EQ(image.getPixel(55, 98), sf::Color::White);
    EXPECT_EQ(image.getPixel(72, 100), sf::Color::Black);
}
