#include "services/PadInput.h"

#include <array>
#include <cmath>

namespace {

constexpr unsigned kNoPad = sf::Joystick::Count; // active_ when no pad is chosen
constexpr unsigned kPreferredVendor = 0x045E;    // chosen before any other vendor
constexpr float kStickThreshold = 0.45f;         // shaped stick value for a direction
constexpr float kTriggerThreshold = 35.f;        // raw axis position for a trigger
constexpr float kDeadZone = 28.f;                // raw axis positions below this read 0

unsigned active_ = kNoPad;
const PadDeviceState* state_ = nullptr; // test seam; null reads SFML

// The held tests behind the edge queries, and their samples: taken by the
// latest update (prev) and by the one before it (was).
enum Edge {
    EdgeUp,
    EdgeDown,
    EdgeLeft,
    EdgeRight,
    EdgePrimary,
    EdgeSecondary,
    EdgeConfirm,
    EdgeCancel,
    EdgeStart,
    kEdgeCount
};
std::array<bool, kEdgeCount> prev_{};
std::array<bool, kEdgeCount> was_{};
// Inputs whose current press has been spent (consumePresses): set until an
// update samples them released.
std::array<bool, kEdgeCount> spent_{};

// Device layer: every read of the keyboard and the joysticks goes through
// these, so the test state and SFML behave alike (a disconnected slot reports
// no buttons and no axes).

void refreshDevices() {
    if (!state_)
        sf::Joystick::update();
}

bool rawKeyHeld(sf::Keyboard::Key key) {
    if (!state_)
        return sf::Keyboard::isKeyPressed(key);
    return key >= 0 && key < sf::Keyboard::KeyCount && state_->keys[static_cast<std::size_t>(key)];
}

bool joystickConnected(unsigned joystick) {
    if (joystick >= sf::Joystick::Count)
        return false;
    if (!state_)
        return sf::Joystick::isConnected(joystick);
    return state_->joysticks[joystick].connected;
}

unsigned joystickVendor(unsigned joystick) {
    if (!state_)
        return sf::Joystick::getIdentification(joystick).vendorId;
    return state_->joysticks[joystick].vendorId;
}

unsigned joystickButtonCount(unsigned joystick) {
    if (!joystickConnected(joystick))
        return 0;
    if (!state_)
        return sf::Joystick::getButtonCount(joystick);
    return state_->joysticks[joystick].buttonCount;
}

bool joystickButton(unsigned joystick, unsigned button) {
    if (!joystickConnected(joystick) || button >= sf::Joystick::ButtonCount)
        return false;
    if (!state_)
        return sf::Joystick::isButtonPressed(joystick, button);
    return state_->joysticks[joystick].buttons[button];
}

bool joystickHasAxis(unsigned joystick, sf::Joystick::Axis axis) {
    if (!joystickConnected(joystick))
        return false;
    if (!state_)
        return sf::Joystick::hasAxis(joystick, axis);
    return state_->joysticks[joystick].hasAxis[static_cast<std::size_t>(axis)];
}

float joystickAxis(unsigned joystick, sf::Joystick::Axis axis) {
    if (!state_)
        return sf::Joystick::getAxisPosition(joystick, axis);
    return state_->joysticks[joystick].axis[static_cast<std::size_t>(axis)];
}

// Game rules on top of the device layer.

void pickJoystick() {
    active_ = kNoPad;
    for (unsigned i = 0; i < sf::Joystick::Count; ++i) {
        if (!joystickConnected(i))
            continue;
        if (joystickVendor(i) == kPreferredVendor) {
            active_ = i;
            return;
        }
        if (active_ == kNoPad)
            active_ = i;
    }
}

// Button n of the chosen pad, which must report more than n buttons.
bool padButton(unsigned button) {
    return active_ != kNoPad && joystickButtonCount(active_) > button && joystickButton(active_, button);
}

// An axis the chosen pad lacks passes no threshold.
bool axisAbove(sf::Joystick::Axis axis, float threshold) {
    return active_ != kNoPad && joystickHasAxis(active_, axis) && joystickAxis(active_, axis) > threshold;
}

// Dead zone of 28, then a linear ramp to 1 at full deflection.
float shapeAxis(float a) {
    const float magnitude = std::fabs(a);
    if (magnitude < kDeadZone)
        return 0.f;
    float v = (magnitude / 100.f - 0.28f) / 0.72f;
    if (v < 0.f)
        v = 0.f;
    if (v > 1.f)
        v = 1.f;
    return a > 0.f ? v : -v;
}

float shapedAxis(sf::Joystick::Axis axis) {
    if (active_ == kNoPad || !joystickHasAxis(active_, axis))
        return 0.f;
    return shapeAxis(joystickAxis(active_, axis));
}

// Stick and D-pad merged: the D-pad wins only with a strictly larger magnitude.
float mergedAxis(sf::Joystick::Axis stickAxis, sf::Joystick::Axis dpadAxis) {
    const float stick = shapedAxis(stickAxis);
    const float dpad = shapedAxis(dpadAxis);
    return std::fabs(dpad) > std::fabs(stick) ? dpad : stick;
}

// On Linux each trigger is an axis of its own that rests at -100: the right
// trigger is R and the left trigger is Z. A trigger counts as held past 35, so
// a trigger at rest is never held, and each trigger drives only its own side.
// The right stick (U, V) pushed past 35 right or down stands in for the left
// and right trigger; pad button 5 stands in for the right one.
bool triggerHeld(bool right) {
    if (active_ == kNoPad)
        return false;
    if (right)
        return axisAbove(sf::Joystick::R, kTriggerThreshold) ||
               axisAbove(sf::Joystick::V, kTriggerThreshold) || padButton(5);
    return axisAbove(sf::Joystick::Z, kTriggerThreshold) || axisAbove(sf::Joystick::U, kTriggerThreshold);
}

bool cancelOrStartHeld() {
    return Pad::cancelHeld() || Pad::startHeld();
}

// Edge e reports a press: held now, released at the previous sample, and not
// spent by consumePresses.
bool pressed(Edge e, bool heldNow) {
    return heldNow && !was_[e] && !spent_[e];
}

// The held test behind every edge query, read now.
std::array<bool, kEdgeCount> sampleEdges() {
    std::array<bool, kEdgeCount> held{};
    held[EdgeUp] = Pad::up();
    held[EdgeDown] = Pad::down();
    held[EdgeLeft] = Pad::left();
    held[EdgeRight] = Pad::right();
    held[EdgePrimary] = Pad::primary();
    held[EdgeSecondary] = Pad::secondary();
    held[EdgeConfirm] = Pad::buttonA();
    held[EdgeCancel] = cancelOrStartHeld();
    held[EdgeStart] = Pad::startHeld();
    return held;
}

} // namespace

