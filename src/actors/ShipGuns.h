#pragma once

#include "actors/Bullet.h"
#include "actors/PowerUp.h"

#include <SFML/System/Vector2.hpp>

#include <vector>

// The shots of a ship of the player's side: the player's ship and the escort
// ship fire the same gun volleys, missile salvos and drone shots, each built
// from the firing ship's own position (px), velocity (px/s), unit heading
// vector `dir` and Arsenal. Every shot is friendly and alive and is appended
// to `bullets`; nothing is read through a reference into `bullets` once a
// shot has been appended.
namespace ShipGuns {

// Where the drone orbits: pos + 16 (cos a, sin a), a = the arsenal's
// droneAngle in degrees.
sf::Vector2f dronePosition(sf::Vector2f pos, const Arsenal& arsenal);

// One gun volley: 1, 2 or 3 shots by Arsenal::gunBarrels. With two barrels
// the shots fan out by 0.08 of the ship's right-hand vector and, once both
// are in the list, are moved 4 px to each side; with three the outer shots
// turn 18 degrees each way.
void fireVolley(std::vector<Bullet>& bullets, sf::Vector2f pos, sf::Vector2f vel, sf::Vector2f dir,
                const Arsenal& arsenal);

// One missile along dir; with Homing on, a second homing missile angled to
// the ship's right.
void fireMissile(std::vector<Bullet>& bullets, sf::Vector2f pos, sf::Vector2f vel, sf::Vector2f dir,
                 const Arsenal& arsenal);

// One drone shot from the drone's position at 220 px/s along dir (the ship's
// heading; no share of the ship's velocity). It homes with Homing on.
void fireDroneShot(std::vector<Bullet>& bullets, sf::Vector2f pos, sf::Vector2f dir, const Arsenal& arsenal);

} // namespace ShipGuns
