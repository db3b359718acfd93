/*
 * Computes the geometry of soft blobs, polygons, panels, line bands and eyes from plain numbers,
 * keeping no state between calls. The fans start with a centre vertex and repeat their first rim
 * point at the end, which closes them. Variants share one calculation: both blob functions run the
 * same template, lineBand builds on placeLineBand, and eyeCircles on eyeDiscs. DrawBatch uses the
 * forms without an SFML shape for batching and the others for one-by-one drawing, so the shared
 * calculations keep both pictures alike.
 */
#include "services/OrganicArt.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMinLineLength = 0.01f; // px; shorter lines draw nothing
// The same count as the default of DrawBatch::circle; the two have to agree for a batched circle
// to match centredCircle.
constexpr unsigned kCirclePoints = 30;

float toRadians(float degrees) {
    return degrees * kPi / 180.f;
}

// Channel a + t (b - a), cut toward zero.
sf::Uint8 mixChannel(sf::Uint8 a, sf::Uint8 b, float t) {
    // With t from 0 to 1 the result stays between a and b and so fits the channel: 100 and 201 at
    // t = 0.5 give 150.5, stored as 150.
    const float value = static_cast<float>(a) + t * (static_cast<float>(b) - static_cast<float>(a));
    return static_cast<sf::Uint8>(static_cast<int>(value));
}

// Takes the cosine and sine instead of the angle, so a caller computes them once for all its
// points. A quarter turn takes (1,0) to (0,1), clockwise on a screen whose y grows downward.
sf::Vector2f rotated(sf::Vector2f p, float c, float s) {
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

} // namespace

