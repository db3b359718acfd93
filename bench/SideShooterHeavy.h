#pragma once

#include "minigames/SideShooterMode.h"
#include "services/PadInput.h"

// Puts m into Side Shooter's heaviest Play frame: the sixteenth wave's 38
// enemies on screen inside the open corridor, 40 enemy shots in flight,
// triple-gun homing volleys with the drone in flight and the gun held in
// pad, and about 1,000 particles. The ship is invulnerable, so no hit
// changes the work from one repetition to the next.
void buildHeaviestSideShooterRun(SideShooterMode& m, PadDeviceState& pad);
