/*
 * Turns shapes, circles, fans, quads and lines into plain vertices in target coordinates and
 * gathers them in one run, so that many pieces share a draw call. A piece's points go into scratch
 * vectors, are placed by a transform, and end up in run_ as triangles or line pairs. Before
 * appending, a piece calls use() with its vertex count, which sends the old run out when the new
 * piece cannot join it. The scratch vectors hold data for the piece in hand and are overwritten by
 * later pieces. Finished batches leave their vertex memory in a per-thread store.
 */
#include "services/DrawBatch.h"

#include "services/OrganicArt.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Transformable.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// One flag for the whole program, unlike the per-thread stores below, so switching it affects
// batches on every thread.
bool oneByOne = false; // the test seam: every piece is its own draw

// Vertex storage of finished batches, with its capacity, for the next ones
// (drawing happens on one thread; each thread keeps its own).
thread_local std::vector<std::vector<sf::Vertex>> spareStorage;
// Room for four batches alive at once on a thread; the storage of a further one is simply freed
// when it ends.
const std::size_t kSpareStorage = 4;

// sf::CircleShape::getPoint's unit directions for one point count, to the
// bit: the first point on top, going clockwise on the screen. A circle of
// radius r puts its point i at r + r (cos, sin) of them.
struct CircleTable {
    std::size_t points = 0;
    std::vector<sf::Vector2f> directions; // (cos, sin) of each point's angle
};
// Holds the table of one point count at a time; asking for another count recomputes it in place.
thread_local CircleTable circleTable;

// The reference stays good until the next call on this thread with a different count, which
// rewrites the same vector. Callers have already turned away counts below 3, so the division by
// points is never by zero.
const std::vector<sf::Vector2f>& circleDirections(std::size_t points) {
    CircleTable& table = circleTable;
    if (table.points != points) {
        static const float pi = 3.141592654f;
        table.directions.resize(points);
        for (std::size_t i = 0; i < points; ++i) {
            // With 30 points, i = 0 gives -pi/2 and so about (0, -1), which is up because y grows
            // downward. The order of the float operations matters for matching SFML to the last
            // bit.
            const float angle = static_cast<float>(i * 2) * pi / static_cast<float>(points) - pi / 2;
            table.directions[i] = {std::cos(angle), std::sin(angle)};
        }
        table.points = points;
    }
    return table.directions;
}

// SFML's outward normal of the edge p1 -> p2.
sf::Vector2f edgeNormal(sf::Vector2f p1, sf::Vector2f p2) {
    // The edge (0,0) to (10,0) gives (0,10), then (0,1) once scaled. Which side this lands on
    // depends on the winding, so appendOutline turns it away from the centre where needed.
    sf::Vector2f n(p1.y - p2.y, p2.x - p1.x);
    const float length = std::sqrt(n.x * n.x + n.y * n.y);
    // Two equal points give a zero vector, which is left as it is instead of becoming
    // not-a-number.
    if (length != 0.f)
        n /= length;
    return n;
}

// A quad with one colour per corner as the triangles (tl, tr, br) and
// (tl, br, bl).
std::array<sf::Vertex, 6> quadTriangles(sf::Vector2f topLeft, sf::Vector2f size, sf::Color tl, sf::Color tr,
                                        sf::Color br, sf::Color bl) {
    const sf::Vector2f b(topLeft.x + size.x, topLeft.y);
    const sf::Vector2f c(topLeft.x + size.x, topLeft.y + size.y);
    const sf::Vector2f d(topLeft.x, topLeft.y + size.y);
    // Both triangles share the diagonal from top left to bottom right, so corner colours blend
    // along that same diagonal in batched and one-by-one drawing.
    return {sf::Vertex(topLeft, tl), sf::Vertex(b, tr), sf::Vertex(c, br),
            sf::Vertex(topLeft, tl), sf::Vertex(c, br), sf::Vertex(d, bl)};
}

} // namespace

