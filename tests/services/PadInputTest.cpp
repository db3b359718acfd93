/*
 * Checks how Pad merges one chosen joystick with the keyboard and answers held, edge and event
 * queries. The tests edit a PadDeviceState that Pad reads through a pointer, so held queries see a
 * change at once, while Pad::update chooses the joystick and takes the sample that edge queries
 * compare against. The usual path is to plug a pad, call update, change the state and query, with
 * one more update for each further frame. Event queries get a hand-built sf::Event instead. Pad's
 * state outlives a single test, so the fixture resets it before and after.
 */
#include "services/PadInput.h"

#include "support/PadRig.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

constexpr unsigned kMicrosoft = 0x045E;
constexpr unsigned kOtherVendor = 0x054C;

using Axis = sf::Joystick::Axis;

// Every test drives Pad through the device seam and starts from the state of
// a fresh program.
class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pad::resetForTest();
        // Pad keeps this pointer, not a copy: later edits to state reach the queries without
        // another call here.
        Pad::setDeviceState(&state);
    }
    void TearDown() override {
        // Detaches the seam before the fixture dies, since Pad would otherwise hold a pointer to a
        // destroyed state.
        Pad::setDeviceState(nullptr);
        Pad::resetForTest();
    }

    // A pad as Linux reports an Xbox-style controller: both sticks centred,
    // both triggers resting at -100, eleven buttons.
    PadDeviceState::Joystick& plugPad(unsigned index, unsigned vendor = kMicrosoft, unsigned buttons = 11) {
        PadDeviceState::Joystick& pad = state.joysticks[index];
        // Clears what an earlier use of the slot left behind. The returned reference is the live
        // slot, so a test can press buttons or move axes through it at any time, before or after
        // an update.
        pad = PadDeviceState::Joystick{};
        pad.connected = true;
        pad.vendorId = vendor;
        pad.buttonCount = buttons;
        for (Axis axis : {Axis::X, Axis::Y, Axis::Z, Axis::R, Axis::U, Axis::V, Axis::PovX, Axis::PovY})
            pad.hasAxis[axis] = true;
        pad.axis[Axis::Z] = -100.f;
        pad.axis[Axis::R] = -100.f;
        return pad;
    }

    // Changes only the polled state and sends no event, which lets tests treat polling and events
    // as separate routes.
    void setKey(sf::Keyboard::Key key, bool down) { state.keys[key] = down; }

    PadDeviceState state;
};

// Fills in the event alone and leaves the device state as it is. Only the union member that
// belongs to the button event types is set, so type must be one of those.
sf::Event joystickButton(sf::Event::EventType type, unsigned joystick, unsigned button) {
    sf::Event event{};
    event.type = type;
    event.joystickButton.joystickId = joystick;
    event.joystickButton.button = button;
    return event;
}

sf::Event joystickConnection(sf::Event::EventType type, unsigned joystick) {
    sf::Event event{};
    event.type = type;
    event.joystickConnect.joystickId = joystick;
    return event;
}

} // namespace

TEST_F(PadTest, WithoutAPadOnlyTheKeyboardCounts) {
    // Plugged in with every button down and the stick at its limit, so the queries below can be
    // false only because no pad has been chosen yet.
    PadDeviceState::Joystick& pad = plugPad(0);
    pad.buttons.fill(true);
    pad.axis[Axis::X] = 100.f;
    // Nothing is chosen before the first update.
    EXPECT_FALSE(Pad::connected());
    // 8 is sf::Joystick::Count, one past the last valid index, and stands for no pad.
    EXPECT_EQ(Pad::activeJoystick(), 8u);
    EXPECT_FALSE(Pad::buttonA());
    EXPECT_EQ(Pad::stickX(), 0.f);

    // Unplugged before the first update, so choosing finds nothing although the slot still holds
    // its pressed buttons.
    state.joysticks[0].connected = false;
    Pad::update();
    EXPECT_FALSE(Pad::connected());
    EXPECT_EQ(Pad::activeJoystick(), 8u);
    EXPECT_EQ(Pad::stick(), sf::Vector2f(0.f, 0.f));
    EXPECT_FALSE(Pad::buttonA() || Pad::buttonB() || Pad::buttonX() || Pad::buttonY());
    EXPECT_FALSE(Pad::lBumper() || Pad::rBumper() || Pad::lTrigger() || Pad::rTrigger());
    EXPECT_FALSE(Pad::startHeld() || Pad::cancelHeld() || Pad::primary() || Pad::secondary());
    EXPECT_FALSE(Pad::pressedConfirm() || Pad::pressedStart() || Pad::pressedCancel());
    EXPECT_STREQ(Pad::hintLine(), "Gamepad supported \xE2\x80\x94 plug in anytime");
    EXPECT_STREQ(Pad::labels("Enter select", "A select"), "Enter select");

    // Directions combine keyboard and pad, so a key has to work while no pad is chosen. No update
    // is needed, as held queries read the state live.
    setKey(sf::Keyboard::Left, true);
    EXPECT_TRUE(Pad::left());
}

