#pragma once

#include "minigames/LunaLanderMode.h"
#include "services/PadInput.h"

// Puts m into Moon Drop's heaviest frame: a Marslike world in a gale (19
// wind streaks), 20 rocks falling and 6 shots climbing clear of each other,
// a kaboom's particles still flying, and the ship thrusting up and right
// with the gun held in pad. The ship is shielded and high above the ground
// and the gun cooling down, so no hit, touchdown or new shot changes the
// work from one repetition to the next.
void buildHeaviestLunaLanderRun(LunaLanderMode& m, PadDeviceState& pad);
