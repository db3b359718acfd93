/*
 * Checks that pieces drawn through a DrawBatch give the pixels of the same pieces drawn on their
 * own. The tests render both ways into images and compare them. The reference is either a plain
 * SFML or OrganicArt draw, or the same batch calls made while setOneByOneForTest is on. A batch
 * goes out when it is destroyed, so each one lives in a scope that ends before its picture is
 * read. The one-by-one switch is shared by all batches, so whoever turns it on turns it off again
 * before the next batched picture.
 */
#include "services/DrawBatch.h"

#include "services/OrganicArt.h"
#include "support/RenderImage.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The batch is local to the drawing callback, so it is destroyed, and its pieces reach the target,
// before renderImage hands the image back.
sf::Image batched(const std::function<void(DrawBatch&)>& pieces) {
    return renderImage(160, 120, [&](sf::RenderTarget& t) {
        DrawBatch batch(t);
        pieces(batch);
    });
}

// The reference picture: the same calls on the same kind of target, with only the switch changed.
// The switch is static, so it has to stay on until batched() returns, because the batch draws as
// late as its destructor. Left on, it would make later comparisons set one-by-one against
// one-by-one and prove nothing.
sf::Image oneByOne(const std::function<void(DrawBatch&)>& pieces) {
    DrawBatch::setOneByOneForTest(true);
    const sf::Image image = batched(pieces);
    DrawBatch::setOneByOneForTest(false);
    return image;
}

// One piece drawn both ways: straight onto the target, and into a batch.
struct Piece {
    // Printed when a comparison fails, to tell which entry of the list differs.
    const char* name;
    // The expected pixels. It must describe the same geometry and colours as the batched call,
    // since the two are compared pixel for pixel.
    std::function<void(sf::RenderTarget&)> direct;
    std::function<void(DrawBatch&)> batched;
};

// Turns a literal list of corners into a vertex array. The order is kept, which matters for fans
// and strips.
sf::VertexArray array(sf::PrimitiveType type, std::initializer_list<sf::Vertex> vertices) {
    sf::VertexArray a(type);
    for (const sf::Vertex& v : vertices)
        a.append(v);
    return a;
}

// An alpha of 120 lets what lies beneath show, so a piece drawn twice or in the wrong order
// changes the pixels.
const sf::Color kSeeThrough(40, 200, 255, 120);

