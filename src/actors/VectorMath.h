#pragma once

#include <SFML/System/Vector2.hpp>

#include <cmath>

// The vector helpers the actors share; SFML 2.5 has none of its own.

constexpr float kPi = 3.14159265358979f;

// Euclidean length.
inline float vectorLength(sf::Vector2f v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Direction of v in degrees, as SFML's setRotation takes it: 0 along +x,
// 90 along +y (down the screen).
inline float headingDegrees(sf::Vector2f v) {
    return std::atan2(v.y, v.x) * 180.f / kPi;
}

// Degrees to radians.
inline float radiansOf(float degrees) {
    return degrees * kPi / 180.f;
}

// The unit vector (cos, sin) of a direction in degrees on the y-down field:
// 0 points right, 90 down.
inline sf::Vector2f unitAtDegrees(float degrees) {
    const float r = radiansOf(degrees);
    return {std::cos(r), std::sin(r)};
}

// v scaled to length 1; a vector shorter than 0.0001 gives the zero vector.
inline sf::Vector2f normalizedOrZero(sf::Vector2f v) {
    const float length = vectorLength(v);
    if (length < 0.0001f)
        return {0.f, 0.f};
    return v / length;
}

// Dot product.
inline float dotProduct(sf::Vector2f a, sf::Vector2f b) {
    return a.x * b.x + a.y * b.y;
}

// The unit vector of a heading in radians: (cos, sin), 0 along +x.
inline sf::Vector2f headingVector(float radians) {
    return {std::cos(radians), std::sin(radians)};
}
