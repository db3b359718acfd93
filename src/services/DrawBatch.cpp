#include "services/DrawBatch.h"

#include "services/OrganicArt.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Transformable.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool oneByOne = false; // the test seam: every piece is its own draw

// Vertex storage of finished batches, with its capacity, for the next ones
// (drawing happens on one thread; each thread keeps its own).
thread_local std::vector<sf::VertexArray> spareStorage;
const std::size_t kSpareStorage = 4;

// SFML's outward normal of the edge p1 -> p2.
sf::Vector2f edgeNormal(sf::Vector2f p1, sf::Vector2f p2) {
    sf::Vector2f n(p1.y - p2.y, p2.x - p1.x);
    const float length = std::sqrt(n.x * n.x + n.y * n.y);
    if (length != 0.f)
        n /= length;
    return n;
}

} // namespace

DrawBatch::DrawBatch(sf::RenderTarget& target) : target_(target) {
    if (!spareStorage.empty()) {
        vertices_ = std::move(spareStorage.back());
        spareStorage.pop_back();
        vertices_.clear();
        vertices_.setPrimitiveType(sf::Triangles);
    }
}

DrawBatch::~DrawBatch() {
    flush();
    if (spareStorage.size() < kSpareStorage)
        spareStorage.push_back(std::move(vertices_));
}

void DrawBatch::setOneByOneForTest(bool on) {
    oneByOne = on;
}

void DrawBatch::shape(const sf::Shape& s) {
    const std::size_t count = s.getPointCount();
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
    const sf::Vector2f centre = appendFill(count, tf, s.getFillColor());

    const float thickness = s.getOutlineThickness();
    if (thickness == 0.f)
        return;
    const sf::Color line = s.getOutlineColor();
    strip_.resize(2 * count + 2);
    for (std::size_t i = 0; i < count; ++i) {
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
        const float factor = 1.f + (n1.x * n2.x + n1.y * n2.y);
        const sf::Vector2f normal = (n1 + n2) / factor;
        strip_[2 * i] = p1;
        strip_[2 * i + 1] = p1 + normal * thickness;
    }
    strip_[2 * count] = strip_[0];
    strip_[2 * count + 1] = strip_[1];
    for (std::size_t j = 0; j + 2 < strip_.size(); ++j)
        for (std::size_t k = j; k < j + 3; ++k)
            vertices_.append({tf.transformPoint(strip_[k]), line});
}

void DrawBatch::circle(sf::Vector2f centre, float radius, sf::Color fill, std::size_t points) {
    if (points < 3)
        return;
    if (oneByOne) {
        sf::CircleShape disc(radius, points);
        disc.setOrigin(radius, radius);
        disc.setPosition(centre);
        disc.setFillColor(fill);
        direct().draw(disc);
        return;
    }
    // sf::CircleShape::getPoint, to the bit: the first point on top, going
    // clockwise on the screen.
    static const float pi = 3.141592654f;
    points_.resize(points);
    for (std::size_t i = 0; i < points; ++i) {
        const float angle = static_cast<float>(i * 2) * pi / static_cast<float>(points) - pi / 2;
        const float x = std::cos(angle) * radius;
        const float y = std::sin(angle) * radius;
        points_[i] = {radius + x, radius + y};
    }
    sf::Transformable placing;
    placing.setOrigin(radius, radius);
    placing.setPosition(centre);
    appendFill(points, placing.getTransform(), fill);
}

sf::Vector2f DrawBatch::appendFill(std::size_t count, const sf::Transform& tf, sf::Color fill) {
    use(sf::Triangles);
    sf::Vector2f lo = points_[0];
    sf::Vector2f hi = lo;
    for (std::size_t i = 0; i < count; ++i) {
        lo.x = std::min(lo.x, points_[i].x);
        lo.y = std::min(lo.y, points_[i].y);
        hi.x = std::max(hi.x, points_[i].x);
        hi.y = std::max(hi.y, points_[i].y);
    }
    const sf::Vector2f centre(lo.x + (hi.x - lo.x) / 2.f, lo.y + (hi.y - lo.y) / 2.f);
    const sf::Vector2f c = tf.transformPoint(centre);
    sf::Vector2f first = tf.transformPoint(points_[0]);
    sf::Vector2f from = first;
    for (std::size_t i = 0; i < count; ++i) {
        const sf::Vector2f to = i + 1 < count ? tf.transformPoint(points_[i + 1]) : first;
        vertices_.append({c, fill});
        vertices_.append({from, fill});
        vertices_.append({to, fill});
        from = to;
    }
    return centre;
}