// Builds the list that two tests walk, so an entry added here is covered alone and overlapping the
// others. Each entry has to leave a mark within the 128 by 96 picture, and the first one also
// serves the check of when a batch goes out.
std::vector<Piece> pieces() {
    std::vector<Piece> list;
    // Both functions hold the shared pointer by value, which keeps the shape alive after pieces()
    // returns.
    const auto shape = [&](const char* name, std::shared_ptr<sf::Shape> s) {
        list.push_back({name, [s](sf::RenderTarget& t) { t.draw(*s); }, [s](DrawBatch& b) { b.shape(*s); }});
    };
    // The fractional centre and radius make the edge cut through pixels at uneven places, where a
    // small difference in the vertices would show.
    auto circle = std::make_shared<sf::CircleShape>(
        OrganicArt::centredCircle({60.3f, 50.7f}, 17.4f, sf::Color(250, 90, 40, 200)));
    circle->setOutlineThickness(1.5f);
    circle->setOutlineColor(kSeeThrough);
    shape("outlined circle", circle);
    shape("tiny circle", std::make_shared<sf::CircleShape>(
                             OrganicArt::centredCircle({71.9f, 58.2f}, 0.6f, sf::Color(200, 220, 255, 180))));
    // The origin is the middle of the bar's left edge, so the turn of -37 degrees swings it about
    // that end; the batch has to apply origin, position and rotation as SFML does.
    auto bar = std::make_shared<sf::RectangleShape>(sf::Vector2f(23.f, 3.f));
    bar->setOrigin(0.f, 1.5f);
    bar->setPosition(52.5f, 44.25f);
    bar->setRotation(-37.f);
    bar->setFillColor(sf::Color(90, 85, 100));
    shape("turned bar", bar);
    // The points are given around the local origin and moved only by the position, so vertices
    // taken without the shape's transform would land in the top left corner.
    auto hull = std::make_shared<sf::ConvexShape>(3);
    hull->setPoint(0, {10.f, 0.f});
    hull->setPoint(1, {-7.f, -5.25f});
    hull->setPoint(2, {-7.f, 5.25f});
    hull->setPosition(80.4f, 60.6f);
    hull->setFillColor(sf::Color(180, 230, 200));
    hull->setOutlineThickness(1.f);
    hull->setOutlineColor(sf::Color(80, 160, 120));
    shape("outlined triangle", hull);
    // Each function keeps its own copy of the array, so the temporaries passed in below may go.
    const auto vertices = [&](const char* name, sf::VertexArray a) {
        list.push_back({name, [a](sf::RenderTarget& t) { t.draw(a); }, [a](DrawBatch& b) { b.vertices(a); }});
    };
    vertices("blob fan",
             OrganicArt::gradBlobFan({64.5f, 48.2f}, 14.f, 9.f, 28, sf::Color(220, 140, 255),
                                     sf::Color(80, 20, 140, 150), sf::Color(255, 80, 180), 23.f, 0.14f));
    vertices("poly fan", OrganicArt::gradPolyFan({{-10.f, 0.f}, {7.f, -4.5f}, {4.f, 0.f}, {7.f, 4.5f}},
                                                 {58.7f, 52.1f}, 15.f, sf::Color(255, 70, 90), kSeeThrough));
    // Alpha falls from 200 at one corner to 0 at the other two, so the blending differs all over
    // the triangle.
    vertices("triangles", array(sf::Triangles, {{{70.f, 40.f}, sf::Color(255, 220, 120, 200)},
                                                {{85.f, 37.5f}, sf::Color(255, 80, 40, 0)},
                                                {{85.f, 42.5f}, sf::Color(255, 80, 40, 0)}}));
    // Lines are taken in pairs: four vertices make two separate segments, with nothing drawn from
    // (56, 30.5) to (46, 40).
    vertices("lines", array(sf::Lines, {{{40.f, 30.5f}, sf::Color(180, 140, 80)},
                                        {{56.f, 30.5f}, sf::Color(160, 120, 70)},
                                        {{46.f, 40.f}, sf::Color(80, 50, 20, 160)},
                                        {{47.f, 50.f}, sf::Color(80, 50, 20, 160)}}));
    // A strip joins each vertex to the one before, so four vertices make three segments. Treated
    // as pairs, the middle one would be missing.
    vertices("line strip", array(sf::LineStrip, {{{60.2f, 60.f}, sf::Color(120, 220, 255, 180)},
                                                 {{61.4f, 63.5f}, sf::Color(120, 220, 255, 140)},
                                                 {{62.6f, 67.f}, sf::Color(120, 220, 255, 100)},
                                                 {{63.8f, 70.5f}, sf::Color(120, 220, 255, 60)}}));
    // The batch call takes a corner and a size, the fan four corners: 30 + 16 = 46 across and 20 +
    // 43.7 = 63.7 down. The colours run clockwise from the top left in both.
    list.push_back({"gradient quad",
                    [](sf::RenderTarget& t) {
                        t.draw(array(sf::TriangleFan, {{{30.f, 20.f}, sf::Color(60, 50, 80)},
                                                       {{46.f, 20.f}, sf::Color(50, 40, 70)},
                                                       {{46.f, 63.7f}, sf::Color(100, 70, 50)},
                                                       {{30.f, 63.7f}, sf::Color(120, 85, 55)}}));
                    },
                    [](DrawBatch& b) {
                        b.gradientQuad({30.f, 20.f}, {16.f, 43.7f}, sf::Color(60, 50, 80),
                                       sf::Color(50, 40, 70), sf::Color(100, 70, 50), sf::Color(120, 85, 55));
                    }});
    // Opaque triangles go out unblended, the same pixels; see-through ones
    // must still blend.
    const auto triangles = [&](const char* name, std::vector<sf::Vertex> v) {
        // The vertices are copied into both functions, which pass pointer and count on at the time
        // of drawing.
        list.push_back({name, [v](sf::RenderTarget& t) { t.draw(v.data(), v.size(), sf::Triangles); },
                        [v](DrawBatch& b) { b.opaqueTriangles(v.data(), v.size()); }});
    };
    // Two triangles sharing the diagonal from (20, 70) to (110, 91.3) make a rectangle. A pixel on
    // that diagonal must belong to one of them only, as in the plain draw.
    triangles("opaque triangles", {{{20.f, 70.f}, sf::Color(18, 48, 110)},
                                   {{110.f, 70.f}, sf::Color(18, 48, 110)},
                                   {{110.f, 91.3f}, sf::Color(120, 170, 210)},
                                   {{20.f, 70.f}, sf::Color(18, 48, 110)},
                                   {{110.f, 91.3f}, sf::Color(120, 170, 210)},
                                   {{20.f, 91.3f}, sf::Color(120, 170, 210)}});
    // One corner with alpha 90 is enough to make the whole triangle need blending, though the
    // other two are opaque; testing the first vertex alone would miss it.
    triangles("see-through triangles through the opaque path",
              {{{15.5f, 10.f}, sf::Color(255, 200, 80)},
               {{50.f, 12.5f}, sf::Color(255, 200, 80, 90)},
               {{30.2f, 35.f}, sf::Color(255, 200, 80)},
               // a last vertex short of a triangle is left out
               {{0.f, 0.f}, sf::Color::White}});
    // Both calls get the same centre, radii, point count, colours, angle and last factor; change
    // them together.
    list.push_back({"gradient blob",
                    [](sf::RenderTarget& t) {
                        OrganicArt::drawGradBlob(t, {44.3f, 61.7f}, 11.f, 7.5f, 16,
                                                 sf::Color(255, 255, 220, 210), sf::Color(40, 90, 80),
                                                 sf::Color(120, 255, 160, 90), -48.f, 0.17f);
                    },
                    [](DrawBatch& b) {
                        b.gradBlob({44.3f, 61.7f}, 11.f, 7.5f, 16, sf::Color(255, 255, 220, 210),
                                   sf::Color(40, 90, 80), sf::Color(120, 255, 160, 90), -48.f, 0.17f);
                    }});
    // Fill and rim are both translucent, so a rim laid over the wrong part of the fill would
    // change the colour there.
    list.push_back(
        {"outlined circle without a shape",
         [](sf::RenderTarget& t) {
             sf::CircleShape bubble = OrganicArt::centredCircle({90.6f, 30.2f}, 3.3f, {180, 220, 200, 30});
             bubble.setOutlineThickness(1.f);
             bubble.setOutlineColor({220, 255, 240, 90});
             t.draw(bubble);
         },
         [](DrawBatch& b) {
             b.outlinedCircle({90.6f, 30.2f}, 3.3f, {180, 220, 200, 30}, 1.f, {220, 255, 240, 90});
         }});
    list.push_back({"thick line",
                    [](sf::RenderTarget& t) {
                        OrganicArt::drawLine(t, {20.4f, 80.2f}, {99.7f, 41.9f}, {255, 80, 60, 100}, 1.2f);
                    },
                    [](DrawBatch& b) {
                        b.thickLine({20.4f, 80.2f}, {99.7f, 41.9f}, {255, 80, 60, 100}, 1.2f);
                    }});
    // The corner colours are far from one plane, the last one above all, so the picture depends on
    // which diagonal splits the quad. The fan splits it from the top left to the bottom right, and
    // the batch must do the same.
    list.push_back({"opaque quad",
                    [](sf::RenderTarget& t) {
                        t.draw(array(sf::TriangleFan, {{{80.f, 10.f}, sf::Color(18, 42, 48)},
                                                       {{124.f, 10.f}, sf::Color(21, 46, 46)},
                                                       {{124.f, 33.3f}, sf::Color(10, 28, 32)},
                                                       {{80.f, 33.3f}, sf::Color(250, 3, 128)}}));
                    },
                    [](DrawBatch& b) {
                        b.opaqueGradientQuad({80.f, 10.f}, {44.f, 23.3f}, sf::Color(18, 42, 48),
                                             sf::Color(21, 46, 46), sf::Color(10, 28, 32),
                                             sf::Color(250, 3, 128));
                    }});
    // Alpha 254 at a single corner is the nearest a colour can come to opaque without being so,
    // and it must still send the quad through blending.
    list.push_back({"see-through quad through the opaque path",
                    [](sf::RenderTarget& t) {
                        t.draw(array(sf::TriangleFan, {{{5.f, 60.f}, sf::Color(255, 0, 0)},
                                                       {{45.f, 60.f}, sf::Color(0, 255, 0, 254)},
                                                       {{45.f, 90.f}, sf::Color(0, 0, 255)},
                                                       {{5.f, 90.f}, sf::Color(9, 9, 9)}}));
                    },
                    [](DrawBatch& b) {
                        b.opaqueGradientQuad({5.f, 60.f}, {40.f, 30.f}, sf::Color(255, 0, 0),
                                             sf::Color(0, 255, 0, 254), sf::Color(0, 0, 255),
                                             sf::Color(9, 9, 9));
                    }});
    return list;
}