// held queries

bool Pad::keyHeld(sf::Keyboard::Key key) {
    return rawKeyHeld(key);
}

bool Pad::keyLeft() {
    return rawKeyHeld(sf::Keyboard::A) || rawKeyHeld(sf::Keyboard::Left);
}

bool Pad::keyRight() {
    return rawKeyHeld(sf::Keyboard::D) || rawKeyHeld(sf::Keyboard::Right);
}

bool Pad::keyUp() {
    return rawKeyHeld(sf::Keyboard::W) || rawKeyHeld(sf::Keyboard::Up);
}

bool Pad::keyDown() {
    return rawKeyHeld(sf::Keyboard::S) || rawKeyHeld(sf::Keyboard::Down);
}

bool Pad::left() {
    return keyLeft() || stickX() < -kStickThreshold;
}

bool Pad::right() {
    return keyRight() || stickX() > kStickThreshold;
}

bool Pad::up() {
    return keyUp() || stickY() < -kStickThreshold;
}

bool Pad::down() {
    return keyDown() || stickY() > kStickThreshold;
}

bool Pad::primary() {
    return rawKeyHeld(sf::Keyboard::Space) || rawKeyHeld(sf::Keyboard::Enter) || padButton(0) || rTrigger();
}

bool Pad::secondary() {
    return rawKeyHeld(sf::Keyboard::LShift) || rawKeyHeld(sf::Keyboard::RShift) ||
           rawKeyHeld(sf::Keyboard::X) || padButton(5) || padButton(2) || lTrigger();
}

