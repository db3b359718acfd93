#pragma once

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <array>

// What Pad reads from the devices: the keyboard and the eight joystick slots.
// Normally Pad samples SFML directly; a test can hand Pad one of these
// instead (Pad::setDeviceState) and drive keys, buttons and axes frame by
// frame without X devices.
struct PadDeviceState {
    struct Joystick {
        bool connected = false;
        unsigned vendorId = 0;
        unsigned buttonCount = 0;
        std::array<bool, sf::Joystick::ButtonCount> buttons{};
        std::array<bool, sf::Joystick::AxisCount> hasAxis{};
        std::array<float, sf::Joystick::AxisCount> axis{}; // -100..100
    };
    std::array<bool, sf::Keyboard::KeyCount> keys{};
    std::array<Joystick, sf::Joystick::Count> joysticks{};
};

// The game's only input layer: the keyboard and at most one game pad merged
// into directions, actions, buttons and edge queries. A class of static
// functions; its state lives in PadInput.cpp. Pad::update must run once per
// frame before anything reads input: it samples every held test behind an
// edge query, and an edge query reports a press when its held test is true
// now and was false when the previous update sampled it. Held queries read
// the devices when called.
class Pad {
public:
    Pad() = delete;

    // held queries
    // One keyboard key, as the device layer reads it (for the few keys no
    // action below covers: Control, Shift, V ...).
    static bool keyHeld(sf::Keyboard::Key key);
    static bool keyLeft();
    static bool keyRight();
    static bool keyUp();
    static bool keyDown();
    static bool left();
    static bool right();
    static bool up();
    static bool down();
    static bool primary();
    static bool secondary();
    static bool buttonA();
    static bool buttonB();
    static bool buttonX();
    static bool buttonY();
    static bool lBumper();
    static bool rBumper();
    // Linux triggers are separate axes resting at -100 (right R, left Z); each
    // counts past 35, so a trigger at rest is never held. The right stick
    // pushed down (V) or right (U) past 35 counts as the right or left
    // trigger, and pad button 5 as the right one.
    static bool rTrigger();
    static bool lTrigger();
    static bool cancelHeld();
    static bool startHeld();

    // analog and state
    static float stickX(); // -1..1, 0 without a pad
    static float stickY(); // -1..1, positive is down
    static sf::Vector2f stick();
    static bool connected();
    static unsigned activeJoystick(); // 8 when none

    // edge queries: held now, released when the previous update sampled it
    static bool pressedUp();
    static bool pressedDown();
    static bool pressedLeft();
    static bool pressedRight();
    static bool pressedPrimary();
    static bool pressedSecondary();
    static bool pressedConfirm();
    static bool pressedCancel();
    static bool pressedStart();

    // frame and events
    static void update();
    // Spends every press in progress: each edge query reports no press for
    // an input until an update has sampled it released, so the press that
    // leaves one screen never counts as a new press on the next. May be
    // called before or after this frame's update.
    static void consumePresses();
    static bool handleEvent(const sf::Event& event);
    static bool isCancelEvent(const sf::Event& event);
    static bool isConfirmEvent(const sf::Event& event);

    // hint texts
    static const char* hintLine();
    static const char* labels(const char* keyboard, const char* pad);

    // Test seam: read devices from `state` instead of SFML (null restores
    // SFML). The state is read live, so a test may change it between calls.
    static void setDeviceState(const PadDeviceState* state);
    // Test seam: forget the chosen pad and every edge sample, as at start-up.
    static void resetForTest();
};
