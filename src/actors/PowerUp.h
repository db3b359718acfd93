#pragma once

#include <SFML/Graphics/Color.hpp>

// Pickups, weapon powers, unlocks and the minigame hand-over all speak in
// PowerType. Values outside the list can reach powerColor and Arsenal::apply,
// so the underlying type is fixed.
enum class PowerType : int {
    TwinGun = 0,
    TripleGun = 1,
    Homing = 2,
    Speed = 3,
    Shield = 4,
    Drone = 5,
    Rapid = 6,
    Bounce = 7,
    Beam = 8,
    ExtraLife = 9,
    AiTwin = 10,
    PlatformLeap = 11,
    SideShooter = 12,
    KartCup = 13,
    PondOfLife = 14,
    MoonDrop = 15,
    CommandBase = 16,
    PyramidHop = 17,
    None = 18,
};

// Colour of a power: one fixed colour per type, white for None and for any
// value outside 0 to 17.
sf::Color powerColor(PowerType type);
