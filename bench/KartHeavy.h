#pragma once

#include "minigames/KartMode.h"
#include "services/PadInput.h"

// Puts m into Kart Cup's heaviest racing frame: six seconds into a race on
// a fixed track with the gas held in pad, 40 peels and shells on the road
// ahead (resting peels, bouncing shells, seekers homing on the karts ahead),
// none yet in reach of a kart, the coins and boxes of the track in view, and
// a burst of sparks flying.
void buildHeaviestKartRace(KartMode& m, PadDeviceState& pad);