TEST_F(PadTest, KeyboardTable) {
    // Plain function pointers let one loop cover many queries; the query text is there only to
    // name the failing row.
    struct Case {
        sf::Keyboard::Key key;
        const char* query;
        bool (*held)();
    };
    const Case cases[] = {
        {sf::Keyboard::A, "keyLeft", Pad::keyLeft},
        {sf::Keyboard::Left, "keyLeft", Pad::keyLeft},
        {sf::Keyboard::D, "keyRight", Pad::keyRight},
        {sf::Keyboard::Right, "keyRight", Pad::keyRight},
        {sf::Keyboard::W, "keyUp", Pad::keyUp},
        {sf::Keyboard::Up, "keyUp", Pad::keyUp},
        {sf::Keyboard::S, "keyDown", Pad::keyDown},
        {sf::Keyboard::Down, "keyDown", Pad::keyDown},
        {sf::Keyboard::A, "left", Pad::left},
        {sf::Keyboard::Right, "right", Pad::right},
        {sf::Keyboard::W, "up", Pad::up},
        {sf::Keyboard::Down, "down", Pad::down},
        {sf::Keyboard::Space, "primary", Pad::primary},
        {sf::Keyboard::Enter, "primary", Pad::primary},
        {sf::Keyboard::LShift, "secondary", Pad::secondary},
        {sf::Keyboard::RShift, "secondary", Pad::secondary},
        {sf::Keyboard::X, "secondary", Pad::secondary},
        {sf::Keyboard::Escape, "cancelHeld", Pad::cancelHeld},
    };
    for (const Case& c : cases) {
        // Checking for false first proves that the key released in the previous row no longer
        // counts, so each row tests its key alone.
        EXPECT_FALSE(c.held()) << c.query << " before key " << c.key;
        setKey(c.key, true);
        EXPECT_TRUE(c.held()) << c.query << " with key " << c.key;
        setKey(c.key, false);
    }
    // Keys outside the table drive nothing.
    setKey(sf::Keyboard::Z, true);
    setKey(sf::Keyboard::Q, true);
    for (bool (*held)() :
         {Pad::left, Pad::right, Pad::up, Pad::down, Pad::primary, Pad::secondary, Pad::cancelHeld})
        EXPECT_FALSE(held());
}

TEST_F(PadTest, KeysNeverDriveThePadOnlyQueries) {
    // Every key held, a pad at rest: the keyboard drives only its own share.
    // Enter reaches the menus as an event, so it must not confirm as an edge.
    plugPad(0);
    // Escape and Enter are both down here. Escape must give a cancel edge, since no earlier sample
    // has it held, while Enter must show up in primary but not in pressedConfirm.
    state.keys.fill(true);
    Pad::update();
    EXPECT_TRUE(Pad::primary());
    EXPECT_TRUE(Pad::pressedCancel());
    EXPECT_FALSE(Pad::pressedConfirm());
    EXPECT_FALSE(Pad::pressedStart());
    // These queries belong to the pad alone. A key leaking into one of them would make it true
    // here, whichever key it was.
    for (bool (*held)() : {Pad::buttonA, Pad::buttonB, Pad::buttonX, Pad::buttonY, Pad::lBumper, Pad::rBumper,
                           Pad::rTrigger, Pad::lTrigger, Pad::startHeld})
        EXPECT_FALSE(held());
    EXPECT_EQ(Pad::stick(), sf::Vector2f(0.f, 0.f));
}

