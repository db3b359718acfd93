#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/PrimitiveType.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shape.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

// Collects what a layer draws into one vertex array per run of the same
// primitive type and draws it in order, so the pixels are those of drawing
// each piece on its own with far fewer draw calls. A shape goes in as the
// triangles SFML makes of it: its fill fan around the centre of its points'
// bounds, then its outline strip; a triangle fan as the same triangles; a
// line strip as its segments. What is collected goes out at flush, at
// direct() and when the batch ends.
class DrawBatch {
public:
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
    // A vertex array of triangle fans (as OrganicArt's builders make them),
    // triangles, lines or line strips, already placed on the target.
    void vertices(const sf::VertexArray& array);
    // A quad with one colour per corner (top left, top right, bottom right,
    // bottom left), as the triangles (tl, tr, br) and (tl, br, bl).
    void gradientQuad(sf::Vector2f topLeft, sf::Vector2f size, sf::Color tl, sf::Color tr, sf::Color br,
                      sf::Color bl);
    // Triangles (three vertices each) drawn at once after what was batched,
    // in a draw call of their own without blending when every vertex is
    // opaque: the pixels blending gives, for less work per pixel in a
    // software rasteriser. With any vertex not opaque, or in one-by-one
    // mode, they blend like every other piece.
    void opaqueTriangles(const sf::Vertex* vertices, std::size_t count);
    // A 1 px line (sf::Lines) from a to b.
    void line(sf::Vector2f a, sf::Color ca, sf::Vector2f b, sf::Color cb);
    // A line of the given thickness, the band OrganicArt::drawLine draws.
    void thickLine(sf::Vector2f a, sf::Vector2f b, sf::Color color, float thickness);

    // The target for a piece drawn straight onto it; what was batched before
    // goes out first, so the order stays.
    sf::RenderTarget& direct();
    void flush();

    // Test seam: while on, every piece goes out at once as its own SFML draw
    // (the shape itself, the vertex array as it is, the quad's two
    // triangles, the line): the picture the batches must match, with one
    // draw call per piece.
    static void setOneByOneForTest(bool on);

private:
    void use(sf::PrimitiveType type);
    // The fill of the polygon in points_ (count points, local), a fan about
    // the centre of their bounds, placed by tf; returns that centre.
    sf::Vector2f appendFill(std::size_t count, const sf::Transform& tf, sf::Color fill);

    sf::RenderTarget& target_;
    sf::VertexArray vertices_{sf::Triangles};
    std::vector<sf::Vector2f> points_; // a shape's local points
    std::vector<sf::Vector2f> strip_;  // a shape's local outline strip
};
