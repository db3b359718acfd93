/*
 * Walks the system's particles in order and draws each as a streak along its velocity or as a
 * spinning square or triangle, shifted left by xOffset.
 */
#pragma once

#include "actors/Particles.h"
#include "actors/VectorMath.h"

#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>

#include <algorithm>

// The particles drawn one SFML shape each, as ParticleSystem drew them
// before it batched them into one vertex array: the reference that the
// batched drawing must match pixel for pixel, and the cost it is measured
// against.
inline void drawParticlesOneShapeEach(const ParticleSystem& system, sf::RenderTarget& target, float xOffset) {
    // Both shapes are reused for all particles and keep their last settings, so a branch must set
    // size or points, origin, rotation and colour again. The triangle's origin stays at 0, 0.
    sf::RectangleShape rect;
    sf::ConvexShape tri(3);
    for (const Particle& p : system.particles) {
        const sf::Vector2f at(p.pos.x - xOffset, p.pos.y);
        if (p.streak) {
            // A streak grows with speed up to 8 units: speed 50 gives 2 + 2 = 4, and from 150 on
            // the cap holds.
            const float len = std::min(2.f + 0.04f * vectorLength(p.vel), 8.f);
            const float heading = headingDegrees(p.vel);
            if (p.triangle) {
                tri.setPoint(0, {len, 0.f});
                tri.setPoint(1, {0.f, -0.45f * p.size});
                tri.setPoint(2, {0.f, 0.45f * p.size});
                tri.setPosition(at);
                tri.setRotation(heading);
                tri.setFillColor(p.color);
                target.draw(tri);
            } else {
                const float thick = 0.6f * p.size;
                rect.setSize({len, thick});
                // The origin is the middle of the short rear edge, so the streak reaches forward
                // from the particle's position; the square below turns about its centre instead.
                rect.setOrigin(0.f, thick / 2.f);
                rect.setPosition(at);
                rect.setRotation(heading);
                rect.setFillColor(p.color);
                target.draw(rect);
            }
        } else if (p.triangle) {
            tri.setPoint(0, {0.f, -p.size});
            tri.setPoint(1, {-0.9f * p.size, 0.7f * p.size});
            tri.setPoint(2, {0.9f * p.size, 0.7f * p.size});
            tri.setPosition(at);
            tri.setRotation(p.rotation);
            tri.setFillColor(p.color);
            target.draw(tri);
        } else {
            rect.setSize({p.size, p.size});
            rect.setOrigin(p.size / 2.f, p.size / 2.f);
            rect.setPosition(at);
            rect.setRotation(p.rotation);
            rect.setFillColor(p.color);
            target.draw(rect);
        }
    }
}
