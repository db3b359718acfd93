// Command Base: the input: cancel, confirm (Enter, Space, pad A), the cursor,
// build keys and buttons, selection and the double press, the celebration.
#include "CommandKit.h"

#include <limits>

class CommandInput : public CommandField {};

TEST_F(CommandInput, TheCancelLadder) {
    struct Row {
        const char* what;
        bool buildMode;
        bool selection;
        int pressesToEnd; // cancels until the run ends
    };
    const Row rows[] = {
        {"build mode and a selection: one press for both", true, true, 2},
        {"build mode only", true, false, 2},
        {"a selection only", false, true, 2},
        {"neither", false, false, 1},
    };
    for (const sf::Event cancel :
         {keyEvent(sf::Keyboard::Escape), buttonEvent(1), buttonEvent(6), buttonEvent(7)})
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            beginOpen(m);
            addUnit(m, Kind::Tank, 5, 5).selected = r.selection;
            m.buildMode = r.buildMode ? Build::Turret : Build::None;
            for (int i = 1; i < r.pressesToEnd; ++i) {
                m.handleEvent(cancel);
                EXPECT_FALSE(m.finished);
                EXPECT_EQ(m.buildMode, Build::None);
                EXPECT_FALSE(m.anySelected());
            }
            m.handleEvent(cancel);
            EXPECT_TRUE(m.finished);
            EXPECT_FALSE(m.won);
        }
    // During the celebration cancel still ends the run, without the bonus.
    beginOpen(m);
    m.padSecured = true;
    m.winTimer = 0.5f;
    m.handleEvent(keyEvent(sf::Keyboard::Escape));
    EXPECT_TRUE(m.finished);
    EXPECT_FALSE(m.won);
    m.update(1.f, nullptr);
    EXPECT_EQ(m.score, 0);
}

TEST_F(CommandInput, EventsWhileParkedOrOverChangeNothing) {
    const std::vector<sf::Event> events = {keyEvent(sf::Keyboard::Escape),
                                           keyEvent(sf::Keyboard::Enter),
                                           keyEvent(sf::Keyboard::Space),
                                           keyEvent(sf::Keyboard::Left),
                                           keyEvent(sf::Keyboard::Num3),
                                           keyEvent(sf::Keyboard::Num0),
                                           buttonEvent(0),
                                           buttonEvent(2)};
    CommandMode parked;
    for (const sf::Event& e : events)
        parked.handleEvent(e);
    EXPECT_FALSE(parked.active || parked.finished);
    EXPECT_EQ(parked.cursor, sf::Vector2i(10, 10));
    EXPECT_EQ(parked.buildMode, Build::None);

    addUnit(m, Kind::Tank, 10, 10).selected = true;
    m.buildMode = Build::Farm;
    m.finished = true;
    const int money = m.money;
    for (const sf::Event& e : events)
        m.handleEvent(e);
    EXPECT_TRUE(m.finished);
    EXPECT_EQ(m.cursor, sf::Vector2i(10, 10));
    EXPECT_EQ(m.buildMode, Build::Farm);
    EXPECT_TRUE(m.anySelected());
    EXPECT_EQ(m.money, money);
}

TEST_F(CommandInput, BuildKeysAndButtons) {
    struct Row {
        sf::Event event;
        Build mode;
    };
    const Row rows[] = {
        {keyEvent(sf::Keyboard::Num1), Build::Depot},
        {keyEvent(sf::Keyboard::Num2), Build::Turret},
        {keyEvent(sf::Keyboard::Num3), Build::Truck},
        {keyEvent(sf::Keyboard::Num4), Build::Collector},
        {keyEvent(sf::Keyboard::Num5), Build::Barracks},
        {keyEvent(sf::Keyboard::Num6), Build::Factory},
        {keyEvent(sf::Keyboard::Num7), Build::Power},
        {keyEvent(sf::Keyboard::Num8), Build::Farm},
        {keyEvent(sf::Keyboard::Numpad1), Build::Depot},
        {keyEvent(sf::Keyboard::Numpad2), Build::Turret},
        {keyEvent(sf::Keyboard::Numpad3), Build::Truck},
        {keyEvent(sf::Keyboard::Numpad4), Build::Collector},
        {keyEvent(sf::Keyboard::Numpad5), Build::Barracks},
        {keyEvent(sf::Keyboard::Numpad6), Build::Factory},
        {keyEvent(sf::Keyboard::Numpad7), Build::Power},
        {keyEvent(sf::Keyboard::Numpad8), Build::Farm},
        {buttonEvent(2), Build::Depot},
        {buttonEvent(3), Build::Turret},
        {buttonEvent(4), Build::Truck},
        {buttonEvent(5), Build::Collector},
        {keyEvent(sf::Keyboard::Num9), Build::Barracks}, // no binding: unchanged
        {buttonEvent(8), Build::Barracks},
    };
    for (const Row& r : rows) {
        beginOpen(m);
        addUnit(m, Kind::Tank, 5, 5).selected = true;
        m.buildMode = Build::Barracks;
        m.handleEvent(r.event);
        EXPECT_EQ(m.buildMode, r.mode) << static_cast<int>(r.mode);
        EXPECT_TRUE(m.anySelected()); // choosing a build keeps the selection
    }
    for (const sf::Keyboard::Key zero : {sf::Keyboard::Num0, sf::Keyboard::Numpad0}) {
        beginOpen(m);
        addUnit(m, Kind::Tank, 5, 5).selected = true;
        m.buildMode = Build::Power;
        m.handleEvent(keyEvent(zero));
        EXPECT_EQ(m.buildMode, Build::None);
        EXPECT_FALSE(m.anySelected());
    }
}

