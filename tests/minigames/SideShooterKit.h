#pragma once

#include "minigames/SideShooterMode.h"
#include "services/PadInput.h"
#include "support/PadRig.h"

#include <SFML/Window/Event.hpp>
#include <gtest/gtest.h>

#include <memory>

// Hand-built Side Shooter runs and a frame driver for the tests.

using SidePhase = SideShooterMode::Phase;
using SideKind = SideShooterMode::EnemyKind;

// A corridor of n segments, every one with the same walls: open from
// y = ceiling to y = 360 - floor.
inline void flatCorridor(SideShooterMode& m, float ceiling, float floor, int n = 200) {
    m.segments.clear();
    for (int i = 0; i < n; ++i)
        m.segments.push_back({16.f * static_cast<float>(i), ceiling, floor});
    m.segmentCount = n;
}

// A run begun and moved into Play at once: no wave yet (the first one is
// due in 100 s), the ship vulnerable at (200, 180) in a corridor open from
// y 40 to 320, no particles.
inline std::unique_ptr<SideShooterMode> playingRun(int lives = 3) {
    auto m = std::make_unique<SideShooterMode>();
    m->begin(lives);
    m->phase = SidePhase::Play;
    m->phaseTimer = 0.f;
    m->waveTimer = 100.f;
    m->invulnerable = false;
    m->invulnerableTimer = 0.f;
    m->playerPos = {200.f, 180.f};
    flatCorridor(*m, 40.f, 40.f);
    m->particles.clear();
    return m;
}

// One enemy as spawnWave would make it, without drawing random numbers.
inline SideShooterMode::Enemy enemyAt(SideKind kind, sf::Vector2f pos, sf::Vector2f vel = {0.f, 0.f},
                                      float hp = 1.f) {
    SideShooterMode::Enemy e;
    e.kind = kind;
    e.pos = pos;
    e.vel = vel;
    e.hp = hp;
    e.fireTimer = 100.f; // no shot unless a test makes one due
    return e;
}

inline sf::Event sideKeyPressed(sf::Keyboard::Key code) {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = {code, false, false, false, false};
    return event;
}

// A test with Pad reading `pad`: frame() samples the input, then updates.
class SideShooterPadTest : public ::testing::Test {
protected:
    void hold(sf::Keyboard::Key key, bool down = true) { pad.keys[key] = down; }
    void frame(SideShooterMode& m, float dt = 1.f / 60.f, SoundFx* sfx = nullptr) {
        Pad::update();
        m.update(dt, sfx);
    }

    InputSeam seam;
    PadDeviceState& pad = seam.pad;
};
