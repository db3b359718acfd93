#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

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
