#pragma once

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <vector>

// Stateless helpers for the soft, creature-like shapes of rocks, saucers,
// invaders, walkers and visitors. Each draw function draws one shape at once
// with default render states and keeps nothing between calls. Positions are
// playfield pixels, angles degrees.
//
// The shape builders below the draw functions return what the draw function
// draws, so a caller (or a test) can examine the vertices.
namespace OrganicArt {

// builders

// Triangle fan of segments + 2 vertices: the centre in the core colour, then
// the rim going once around (the last vertex repeats the first rim point).
// The rim is pushed in and out by `wobble` in segments / 4 lobes, and its
// colour swings twice from edgeA to edgeB and back per turn. Fewer than one
// segment gives an empty fan.
sf::VertexArray gradBlobFan(sf::Vector2f centre, float radiusX, float radiusY, int segments, sf::Color core,
                            sf::Color edgeA, sf::Color edgeB, float rotationDeg, float wobble);
// The same fan's vertices appended to `fan` (for a caller that keeps its
// storage from one fan to the next).
void appendGradBlobFan(std::vector<sf::Vertex>& fan, sf::Vector2f centre, float radiusX, float radiusY,
                       int segments, sf::Color core, sf::Color edgeA, sf::Color edgeB, float rotationDeg,
                       float wobble);
// Triangle fan of points + 2 vertices: the position in the centre colour, the
// points turned by the rotation and moved to the position, then the first
// point again. Fewer than 3 points give an empty fan.
sf::VertexArray gradPolyFan(const std::vector<sf::Vector2f>& points, sf::Vector2f position, float rotationDeg,
                            sf::Color centreColor, sf::Color pointColor);
// Triangle fan of 6 vertices: the centre, the four corners of a width x height
// rectangle turned about the centre (top left, top right, bottom right, bottom
// left), then the top-left corner again.
sf::VertexArray techPanelFan(sf::Vector2f centre, float width, float height, float rotationDeg,
                             sf::Color cornerColor, sf::Color centreColor);
// A band `thickness` wide centred on start..end with square ends flush with
// both points. False (and `band` untouched) when the points are closer than
// 0.01 pixels.
[[nodiscard]] bool lineBand(sf::Vector2f start, sf::Vector2f end, sf::Color color, float thickness,
                            sf::RectangleShape& band);
// The same band as its rectangle's size (length x thickness) and its placing
// (origin, position, rotation) set on `placing`, for a caller that makes the
// rectangle's triangles itself. False (nothing set) as for lineBand.
[[nodiscard]] bool placeLineBand(sf::Vector2f start, sf::Vector2f end, float thickness, sf::Vector2f& size,
                                 sf::Transformable& placing);
// A 30-point circle of the radius whose origin is its centre, placed on the
// centre and filled.
sf::CircleShape centredCircle(sf::Vector2f centre, float radius, sf::Color fill);
// One filled circle of an eye: where, how big, what colour.
struct EyeDisc {
    sf::Vector2f centre;
    float radius = 0.f;
    sf::Color fill;
};
// Eyeball, pupil and glint, in drawing order.
std::array<EyeDisc, 3> eyeDiscs(sf::Vector2f centre, float radius, sf::Color glint);
// The same, each a 30-point circle whose origin is its centre.
std::array<sf::CircleShape, 3> eyeCircles(sf::Vector2f centre, float radius, sf::Color glint);

// drawing

inline void drawGradBlob(sf::RenderTarget& target, sf::Vector2f centre, float radiusX, float radiusY,
                         int segments, sf::Color core, sf::Color edgeA, sf::Color edgeB, float rotationDeg,
                         float wobble) {
    const sf::VertexArray fan =
        gradBlobFan(centre, radiusX, radiusY, segments, core, edgeA, edgeB, rotationDeg, wobble);
    if (fan.getVertexCount() > 0)
        target.draw(fan);
}

inline void drawGradPoly(sf::RenderTarget& target, const std::vector<sf::Vector2f>& points,
                         sf::Vector2f position, float rotationDeg, sf::Color centreColor,
                         sf::Color pointColor) {
    const sf::VertexArray fan = gradPolyFan(points, position, rotationDeg, centreColor, pointColor);
    if (fan.getVertexCount() > 0)
        target.draw(fan);
}

inline void drawTechPanel(sf::RenderTarget& target, sf::Vector2f centre, float width, float height,
                          float rotationDeg, sf::Color cornerColor, sf::Color centreColor) {
    target.draw(techPanelFan(centre, width, height, rotationDeg, cornerColor, centreColor));
}

inline void drawLine(sf::RenderTarget& target, sf::Vector2f start, sf::Vector2f end, sf::Color color,
                     float thickness) {
    sf::RectangleShape band;
    if (lineBand(start, end, color, thickness, band))
        target.draw(band);
}

inline void drawEye(sf::RenderTarget& target, sf::Vector2f centre, float radius, sf::Color glint) {
    for (const sf::CircleShape& circle : eyeCircles(centre, radius, glint))
        target.draw(circle);
}

} // namespace OrganicArt
