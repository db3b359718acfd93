#pragma once

#include "minigames/PlatformerMode.h"
#include "services/PadInput.h"

// Puts m into Platform Leap's heaviest Play frame, half a minute in: the
// missile rain at its limit of five missiles (three of them blasting), 40
// mobs on screen, triple-gun homing volleys in flight with the gun held in
// pad, and about 1,000 particles. The runner is invulnerable, so no hit
// changes the work from one repetition to the next.
void buildHeaviestPlatformerRun(PlatformerMode& m, PadDeviceState& pad);