TEST_F(PadTest, AxisShapingAndDirectionThresholds) {
    PadDeviceState::Joystick& pad = plugPad(0);
    Pad::update();
    struct Case {
        float raw;
        float shaped;
    };
    // The dead zone ends at 28 and the rest is stretched to 1: (|raw| - 28) / 72 with the sign put
    // back. So 64 gives 36 / 72 = 0.5, and -46 gives -18 / 72 = -0.25.
    const Case cases[] = {{0, 0},       {20, 0},  {27, 0},    {27.9f, 0},  {28, 0},      {64, 0.5f},
                          {-64, -0.5f}, {100, 1}, {-100, -1}, {82, 0.75f}, {-46, -0.25f}};
    for (const Case& c : cases) {
        // There is no update between rows: axis values are read at the moment of the query.
        pad.axis[Axis::X] = c.raw;
        pad.axis[Axis::Y] = c.raw;
        EXPECT_NEAR(Pad::stickX(), c.shaped, 1e-5f) << c.raw;
        EXPECT_NEAR(Pad::stickY(), c.shaped, 1e-5f) << c.raw;
    }
    // 60 shapes to 0.444 (no direction), 61 to 0.458 (a direction).
    pad.axis[Axis::X] = 60.f;
    pad.axis[Axis::Y] = -60.f;
    // A negative Y is up, as on screen. Both sides of the threshold are tested one raw step apart,
    // so a changed dead zone or threshold is noticed here.
    EXPECT_FALSE(Pad::right());
    EXPECT_FALSE(Pad::up());
    pad.axis[Axis::X] = 61.f;
    pad.axis[Axis::Y] = -61.f;
    EXPECT_TRUE(Pad::right());
    EXPECT_TRUE(Pad::up());
    EXPECT_FALSE(Pad::left());
    EXPECT_FALSE(Pad::down());
    pad.axis[Axis::X] = -61.f;
    pad.axis[Axis::Y] = 61.f;
    EXPECT_TRUE(Pad::left());
    EXPECT_TRUE(Pad::down());
    EXPECT_EQ(Pad::stick(), sf::Vector2f(Pad::stickX(), Pad::stickY()));
}

TEST_F(PadTest, DpadReplacesTheStickOnlyWhenStrictlyLarger) {
    PadDeviceState::Joystick& pad = plugPad(0);
    Pad::update();
    struct Case {
        float stick, dpad, merged;
    };
    // The comparison uses shaped magnitudes, and a tie keeps the stick. With 20 / 100 the stick
    // shapes to 0 and the d-pad wins with 1; with -100 / 100 both have size 1 and the stick's -1
    // stays; with 64 / -100 the d-pad's 1 beats 0.5.
    const Case cases[] = {{20, 100, 1},   {-100, 100, -1}, {100, -100, 1},
                          {64, -100, -1}, {-64, 0, -0.5f}, {0, -100, -1}};
    for (const Case& c : cases) {
        pad.axis[Axis::X] = c.stick;
        pad.axis[Axis::PovX] = c.dpad;
        pad.axis[Axis::Y] = c.stick;
        pad.axis[Axis::PovY] = c.dpad;
        EXPECT_NEAR(Pad::stickX(), c.merged, 1e-5f) << c.stick << " / " << c.dpad;
        EXPECT_NEAR(Pad::stickY(), c.merged, 1e-5f) << c.stick << " / " << c.dpad;
    }
}

TEST_F(PadTest, MissingAxesAndTooFewButtons) {
    PadDeviceState::Joystick& pad = plugPad(0, kMicrosoft, 5);
    // Absent axes carry full deflection and all buttons read as down, so a query that skips the
    // presence or count check becomes true and fails the test.
    pad.hasAxis.fill(false);
    pad.axis.fill(100.f); // values of absent axes are never read
    pad.buttons.fill(true);
    Pad::update();
    EXPECT_TRUE(Pad::connected());
    EXPECT_EQ(Pad::stickX(), 0.f);
    EXPECT_EQ(Pad::stickY(), 0.f);
    EXPECT_FALSE(Pad::right() || Pad::down());
    EXPECT_FALSE(Pad::lTrigger());
    EXPECT_FALSE(Pad::rTrigger()); // five buttons: no button 5 stands in
    EXPECT_FALSE(Pad::rBumper());
    EXPECT_TRUE(Pad::cancelHeld()); // button 1
    // Button 6 is still down in the state, so this shows that the button count is respected and
    // that button 1 alone caused the cancel above.
    pad.buttons[1] = false;
    EXPECT_FALSE(Pad::cancelHeld()); // button 6 is beyond the five
    pad.buttons[1] = true;
    EXPECT_FALSE(Pad::startHeld());
    EXPECT_TRUE(Pad::buttonA() && Pad::buttonB() && Pad::buttonX() && Pad::buttonY() && Pad::lBumper());

    // Button n needs more than n buttons: one button is enough for button 0 only.
    pad.buttonCount = 1;
    // The count is compared at each query, so changing it takes effect without an update. With a
    // count of 1 only index 0 exists, and with 0 none does.
    EXPECT_TRUE(Pad::buttonA());
    EXPECT_FALSE(Pad::buttonB());
    pad.buttonCount = 0;
    EXPECT_FALSE(Pad::buttonA());

    // With the axes present again the right trigger reads them alone.
    pad.buttonCount = 5;
    pad.hasAxis[Axis::R] = true;
    // Button 5 still reads as down but lies outside the count of 5, so the trigger has to follow
    // the axis: false at -100, true at 90.
    pad.axis[Axis::R] = -100.f;
    EXPECT_FALSE(Pad::rTrigger());
    pad.axis[Axis::R] = 90.f;
    EXPECT_TRUE(Pad::rTrigger());
}