TEST_F(CommandInput, EnterSpaceAndPadAConfirm) {
    for (const sf::Event confirm :
         {keyEvent(sf::Keyboard::Enter), keyEvent(sf::Keyboard::Space), buttonEvent(0)}) {
        beginOpen(m);
        m.cursor = {15, 14};
        m.buildMode = Build::Farm;
        m.handleEvent(confirm);
        EXPECT_EQ(m.cellAt(15, 14), Cell::Farm);
        EXPECT_EQ(m.buildMode, Build::None);
    }
    // A failed build keeps its mode.
    m.cursor = {35, 11};
    m.buildMode = Build::Power;
    m.handleEvent(keyEvent(sf::Keyboard::Space));
    EXPECT_EQ(m.buildMode, Build::Power);
    // Other keys confirm nothing.
    m.cursor = {16, 14};
    m.handleEvent(keyEvent(sf::Keyboard::LShift));
    EXPECT_EQ(m.cellAt(16, 14), Cell::Empty);
}

TEST_F(CommandInput, AKeyPressMovesTheCursorOneCell) {
    struct Row {
        sf::Keyboard::Key key;
        sf::Vector2i step;
    };
    const Row rows[] = {{sf::Keyboard::A, {-1, 0}}, {sf::Keyboard::Left, {-1, 0}},
                        {sf::Keyboard::D, {1, 0}},  {sf::Keyboard::Right, {1, 0}},
                        {sf::Keyboard::W, {0, -1}}, {sf::Keyboard::Up, {0, -1}},
                        {sf::Keyboard::S, {0, 1}},  {sf::Keyboard::Down, {0, 1}}};
    for (const Row& r : rows) {
        beginOpen(m);
        // The press arrives as its event and is held while the frame's
        // update polls the pad; then it is held for more frames (no repeat).
        pad.keys[r.key] = true;
        frame(m, {keyEvent(r.key)});
        EXPECT_EQ(m.cursor, sf::Vector2i(10, 10) + r.step) << r.key;
        frame(m);
        frame(m);
        pad.keys[r.key] = false;
        frame(m);
        EXPECT_EQ(m.cursor, sf::Vector2i(10, 10) + r.step) << r.key;
    }
    // The edges hold the cursor on the grid.
    m.cursor = {0, 0};
    m.handleEvent(keyEvent(sf::Keyboard::Left));
    m.handleEvent(keyEvent(sf::Keyboard::Up));
    EXPECT_EQ(m.cursor, sf::Vector2i(0, 0));
    m.cursor = {39, 21};
    m.handleEvent(keyEvent(sf::Keyboard::Right));
    m.handleEvent(keyEvent(sf::Keyboard::Down));
    EXPECT_EQ(m.cursor, sf::Vector2i(39, 21));
}