namespace OrganicArt {

sf::CircleShape centredCircle(sf::Vector2f centre, float radius, sf::Color fill) {
    sf::CircleShape circle(radius, kCirclePoints);
    // Moves the reference point from the corner of the circle's box to its middle, so that the
    // position is the centre.
    circle.setOrigin(radius, radius);
    circle.setPosition(centre);
    circle.setFillColor(fill);
    return circle;
}

namespace {

// The fan of gradBlobFan, vertex by vertex into `append`.
template <class Append>
void buildGradBlobFan(Append&& append, sf::Vector2f centre, float radiusX, float radiusY, int segments,
                      sf::Color core, sf::Color edgeA, sf::Color edgeB, float rotationDeg, float wobble) {
    // Also keeps the division by segments below from dividing by zero; the caller gets no vertices
    // at all.
    if (segments < 1)
        return;
    const float rot = toRadians(rotationDeg);
    // A whole number of waves, so the wobble meets itself after a full turn: 24 segments give 6.
    // Below 4 segments it is 0 and the wobble scales the whole rim evenly.
    const int lobes = segments / 4;
    append(sf::Vertex(centre, core));
    // One rim point more than there are segments: 24 segments give 25 rim points and, with the
    // centre, 26 vertices.
    for (int i = 1; i <= segments + 1; ++i) {
        // The rotation shifts where the rim starts and, through the term below, where the bulges
        // sit. The ellipse itself keeps its axes along x and y, because the radii are applied to x
        // and y directly.
        const float theta = static_cast<float>(i - 1) / static_cast<float>(segments) * 2.f * kPi + rot;
        const float f = 1.f + wobble * std::sin(static_cast<float>(lobes) * theta + 3.f * rot);
        const sf::Vector2f pos(centre.x + radiusX * std::cos(theta) * f,
                               centre.y + radiusY * std::sin(theta) * f);
        // Runs between 0 and 1 twice around the rim: edgeB is reached at 45 and 225 degrees, edgeA
        // at 135 and 315.
        const float t = 0.5f + 0.5f * std::sin(2.f * theta);
        const sf::Color color(mixChannel(edgeA.r, edgeB.r, t), mixChannel(edgeA.g, edgeB.g, t),
                              mixChannel(edgeA.b, edgeB.b, t), mixChannel(edgeA.a, edgeB.a, t));
        append(sf::Vertex(pos, color));
    }
}

} // namespace

sf::VertexArray gradBlobFan(sf::Vector2f centre, float radiusX, float radiusY, int segments, sf::Color core,
                            sf::Color edgeA, sf::Color edgeB, float rotationDeg, float wobble) {
    sf::VertexArray fan(sf::TriangleFan);
    buildGradBlobFan([&fan](const sf::Vertex& v) { fan.append(v); }, centre, radiusX, radiusY, segments, core,
                     edgeA, edgeB, rotationDeg, wobble);
    return fan;
}

void appendGradBlobFan(std::vector<sf::Vertex>& fan, sf::Vector2f centre, float radiusX, float radiusY,
                       int segments, sf::Color core, sf::Color edgeA, sf::Color edgeB, float rotationDeg,
                       float wobble) {
    buildGradBlobFan([&fan](const sf::Vertex& v) { fan.push_back(v); }, centre, radiusX, radiusY, segments,
                     core, edgeA, edgeB, rotationDeg, wobble);
}

// The points are offsets from position before rotation. As the triangles all meet at position, the
// outline should be one whose points can be reached from there in a straight line. Fewer than 3
// points give an empty fan; 5 give 7 vertices.
sf::VertexArray gradPolyFan(const std::vector<sf::Vector2f>& points, sf::Vector2f position, float rotationDeg,
                            sf::Color centreColor, sf::Color pointColor) {
    sf::VertexArray fan(sf::TriangleFan);
    if (points.size() < 3)
        return fan;
    const float rot = toRadians(rotationDeg);
    const float c = std::cos(rot);
    const float s = std::sin(rot);
    fan.append(sf::Vertex(position, centreColor));
    for (const sf::Vector2f& p : points)
        fan.append(sf::Vertex(position + rotated(p, c, s), pointColor));
    fan.append(sf::Vertex(position + rotated(points[0], c, s), pointColor));
    return fan;
}

sf::VertexArray techPanelFan(sf::Vector2f centre, float width, float height, float rotationDeg,
                             sf::Color cornerColor, sf::Color centreColor) {
    const float rot = toRadians(rotationDeg);
    const float c = std::cos(rot);
    const float s = std::sin(rot);
    const float hw = width / 2.f;
    const float hh = height / 2.f;
    // Offsets from the centre, in order around the panel, so that neighbours in the array share an
    // edge. The fan has 6 vertices and 4 triangles.
    const sf::Vector2f corners[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    sf::VertexArray fan(sf::TriangleFan);
    fan.append(sf::Vertex(centre, centreColor));
    for (const sf::Vector2f& corner : corners)
        fan.append(sf::Vertex(centre + rotated(corner, c, s), cornerColor));
    fan.append(sf::Vertex(centre + rotated(corners[0], c, s), cornerColor));
    return fan;
}

bool placeLineBand(sf::Vector2f start, sf::Vector2f end, float thickness, sf::Vector2f& size,
                   sf::Transformable& placing) {
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Tested before anything is written, so on false both size and placing are as the caller left
    // them.
    if (length < kMinLineLength)
        return false;
    size = {length, thickness};
    // The origin is the middle of the band's short starting side, so the band turns about start
    // and lies half its thickness to either side of the line. From (0,0) to (0,10) with thickness
    // 2 the size is (10, 2) and the rotation 90 degrees.
    placing.setOrigin(0.f, thickness / 2.f);
    placing.setPosition(start);
    placing.setRotation(std::atan2(dy, dx) * 180.f / kPi);
    return true;
}

bool lineBand(sf::Vector2f start, sf::Vector2f end, sf::Color color, float thickness,
              sf::RectangleShape& band) {
    sf::Vector2f size;
    // The rectangle is itself a Transformable, so it is placed directly; its size and colour are
    // set once the line is known to be long enough.
    if (!placeLineBand(start, end, thickness, size, band))
        return false;
    band.setSize(size);
    band.setFillColor(color);
    return true;
}

// Listed from back to front, so they must be drawn in this order for the smaller discs to show.
// With centre (100,100) and radius 10 the dark disc is at (98,100) with radius 4.5 and the glint
// at (96.5,97.5) with radius 1.8.
std::array<EyeDisc, 3> eyeDiscs(sf::Vector2f centre, float radius, sf::Color glint) {
    return {EyeDisc{centre, radius, sf::Color(240, 245, 255, 220)},
            EyeDisc{centre + sf::Vector2f(-0.2f * radius, 0.f), 0.45f * radius, sf::Color(20, 20, 30, 255)},
            EyeDisc{centre + sf::Vector2f(-0.35f * radius, -0.25f * radius), 0.18f * radius, glint}};
}

std::array<sf::CircleShape, 3> eyeCircles(sf::Vector2f centre, float radius, sf::Color glint) {
    const std::array<EyeDisc, 3> discs = eyeDiscs(centre, radius, glint);
    // Keeps the order of eyeDiscs, so drawing the array from the start layers the eye correctly.
    return {centredCircle(discs[0].centre, discs[0].radius, discs[0].fill),
            centredCircle(discs[1].centre, discs[1].radius, discs[1].fill),
            centredCircle(discs[2].centre, discs[2].radius, discs[2].fill)};
}

} // namespace OrganicArt