TEST_F(PadTest, PadButtonsTable) {
    PadDeviceState::Joystick& pad = plugPad(0);
    Pad::update();
    struct Case {
        unsigned button;
        const char* query;
        bool (*held)();
    };
    // One button can serve several queries: button 5 is the right bumper and also drives rTrigger,
    // primary and secondary. A remapped button therefore needs all of its rows changed.
    const Case cases[] = {
        {0, "buttonA", Pad::buttonA},       {1, "buttonB", Pad::buttonB},
        {2, "buttonX", Pad::buttonX},       {3, "buttonY", Pad::buttonY},
        {4, "lBumper", Pad::lBumper},       {5, "rBumper", Pad::rBumper},
        {0, "primary", Pad::primary},       {5, "secondary", Pad::secondary},
        {2, "secondary", Pad::secondary},   {5, "rTrigger", Pad::rTrigger},
        {5, "primary", Pad::primary},       {1, "cancelHeld", Pad::cancelHeld},
        {6, "cancelHeld", Pad::cancelHeld}, {7, "startHeld", Pad::startHeld},
    };
    for (const Case& c : cases) {
        // Also confirms that the button released at the end of the previous row has stopped
        // counting.
        EXPECT_FALSE(c.held()) << c.query << " at rest";
        pad.buttons[c.button] = true;
        EXPECT_TRUE(c.held()) << c.query << " with button " << c.button;
        pad.buttons[c.button] = false;
    }
    // Buttons that map to nothing else.
    pad.buttons[7] = true;
    // Button 7 does not count for cancelHeld, although pressedCancel and isCancelEvent both accept
    // it, as later tests show. Keep that difference in mind when changing any of the three.
    EXPECT_FALSE(Pad::cancelHeld());
    pad.buttons[7] = false;
    // Buttons 3 and 4 are held together, so one check shows that neither the Y button nor the left
    // bumper reaches the actions or triggers.
    pad.buttons[3] = true;
    pad.buttons[4] = true;
    EXPECT_FALSE(Pad::primary() || Pad::secondary() || Pad::rTrigger() || Pad::lTrigger());
}

TEST_F(PadTest, TriggersAtRestAreNeverHeldAndEachDrivesItsOwnSide) {
    PadDeviceState::Joystick& pad = plugPad(0);
    Pad::update();
    // Both triggers resting at -100.
    EXPECT_FALSE(Pad::lTrigger());
    EXPECT_FALSE(Pad::rTrigger());
    EXPECT_FALSE(Pad::primary());
    EXPECT_FALSE(Pad::secondary());

    struct Case {
        Axis axis;
        float value;
        bool left, right;
    };
    // Z and U feed the left trigger, R and V the right one. The limit is strict: 35 is not held,
    // 35.01 is. Left goes with secondary and right with primary, so each row checks two queries
    // per side.
    const Case cases[] = {
        {Axis::Z, 100, true, false},   {Axis::Z, 35.01f, true, false}, {Axis::Z, 35, false, false},
        {Axis::Z, -100, false, false}, {Axis::R, 100, false, true},    {Axis::R, 35, false, false},
        {Axis::R, 36, false, true},    {Axis::U, 50, true, false},     {Axis::U, -50, false, false},
        {Axis::V, 50, false, true},    {Axis::V, -50, false, false},
    };
    for (const Case& c : cases) {
        // The resting value differs between axes, so it is saved and put back; otherwise a pulled
        // trigger would stay held in the following rows.
        const float rest = pad.axis[c.axis];
        pad.axis[c.axis] = c.value;
        EXPECT_EQ(Pad::lTrigger(), c.left) << "axis " << c.axis << " at " << c.value;
        EXPECT_EQ(Pad::secondary(), c.left) << "axis " << c.axis << " at " << c.value;
        EXPECT_EQ(Pad::rTrigger(), c.right) << "axis " << c.axis << " at " << c.value;
        EXPECT_EQ(Pad::primary(), c.right) << "axis " << c.axis << " at " << c.value;
        pad.axis[c.axis] = rest;
    }

    // Button 5 alone: bumper, right trigger, primary and secondary together.
    pad.buttons[5] = true;
    // Here button 5 stands in for the right trigger although that axis rests at -100, which is why
    // primary and secondary are true together.
    EXPECT_TRUE(Pad::rBumper() && Pad::rTrigger() && Pad::primary() && Pad::secondary());
    EXPECT_FALSE(Pad::lTrigger());
}

