#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>

// Pixels of a fresh width x height render texture cleared to `background`
// after `draw` ran on it (needs an X display; the suite runs under Xvfb).
template <typename Draw>
sf::Image renderImage(unsigned width, unsigned height, Draw draw, sf::Color background = sf::Color::Black) {
    sf::RenderTexture texture;
    EXPECT_TRUE(texture.create(width, height));
    texture.clear(background);
    draw(texture);
    texture.display();
    return texture.getTexture().copyToImage();
}

// Each of red, green and blue within `tolerance` of the other colour's.
inline bool colorNear(sf::Color a, sf::Color b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// How many pixels of two images of one size differ.
inline int differingPixels(const sf::Image& a, const sf::Image& b) {
    int n = 0;
    for (unsigned y = 0; y < a.getSize().y; ++y)
        for (unsigned x = 0; x < a.getSize().x; ++x)
            n += a.getPixel(x, y) == b.getPixel(x, y) ? 0 : 1;
    return n;
}

// The same size and every pixel the same.
inline bool samePixels(const sf::Image& a, const sf::Image& b) {
    return a.getSize() == b.getSize() &&
           std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), 4u * a.getSize().x * a.getSize().y) == 0;
}
