#pragma once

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

// The seven portals, one per minigame, are the values PlatformLeap (11) to
// PyramidHop (17); their order is the menu order.
constexpr int kFirstPortal = static_cast<int>(PowerType::PlatformLeap);
constexpr int kLastPortal = static_cast<int>(PowerType::PyramidHop);
constexpr int kPortalCount = kLastPortal - kFirstPortal + 1;

constexpr PowerType kPortals[kPortalCount] = {
    PowerType::PlatformLeap, PowerType::SideShooter, PowerType::KartCup,    PowerType::PondOfLife,
    PowerType::MoonDrop,     PowerType::CommandBase, PowerType::PyramidHop,
};

// True for the seven portal values, false for every other value.
constexpr bool isPortal(PowerType type) {
    return static_cast<int>(type) >= kFirstPortal && static_cast<int>(type) <= kLastPortal;
}

// 0 for PlatformLeap to 6 for PyramidHop; only meaningful for a portal.
constexpr int portalIndex(PowerType type) {
    return static_cast<int>(type) - kFirstPortal;
}
