#pragma once

#include "services/PadInput.h"
#include "services/VectorFont.h"

#include <SFML/Window/Event.hpp>

// The input seam of a test: Pad reads `pad` instead of the devices for the
// object's lifetime, which starts and ends with no pad chosen, no edge
// sampled and no font recorder set.
struct InputSeam {
    PadDeviceState pad;
    InputSeam() { reset(&pad); }
    ~InputSeam() { reset(nullptr); }
    InputSeam(const InputSeam&) = delete;
    InputSeam& operator=(const InputSeam&) = delete;

private:
    static void reset(const PadDeviceState* state) {
        VectorFont::setRecorder(nullptr);
        Pad::setDeviceState(state);
        Pad::resetForTest();
    }
};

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

// Synthetic window events: a key or a pad button pressed.
inline sf::Event keyEvent(sf::Keyboard::Key code, bool control = false) {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key.code = code;
    event.key.alt = false;
    event.key.control = control;
    event.key.shift = false;
    event.key.system = false;
    return event;
}

inline sf::Event buttonEvent(unsigned button, unsigned joystick = 0) {
    sf::Event event;
    event.type = sf::Event::JoystickButtonPressed;
    event.joystickButton.joystickId = joystick;
    event.joystickButton.button = button;
    return event;
}