TEST_F(PadTest, PrefersTheFirstMicrosoftPadElseTheFirstPad) {
    struct Case {
        std::initializer_list<std::pair<unsigned, unsigned>> pads; // index, vendor
        unsigned chosen;
    };
    // A kMicrosoft pad wins over a lower index of another vendor, as with 0 and 2. Among equals
    // the lowest index wins, and no pads at all gives 8.
    const Case cases[] = {
        {{{0, kOtherVendor}, {2, kMicrosoft}}, 2},
        {{{1, kMicrosoft}, {3, kMicrosoft}}, 1},
        {{{3, kOtherVendor}, {5, kOtherVendor}}, 3},
        {{{7, kMicrosoft}}, 7},
        {{}, 8},
    };
    for (const Case& c : cases) {
        // Empties all slots, or pads of the previous row would still be plugged. The object stays
        // at the same address, so Pad's pointer to it remains valid.
        state = PadDeviceState{};
        for (const auto& [index, vendor] : c.pads)
            plugPad(index, vendor);
        Pad::update();
        EXPECT_EQ(Pad::activeJoystick(), c.chosen);
        EXPECT_EQ(Pad::connected(), c.chosen != 8);
    }
}

TEST_F(PadTest, ConnectionEventsChooseAgain) {
    plugPad(0, kOtherVendor);
    plugPad(2, kMicrosoft);
    // No update has run yet: the event alone makes Pad choose, and the true result says it was a
    // connection event.
    EXPECT_TRUE(Pad::handleEvent(joystickConnection(sf::Event::JoystickConnected, 2)));
    EXPECT_EQ(Pad::activeJoystick(), 2u);

    // The state has to change before the event is handled, because the new choice is made from the
    // devices and not from the event's joystick id.
    state.joysticks[2].connected = false;
    EXPECT_TRUE(Pad::handleEvent(joystickConnection(sf::Event::JoystickDisconnected, 2)));
    EXPECT_EQ(Pad::activeJoystick(), 0u);

    state.joysticks[0].connected = false;
    // Pad 0 is already gone from the state, yet the choice stays at 0 until the next update, so
    // activeJoystick can briefly name an unplugged pad.
    EXPECT_FALSE(Pad::handleEvent(keyEvent(sf::Keyboard::Escape))); // other events change nothing
    EXPECT_EQ(Pad::activeJoystick(), 0u);
    Pad::update();
    EXPECT_EQ(Pad::activeJoystick(), 8u);
}

TEST_F(PadTest, OnlyTheChosenPadDrivesHeldQueries) {
    // Pad 0 is as busy as it can be, with buttons, stick and right trigger all active, while the
    // chosen pad 4 rests. Anything true below would come from the wrong pad.
    plugPad(0, kOtherVendor).buttons.fill(true);
    PadDeviceState::Joystick& other = state.joysticks[0];
    other.axis[Axis::X] = 100.f;
    other.axis[Axis::R] = 100.f;
    plugPad(4, kMicrosoft);
    Pad::update();
    ASSERT_EQ(Pad::activeJoystick(), 4u);
    EXPECT_FALSE(Pad::buttonA() || Pad::cancelHeld() || Pad::startHeld() || Pad::rTrigger() ||
                 Pad::primary());
    EXPECT_EQ(Pad::stickX(), 0.f);
    EXPECT_FALSE(Pad::pressedConfirm() || Pad::pressedCancel() || Pad::pressedRight());

    // Events are tested whatever pad sent them.
    EXPECT_TRUE(Pad::isCancelEvent(joystickButton(sf::Event::JoystickButtonPressed, 0, 6)));
    // A player can therefore confirm or cancel a menu with a pad that does not steer the game.
    EXPECT_TRUE(Pad::isConfirmEvent(joystickButton(sf::Event::JoystickButtonPressed, 0, 0)));
}

