// Draws the window icon: the player's ship as the game draws it, scaled up
// to fill a 256 x 256 image on a dark round badge with a transparent outside,
// and writes it as a PNG. Needs an X display (a render texture), so it is
// built with everything else but run by hand (the "icon" target):
//
//   make_icon [output.png]     default: packaging/kwazzors-tumbly-256.png
//
// The ship is drawn in playfield units through a view that magnifies them, so
// every shape keeps the proportions it has on the playfield, outlines
// included.

#include "services/OrganicArt.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>

#include <cstdio>
#include <string>

namespace {

constexpr unsigned kSize = 256;        // image width and height, pixels
constexpr float kScale = 10.5f;        // image pixels per playfield pixel
constexpr float kHeading = -45.f;      // degrees: nose up and to the right
const sf::Vector2f kShipPos(0.f, 0.f); // ship centre, playfield units

sf::ConvexShape triangle(sf::Vector2f a, sf::Vector2f b, sf::Vector2f c) {
    sf::ConvexShape shape(3);
    shape.setPoint(0, a);
    shape.setPoint(1, b);
    shape.setPoint(2, c);
    shape.setPosition(kShipPos);
    shape.setRotation(kHeading);
    return shape;
}

sf::CircleShape dot(sf::Vector2f centre, float radius, sf::Color fill) {
    sf::CircleShape circle(radius, 30);
    circle.setOrigin(radius, radius);
    circle.setPosition(centre);
    circle.setFillColor(fill);
    return circle;
}

// The dark badge behind the ship, with a few faint stars like the playfield's,
// placed clear of the ship's diagonal.
void drawBadge(sf::RenderTarget& target) {
    const float radius = (kSize / 2.f - 1.f) / kScale;
    OrganicArt::drawGradBlob(target, kShipPos, radius, radius, 64, sf::Color(36, 48, 82),
                             sf::Color(10, 14, 30), sf::Color(20, 28, 54), 0.f, 0.f);
    const sf::Vector2f stars[] = {{-6.f, -6.f}, {-2.4f, -9.2f}, {-9.3f, -2.6f},
                                  {6.2f, 6.f},  {9.4f, 2.2f},   {2.6f, 9.3f}};
    for (const sf::Vector2f& star : stars)
        target.draw(dot(star, 0.32f, sf::Color(200, 215, 255, 170)));
}

// The ship as it starts a run (one barrel, no powers) with its engine flame
// lit, in the order and colours of the playfield's drawing.
void drawShip(sf::RenderTarget& target) {
    sf::ConvexShape hull = triangle({8.f, 0.f}, {-6.f, -4.5f}, {-6.f, 4.5f});
    hull.setFillColor(sf::Color(180, 230, 200));
    hull.setOutlineColor(sf::Color(80, 160, 120));
    hull.setOutlineThickness(1.f);
    target.draw(hull);

    sf::ConvexShape flame = triangle({-7.f, 0.f}, {-11.f, -2.5f}, {-11.f, 2.5f});
    flame.setFillColor(sf::Color(255, 160, 60));
    target.draw(flame);
}

} // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "packaging/kwazzors-tumbly-256.png";

    // Smoothed edges as on the playfield; plain ones where that is missing.
    sf::ContextSettings context;
    context.antialiasingLevel = 4;
    sf::RenderTexture texture;
    bool created = texture.create(kSize, kSize, context);
    if (!created) {
        context.antialiasingLevel = 0;
        created = texture.create(kSize, kSize, context);
    }
    if (!created) {
        std::fprintf(stderr, "make_icon: cannot create a %ux%u render texture\n", kSize, kSize);
        return 1;
    }
    texture.setSmooth(true);
    texture.setView(sf::View(kShipPos, sf::Vector2f(kSize / kScale, kSize / kScale)));
    texture.clear(sf::Color::Transparent);
    drawBadge(texture);
    drawShip(texture);
    texture.display();

    const sf::Image image = texture.getTexture().copyToImage();
    if (!image.saveToFile(out)) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("make_icon: wrote %s\n", out.c_str());
    return 0;
}