DrawBatch::DrawBatch(sf::RenderTarget& target) : target_(target) {
    if (!spareStorage.empty()) {
        // Taking over a spare vector brings its capacity along; clearing it drops the vertices but
        // keeps the memory.
        run_ = std::move(spareStorage.back());
        spareStorage.pop_back();
        run_.clear();
    }
}

DrawBatch::~DrawBatch() {
    // The last run is drawn here, so the target must outlive the batch. This has to come before
    // run_ is moved away.
    flush();
    if (spareStorage.size() < kSpareStorage)
        spareStorage.push_back(std::move(run_));
}

void DrawBatch::setOneByOneForTest(bool on) {
    oneByOne = on;
}

void DrawBatch::shape(const sf::Shape& s) {
    const std::size_t count = s.getPointCount();
    // Fewer than three points enclose no area. The test stands before the one-by-one branch, so
    // both modes skip the same shapes.
    if (count < 3)
        return;
    if (oneByOne) {
        direct().draw(s);
        return;
    }
    points_.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        points_[i] = s.getPoint(i);
    const sf::Transform& tf = s.getTransform();
    const float thickness = s.getOutlineThickness();
    // The fill takes at most 3 vertices per point. The outline strip has 2 * count + 2 points,
    // hence 2 * count triangles or 6 * count vertices, which makes 9 * count together: 36 for a
    // rectangle with an outline.
    use(sf::Triangles, thickness == 0.f ? 3 * count : 9 * count);
    // The centre comes back in local coordinates, because appendOutline works on the local points
    // and places them afterwards.
    const sf::Vector2f centre = appendFill(count, tf, s.getFillColor());
    if (thickness != 0.f)
        appendOutline(count, tf, centre, thickness, s.getOutlineColor());
}

void DrawBatch::circle(sf::Vector2f centre, float radius, sf::Color fill, std::size_t points) {
    // With thickness 0 no outline is made, so the white passed here is not seen.
    outlinedCircle(centre, radius, fill, 0.f, sf::Color::White, points);
}

void DrawBatch::outlinedCircle(sf::Vector2f centre, float radius, sf::Color fill, float outlineThickness,
                               sf::Color outlineColor, std::size_t points) {
    if (points < 3)
        return;
    if (oneByOne) {
        sf::CircleShape disc(radius, points);
        disc.setOrigin(radius, radius);
        disc.setPosition(centre);
        disc.setFillColor(fill);
        disc.setOutlineThickness(outlineThickness);
        disc.setOutlineColor(outlineColor);
        direct().draw(disc);
        return;
    }
    circlePoints(radius, points);
    // Stands in for the shape's own origin and position. It must live as long as tf, which is a
    // reference into it.
    sf::Transformable placing;
    placing.setOrigin(radius, radius);
    placing.setPosition(centre);
    const sf::Transform& tf = placing.getTransform();
    use(sf::Triangles, outlineThickness == 0.f ? 3 * points : 9 * points);
    const sf::Vector2f middle = appendFill(points, tf, fill);
    if (outlineThickness != 0.f)
        appendOutline(points, tf, middle, outlineThickness, outlineColor);
}

void DrawBatch::circlePoints(float radius, std::size_t count) {
    const std::vector<sf::Vector2f>& directions = circleDirections(count);
    points_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float x = directions[i].x * radius;
        const float y = directions[i].y * radius;
        // The circle sits in a box from 0 to 2 * radius: with radius 10 the top point is (10, 0).
        // The origin (radius, radius) set by the caller then brings its middle onto the wanted
        // centre.
        points_[i] = {radius + x, radius + y};
    }
}

