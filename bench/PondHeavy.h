#pragma once

#include "minigames/EvolutionMode.h"
#include "services/PadInput.h"

// Pond of Life's heavy moments: 32 organisms of every kind spread over the
// pond, half of them big enough to hunt the mid-sized player (radius 20, a
// Colony of five lobes) and half small enough to flee it, the player
// swimming down-right with D and S held in pad, shielded by its grace but
// drawn, and a kaboom's particles flying. The second also lists 568 eaten
// organisms among the living (600 listed, 32 alive), as a long run leaves
// them.
void buildPondOf32(EvolutionMode& m, PadDeviceState& pad);
void buildPondOf600(EvolutionMode& m, PadDeviceState& pad);
