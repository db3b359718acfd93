#pragma once

#include "minigames/LunaLanderMode.h"

#include "services/PadInput.h"
#include "services/SoundFx.h"
#include "support/PadRig.h"
#include "support/RandTrace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

// The Moon Drop tests' fixture: the input seam, one lander, a sound bank,
// and runs with nothing pending on their own.
class LunaLanderTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    // A seeded run on a quiet field: no rock due, a calm wind that stays
    // calm, no shield.
    void start(int lives = 3, unsigned seed = 1) {
        std::srand(seed);
        m.begin(lives);
        quiet();
    }
    // The same on a world of the given planet.
    void startOn(LunaLanderMode::Planet planet, int lives = 3) {
        const int want = static_cast<int>(planet);
        start(lives, seedWhere([&](const std::vector<int>& s) { return s[0] % 3 == want; }, 1));
    }
    void quiet() {
        m.rockTimer = 100.f;
        m.wind = 0.f;
        m.windTarget = 0.f;
        m.windTimer = 100.f;
        m.invulnerableTimer = 0.f;
    }
    // A descending ship with its feet on the pad's centre, coming down slowly.
    void placeOnPad() {
        m.shipState = LunaLanderMode::ShipState::Descending;
        m.shipPos = {m.padX, m.padY - 7.f};
        m.shipVel = {0.f, 10.f};
    }

    void releaseAll() { pad.keys.fill(false); }
    void plugPad() {
        plugXboxPad(pad);
        Pad::update(); // picks the pad
    }
    void resetPad() {
        pad = {};
        Pad::resetForTest();
    }

    static SoundFx& sound() {
        static std::unique_ptr<SoundFx> bank = std::make_unique<SoundFx>();
        return *bank;
    }

    InputSeam seam;
    PadDeviceState& pad = seam.pad;
    LunaLanderMode m;
};
