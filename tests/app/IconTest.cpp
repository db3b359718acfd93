#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Colour at (x, y) within 3 of `want` on every channel, alpha included.
void expectNear(const sf::Image& image, unsigned x, unsigned y, sf::Color want, const char* what) {
    const sf::Color got = image.getPixel(x, y);
    const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
    EXPECT_TRUE(near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b) && near(got.a, want.a))
        << what << " at (" << x << ", " << y << "): got (" << int(got.r) << ", " << int(got.g) << ", "
        << int(got.b) << ", " << int(got.a) << ")";
}

} // namespace

// The committed window icon: 256 x 256, the ship's hull at the centre, its
// flame behind it to the lower left, a dark opaque badge around it and a
// transparent outside.
TEST(WindowIcon, ShowsTheShipOnADarkBadge) {
    sf::Image image;
    ASSERT_TRUE(image.loadFromFile(KT_SOURCE_DIR "/packaging/kwazzors-tumbly-256.png"));
    ASSERT_EQ(image.getSize(), sf::Vector2u(256, 256));

    expectNear(image, 128, 128, sf::Color(180, 230, 200), "hull");
    expectNear(image, 56, 200, sf::Color(255, 160, 60), "flame");
    for (const sf::Vector2u corner :
         {sf::Vector2u(0, 0), sf::Vector2u(255, 0), sf::Vector2u(0, 255), sf::Vector2u(255, 255)})
        EXPECT_EQ(image.getPixel(corner.x, corner.y).a, 0) << corner.x << ", " << corner.y;
    const sf::Color badge = image.getPixel(128, 20);
    EXPECT_EQ(badge.a, 255);
    EXPECT_LT(badge.r + badge.g + badge.b, 3 * 90);
}