// A fresh 128 by 96 picture on a dark purple ground. The test that wipes the target halfway clears
// it to this same colour, so the two have to change together.
sf::Image picture(const std::function<void(sf::RenderTarget&)>& draw) {
    return renderImage(128, 96, draw, sf::Color(30, 0, 30));
}

} // namespace

// Translucent pieces of every kind overlapping: batched, they make the
// picture of each piece drawn on its own, in the same order.
TEST(DrawBatch, BatchedPiecesMakeThePictureOfThePiecesDrawnOneByOne) {
    // The same calls make both pictures, so this compares batching with separate draws; whether
    // each call has the right geometry is left to the other tests.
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
        // direct() has to send out what is waiting before the yellow disc is drawn. The smaller
        // translucent blue disc that follows sits on the same centre, so a wrong order would hide
        // it or lose the tint.
        batch.direct().draw(OrganicArt::centredCircle({30.f, 30.f}, 6.f, sf::Color::Yellow));
        batch.circle({30.f, 30.f}, 4.f, {0, 0, 255, 128});
    };
    EXPECT_TRUE(samePixels(batched(pieces), oneByOne(pieces)));
}

// A long layer goes out in several draws, none past kMaxDrawVertices unless
// one piece alone is longer; the pieces keep their order across the draws
// and across the switches to lines and to the opaque quads' unblended runs.
TEST(DrawBatch, ALongLayerInSeveralDrawsKeepsThePictureOfThePieces) {
    // Ninety pieces of six kinds, fifteen of each. The kind changes at every step, so runs are
    // broken by blended triangles, lines and unblended quads in turn.
    const auto pieces = [](DrawBatch& batch) {
        for (int i = 0; i < 90; ++i) {
            // Scatters the pieces without a random source, so each run draws the same picture. For
            // i = 5, x is 185 % 150 + 5.3 = 40.3 and y is 115 % 110 + 4.6 = 9.6. Alpha stays
            // between 40 and 219, so it cannot overflow the byte and is never opaque.
            const float x = static_cast<float>((i * 37) % 150) + 5.3f;
            const float y = static_cast<float>((i * 23) % 110) + 4.6f;
            const sf::Uint8 a = static_cast<sf::Uint8>(40 + (i * 29) % 180);
            switch (i % 6) {
            case 0:
                batch.circle({x, y}, 3.f + static_cast<float>(i % 9),
                             {200, 40, static_cast<sf::Uint8>(i), a});
                break;
            case 1:
                // The point count varies, 13, 19 and 16 for i = 1, 7 and 13, so vertex totals do
                // not fall into a regular step.
                batch.gradBlob({x, y}, 12.f, 7.f, 12 + i % 9, {255, 255, 220, a}, {80, 40, 60, 120},
                               {20, 200, 60, 40}, 7.f * static_cast<float>(i), 0.2f);
                break;
            case 2:
                // The far end is the near one mirrored across the diagonal, so headings and
                // lengths vary, and some lines run off the bottom of the picture, which is 120
                // high.
                batch.thickLine({x, y}, {y, x}, {60, 80, 255, a}, 1.2f + 0.3f * static_cast<float>(i % 5));
                break;
            case 3:
                batch.outlinedCircle({x, y}, 2.5f, {180, 220, 200, 30}, 1.f, {220, 255, 240, a}, 30);
                break;
            case 4:
                batch.line({x, y}, sf::Color::White, {y, x}, {255, 0, 0, a});
                break;
            default:
                batch.opaqueGradientQuad({x, y}, {14.f, 9.f}, {10, 28, 32}, {30, 55, 40}, {6, 14, 12},
                                         {90, 10, 10});
                break;
            }
        }
        // One piece of 1,800 vertices, longer than any draw of the rest.
        batch.circle({80.f, 60.f}, 50.f, {20, 20, 30, 90}, 600);
        // Follows the oversized piece, to show that batching goes on in order after it.
        batch.circle({40.f, 40.f}, 9.f, {0, 0, 255, 128});
        // The last run ends on an opaque quad over a translucent disc.
        batch.circle({120.f, 30.f}, 8.f, {255, 255, 0, 100});
        // Overlaps the disc just before it. Sent out ahead of that disc, the quad would come out
        // tinted yellow.
        batch.opaqueGradientQuad({118.f, 28.f}, {20.f, 20.f}, {0, 90, 0}, {0, 90, 0}, {0, 0, 90}, {0, 0, 90});
    };
    EXPECT_TRUE(samePixels(batched(pieces), oneByOne(pieces)));
}