TEST_F(PadTest, ConfirmAndCancelEvents) {
    struct Case {
        sf::Event event;
        bool cancel, confirm;
    };
    sf::Event released = keyEvent(sf::Keyboard::Escape);
    // Only the type differs from the first row, so the two rows together show that a key counts
    // when pressed and not when released.
    released.type = sf::Event::KeyReleased;
    // Space is no confirm event although it drives primary when polled, and button 7 cancels here
    // although cancelHeld ignores it. The joystick ids vary on purpose, since the sender must not
    // matter.
    const Case cases[] = {
        {keyEvent(sf::Keyboard::Escape), true, false},
        {released, false, false},
        {keyEvent(sf::Keyboard::Enter), false, true},
        {keyEvent(sf::Keyboard::Space), false, false},
        {joystickButton(sf::Event::JoystickButtonPressed, 0, 0), false, true},
        {joystickButton(sf::Event::JoystickButtonPressed, 5, 0), false, true},
        {joystickButton(sf::Event::JoystickButtonPressed, 3, 1), true, false},
        {joystickButton(sf::Event::JoystickButtonPressed, 3, 6), true, false},
        {joystickButton(sf::Event::JoystickButtonPressed, 7, 7), true, false},
        {joystickButton(sf::Event::JoystickButtonPressed, 0, 2), false, false},
        {joystickButton(sf::Event::JoystickButtonReleased, 0, 0), false, false},
        {joystickButton(sf::Event::JoystickButtonReleased, 0, 1), false, false},
        {joystickConnection(sf::Event::JoystickConnected, 0), false, false},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(Pad::isCancelEvent(cases[i].event), cases[i].cancel) << "case " << i;
        EXPECT_EQ(Pad::isConfirmEvent(cases[i].event), cases[i].confirm) << "case " << i;
    }
}

TEST_F(PadTest, HeldInputIsReportedOncePerPress) {
    plugPad(0);
    struct Case {
        const char* query;
        bool (*pressed)();
        // The lambdas capture nothing, so they convert to plain function pointers; that is why the
        // state is passed in as an argument.
        void (*hold)(PadDeviceState&, bool);
    };
    const Case cases[] = {
        {"pressedCancel (Escape)", Pad::pressedCancel,
         [](PadDeviceState& s, bool on) { s.keys[sf::Keyboard::Escape] = on; }},
        {"pressedCancel (Start)", Pad::pressedCancel,
         [](PadDeviceState& s, bool on) { s.joysticks[0].buttons[7] = on; }},
        {"pressedCancel (button 6)", Pad::pressedCancel,
         [](PadDeviceState& s, bool on) { s.joysticks[0].buttons[6] = on; }},
        {"pressedStart", Pad::pressedStart,
         [](PadDeviceState& s, bool on) { s.joysticks[0].buttons[7] = on; }},
        {"pressedConfirm", Pad::pressedConfirm,
         [](PadDeviceState& s, bool on) { s.joysticks[0].buttons[0] = on; }},
        {"pressedUp", Pad::pressedUp, [](PadDeviceState& s, bool on) { s.keys[sf::Keyboard::W] = on; }},
        {"pressedDown", Pad::pressedDown,
         [](PadDeviceState& s, bool on) { s.joysticks[0].axis[Axis::PovY] = on ? 100.f : 0.f; }},
        {"pressedLeft", Pad::pressedLeft,
         [](PadDeviceState& s, bool on) { s.joysticks[0].axis[Axis::X] = on ? -80.f : 0.f; }},
        {"pressedRight", Pad::pressedRight,
         [](PadDeviceState& s, bool on) { s.keys[sf::Keyboard::Right] = on; }},
        {"pressedPrimary", Pad::pressedPrimary,
         [](PadDeviceState& s, bool on) { s.joysticks[0].axis[Axis::R] = on ? 100.f : -100.f; }},
        {"pressedSecondary", Pad::pressedSecondary,
         [](PadDeviceState& s, bool on) { s.joysticks[0].axis[Axis::Z] = on ? 100.f : -100.f; }},
    };
    for (const Case& c : cases) {
        // Forgets the samples of the previous row, so this input counts as new in its first frame.
        // The loop relies on the device state staying installed across the reset.
        Pad::resetForTest();
        // Held before the first frame: reported in the first frame only.
        c.hold(state, true);
        std::string frames;
        for (int frame = 0; frame < 6; ++frame) {
            Pad::update();
            frames += c.pressed() ? '1' : '0';
            frames += c.pressed() ? '1' : '0'; // same answer twice within a frame
        }
        // Released for a frame, then held again: a new press.
        c.hold(state, false);
        // The release needs an update of its own: an edge is measured against the last sample, and
        // without one the second hold would look like the first still going on.
        Pad::update();
        frames += c.pressed() ? '1' : '0';
        c.hold(state, true);
        Pad::update();
        frames += c.pressed() ? '1' : '0';
        Pad::update();
        frames += c.pressed() ? '1' : '0';
        c.hold(state, false);
        // Six frames queried twice give 12 characters: 11 for the first frame, then ten zeros. The
        // last three are the released frame, the new press and the frame after it.
        EXPECT_EQ(frames, "110000000000"
                          "010")
            << c.query;
    }
    // Nothing else fires with everything released.
    Pad::update();
    // The second update makes the earlier sample a released one too, so the result does not depend
    // on the last row's state.
    Pad::update();
    for (bool (*pressed)() :
         {Pad::pressedUp, Pad::pressedDown, Pad::pressedLeft, Pad::pressedRight, Pad::pressedPrimary,
          Pad::pressedSecondary, Pad::pressedConfirm, Pad::pressedCancel, Pad::pressedStart})
        EXPECT_FALSE(pressed());
}

