#include "actors/PowerUp.h"

namespace {

const sf::Color kPowerColors[18] = {
    {120, 200, 255}, // TwinGun
    {80, 255, 200},  // TripleGun
    {255, 120, 80},  // Homing
    {255, 255, 100}, // Speed
    {180, 120, 255}, // Shield
    {255, 180, 255}, // Drone
    {255, 80, 80},   // Rapid
    {100, 255, 140}, // Bounce
    {255, 240, 180}, // Beam
    {255, 60, 160},  // ExtraLife
    {60, 220, 255},  // AiTwin
    {255, 140, 60},  // PlatformLeap
    {40, 220, 255},  // SideShooter
    {120, 255, 70},  // KartCup
    {200, 80, 255},  // PondOfLife
    {220, 230, 255}, // MoonDrop
    {180, 200, 60},  // CommandBase
    {255, 90, 200},  // PyramidHop
};

} // namespace

sf::Color powerColor(PowerType type) {
    const int v = static_cast<int>(type);
    if (v < 0 || v > 17)
        return sf::Color::White;
    return kPowerColors[v];
}
