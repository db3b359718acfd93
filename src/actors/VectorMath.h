#pragma once

#include <SFML/System/Vector2.hpp>

#include <cmath>

// The vector helpers the actors share; SFML 2.5 has none of its own.

// Euclidean length.
inline float vectorLength(sf::Vector2f v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Direction of v in degrees, as SFML's setRotation takes it: 0 along +x,
// 90 along +y (down the screen).
inline float headingDegrees(sf::Vector2f v) {
    return std::atan2(v.y, v.x) * 180.f / 3.14159265358979f;
}
