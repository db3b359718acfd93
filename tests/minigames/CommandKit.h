#pragma once

// What the Command Base tests share: a run on a seeded map, an open field
// with only the six base buildings and the pad, unit placement, the input
// seam and a frame driver.

#include "game/GameProbe.h"
#include "minigames/CommandMode.h"
#include "services/PadInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using Cell = CommandMode::Cell;
using Owner = CommandMode::Owner;
using Build = CommandMode::Build;
using Kind = CommandMode::Unit::Kind;
using Unit = CommandMode::Unit;

constexpr float kFrame = 1.f / 60.f;

// Every test reads input through a device state of its own (no pad, no key).
class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pad::resetForTest();
        Pad::setDeviceState(&pad);
        Pad::update();
    }
    void TearDown() override {
        Pad::setDeviceState(nullptr);
        Pad::resetForTest();
    }

    // A run begun on the map of `seed`.
    static void beginSeeded(CommandMode& m, unsigned seed, int lives = 3) {
        std::srand(seed);
        m.begin(lives);
    }

    // A run on an open field: rocks and ore gone, no unit, the bases and the
    // pad where generation puts them.
    static void beginOpen(CommandMode& m, int lives = 3) {
        beginSeeded(m, 1, lives);
        for (int y = 0; y < CommandMode::kRows; ++y)
            for (int x = 0; x < CommandMode::kCols; ++x)
                if (m.cellAt(x, y) == Cell::Rock || m.cellAt(x, y) == Cell::Ore)
                    m.setCell(x, y, Cell::Empty, Owner::None);
        m.units.clear();
        m.refreshEconomy();
    }

    static Unit& addUnit(CommandMode& m, Kind kind, int x, int y) {
        m.units.push_back(CommandMode::makeUnit(kind, x, y));
        return m.units.back();
    }

    // One frame as the game runs it: the pad sampled, the events, the update.
    void frame(CommandMode& m, const std::vector<sf::Event>& events = {}, float dt = kFrame) {
        Pad::update();
        for (const sf::Event& e : events)
            m.handleEvent(e);
        m.update(dt, nullptr);
    }

    // A pad on slot 0 with every axis and 12 buttons.
    void plugPad() {
        PadDeviceState::Joystick& j = pad.joysticks[0];
        j.connected = true;
        j.buttonCount = 12;
        j.hasAxis.fill(true);
        j.axis.fill(0.f);
        j.axis[sf::Joystick::Z] = -100.f; // triggers at rest
        j.axis[sf::Joystick::R] = -100.f;
        Pad::update();
    }

    PadDeviceState pad;
};

// An open field with a quiet enemy (it does not recruit) in `m`.
class CommandField : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        beginOpen(m);
        m.recruitTimer = 1e9f;
    }
    CommandMode m;
};