TEST_F(CommandInput, TheStickAndDPadMoveOneCellPerPush) {
    plugPad();
    struct Row {
        sf::Joystick::Axis axis;
        float value;
        sf::Vector2i step;
    };
    const Row rows[] = {{sf::Joystick::X, -100, {-1, 0}},  {sf::Joystick::X, 100, {1, 0}},
                        {sf::Joystick::Y, -100, {0, -1}},  {sf::Joystick::Y, 100, {0, 1}},
                        {sf::Joystick::PovX, 100, {1, 0}}, {sf::Joystick::PovY, 100, {0, 1}},
                        {sf::Joystick::X, -40, {0, 0}}}; // not past 0.45 of its travel
    for (const Row& r : rows) {
        beginOpen(m);
        pad.joysticks[0].axis[r.axis] = r.value;
        for (int i = 0; i < 10; ++i)
            frame(m);
        EXPECT_EQ(m.cursor, sf::Vector2i(10, 10) + r.step) << r.axis << " " << r.value;
        pad.joysticks[0].axis[r.axis] = 0;
        frame(m);
        pad.joysticks[0].axis[r.axis] = r.value;
        frame(m);
        EXPECT_EQ(m.cursor, sf::Vector2i(10, 10) + r.step + r.step);
        pad.joysticks[0].axis[r.axis] = 0;
    }
    // A keyboard key held while the stick is pushed the same way: the key's
    // event moved the cursor, the poll adds nothing.
    beginOpen(m);
    pad.keys[sf::Keyboard::D] = true;
    pad.joysticks[0].axis[sf::Joystick::X] = 100;
    frame(m, {keyEvent(sf::Keyboard::D)});
    EXPECT_EQ(m.cursor, sf::Vector2i(11, 10));
    pad.keys[sf::Keyboard::D] = false;
    pad.joysticks[0].axis[sf::Joystick::X] = 0;
}

TEST_F(CommandInput, APushHeldWhenTheRunBeginsIsNoNewPush) {
    plugPad();
    for (const bool spent : {true, false}) {
        // The push starts in the frame that enters the minigame; the game
        // spends every press in progress when it enters one.
        pad.joysticks[0].axis[sf::Joystick::X] = -100;
        Pad::update();
        if (spent)
            Pad::consumePresses();
        beginOpen(m);
        m.recruitTimer = 1e9f;
        m.update(kFrame, nullptr);
        for (int i = 0; i < 5; ++i)
            frame(m);
        EXPECT_EQ(m.cursor, sf::Vector2i(spent ? 10 : 9, 10)) << spent;
        pad.joysticks[0].axis[sf::Joystick::X] = 0;
        frame(m);
    }
    // Released and pushed again, it moves.
    pad.joysticks[0].axis[sf::Joystick::X] = -100;
    frame(m);
    EXPECT_EQ(m.cursor, sf::Vector2i(8, 10));
}

TEST_F(CommandInput, SelectionAndTheDoublePress) {
    addUnit(m, Kind::Infantry, 5, 5);
    addUnit(m, Kind::Tank, 6, 5);
    addUnit(m, Kind::Infantry, 30, 18); // far away
    addUnit(m, Kind::Turret, 7, 5);     // never selectable
    const sf::Event enter = keyEvent(sf::Keyboard::Enter);

    // A single press selects the unit under the cursor only.
    m.cursor = {5, 5};
    frame(m, {enter});
    EXPECT_TRUE(m.units[0].selected);
    EXPECT_FALSE(m.units[2].selected);
    EXPECT_TRUE(m.selectClickArmed);
    EXPECT_EQ(m.lastSelectKind, Kind::Infantry);
    // A second press within 0.35 s selects every Infantry, even far away.
    frame(m, {enter});
    EXPECT_TRUE(m.units[0].selected && m.units[2].selected);
    EXPECT_FALSE(m.units[1].selected);
    EXPECT_TRUE(m.selectClickArmed); // with a selection the double press stays armed

    // A double press with the selection dropped between the presses
    // selects the kind and spends the arming.
    m.clearSelection();
    m.selectClickArmed = false;
    frame(m, {enter});
    frame(m, {keyEvent(sf::Keyboard::Escape), enter});
    EXPECT_TRUE(m.units[0].selected && m.units[2].selected);
    EXPECT_FALSE(m.selectClickArmed);
    m.clearSelection();

    // Presses 0.35 s apart are two single presses.
    frame(m, {enter});
    for (int i = 0; i < 22; ++i)
        frame(m);
    EXPECT_FALSE(m.selectClickArmed);
    m.clearSelection();
    frame(m, {enter});
    EXPECT_TRUE(m.units[0].selected);
    EXPECT_FALSE(m.units[2].selected);

    // A press on a unit of another kind selects that one alone.
    m.cursor = {6, 5};
    frame(m, {enter});
    EXPECT_TRUE(m.units[1].selected);
    EXPECT_FALSE(m.units[0].selected);
    // The Turret is never taken: a press on it is a press on no unit, which
    // orders the selection there.
    m.cursor = {7, 5};
    frame(m, {enter});
    EXPECT_FALSE(m.units[3].selected);
    EXPECT_TRUE(m.units[1].moving);
    EXPECT_EQ(m.units[1].target, sf::Vector2i(6, 4)); // next to the Turret, in ring order
    // Without a selection a press on no unit clears nothing and orders nothing.
    m.clearSelection();
    m.cursor = {20, 3};
    frame(m, {enter});
    EXPECT_FALSE(m.anySelected());
}