// Needs points_ filled with count points, at least one, and room already made through use().
// Leaves the placed points in placed_, where convexOnce reads them.
sf::Vector2f DrawBatch::appendFill(std::size_t count, const sf::Transform& tf, sf::Color fill) {
    sf::Vector2f lo = points_[0];
    sf::Vector2f hi = lo;
    for (std::size_t i = 0; i < count; ++i) {
        lo.x = std::min(lo.x, points_[i].x);
        lo.y = std::min(lo.y, points_[i].y);
        hi.x = std::max(hi.x, points_[i].x);
        hi.y = std::max(hi.y, points_[i].y);
    }
    // The middle of the bounding box, not the average of the points; the outline must use the same
    // centre to tell outward from inward.
    const sf::Vector2f centre(lo.x + (hi.x - lo.x) / 2.f, lo.y + (hi.y - lo.y) / 2.f);
    const sf::Vector2f c = tf.transformPoint(centre);
    placed_.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        placed_[i] = tf.transformPoint(points_[i]);
    // Four corners of a rectangle pass the test and give 2 triangles, 6 vertices, instead of the 4
    // triangles and 12 vertices of the fan around the centre.
    if (convexOnce(count, c)) {
        // One colour over a convex polygon: the fan from its first corner
        // covers the same pixel centres once each, in two triangles fewer.
        for (std::size_t i = 1; i + 1 < count; ++i) {
            append(placed_[0], fill);
            append(placed_[i], fill);
            append(placed_[i + 1], fill);
        }
        return centre;
    }
    // One triangle per edge; after the last point the index wraps to 0 to close the polygon.
    for (std::size_t i = 0; i < count; ++i) {
        append(c, fill);
        append(placed_[i], fill);
        append(placed_[i + 1 < count ? i + 1 : 0], fill);
    }
    return centre;
}

// Walks the corners a, b, d with wrap-around. A false answer costs just the extra triangles of the
// centre fan, so doubtful cases, such as three points in a row on a straight line, are answered
// with false.
bool DrawBatch::convexOnce(std::size_t count, sf::Vector2f c) const {
    float turn = 0.f;
    int upDownSwitches = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const sf::Vector2f a = placed_[i];
        const sf::Vector2f b = placed_[i + 1 < count ? i + 1 : 0];
        const sf::Vector2f d = placed_[i + 2 < count ? i + 2 : i + 2 - count];
        // The sign of cross tells which way the path turns at b; the sign of side tells on which
        // side of the edge a to b the centre lies. For the square (0,0), (10,0), (10,10), (0,10)
        // the first edge gives 100 and 50, so both agree.
        const float cross = (b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x);
        const float side = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (cross == 0.f || (turn != 0.f && (cross > 0.f) != (turn > 0.f)) || side == 0.f ||
            (side > 0.f) != (cross > 0.f))
            return false;
        turn = cross;
        upDownSwitches += (b.y - a.y < 0.f) != (d.y - b.y < 0.f) ? 1 : 0;
    }
    // A path that goes round once changes between upward and downward travel exactly twice. A
    // five-pointed star drawn in one stroke also turns one way around its centre, but goes round
    // twice and changes four times, so it is refused here.
    return upDownSwitches == 2;
}

// Expects points_ and centre in local coordinates and the outline's room already counted by the
// caller. Coming after appendFill, its triangles lie over the fill.
void DrawBatch::appendOutline(std::size_t count, const sf::Transform& tf, sf::Vector2f centre,
                              float thickness, sf::Color color) {
    strip_.resize(2 * count + 2);
    for (std::size_t i = 0; i < count; ++i) {
        // Adding count before subtracting 1 keeps the unsigned index from wrapping below zero at i
        // = 0.
        const sf::Vector2f p0 = points_[(i + count - 1) % count];
        const sf::Vector2f p1 = points_[i];
        const sf::Vector2f p2 = points_[(i + 1) % count];
        sf::Vector2f n1 = edgeNormal(p0, p1);
        sf::Vector2f n2 = edgeNormal(p1, p2);
        const sf::Vector2f toCentre = centre - p1;
        if (n1.x * toCentre.x + n1.y * toCentre.y > 0.f)
            n1 = -n1;
        if (n2.x * toCentre.x + n2.y * toCentre.y > 0.f)
            n2 = -n2;
        // Scales the sum of the two normals so that both edges move out by the full thickness. At
        // a square corner with normals (-1,0) and (0,-1) the factor is 1 and the sum (-1,-1), so
        // thickness 2 moves the corner (0,0) to (-2,-2). A negative thickness goes inward.
        const float factor = 1.f + (n1.x * n2.x + n1.y * n2.y);
        const sf::Vector2f normal = (n1 + n2) / factor;
        strip_[2 * i] = p1;
        strip_[2 * i + 1] = p1 + normal * thickness;
    }
    // The first pair is repeated to close the ring, before the points are placed, so that it is
    // transformed along with the others.
    strip_[2 * count] = strip_[0];
    strip_[2 * count + 1] = strip_[1];
    // The strip's points placed once, then taken three by three.
    for (sf::Vector2f& p : strip_)
        p = tf.transformPoint(p);
    // Every three neighbouring strip points form a triangle, which turns the strip into separate
    // triangles that can share a run with other pieces.
    for (std::size_t j = 0; j + 2 < strip_.size(); ++j) {
        append(strip_[j], color);
        append(strip_[j + 1], color);
        append(strip_[j + 2], color);
    }
}

