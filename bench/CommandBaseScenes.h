#pragma once

// The heavy moments of Command Base that the benchmarks measure, with no
// input held (HeavyScene.h builds them).
#include "minigames/CommandMode.h"
#include "services/PadInput.h"

#include <cstdlib>

namespace CommandBaseScenes {

using Kind = CommandMode::Unit::Kind;

// A run whose map holds nothing but the bases and the pad, with no unit and
// an enemy that does not recruit.
inline void openField(CommandMode& m) {
    std::srand(1);
    m.begin(3);
    for (int y = 0; y < CommandMode::kRows; ++y)
        for (int x = 0; x < CommandMode::kCols; ++x) {
            const CommandMode::Cell c = m.cellAt(x, y);
            if (c == CommandMode::Cell::Rock || c == CommandMode::Cell::Ore)
                m.setCell(x, y, CommandMode::Cell::Empty, CommandMode::Owner::None);
        }
    m.units.clear();
    m.recruitTimer = 1e9f;
}

// One ore field at (30, 4) walled in by four rocks: every collector's search
// for it explores the whole open field and fails.
inline void walledOre(CommandMode& m) {
    m.setCell(30, 4, CommandMode::Cell::Ore, CommandMode::Owner::None);
    m.ore[static_cast<std::size_t>(CommandMode::cellIndex(30, 4))] = 200;
    for (const sf::Vector2i c :
         {sf::Vector2i(29, 4), sf::Vector2i(31, 4), sf::Vector2i(30, 3), sf::Vector2i(30, 5)})
        m.setCell(c.x, c.y, CommandMode::Cell::Rock, CommandMode::Owner::None);
}

// The worst path-finding frame: 48 idle player Collectors and both enemy
// Collectors search for the walled-in ore in every update and fail, while 40
// Infantry stand about.
inline void worstPathFrame(CommandMode& m, PadDeviceState&) {
    openField(m);
    walledOre(m);
    m.units.push_back(CommandMode::makeUnit(Kind::EnemyCollector, 33, 11));
    m.units.push_back(CommandMode::makeUnit(Kind::EnemyCollector, 32, 10));
    int placed = 0;
    for (int y = 0; y < CommandMode::kRows && placed < 48; y += 2)
        for (int x = 0; x < 10 && placed < 48; ++x, ++placed)
            m.units.push_back(CommandMode::makeUnit(Kind::Collector, x, y));
    for (int i = 0; i < 40; ++i)
        m.units.push_back(CommandMode::makeUnit(Kind::Infantry, 14 + (i % 10), 14 + 2 * (i / 10)));
    m.refreshEconomy();
}

// The heaviest fight: 48 player units (20 Infantry, 20 Tanks, 8 Turrets on
// three Power plants) against 8 assaulting enemy fighters in their midst,
// every weapon ready, 40 shots in flight and the particles of a blast.
inline void heaviestFight(CommandMode& m, PadDeviceState&) {
    openField(m);
    m.setCell(2, 2, CommandMode::Cell::Power, CommandMode::Owner::Player);
    m.setCell(3, 2, CommandMode::Cell::Power, CommandMode::Owner::Player);
    for (int i = 0; i < 20; ++i)
        m.units.push_back(CommandMode::makeUnit(Kind::Infantry, 14 + i % 5, 6 + i / 5));
    for (int i = 0; i < 20; ++i)
        m.units.push_back(CommandMode::makeUnit(Kind::Tank, 14 + i % 5, 13 + i / 5));
    for (int i = 0; i < 8; ++i)
        m.units.push_back(CommandMode::makeUnit(Kind::Turret, 20, 6 + 2 * i));
    for (int i = 0; i < 8; ++i) {
        m.units.push_back(
            CommandMode::makeUnit(i % 2 ? Kind::EnemyTank : Kind::EnemyInfantry, 21 + i % 2, 8 + i));
        m.units.back().hp = 1000.f; // nobody dies in the measured frame
    }
    for (int i = 0; i < 40; ++i) {
        const sf::Vector2f from = CommandMode::cellCenter(14 + i % 8, 5 + i / 8 * 3);
        m.fireProjectile(from, from + sf::Vector2f(100.f, 7.f * static_cast<float>(i % 5)), 4.f, 200.f,
                         i % 3 != 0);
    }
    m.particles.megaBoom(CommandMode::cellCenter(21, 11));
    m.buildMode = CommandMode::Build::Turret; // the range shading too
    m.refreshEconomy();
}

// A frame in the middle of a run on a seeded map: a grown base (Barracks,
// Factory, a second Power plant and Farm), 6 Collectors, 8 Infantry, 4
// Tanks, 2 Turrets and the Truck on its way; an enemy wave of four Infantry
// coming in with two more staging; a dozen shots in flight.
inline void midRun(CommandMode& m, PadDeviceState&) {
    std::srand(7);
    m.begin(3);
    const sf::Vector2i base = m.playerDepot;
    m.setCell(base.x - 1, base.y - 2, CommandMode::Cell::Barracks, CommandMode::Owner::Player);
    m.setCell(base.x + 1, base.y - 2, CommandMode::Cell::Factory, CommandMode::Owner::Player);
    m.setCell(base.x + 2, base.y + 2, CommandMode::Cell::Power, CommandMode::Owner::Player);
    m.setCell(base.x - 2, base.y + 2, CommandMode::Cell::Farm, CommandMode::Owner::Player);
    const auto place = [&m](Kind kind, int x, int y) {
        const sf::Vector2i c = m.nearestFreeCell(x, y, nullptr, nullptr);
        m.units.push_back(CommandMode::makeUnit(kind, c.x, c.y));
        return &m.units.back();
    };
    for (int i = 0; i < 6; ++i)
        place(Kind::Collector, 4 + 3 * i, 3 + 3 * (i % 3))->cargo = 7 * i;
    for (int i = 0; i < 8; ++i)
        place(Kind::Infantry, 16 + i % 4, 9 + i / 4);
    for (int i = 0; i < 4; ++i)
        place(Kind::Tank, 17 + i, 14);
    place(Kind::Turret, 15, 8);
    place(Kind::Turret, 15, 15);
    place(Kind::Truck, 20, 12)->loaded = true;
    for (int i = 0; i < 4; ++i)
        place(Kind::EnemyInfantry, 24 + i, 11);
    for (int i = 0; i < 2; ++i)
        place(Kind::EnemyInfantry, 32, 9 + i)->staging = true;
    m.units[7].selected = true;
    for (int i = 0; i < 12; ++i) {
        const sf::Vector2f from = CommandMode::cellCenter(20 + i % 6, 10 + i / 6);
        m.fireProjectile(from, from + sf::Vector2f(i % 2 ? 60.f : -60.f, 5.f), 3.f, 200.f, i % 2 == 0);
    }
    m.waveActive = 1;
    m.wavesLaunched = 1;
    m.recruitTimer = 1e9f;
    m.refreshEconomy();
}

} // namespace CommandBaseScenes