TEST_F(CommandInput, AUnitIsTakenByItsCellOrWithinTenPixels) {
    Unit& u = addUnit(m, Kind::Collector, 5, 5);
    u.pos = CommandMode::cellCenter(6, 5) - sf::Vector2f(9.9f, 0);
    m.cursor = {6, 5};
    EXPECT_EQ(m.unitAtCursor(), &m.units[0]);
    m.units[0].pos.x -= 0.2f;
    EXPECT_EQ(m.unitAtCursor(), nullptr);
    m.cursor = {5, 5};
    EXPECT_EQ(m.unitAtCursor(), &m.units[0]);
    m.units[0].alive = false;
    EXPECT_EQ(m.unitAtCursor(), nullptr);
}

TEST_F(CommandInput, ConfirmOnABarracksOrFactory) {
    m.setCell(20, 4, Cell::Power, Owner::Player);
    m.setCell(20, 5, Cell::Barracks, Owner::Player);
    m.setCell(22, 5, Cell::Factory, Owner::Player);
    m.refreshEconomy();
    const sf::Event enter = keyEvent(sf::Keyboard::Enter);
    m.selectClickArmed = true;
    m.cursor = {20, 5};
    m.handleEvent(enter);
    ASSERT_EQ(m.units.size(), 1u);
    EXPECT_EQ(m.units[0].kind, Kind::Infantry);
    EXPECT_FALSE(m.selectClickArmed);
    m.cursor = {22, 5};
    m.handleEvent(enter);
    ASSERT_EQ(m.units.size(), 2u);
    EXPECT_EQ(m.units[1].kind, Kind::Tank);

    // With a selection the press orders the group beside the building.
    m.units[0].selected = true;
    m.handleEvent(enter);
    EXPECT_EQ(m.units.size(), 2u);
    EXPECT_TRUE(m.units[0].moving);
    EXPECT_EQ(m.units[0].target, sf::Vector2i(22, 4)); // (21, 4) holds the new Tank

    // Unpowered, the press falls through to selecting.
    m.clearSelection();
    for (int i = 0; i < 6; ++i)
        addUnit(m, Kind::Turret, 2 + i, 2);
    m.refreshEconomy();
    m.cursor = {20, 5};
    m.handleEvent(enter);
    EXPECT_EQ(m.units.size(), 8u);
    EXPECT_FALSE(m.anySelected());
}

TEST_F(CommandInput, TheCelebrationTakesOnlyTheCursorAndCancel) {
    m.padSecured = true;
    m.winTimer = 1.8f;
    m.cursor = {15, 14};
    m.buildMode = Build::Farm;
    const int money = m.money;
    for (const sf::Event e : {keyEvent(sf::Keyboard::Enter), keyEvent(sf::Keyboard::Space), buttonEvent(0)})
        m.handleEvent(e);
    EXPECT_EQ(m.cellAt(15, 14), Cell::Empty);
    EXPECT_EQ(m.money, money);
    for (const sf::Event e : {keyEvent(sf::Keyboard::Num2), keyEvent(sf::Keyboard::Numpad5), buttonEvent(3)})
        m.handleEvent(e);
    EXPECT_EQ(m.buildMode, Build::Farm);
    m.handleEvent(keyEvent(sf::Keyboard::Left));
    EXPECT_EQ(m.cursor, sf::Vector2i(14, 14));
    plugPad();
    pad.joysticks[0].axis[sf::Joystick::Y] = 100;
    frame(m);
    EXPECT_EQ(m.cursor, sf::Vector2i(14, 15));
    EXPECT_EQ(m.score, 0);
    m.handleEvent(keyEvent(sf::Keyboard::Escape)); // leaves the build mode
    EXPECT_FALSE(m.finished);
    EXPECT_EQ(m.buildMode, Build::None);
}

TEST_F(CommandInput, TheFrameTimeIsMadeSafe) {
    struct Row {
        float dt;
        float taken; // s the step counts
    };
    const Row rows[] = {{std::numeric_limits<float>::quiet_NaN(), 0.f},
                        {std::numeric_limits<float>::infinity(), 0.f},
                        {-std::numeric_limits<float>::infinity(), 0.f},
                        {-0.5f, 0.f},
                        {0.5f, 0.05f},
                        {0.02f, 0.02f}};
    for (const Row& r : rows) {
        beginOpen(m);
        m.recruitTimer = 1e9f;
        m.update(r.dt, nullptr);
        EXPECT_FLOAT_EQ(m.incomeTimer, r.taken) << r.dt;
        EXPECT_FLOAT_EQ(m.musterTime, r.taken) << r.dt;
    }
}
