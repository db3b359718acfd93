#pragma once

#include "support/PadRig.h"

#include <SFML/Window/Event.hpp>

#include <cstdlib>
#include <vector>

// One frame of random play through the input seam of the soaks, drawn from
// rand(): now and then one of `keys` goes down or up (a press also arrives as
// its event, one time in four with the Control flag), the pad is plugged in
// or pulled out (with its event), one of its first six buttons toggles (a
// press as its event), or its stick moves to one of nine positions (with a
// stick event). Escape and pad button 1 come rarely, so that runs last.
// Returns the frame's events.
inline std::vector<sf::Event> randomInputFrame(PadDeviceState& pad,
                                               const std::vector<sf::Keyboard::Key>& keys) {
    std::vector<sf::Event> events;
    PadDeviceState::Joystick& js = pad.joysticks[0];
    const int roll = std::rand() % 100;
    if (roll < 25) {
        const sf::Keyboard::Key k = keys[static_cast<std::size_t>(std::rand()) % keys.size()];
        const bool down = std::rand() % 2 == 0;
        pad.keys[k] = down && (k != sf::Keyboard::Escape || std::rand() % 30 == 0);
        if (pad.keys[k]) {
            sf::Event event;
            event.type = sf::Event::KeyPressed;
            const bool control = std::rand() % 4 == 0;
            event.key = {k, false, control, false, false};
            events.push_back(event);
        }
    } else if (roll < 32) {
        if (std::rand() % 12 == 0) {
            const bool connect = !js.connected;
            if (connect) {
                plugXboxPad(pad);
            } else {
                js = {};
            }
            sf::Event plug;
            plug.type = connect ? sf::Event::JoystickConnected : sf::Event::JoystickDisconnected;
            plug.joystickConnect.joystickId = 0;
            events.push_back(plug);
        } else if (js.connected) {
            const unsigned b = static_cast<unsigned>(std::rand() % 6);
            js.buttons[b] = !js.buttons[b] && (b != 1 || std::rand() % 20 == 0);
            if (js.buttons[b]) {
                sf::Event press;
                press.type = sf::Event::JoystickButtonPressed;
                press.joystickButton = {0, b};
                events.push_back(press);
            }
        }
    } else if (roll < 40 && js.connected) {
        const int x = std::rand() % 3 - 1;
        const int y = std::rand() % 3 - 1;
        js.axis[sf::Joystick::X] = 100.f * static_cast<float>(x);
        js.axis[sf::Joystick::Y] = 100.f * static_cast<float>(y);
        sf::Event moved;
        moved.type = sf::Event::JoystickMoved;
        moved.joystickMove = {0, sf::Joystick::X, js.axis[sf::Joystick::X]};
        events.push_back(moved);
    }
    return events;
}