void DrawBatch::vertices(const sf::VertexArray& array) {
    if (oneByOne) {
        direct().draw(array);
        return;
    }
    const std::size_t count = array.getVertexCount();
    switch (array.getPrimitiveType()) {
    case sf::TriangleFan:
        // The check for an empty array comes first because taking the address of array[0] needs a
        // vertex to exist.
        if (count > 0)
            appendFan(&array[0], count);
        break;
    case sf::Triangles:
        // Leftover vertices that make no whole triangle are dropped, as 8 become 6. Kept in a
        // shared run, they would shift the grouping of everything after them.
        use(sf::Triangles, count - count % 3);
        for (std::size_t i = 0; i + 2 < count; i += 3) {
            run_.push_back(array[i]);
            run_.push_back(array[i + 1]);
            run_.push_back(array[i + 2]);
        }
        break;
    case sf::Lines:
        use(sf::Lines, count - count % 2);
        for (std::size_t i = 0; i + 1 < count; i += 2) {
            run_.push_back(array[i]);
            run_.push_back(array[i + 1]);
        }
        break;
    case sf::LineStrip:
        // Each inner point is written twice, as the end of one segment and the start of the next:
        // 5 points give 4 segments, 8 vertices. The test keeps count - 1 from wrapping on an empty
        // array.
        use(sf::Lines, count > 1 ? 2 * (count - 1) : 0);
        for (std::size_t i = 0; i + 1 < count; ++i) {
            run_.push_back(array[i]);
            run_.push_back(array[i + 1]);
        }
        break;
    default:
        // Any other kind goes out on its own, in its place.
        direct().draw(array);
        break;
    }
}

void DrawBatch::gradBlob(sf::Vector2f centre, float radiusX, float radiusY, int segments, sf::Color core,
                         sf::Color edgeA, sf::Color edgeB, float rotationDeg, float wobble) {
    if (oneByOne) {
        OrganicArt::drawGradBlob(direct(), centre, radiusX, radiusY, segments, core, edgeA, edgeB,
                                 rotationDeg, wobble);
        return;
    }
    // The builder appends to the vector, so the previous blob has to be cleared out first.
    fan_.clear();
    OrganicArt::appendGradBlobFan(fan_, centre, radiusX, radiusY, segments, core, edgeA, edgeB, rotationDeg,
                                  wobble);
    appendFan(fan_.data(), fan_.size());
}

// A fan of 5 vertices becomes 3 triangles, 9 vertices; with fewer than 3 nothing is added. The fan
// must not lie inside run_, whose memory can move while it grows.
void DrawBatch::appendFan(const sf::Vertex* fan, std::size_t count) {
    use(sf::Triangles, count > 2 ? 3 * (count - 2) : 0);
    for (std::size_t i = 1; i + 1 < count; ++i) {
        run_.push_back(fan[0]);
        run_.push_back(fan[i]);
        run_.push_back(fan[i + 1]);
    }
}

