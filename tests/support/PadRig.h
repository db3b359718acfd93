#pragma once

#include "services/PadInput.h"

// Plugs an Xbox-style pad into a test's device state: 11 buttons, the left
// stick's X and Y axes centred, and both trigger axes (Z, R) at rest at -100.
inline PadDeviceState::Joystick& plugXboxPad(PadDeviceState& state, unsigned slot = 0) {
    PadDeviceState::Joystick& js = state.joysticks[slot];
    js.connected = true;
    js.vendorId = 0x045E;
    js.buttonCount = 11;
    js.hasAxis[sf::Joystick::X] = true;
    js.hasAxis[sf::Joystick::Y] = true;
    js.hasAxis[sf::Joystick::Z] = true;
    js.hasAxis[sf::Joystick::R] = true;
    js.axis[sf::Joystick::Z] = -100.f;
    js.axis[sf::Joystick::R] = -100.f;
    return js;
}
