#pragma once

#include <SFML/Graphics/Color.hpp>

// The colours of every screen outside the arcade and the minigames: intro,
// menu pages, score pages, name entry and game over.
namespace Palette {
const sf::Color kTitle(255, 120, 140);     // titles
const sf::Color kBody(230, 235, 240);      // body text, rows not highlighted
const sf::Color kHint(170, 185, 200);      // hints and secondary lines
const sf::Color kHighlight(255, 230, 120); // the highlighted row
const sf::Color kHead(140, 230, 170);      // column heads and descriptions
} // namespace Palette