TEST_F(PadTest, EdgeQueriesReadTheDevicesLiveAgainstThePreviousSample) {
    Pad::update();
    // Pressed after this frame's update: the live query already sees it, and
    // the next frame does too (the previous update sampled it released).
    setKey(sf::Keyboard::Escape, true);
    // An edge is held now and not held in the previous sample. Through these steps that sample is
    // released, released again after the next update, and held only after the one that follows, so
    // the press is seen in two frames here.
    EXPECT_TRUE(Pad::cancelHeld());
    EXPECT_TRUE(Pad::pressedCancel());
    Pad::update();
    EXPECT_TRUE(Pad::pressedCancel());
    Pad::update();
    EXPECT_FALSE(Pad::pressedCancel());

    // Pressed and released between two updates: no edge at all (the event
    // still arrives through isCancelEvent).
    setKey(sf::Keyboard::Escape, false);
    // Samples Escape as released, so that the tap below starts from a known state and a missing
    // edge can only come from the tap falling between two updates.
    Pad::update();
    setKey(sf::Keyboard::Escape, true);
    setKey(sf::Keyboard::Escape, false);
    Pad::update();
    EXPECT_FALSE(Pad::pressedCancel());

    // Released after the update that sampled it held: the live query no
    // longer sees it.
    setKey(sf::Keyboard::Space, true);
    Pad::update();
    EXPECT_TRUE(Pad::pressedPrimary());
    setKey(sf::Keyboard::Space, false);
    // Nothing about the previous sample has changed since the check above. The edge vanishes
    // because its live half, the key being down, is no longer true.
    EXPECT_FALSE(Pad::pressedPrimary());
}

TEST_F(PadTest, KeyHeldReadsAnyKeyThroughTheSeam) {
    EXPECT_FALSE(Pad::keyHeld(sf::Keyboard::LControl));
    setKey(sf::Keyboard::LControl, true);
    EXPECT_TRUE(Pad::keyHeld(sf::Keyboard::LControl));
    EXPECT_FALSE(Pad::keyHeld(sf::Keyboard::RControl));
    // In SFML Unknown is -1 and KeyCount is one past the last key. Neither is a valid index into
    // the key states, so both must answer false without a lookup.
    EXPECT_FALSE(Pad::keyHeld(sf::Keyboard::Unknown));
    EXPECT_FALSE(Pad::keyHeld(sf::Keyboard::KeyCount));
}

