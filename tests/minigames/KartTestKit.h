#pragma once

// The fixture of the Kart Cup tests: a mode begun on a seeded track, input
// through PadDeviceState, and helpers that drive frames and find cells.

#include "minigames/KartMode.h"
#include "services/PadInput.h"
#include "support/PadRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

class KartTest : public ::testing::Test {
protected:
    using Cell = KartMode::Cell;
    using Kart = KartMode::Kart;
    using KartItem = KartMode::KartItem;
    using RaceState = KartMode::RaceState;
    using WorldItem = KartMode::WorldItem;

    static constexpr float kFrame = 1.f / 60.f;

    // A run begun on the track of `seed`.
    void beginSeeded(unsigned seed, int lives = 3) {
        std::srand(seed);
        mode.begin(lives);
    }

    // One frame as the game runs it: the input sampled, the events, the update.
    void frame(float dt = kFrame, const std::vector<sf::Event>& events = {}) {
        Pad::update();
        for (const sf::Event& e : events)
            mode.handleEvent(e);
        mode.update(dt, nullptr);
    }

    // Frames until the countdown is over (the first racing frame not run).
    void runCountdown() {
        for (int i = 0; i < 400 && mode.state == RaceState::Countdown; ++i)
            frame();
    }

    Kart& player() { return mode.karts[0]; }

    // A racing state with nothing moving by itself: the countdown over and
    // every computer kart parked far away on its own, finished.
    void parkRivals() {
        for (std::size_t i = 1; i < mode.karts.size(); ++i) {
            mode.karts[i].finished = true;
            mode.karts[i].finishTime = 1e6f;
            mode.karts[i].pos = {-1000.f * static_cast<float>(i), -1000.f};
        }
    }

    // The centre of the first cell in row-major order satisfying `test`, in
    // world units; nothing when there is none.
    std::optional<sf::Vector2f> findCell(const std::function<bool(int, int)>& test) const {
        for (int y = 0; y < mode.gridHeight; ++y)
            for (int x = 0; x < mode.gridWidth; ++x)
                if (test(x, y))
                    return cellCentre(x, y);
        return std::nullopt;
    }

    Cell cell(int x, int y) const {
        if (x < 0 || y < 0 || x >= mode.gridWidth || y >= mode.gridHeight)
            return Cell::Grass;
        return mode.cells[static_cast<std::size_t>(x + y * mode.gridWidth)];
    }

    sf::Vector2f cellCentre(int x, int y) const {
        return {(static_cast<float>(x) + 0.5f) * mode.cellSize,
                (static_cast<float>(y) + 0.5f) * mode.cellSize};
    }

    // A grass cell with grass all around it for `margin` cells.
    std::optional<sf::Vector2f> openGrass(int margin) const {
        return findCell([&](int x, int y) {
            if (x < margin || y < margin || x >= mode.gridWidth - margin || y >= mode.gridHeight - margin)
                return false;
            for (int dy = -margin; dy <= margin; ++dy)
                for (int dx = -margin; dx <= margin; ++dx)
                    if (cell(x + dx, y + dy) != Cell::Grass)
                        return false;
            return true;
        });
    }

    // A road cell whose right-hand neighbour (+x) is barrier: a kart heading
    // along +x from this cell's centre reaches the wall in 1.5 units.
    std::optional<sf::Vector2f> roadBeforeWall() const {
        return findCell([&](int x, int y) {
            return cell(x, y) == Cell::Road && cell(x + 1, y) == Cell::Barrier &&
                   cell(x + 2, y) == Cell::Barrier && cell(x + 1, y - 1) == Cell::Barrier &&
                   cell(x + 1, y + 1) == Cell::Barrier;
        });
    }

    InputSeam seam; // Pad reads `pad`, from no pad chosen and no edge sampled
    PadDeviceState& pad = seam.pad;
    KartMode mode;
};