bool Pad::buttonA() {
    return padButton(0);
}

bool Pad::buttonB() {
    return padButton(1);
}

bool Pad::buttonX() {
    return padButton(2);
}

bool Pad::buttonY() {
    return padButton(3);
}

bool Pad::lBumper() {
    return padButton(4);
}

bool Pad::rBumper() {
    return padButton(5);
}

bool Pad::rTrigger() {
    return triggerHeld(true);
}

bool Pad::lTrigger() {
    return triggerHeld(false);
}

bool Pad::cancelHeld() {
    return rawKeyHeld(sf::Keyboard::Escape) || padButton(1) || padButton(6);
}

bool Pad::startHeld() {
    return padButton(7);
}

// analog and state

float Pad::stickX() {
    return mergedAxis(sf::Joystick::X, sf::Joystick::PovX);
}

float Pad::stickY() {
    return mergedAxis(sf::Joystick::Y, sf::Joystick::PovY);
}

sf::Vector2f Pad::stick() {
    return {stickX(), stickY()};
}

bool Pad::connected() {
    return active_ != kNoPad;
}

unsigned Pad::activeJoystick() {
    return active_;
}

// edge queries: the held test now, against the sample the previous update took

bool Pad::pressedUp() {
    return pressed(EdgeUp, up());
}

bool Pad::pressedDown() {
    return pressed(EdgeDown, down());
}

bool Pad::pressedLeft() {
    return pressed(EdgeLeft, left());
}

bool Pad::pressedRight() {
    return pressed(EdgeRight, right());
}

bool Pad::pressedPrimary() {
    return pressed(EdgePrimary, primary());
}

bool Pad::pressedSecondary() {
    return pressed(EdgeSecondary, secondary());
}

bool Pad::pressedConfirm() {
    return pressed(EdgeConfirm, buttonA());
}

bool Pad::pressedCancel() {
    return pressed(EdgeCancel, cancelOrStartHeld());
}

bool Pad::pressedStart() {
    return pressed(EdgeStart, startHeld());
}

// frame and events

void Pad::update() {
    refreshDevices();
    pickJoystick();

    was_ = prev_;
    prev_ = sampleEdges();
    for (std::size_t e = 0; e < kEdgeCount; ++e)
        spent_[e] = spent_[e] && prev_[e];
}

void Pad::consumePresses() {
    const std::array<bool, kEdgeCount> held = sampleEdges();
    for (std::size_t e = 0; e < kEdgeCount; ++e)
        spent_[e] = spent_[e] || held[e];
}

bool Pad::handleEvent(const sf::Event& event) {
    if (event.type != sf::Event::JoystickConnected && event.type != sf::Event::JoystickDisconnected)
        return false;
    pickJoystick();
    return true;
}

bool Pad::isCancelEvent(const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed)
        return event.key.code == sf::Keyboard::Escape;
    if (event.type == sf::Event::JoystickButtonPressed) {
        const unsigned button = event.joystickButton.button;
        return button == 1 || button == 6 || button == 7;
    }
    return false;
}

bool Pad::isConfirmEvent(const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed)
        return event.key.code == sf::Keyboard::Enter;
    if (event.type == sf::Event::JoystickButtonPressed)
        return event.joystickButton.button == 0;
    return false;
}

// hint texts

const char* Pad::hintLine() {
    return connected() ? "Pad: stick move  A/RT action  RB/X alt  B/Start back"
                       : "Gamepad supported \xE2\x80\x94 plug in anytime";
}

const char* Pad::labels(const char* keyboard, const char* pad) {
    return connected() ? pad : keyboard;
}

// test seam

void Pad::setDeviceState(const PadDeviceState* state) {
    state_ = state;
}

void Pad::resetForTest() {
    active_ = kNoPad;
    prev_.fill(false);
    was_.fill(false);
    spent_.fill(false);
}
