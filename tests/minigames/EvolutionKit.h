#pragma once

#include "minigames/EvolutionMode.h"
#include "support/PadRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A Pond of Life run for the tests, read through the input seam, and small
// hand-built ponds.

using Organism = EvolutionMode::Organism;
using Kind = EvolutionMode::Kind;
using Behaviour = EvolutionMode::Behaviour;

inline float distanceBetween(sf::Vector2f a, sf::Vector2f b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// An organism as a test places it: still, with no appetite, dash or grace.
inline Organism organismAt(sf::Vector2f pos, float radius, Kind kind = Kind::Swimmer) {
    Organism o;
    o.pos = pos;
    o.radius = radius;
    o.kind = kind;
    o.seed = 1;
    return o;
}

class EvolutionTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    // A run begun with `lives` whose pond holds nothing: no organisms,
    // plants, bubbles or particles; the player still at the centre, radius 5,
    // without grace.
    void emptyPond(int lives = 3) {
        m->begin(lives);
        m->organisms.clear();
        m->plants.clear();
        m->bubbles.clear();
        m->particles.clear();
        m->graceTimer = 0.f;
    }

    // n organisms of the player's size in the top-left corner, 2 radii
    // apart: enough alive that the pond is not refilled, and none that the
    // player could eat or be eaten by.
    void equalsInTheTopLeft(int n) {
        const float r = m->playerRadius;
        for (int i = 0; i < n; ++i) {
            const float x = r + 2.f * r * static_cast<float>(i % 5);
            const float y = r + 2.f * r * static_cast<float>(i / 5);
            m->organisms.push_back(organismAt({x, y}, r));
        }
    }

    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i)
            m->update(dt, nullptr);
    }

    InputSeam seam;
    PadDeviceState& pad = seam.pad;
    std::unique_ptr<EvolutionMode> m = std::make_unique<EvolutionMode>();
};