void DrawBatch::vertices(const sf::VertexArray& array) {
    if (oneByOne) {
        direct().draw(array);
        return;
    }
    const std::size_t count = array.getVertexCount();
    switch (array.getPrimitiveType()) {
    case sf::TriangleFan:
        use(sf::Triangles);
        for (std::size_t i = 1; i + 1 < count; ++i) {
            vertices_.append(array[0]);
            vertices_.append(array[i]);
            vertices_.append(array[i + 1]);
        }
        break;
    case sf::Triangles:
        use(sf::Triangles);
        for (std::size_t i = 0; i + 2 < count; i += 3) {
            vertices_.append(array[i]);
            vertices_.append(array[i + 1]);
            vertices_.append(array[i + 2]);
        }
        break;
    case sf::Lines:
        use(sf::Lines);
        for (std::size_t i = 0; i + 1 < count; i += 2) {
            vertices_.append(array[i]);
            vertices_.append(array[i + 1]);
        }
        break;
    case sf::LineStrip:
        use(sf::Lines);
        for (std::size_t i = 0; i + 1 < count; ++i) {
            vertices_.append(array[i]);
            vertices_.append(array[i + 1]);
        }
        break;
    default:
        // Any other kind goes out on its own, in its place.
        direct().draw(array);
        break;
    }
}

void DrawBatch::gradientQuad(sf::Vector2f topLeft, sf::Vector2f size, sf::Color tl, sf::Color tr,
                             sf::Color br, sf::Color bl) {
    const sf::Vector2f b(topLeft.x + size.x, topLeft.y);
    const sf::Vector2f c(topLeft.x + size.x, topLeft.y + size.y);
    const sf::Vector2f d(topLeft.x, topLeft.y + size.y);
    const sf::Vertex triangles[6] = {{topLeft, tl}, {b, tr}, {c, br}, {topLeft, tl}, {c, br}, {d, bl}};
    if (oneByOne) {
        direct().draw(triangles, 6, sf::Triangles);
        return;
    }
    use(sf::Triangles);
    for (const sf::Vertex& v : triangles)
        vertices_.append(v);
}

void DrawBatch::opaqueTriangles(const sf::Vertex* vertices, std::size_t count) {
    count -= count % 3;
    if (count == 0)
        return;
    const bool opaque = !oneByOne && std::all_of(vertices, vertices + count,
                                                 [](const sf::Vertex& v) { return v.color.a == 255; });
    direct().draw(vertices, count, sf::Triangles,
                  opaque ? sf::RenderStates(sf::BlendNone) : sf::RenderStates());
}

void DrawBatch::line(sf::Vector2f a, sf::Color ca, sf::Vector2f b, sf::Color cb) {
    if (oneByOne) {
        const sf::Vertex ends[2] = {{a, ca}, {b, cb}};
        direct().draw(ends, 2, sf::Lines);
        return;
    }
    use(sf::Lines);
    vertices_.append({a, ca});
    vertices_.append({b, cb});
}

void DrawBatch::thickLine(sf::Vector2f a, sf::Vector2f b, sf::Color color, float thickness) {
    sf::RectangleShape band;
    if (OrganicArt::lineBand(a, b, color, thickness, band))
        shape(band);
}

sf::RenderTarget& DrawBatch::direct() {
    flush();
    return target_;
}

void DrawBatch::flush() {
    if (vertices_.getVertexCount() > 0)
        target_.draw(vertices_);
    vertices_.clear();
}

void DrawBatch::use(sf::PrimitiveType type) {
    if (vertices_.getPrimitiveType() == type)
        return;
    flush();
    vertices_.setPrimitiveType(type);
}