void DrawBatch::gradientQuad(sf::Vector2f topLeft, sf::Vector2f size, sf::Color tl, sf::Color tr,
                             sf::Color br, sf::Color bl) {
    const std::array<sf::Vertex, 6> triangles = quadTriangles(topLeft, size, tl, tr, br, bl);
    if (oneByOne) {
        direct().draw(triangles.data(), triangles.size(), sf::Triangles);
        return;
    }
    use(sf::Triangles, triangles.size());
    run_.insert(run_.end(), triangles.begin(), triangles.end());
}

void DrawBatch::opaqueGradientQuad(sf::Vector2f topLeft, sf::Vector2f size, sf::Color tl, sf::Color tr,
                                   sf::Color br, sf::Color bl) {
    const std::array<sf::Vertex, 6> triangles = quadTriangles(topLeft, size, tl, tr, br, bl);
    opaqueTriangles(triangles.data(), triangles.size());
}

void DrawBatch::opaqueTriangles(const sf::Vertex* vertices, std::size_t count) {
    // Cut before the opacity test, so a leftover vertex that is not drawn cannot influence the
    // blending.
    count -= count % 3;
    if (count == 0)
        return;
    if (oneByOne) {
        direct().draw(vertices, count, sf::Triangles);
        return;
    }
    const bool opaque =
        std::all_of(vertices, vertices + count, [](const sf::Vertex& v) { return v.color.a == 255; });
    // A fully opaque source replaces what is under it either way, so blending can be left out. A
    // change of blending ends the run, so mixing opaque and translucent pieces in turn costs extra
    // draw calls.
    use(sf::Triangles, count, opaque ? sf::BlendNone : sf::BlendAlpha);
    run_.insert(run_.end(), vertices, vertices + count);
}

void DrawBatch::line(sf::Vector2f a, sf::Color ca, sf::Vector2f b, sf::Color cb) {
    if (oneByOne) {
        const sf::Vertex ends[2] = {{a, ca}, {b, cb}};
        direct().draw(ends, 2, sf::Lines);
        return;
    }
    use(sf::Lines, 2);
    append(a, ca);
    append(b, cb);
}

void DrawBatch::thickLine(sf::Vector2f a, sf::Vector2f b, sf::Color color, float thickness) {
    if (oneByOne) {
        sf::RectangleShape band;
        if (OrganicArt::lineBand(a, b, color, thickness, band))
            direct().draw(band);
        return;
    }
    // The band's rectangle and placing without building the shape.
    sf::Vector2f size;
    sf::Transformable placing;
    // A line too short to have a direction adds nothing and leaves the current run untouched.
    if (!OrganicArt::placeLineBand(a, b, thickness, size, placing))
        return;
    points_.resize(4);
    points_[0] = {0.f, 0.f};
    points_[1] = {size.x, 0.f};
    points_[2] = {size.x, size.y};
    points_[3] = {0.f, size.y};
    // Asks for the most a four-point fill can need; a convex band then uses 6 of the 12.
    use(sf::Triangles, 12);
    appendFill(4, placing.getTransform(), color);
}

// Draw on the returned target before batching more: pieces added in between would still be waiting
// and would land on top.
sf::RenderTarget& DrawBatch::direct() {
    flush();
    return target_;
}

void DrawBatch::flush() {
    // The render states carry just the blending, with no transform or texture, which is why
    // vertices are placed before they enter the run.
    if (!run_.empty())
        target_.draw(run_.data(), run_.size(), type_, sf::RenderStates(blend_));
    run_.clear();
}

// Call before appending, with a count no smaller than what follows. With 900 vertices waiting, a
// piece of 270 sends them out first; a piece above the limit on its own still goes out whole.
void DrawBatch::use(sf::PrimitiveType type, std::size_t count, const sf::BlendMode& blend) {
    if (type_ != type || blend_ != blend || run_.size() + count > kMaxDrawVertices)
        flush();
    // Set after the flush, since the old run must be drawn with its own type and blending.
    type_ = type;
    blend_ = blend;
}