// The press that leaves one screen is spent, whether it is spent before this
// frame's update (an Enter event) or after it (a polled pad A); a press made
// after release counts again.
TEST_F(PadTest, ConsumedPressesStaySpentUntilReleased) {
    PadDeviceState::Joystick& pad = plugPad(0);
    Pad::update();

    // Before the update: Enter arrives as an event, then the frame samples it.
    setKey(sf::Keyboard::Enter, true);
    // Enter is held but not yet sampled. Without this call the update below would report it as a
    // new primary press, and one key press would act on two screens.
    Pad::consumePresses();
    Pad::update();
    EXPECT_FALSE(Pad::pressedPrimary());
    Pad::update();
    EXPECT_FALSE(Pad::pressedPrimary());
    setKey(sf::Keyboard::Enter, false);
    // The released key has to be sampled before Enter goes down again; that update is what lets
    // the next press count.
    Pad::update();
    setKey(sf::Keyboard::Enter, true);
    Pad::update();
    EXPECT_TRUE(Pad::pressedPrimary());
    setKey(sf::Keyboard::Enter, false);
    Pad::update();

    // After the update: pad A was sampled as a new press in this frame.
    pad.buttons[0] = true;
    Pad::update();
    ASSERT_TRUE(Pad::pressedConfirm());
    ASSERT_TRUE(Pad::pressedPrimary());
    // This time the press was already reported in this frame, so the call has to silence it at
    // once, and the pad button and the keyboard-shared primary query together.
    Pad::consumePresses();
    EXPECT_FALSE(Pad::pressedConfirm());
    EXPECT_FALSE(Pad::pressedPrimary());
    Pad::update();
    EXPECT_FALSE(Pad::pressedConfirm());

    // Inputs that were not held when the presses were spent are not touched.
    pad.axis[Axis::Y] = 100.f;
    // Button 0 is still held and spent at this point, while the stick was centred when the presses
    // were spent, so its movement still gives an edge.
    Pad::update();
    EXPECT_TRUE(Pad::pressedDown());
    pad.buttons[0] = false;
    Pad::update();
    pad.buttons[0] = true;
    Pad::update();
    EXPECT_TRUE(Pad::pressedConfirm());
}

TEST_F(PadTest, HintsFollowTheChosenPad) {
    plugPad(1);
    Pad::update();
    EXPECT_STREQ(Pad::hintLine(), "Pad: stick move  A/RT action  RB/X alt  B/Start back");
    EXPECT_STREQ(Pad::labels("Enter select", "A select"), "A select");
    setKey(sf::Keyboard::Enter, true); // using the keyboard does not switch the wording back
    // The wording depends on whether a pad is chosen and not on the device used last, so prompts
    // do not flicker between the two.
    EXPECT_STREQ(Pad::labels("Enter select", "A select"), "A select");

    state.joysticks[1].connected = false;
    // The choice is made anew here, and the texts follow it back to the keyboard wording.
    Pad::update();
    EXPECT_STREQ(Pad::hintLine(), "Gamepad supported \xE2\x80\x94 plug in anytime");
    EXPECT_STREQ(Pad::labels("Enter select", "A select"), "Enter select");
}

TEST_F(PadTest, APadUnpluggedBetweenUpdatesReadsNothing) {
    PadDeviceState::Joystick& pad = plugPad(0);
    pad.buttons[0] = true;
    pad.axis[Axis::X] = 100.f;
    Pad::update();
    EXPECT_TRUE(Pad::buttonA());
    pad.connected = false;
    // No update has run since the pad was unplugged, so the connection is checked at each read.
    // Otherwise the button and axis values left in the slot would keep counting as held.
    EXPECT_FALSE(Pad::buttonA());
    EXPECT_EQ(Pad::stickX(), 0.f);
}

TEST(PadSfml, ReadsTheRealDevicesWithoutASeam) {
    // The test machine has no joystick devices; the keyboard is the X display's.
    Pad::setDeviceState(nullptr);
    // Runs without the fixture, so it clears Pad's state itself, both here and at the end, to keep
    // samples of the real devices out of other tests.
    Pad::resetForTest();
    Pad::update();
    EXPECT_FALSE(Pad::connected());
    EXPECT_EQ(Pad::stickX(), 0.f);
    EXPECT_FALSE(Pad::buttonA());
    EXPECT_FALSE(Pad::pressedConfirm());
    Pad::resetForTest();
}