// circle() makes the triangles of OrganicArt::centredCircle's shape without
// building it: the same pixels for whole and fractional places and sizes,
// the tiny ones of an eye's glint included.
TEST(DrawBatch, ACircleIsTheCentredCircleShape) {
    // A disc and its number of corners; with few points, a wrong starting angle would turn the
    // outline visibly.
    struct Case {
        sf::Vector2f centre;
        float radius;
        std::size_t points;
    };
    // The disc of radius 0.252 lies wholly inside one pixel, the one with 7 points is plainly a
    // polygon, and the last one crosses the left and bottom edges: 5 - 9 = -4 and 115 + 9 = 124 in
    // a picture 120 high.
    const Case cases[] = {{{80.f, 60.f}, 40.f, 30},     {{33.37f, 71.91f}, 12.26f, 30},
                          {{10.5f, 10.5f}, 0.252f, 30}, {{100.1f, 20.9f}, 1.4f, 30},
                          {{70.f, 70.f}, 25.f, 7},      {{5.f, 115.f}, 9.f, 30}};
    // The shape, outlined when the thickness is not 0.
    const auto disc = [](const Case& c, sf::Color fill, float thickness, sf::Color rim) {
        // SFML places a circle by the corner of its bounding box, so the origin is moved by the
        // radius both ways for the position to mean the centre.
        sf::CircleShape shape(c.radius, c.points);
        shape.setOrigin(c.radius, c.radius);
        shape.setPosition(c.centre);
        shape.setFillColor(fill);
        shape.setOutlineThickness(thickness);
        shape.setOutlineColor(rim);
        return shape;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const sf::Color fill(240, 245, 255, 220);
        // Both pictures go through a batch, so a difference comes from how circle() makes its
        // triangles and not from batching itself.
        const sf::Image shapeDrawn =
            batched([&](DrawBatch& batch) { batch.shape(disc(c, fill, 0.f, sf::Color::White)); });
        const sf::Image circleDrawn =
            batched([&](DrawBatch& batch) { batch.circle(c.centre, c.radius, fill, c.points); });
        EXPECT_TRUE(samePixels(shapeDrawn, circleDrawn));
    }

    // With an outline, the shape with the same outline.
    const Case outlined[] = {{{80.f, 60.f}, 30.f, 30},
                             {{33.37f, 71.91f}, 2.26f, 30},
                             {{10.5f, 10.5f}, 1.2f, 30},
                             {{70.f, 70.f}, 25.f, 7}};
    for (const Case& c : outlined) {
        // A negative thickness grows the rim inwards. With radius 1.2 and thickness -1.5 it
        // reaches 0.3 past the centre, and outlinedCircle must still follow the shape.
        for (const float thickness : {1.f, 2.5f, -1.5f}) {
            SCOPED_TRACE(testing::Message() << c.radius << " outlined " << thickness);
            const sf::Color fill(180, 220, 200, 30);
            const sf::Color rim(220, 255, 240, 90);
            const sf::Image shapeDrawn =
                batched([&](DrawBatch& batch) { batch.shape(disc(c, fill, thickness, rim)); });
            const sf::Image circleDrawn = batched([&](DrawBatch& batch) {
                batch.outlinedCircle(c.centre, c.radius, fill, thickness, rim, c.points);
            });
            EXPECT_TRUE(samePixels(shapeDrawn, circleDrawn));
        }
    }

    // The three discs of an eye are OrganicArt's eye circles.
    const sf::Vector2f at(50.5f, 40.25f);
    // The two OrganicArt functions get the same arguments and must list the discs in the same
    // order, since later ones cover earlier ones.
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

// A thick line is the band OrganicArt::drawLine draws, at every heading,
// the ones just short of a whole turn included.
TEST(DrawBatch, AThickLineIsTheBandOfDrawLine) {
    // The ends are ordered: swapping a and b turns the heading by half a turn, so both directions
    // are listed for level and upright lines.
    struct Case {
        sf::Vector2f a, b;
        float thickness;
    };
    // The line of length 0.005 compares two empty pictures, which ties thickLine to the same lower
    // limit as drawLine: if only one of them drew it, the test would fail.
    const Case cases[] = {
        {{10.f, 60.f}, {150.f, 60.f}, 3.f},        {{150.f, 60.f}, {10.f, 60.f}, 2.4f},
        {{80.f, 5.f}, {80.f, 115.f}, 1.2f},        {{80.f, 115.f}, {80.f, 5.f}, 1.7f},
        {{10.3f, 20.7f}, {140.9f, 101.2f}, 1.34f}, {{12.f, 40.f}, {150.f, 39.99999f}, 2.f},
        {{140.2f, 100.1f}, {20.6f, 10.4f}, 0.8f},  {{50.f, 50.f}, {50.005f, 50.f}, 3.f}, // too short: nothing
        {{30.f, 90.f}, {31.f, 89.9999f}, 4.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y);
        const sf::Color color(255, 80, 60, 100);
        // Drawn straight onto the target, with no batch in between, so drawLine itself is the
        // reference.
        const sf::Image drawn = renderImage(
            160, 120, [&](sf::RenderTarget& t) { OrganicArt::drawLine(t, c.a, c.b, color, c.thickness); });
        const sf::Image batchedLine =
            batched([&](DrawBatch& batch) { batch.thickLine(c.a, c.b, color, c.thickness); });
        EXPECT_TRUE(samePixels(drawn, batchedLine));
    }
}

// A batch takes over the storage an earlier one left, never its contents.
TEST(DrawBatch, ALaterBatchDrawsOnlyItsOwnPieces) {
    // Two hundred discs leave far more vertices behind than the single disc of the next batch
    // needs. Leftovers drawn by mistake would show as green along y = 20.
    const sf::Image first = batched([](DrawBatch& batch) {
        for (int i = 0; i < 200; ++i)
            batch.circle({static_cast<float>(i % 160), 20.f}, 5.f, sf::Color::Green);
    });
    // Makes sure the first batch did reach this pixel; otherwise finding it black later would
    // prove nothing.
    ASSERT_NE(first.getPixel(80, 20), sf::Color::Black);
    // Must come after the first batch is destroyed, as that is when its storage is free to be
    // taken over.
    const sf::Image later = batched([](DrawBatch& batch) {
        batch.circle({80.f, 90.f}, 5.f, sf::Color::Blue);
    });
    EXPECT_EQ(later.getPixel(80, 20), sf::Color::Black);
    EXPECT_EQ(later.getPixel(80, 90), sf::Color::Blue);
}

// Each piece gets a picture and a batch of its own, so a failure names the kind at fault without
// others covering it.
TEST(DrawBatch, EachPieceMakesThePixelsOfItsOwnDraw) {
    for (const Piece& p : pieces()) {
        const sf::Image direct = picture(p.direct);
        const sf::Image batched = picture([&](sf::RenderTarget& t) {
            DrawBatch batch(t);
            p.batched(batch);
        });
        EXPECT_EQ(differingPixels(direct, batched), 0) << p.name;
        // Two blank pictures would also be equal, so the direct one is compared with the bare
        // ground to catch a piece that falls outside the picture.
        EXPECT_FALSE(samePixels(direct, picture([](sf::RenderTarget&) {}))) << p.name << " draws something";
    }
}

// The list is drawn twice with a white disc between. The second pass starts with the kinds the
// first one started with, so merging pieces across the disc would be seen as a wrong order.
TEST(DrawBatch, OverlappingPiecesKeepTheirOrderAcrossKindsAndDirectDraws) {
    const std::vector<Piece> list = pieces();
    const sf::Image direct = picture([&](sf::RenderTarget& t) {
        for (const Piece& p : list)
            p.direct(t);
        t.draw(OrganicArt::centredCircle({64.f, 50.f}, 6.f, sf::Color::White));
        for (const Piece& p : list)
            p.direct(t);
    });
    const sf::Image batched = picture([&](sf::RenderTarget& t) {
        DrawBatch batch(t);
        for (const Piece& p : list)
            p.batched(batch);
        // Drawn straight onto the target between two batched runs.
        batch.direct().draw(OrganicArt::centredCircle({64.f, 50.f}, 6.f, sf::Color::White));
        for (const Piece& p : list)
            p.batched(batch);
    });
    EXPECT_EQ(differingPixels(direct, batched), 0);

    // Nothing is drawn before the batch goes out, and it goes out once.
    const sf::Image pending = picture([&](sf::RenderTarget& t) {
        // The first piece is translucent, which catches both mistakes: drawn too early it is wiped
        // by the clear, and drawn twice it blends with itself and comes out stronger.
        DrawBatch batch(t);
        list[0].batched(batch);
        t.clear(sf::Color(30, 0, 30)); // wipes the target, not the batch
    });
    EXPECT_EQ(differingPixels(pending, picture(list[0].direct)), 0);
}

// Convex one-coloured fills go in as fans from a corner. Discs of every size up to a few pixels at many
// sub-pixel places, a few with rims, pixel and half-pixel squares whose edges
// run through pixel centres, turned, concave and twice-winding shapes, larger
// discs and rectangles and short bands: the pixels of each drawn on its own,
// under the target's own view and under a zoomed one (where a unit is no
// pixel), and on a multisampled target like the game's playfield.
TEST(DrawBatch, OneColouredFillsMakeThePixelsOfTheirOwnDraws) {
    const sf::Color background(30, 0, 30);
    // The shapes built here are locals, gone before the batch is destroyed by the caller, so the
    // batch has to take their geometry during the call.
    const auto pieces = [](DrawBatch& batch) {
        const float radii[] = {0.2f, 0.45f, 0.6f, 0.9f, 1.44f, 2.1f, 3.6f, 4.9f};
        // Fractions of a pixel added to whole places: (0.5, 0.5) is a pixel centre, (0, 0) a pixel
        // corner, and the rest fall between.
        const sf::Vector2f offsets[] = {
            {0.5f, 0.5f}, {0.f, 0.f}, {0.25f, 0.75f}, {0.37f, 0.91f}, {0.5f, 0.f}};
        float x = 4.f;
        float y = 4.f;
        // Three point counts, eight radii and five offsets make 120 discs, set 12 apart in rows of
        // 13, from x = 4 to 148. The steps are whole pixels, so the place within a pixel comes
        // from the offset alone.
        for (const std::size_t points : {30u, 5u, 3u}) {
            for (const float radius : radii) {
                for (const sf::Vector2f& offset : offsets) {
                    batch.circle({x + offset.x, y + offset.y}, radius, {240, 245, 255, 220}, points);
                    x += 12.f;
                    if (x > 150.f) {
                        x = 4.f;
                        y += 11.f;
                    }
                }
            }
        }
        batch.outlinedCircle({20.3f, 100.6f}, 1.4f, {20, 20, 30, 255}, 1.f, {255, 200, 100}, 30);
        // The inward rim covers the outer 0.8 of the radius and leaves a fill of about 1.7 showing
        // inside it.
        batch.outlinedCircle({30.5f, 100.5f}, 2.5f, {180, 220, 200, 30}, -0.8f, {220, 255, 240, 90}, 30);
        // The first rectangle has its edges on pixel borders, the second through pixel centres,
        // from 46.5 to 49.5. There the tie rule decides which pixels are lit, so the triangles
        // must have exactly matching edges.
        for (const sf::Vector2f& corner : {sf::Vector2f(40.f, 98.f), sf::Vector2f(46.5f, 98.5f)}) {
            sf::RectangleShape square({3.f, 2.f});
            square.setPosition(corner);
            square.setFillColor({200, 80, 120});
            batch.shape(square);
        }
        sf::RectangleShape turned({5.f, 2.f});
        turned.setOrigin(2.5f, 1.f);
        turned.setPosition(60.2f, 100.3f);
        turned.setRotation(33.f);
        turned.setFillColor({160, 160, 170, 200});
        batch.shape(turned);
        sf::ConvexShape notch(5); // concave: its fan overlaps itself
        notch.setPoint(0, {0.f, 0.f});
        notch.setPoint(1, {6.f, 0.f});
        notch.setPoint(2, {1.f, 1.5f});
        notch.setPoint(3, {6.f, 5.f});
        notch.setPoint(4, {0.f, 5.f});
        notch.setPosition(70.4f, 97.7f);
        notch.setFillColor({90, 200, 255, 150});
        batch.shape(notch);
        sf::ConvexShape star(12); // concave, with more points than rows
        for (std::size_t i = 0; i < 12; ++i) {
            // Steps of 30 degrees with the reach going 2.6, 0.9, 2.6 and so on: six arms with a
            // dent between each two.
            const float angle = 0.5235988f * static_cast<float>(i);
            const float reach = i % 2 == 0 ? 2.6f : 0.9f;
            star.setPoint(i, {reach * std::cos(angle), reach * std::sin(angle)});
        }
        star.setPosition(110.3f, 100.6f);
        star.setFillColor({255, 255, 120, 210});
        batch.shape(star);
        // A pentagram turns one way at every corner but winds twice: its
        // middle is drawn twice.
        const auto pentagram = [&](float reach, sf::Vector2f at) {
            sf::ConvexShape star5(5);
            for (std::size_t i = 0; i < 5; ++i) {
                // Each step is 144 degrees, so five of them make 720, two whole turns. A check
                // that only looks at the direction of the corners would take this for a convex
                // shape.
                const float angle = 2.5132742f * static_cast<float>(i);
                star5.setPoint(i, {reach * std::sin(angle), -reach * std::cos(angle)});
            }
            star5.setPosition(at);
            star5.setFillColor({255, 120, 255, 150});
            batch.shape(star5);
        };
        pentagram(0.95f, {120.5f, 100.5f});
        // Larger one-coloured fills: convex ones as fans from a corner, the
        // rest about their centre.
        batch.circle({130.37f, 100.61f}, 9.3f, {120, 255, 160, 140}, 30);
        batch.circle({146.5f, 100.5f}, 8.f, {255, 160, 40, 120}, 7);
        sf::RectangleShape wide({21.f, 9.f});
        wide.setPosition(2.5f, 108.5f);
        wide.setFillColor({40, 180, 60, 160});
        batch.shape(wide);
        // The same object is changed and passed again. The first call's rectangle must keep its
        // old place, so the batch cannot hold on to the shape. The new origin is its middle, 21 /
        // 2 and 9 / 2.
        wide.setOrigin(10.5f, 4.5f);
        wide.setPosition(40.2f, 111.7f);
        wide.setRotation(-21.f);
        batch.shape(wide);
        pentagram(9.f, {70.3f, 110.2f});
        batch.outlinedCircle({95.6f, 110.1f}, 7.2f, {180, 220, 200, 30}, 1.f, {220, 255, 240, 90}, 30);
        batch.thickLine({82.2f, 100.1f}, {88.9f, 103.4f}, {255, 80, 60, 180}, 1.2f);
        // With thickness 1 about y = 100.5 the band runs from 100 to 101 and fills one row of
        // pixels exactly.
        batch.thickLine({92.f, 100.5f}, {99.f, 100.5f}, {80, 255, 60, 180}, 1.f);
    };
    // At 0.25 the view is 40 by 30 units, x from 40 to 80 and y from 35 to 65, with four pixels to
    // a unit. A piece outside that part is checked at zoom 1 only.
    for (const float zoom : {1.f, 0.25f}) {
        SCOPED_TRACE(zoom);
        // Rendering both modes through one function keeps view, ground and size equal; the switch
        // goes back off once renderImage has returned and the batch is gone.
        const auto drawn = [&](bool oneByOne) {
            DrawBatch::setOneByOneForTest(oneByOne);
            const sf::Image image = renderImage(
                160, 120,
                [&](sf::RenderTarget& t) {
                    sf::View view = t.getDefaultView();
                    view.zoom(zoom);
                    view.setCenter(60.f, 50.f);
                    // Undoes the shifted centre, so one unit is one pixel and the fixed pixel
                    // places checked below hold.
                    if (zoom == 1.f)
                        view = t.getDefaultView();
                    t.setView(view);
                    DrawBatch batch(t);
                    pieces(batch);
                },
                background);
            DrawBatch::setOneByOneForTest(false);
            return image;
        };
        const sf::Image got = drawn(false);
        const sf::Image want = drawn(true);
        EXPECT_EQ(differingPixels(got, want), 0);
        // The first disc has radius 0.2 at (4.5, 4.5), so it spans 4.3 to 4.7 and cannot touch the
        // neighbouring pixel.
        if (zoom == 1.f) {
            // The smallest disc on a pixel centre lights that one pixel.
            EXPECT_NE(got.getPixel(4, 4), background);
            EXPECT_EQ(got.getPixel(5, 4), background);
        }
    }

    // On a multisampled target a pixel takes its colour from several points.
    const auto multisampled = [&](bool oneByOne) {
        DrawBatch::setOneByOneForTest(oneByOne);
        sf::RenderTexture texture;
        sf::ContextSettings settings;
        // Coverage is then sampled at more than the pixel centre, so a fill that matches only at
        // centres would differ along its edges.
        settings.antialiasingLevel = 4;
        EXPECT_TRUE(texture.create(160, 120, settings));
        texture.clear(background);
        {
            // The inner scope destroys the batch, and so draws it, before display() and the copy
            // below.
            DrawBatch batch(texture);
            pieces(batch);
        }
        // SFML wants display() after the last draw and before the texture is read.
        texture.display();
        DrawBatch::setOneByOneForTest(false);
        return texture.getTexture().copyToImage();
    };
    EXPECT_EQ(differingPixels(multisampled(false), multisampled(true)), 0) << "multisampled";
}
