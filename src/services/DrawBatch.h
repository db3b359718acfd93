#pragma once

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/PrimitiveType.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shape.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <vector>

// Collects what a layer draws into runs of vertices of the same primitive
// type and draws them in order, so the pixels are those of drawing each
// piece on its own with far fewer draw calls. A shape goes in as the
// triangles SFML makes of it: its fill fan around the centre of its points'
// bounds, then its outline strip; a triangle fan as the same triangles; a
// line strip as its segments. A fill of one colour that is convex goes in
// as the fan from its first corner: the same pixels in two triangles fewer.
// What is collected goes out at flush, at
// direct() and when the batch ends, and whenever a run would pass
// kMaxDrawVertices: the software GL driver takes fresh memory for every
// larger draw, which costs more than the extra draw calls.
class DrawBatch {
public:
    // Vertices at most in one draw, unless one piece alone has more.
    static constexpr std::size_t kMaxDrawVertices = 1024;

    // The vertex storage of a finished batch is kept for the next one, so a
    // frame's batches do not allocate (and fault in) their memory anew.
    explicit DrawBatch(sf::RenderTarget& target);
    ~DrawBatch();
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

    void shape(const sf::Shape& s);
    // A filled circle of `points` points centred on `centre`: the triangles
    // of an sf::CircleShape with its origin at its centre (as
    // OrganicArt::centredCircle makes it), without building the shape.
    void circle(sf::Vector2f centre, float radius, sf::Color fill, std::size_t points = 30);
    // The same circle with an outline of that thickness (px, outward when
    // positive), as the shape with setOutlineThickness and setOutlineColor.
    void outlinedCircle(sf::Vector2f centre, float radius, sf::Color fill, float outlineThickness,
                        sf::Color outlineColor, std::size_t points = 30);
    // OrganicArt::drawGradBlob's fan, built straight into the batch.
    void gradBlob(sf::Vector2f centre, float radiusX, float radiusY, int segments, sf::Color core,
                  sf::Color edgeA, sf::Color edgeB, float rotationDeg, float wobble);
    // A vertex array of triangle fans (as OrganicArt's builders make them),
    // triangles, lines or line strips, already placed on the target.
    void vertices(const sf::VertexArray& array);
    // A quad with one colour per corner (top left, top right, bottom right,
    // bottom left), as the triangles (tl, tr, br) and (tl, br, bl).
    void gradientQuad(sf::Vector2f topLeft, sf::Vector2f size, sf::Color tl, sf::Color tr, sf::Color br,
                      sf::Color bl);
    // Triangles (three vertices each) after what was batched; when every
    // vertex is opaque they go out without blending, in runs of their own:
    // the pixels blending gives, for less work per pixel in a software
    // rasteriser. With any vertex not opaque, or in one-by-one mode, they
    // blend like every other piece.
    void opaqueTriangles(const sf::Vertex* vertices, std::size_t count);
    // gradientQuad's two triangles through opaqueTriangles: unblended with
    // four opaque corners.
    void opaqueGradientQuad(sf::Vector2f topLeft, sf::Vector2f size, sf::Color tl, sf::Color tr, sf::Color br,
                            sf::Color bl);
    // A 1 px line (sf::Lines) from a to b.
    void line(sf::Vector2f a, sf::Color ca, sf::Vector2f b, sf::Color cb);
    // A line of the given thickness, the band OrganicArt::drawLine draws.
    void thickLine(sf::Vector2f a, sf::Vector2f b, sf::Color color, float thickness);

    // The target for a piece drawn straight onto it; what was batched before
    // goes out first, so the order stays.
    sf::RenderTarget& direct();
    void flush();

    // Test seam: while on, every piece goes out at once as its own SFML draw
    // with the default render states (the shape itself, the vertex array as
    // it is, the quad's two triangles, the line): the picture the batches
    // must match, with one draw call per piece.
    static void setOneByOneForTest(bool on);

private:
    // Room for `count` more vertices of this type and blending in the run:
    // what is collected goes out first when either differs or the run would
    // pass kMaxDrawVertices.
    void use(sf::PrimitiveType type, std::size_t count, const sf::BlendMode& blend = sf::BlendAlpha);
    void append(sf::Vector2f position, sf::Color color) { run_.push_back(sf::Vertex(position, color)); }
    // The triangles of the fan of `count` vertices.
    void appendFan(const sf::Vertex* fan, std::size_t count);
    // points_[0..count) on the unit circle's table scaled to a circle of
    // `radius` in its local box, as sf::CircleShape places them.
    void circlePoints(float radius, std::size_t count);
    // The fill of the polygon in points_ (count points, local), a fan about
    // the centre of their bounds, placed by tf; returns that centre.
    sf::Vector2f appendFill(std::size_t count, const sf::Transform& tf, sf::Color fill);
    // The outline strip SFML gives the polygon in points_ about that centre,
    // as its triangles, placed by tf.
    void appendOutline(std::size_t count, const sf::Transform& tf, sf::Vector2f centre, float thickness,
                       sf::Color color);

    // Whether the polygon in placed_ (count points) is convex, turns one
    // way at every corner, winds once and holds c strictly inside: then a
    // fan from c or from any corner covers it once, without overlap.
    bool convexOnce(std::size_t count, sf::Vector2f c) const;

    sf::RenderTarget& target_;
    std::vector<sf::Vertex> run_; // the vertices collected, not yet drawn
    sf::PrimitiveType type_ = sf::Triangles;
    sf::BlendMode blend_ = sf::BlendAlpha;
    std::vector<sf::Vector2f> points_; // a shape's local points
    std::vector<sf::Vector2f> strip_;  // a shape's local outline strip
    std::vector<sf::Vertex> fan_;      // a fan being built
    std::vector<sf::Vector2f> placed_; // a shape's points placed on the target
};
