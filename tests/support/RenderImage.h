#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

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
