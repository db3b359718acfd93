/*
 * Drives a whole game object through simulated frames of input and checks where the menu,
 * game-over, name-entry and scoreboard screens lead, what they write and what they draw. Events
 * reach the game through frame() or handleEvent(), while held keys and buttons are set in pad and
 * stay down until a test releases them. probe() reads and overwrites the game's inner state, so a
 * test can start on a given page instead of walking there. Dropping game_ gives the next case a
 * new game, but settings saved in the home directory outlive it. Many checks are built so that a
 * press acted on twice would end in a visibly different place.
 */
#include "game/GameProbe.h"

#include "services/DataFile.h"
#include "services/PadInput.h"
#include "services/VectorFont.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Expected text colours, compared with what the pages draw: yellow marks the row under the cursor,
// white the other entries, and grey the hints and a Back row that is not selected. A colour
// changed in the game's pages has to change here too.
const sf::Color kPink(255, 120, 140);
const sf::Color kGreen(140, 230, 170);
const sf::Color kWhite(230, 235, 240);
const sf::Color kGrey(170, 185, 200);
const sf::Color kYellow(255, 230, 120);

// Adds nothing to GameFixture and only gives the tests their suite name. The unnamed namespace
// keeps the class local to this translation unit.
class GameTest : public GameFixture {};

} // namespace

// ---------------------------------------------------------------------------
// start and quit

TEST_F(GameTest, PastTheIntroTheRootMenuPlaysMain) {
    frame();
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_EQ(probe().menuPage(), MenuPage::Root);
    EXPECT_EQ(probe().menuCursor(), 0);
    EXPECT_EQ(probe().runKind(), RunKind::None);
    EXPECT_EQ(probe().music().playlist, MusicPlaylist::Main);
    EXPECT_FALSE(game().quitRequested);
    // Asking for this flag also clears it, so it can be checked only once per change. A new game
    // must start with it false, because reading the saved mode is not a change of mode.
    EXPECT_FALSE(game().consumeDisplayModeDirty());
}

TEST_F(GameTest, RootMenuQuitsOnEscapeAndPadButtonsOneAndSevenOnly) {
    struct Case {
        sf::Event event;
        bool quits;
    };
    // Text event 27 is the Escape character arriving as typed text and must not count as the
    // Escape key. Button 6 is the other near miss: it goes back from a submenu or a run, but on
    // the root page it does not quit.
    const Case cases[] = {
        {keyEvent(sf::Keyboard::Escape), true},
        {buttonEvent(1), true},
        {buttonEvent(7), true},
        {buttonEvent(7, 3), true},
        {buttonEvent(6), false},
        {buttonEvent(2), false},
        {keyEvent(sf::Keyboard::Q), false},
        {textEvent(27), false},
    };
    for (const Case& c : cases) {
        // Each case needs its own game, since a quitRequested left true by one case could hide the
        // result of the next one that expects false.
        game_.reset();
        frame({c.event});
        EXPECT_EQ(game().quitRequested, c.quits);
        EXPECT_EQ(probe().screen(), Screen::Menu);
    }
}

// ---------------------------------------------------------------------------
// root menu

TEST_F(GameTest, RootCursorWrapsBothWays) {
    frame();
    pressKey(sf::Keyboard::Up);
    EXPECT_EQ(probe().menuCursor(), 4);
    pressKey(sf::Keyboard::Down);
    EXPECT_EQ(probe().menuCursor(), 0);
    // Five rows are numbered 0 to 4. Four presses from row 0 reach row 4, and the fifth wraps to
    // 0; S has to move the cursor just as Down does.
    for (int i = 0; i < 4; ++i) {
        pressKey(sf::Keyboard::S);
    }
    EXPECT_EQ(probe().menuCursor(), 4);
    pressKey(sf::Keyboard::S);
    EXPECT_EQ(probe().menuCursor(), 0);

    // Up and Down in one frame cancel out.
    pad.keys[sf::Keyboard::Up] = true;
    pad.keys[sf::Keyboard::Down] = true;
    frame();
    EXPECT_EQ(probe().menuCursor(), 0);
}

TEST_F(GameTest, RootEntriesLeadWhereTheirRowsSay) {
    struct Case {
        int row;
        Screen screen;
        MenuPage page;
        RunKind runKind;
        bool virus;
    };
    // Rows 0 and 1 start a run and the others open a page with the cursor back on 0. The page
    // column is compared only for cases that stay on the menu, so its value in the two Arcade rows
    // has no effect.
    const Case cases[] = {
        {0, Screen::Arcade, MenuPage::Root, RunKind::Standard, false},
        {1, Screen::Arcade, MenuPage::Root, RunKind::Virus, true},
        {2, Screen::Menu, MenuPage::Minigames, RunKind::None, false},
        {3, Screen::Menu, MenuPage::Scoreboard, RunKind::None, false},
        {4, Screen::Menu, MenuPage::Options, RunKind::None, false},
    };
    for (const bool withPad : {false, true}) {
        for (const Case& c : cases) {
            game_.reset();
            if (withPad) {
                plugPad();
            }
            frame();
            probe().menuCursor() = c.row;
            if (withPad) {
                pressPadA();
            } else {
                frame({keyEvent(sf::Keyboard::Enter)});
            }
            EXPECT_EQ(probe().screen(), c.screen) << "row " << c.row << " pad " << withPad;
            EXPECT_EQ(probe().runKind(), c.runKind) << "row " << c.row;
            EXPECT_EQ(probe().virusMode(), c.virus) << "row " << c.row;
            if (c.screen == Screen::Menu) {
                EXPECT_EQ(probe().menuPage(), c.page) << "row " << c.row;
                EXPECT_EQ(probe().menuCursor(), 0) << "row " << c.row;
            }
            if (c.screen == Screen::Arcade) {
                EXPECT_EQ(probe().lives(), 3);
                EXPECT_EQ(probe().score(), 0);
                if (c.virus) {
                    EXPECT_GE(probe().virusAlertTimer(), 27.f); // one frame may have passed
                    EXPECT_LE(probe().virusAlertTimer(), 72.f);
                } else {
                    // A standard run parks the timer at 1e9. Exact comparison holds even if a
                    // frame's time is taken off: floats near 1e9 lie 64 apart, so 1e9 minus 1/60
                    // rounds back to 1e9.
                    EXPECT_EQ(probe().virusAlertTimer(), 1e9f);
                }
            }
        }
    }
}

TEST_F(GameTest, RootPageTextsWithTheKeyboard) {
    unlock({PowerType::KartCup, PowerType::MoonDrop});
    frame();
    probe().menuCursor() = 1;
    const auto records = recordDraw();
    // The two numbers are the line's y position and its text size. Menu rows stand 22 apart, from
    // 96 to 184, and the highlighted row is drawn at size 13 instead of 11, so moving the cursor
    // changes the size and colour of two rows.
    expectLine(records, "TOBBLIN QUORP", 22, 12, kPink);
    expectLine(records, "Kw(Azzors)tumbly", 46, 20, kWhite);
    expectLine(records, "Choose a mode", 78, 11, kGrey);
    expectLine(records, "  Standard Mode", 96, 11, kWhite);
    expectLine(records, "> Virus Mode", 118, 13, kYellow);
    expectLine(records, "  Minigames (2/7)", 140, 11, kWhite);
    expectLine(records, "  Scoreboard", 162, 11, kWhite);
    expectLine(records, "  Options", 184, 11, kWhite);
    expectLine(records, "VIRUS ALERT portals into other games", 216, 10, kGreen);
    expectLine(records, "W/S select  Enter confirm  Esc quit", 250, 9, kGrey);
    expectLine(records, "Gamepad supported \xE2\x80\x94 plug in anytime", 264, 8, kGrey);
    expectLine(records, "Space guns  Shift missiles  Ctrl jump", 278, 9, kGrey);
    expectLine(records, "a Tobblin Quorp game", 340, 9, kPink);
    // The line at y 216 describes the highlighted row only. With the cursor on row 1, the
    // description of row 0 must not be drawn as well.
    EXPECT_EQ(findText(records, "Classic dogfight \xE2\x80\x94 no virus hijacks"), nullptr);
}

TEST_F(GameTest, RootPageHintsFollowAConnectedPad) {
    // A connected pad swaps the three hint lines at 250, 264 and 278 for their pad wording, while
    // the rows above stay the same. Unlocking all seven types turns the counter into 7/7.
    plugPad();
    unlock({PowerType::PlatformLeap, PowerType::SideShooter, PowerType::KartCup, PowerType::PondOfLife,
            PowerType::MoonDrop, PowerType::CommandBase, PowerType::PyramidHop});
    frame();
    const auto records = recordDraw();
    expectLine(records, "> Standard Mode", 96, 13, kYellow);
    expectLine(records, "  Minigames (7/7)", 140, 11, kWhite);
    expectLine(records, "Classic dogfight \xE2\x80\x94 no virus hijacks", 216, 10, kGreen);
    expectLine(records, "Stick select  A confirm  B quit", 250, 9, kGrey);
    expectLine(records, "Pad: stick move  A/RT action  RB/X alt  B/Start back", 264, 8, kGrey);
    expectLine(records, "A/RT guns  RB missiles  Y jump", 278, 9, kGrey);
}

// ---------------------------------------------------------------------------
// Minigames page

TEST_F(GameTest, EmptyMinigamesPageInvitesAndReturnsToRowTwo) {
    // With nothing unlocked, Back is the only row and sits at cursor 0, so Enter leaves the page
    // just as Escape and button 6 do. All three must land on row 2, the entry that opened the
    // page, and button 6 must not go on to quit the game.
    for (const sf::Event& leave :
         {keyEvent(sf::Keyboard::Enter), keyEvent(sf::Keyboard::Escape), buttonEvent(6)}) {
        game_.reset();
        frame();
        probe().menuCursor() = 2;
        frame({keyEvent(sf::Keyboard::Enter)});
        ASSERT_EQ(probe().menuPage(), MenuPage::Minigames);
        const auto records = recordDraw();
        expectLine(records, "MINIGAMES", 78, 14, kPink);
        expectLine(records, "No unlocks yet", 130, 12, kGrey);
        expectLine(records, "Play Virus Mode \xE2\x80\x94 survive a VIRUS ALERT", 156, 10, kWhite);
        expectLine(records, "to discover and unlock new games", 174, 10, kWhite);
        expectLine(records, "> Back", 220, 12, kYellow);
        expectLine(records, "Enter play   Esc back", 300, 9, kGrey);

        frame({leave});
        EXPECT_EQ(probe().screen(), Screen::Menu);
        EXPECT_EQ(probe().menuPage(), MenuPage::Root);
        EXPECT_EQ(probe().menuCursor(), 2);
        EXPECT_FALSE(game().quitRequested);
        const auto root = recordDraw();
        expectLine(root, "> Minigames (0/7)", 140, 13, kYellow);
    }
}

TEST_F(GameTest, MinigamesRowsListTheUnlockedInPortalOrder) {
    // The types are unlocked in the reverse of their listed order, to show that the rows follow a
    // fixed order and not the order of unlocking. Two games take y 104 and 124, which puts Back at
    // 144.
    unlock({PowerType::PyramidHop, PowerType::KartCup});
    frame();
    probe().menuCursor() = 2;
    frame({keyEvent(sf::Keyboard::Enter)});
    auto records = recordDraw();
    expectLine(records, "> Kart Cup", 104, 12, kYellow);
    expectLine(records, "  Pyramid Hop", 124, 11, kWhite);
    expectLine(records, "  Back", 144, 11, kGrey);
    EXPECT_EQ(findText(records, "No unlocks yet"), nullptr);

    pressKey(sf::Keyboard::Up); // wraps to Back
    records = recordDraw();
    expectLine(records, "  Kart Cup", 104, 11, kWhite);
    expectLine(records, "> Back", 144, 12, kYellow);
    pressKey(sf::Keyboard::Down);
    EXPECT_EQ(probe().menuCursor(), 0);
}

TEST_F(GameTest, MinigamesBackRowAndBackEventReturnToRootRowTwo) {
    unlock({PowerType::MoonDrop});
    plugPad();
    frame();
    // One unlocked game takes row 0, which makes Back row 1. Writing page and cursor directly
    // skips the walk through the root menu.
    probe().menuPage() = MenuPage::Minigames;
    probe().menuCursor() = 1; // Back
    pressPadA();
    EXPECT_EQ(probe().menuPage(), MenuPage::Root);
    EXPECT_EQ(probe().menuCursor(), 2);
    // The press that left the page is not acted on by the root menu.
    EXPECT_EQ(probe().screen(), Screen::Menu);

    // Now the cursor is on the game's row, so leaving proves that button 1 goes back from any row
    // and does not start the game under the cursor.
    probe().menuPage() = MenuPage::Minigames;
    probe().menuCursor() = 0;
    frame({buttonEvent(1)});
    EXPECT_EQ(probe().menuPage(), MenuPage::Root);
    EXPECT_EQ(probe().menuCursor(), 2);
}

TEST_F(GameTest, EveryMinigameRowOpensItsOwnScreenAndPlaylist) {
    unlock({PowerType::PlatformLeap, PowerType::SideShooter, PowerType::KartCup, PowerType::PondOfLife,
            PowerType::MoonDrop, PowerType::CommandBase, PowerType::PyramidHop});
    const MusicPlaylist playlists[7] = {
        MusicPlaylist::Platform, MusicPlaylist::SideShooter, MusicPlaylist::Kart, MusicPlaylist::Evolution,
        MusicPlaylist::Luna,     MusicPlaylist::Command,     MusicPlaylist::Qbert};
    frame();
    for (int row = 0; row < 7; ++row) {
        probe().menuPage() = MenuPage::Minigames;
        probe().menuCursor() = row;
        // The event and the step are given separately because the step may already send a minigame
        // back to the menu. The screen has to be read between the two.
        game().handleEvent(keyEvent(sf::Keyboard::Enter));
        // Ties the order of the Screen values to the order of the rows: row 0 must be value 3 and
        // row 6 value 9. Inserting or moving a Screen value breaks this, as does reordering the
        // rows without the enum.
        EXPECT_EQ(static_cast<int>(probe().screen()), 3 + row);
        game().update(1.f / 60.f);
        EXPECT_EQ(probe().music().playlist, playlists[row]) << row;
        // The menu page is kept while a minigame is on screen, so that leaving it returns to the
        // Minigames list and not to the root page.
        EXPECT_EQ(probe().menuPage(), MenuPage::Minigames);
        // A minigame that plays is bailed out of; the others came back at once.
        if (probe().screen() != Screen::Menu)
            frame({keyEvent(sf::Keyboard::Escape)});
        EXPECT_EQ(probe().screen(), Screen::Menu) << row;
    }
}

TEST_F(GameTest, ScreensOutsideTheMinigamesPlayTheMainPlaylist) {
    frame();
    for (const Screen screen : {Screen::Menu, Screen::Arcade, Screen::GameOver}) {
        // Another playlist is set first, because the game already plays Main on the menu and the
        // check would pass even if the frame chose nothing.
        probe().music().setPlaylist(MusicPlaylist::Kart);
        probe().screen() = screen;
        frame();
        EXPECT_EQ(probe().music().playlist, MusicPlaylist::Main) << static_cast<int>(screen);
    }
}

// ---------------------------------------------------------------------------
// Options page

TEST_F(GameTest, OptionsToggleSavesTheSettingAndMarksTheWindowOnce) {
    const std::string path = home.path() + "/.local/share/kwazzors-tumbly/settings.cfg";
    frame();
    ASSERT_TRUE(game().settings.fullscreen);
    probe().menuCursor() = 4;
    frame({keyEvent(sf::Keyboard::Enter)});
    ASSERT_EQ(probe().menuPage(), MenuPage::Options);
    EXPECT_FALSE(game().consumeDisplayModeDirty());

    frame({keyEvent(sf::Keyboard::Enter)});
    EXPECT_FALSE(game().settings.fullscreen);
    // Pending saves are finished before the file is read; without this the check could look at the
    // file before the new setting has reached it.
    DataFile::finishSaves();
    EXPECT_EQ(readFile(path), "# Kwazzors-tumbly settings\nfullscreen=0\n");
    EXPECT_TRUE(game().consumeDisplayModeDirty());
    // The second answer must be false: one toggle is reported once, and the caller that asked
    // first has already taken the change.
    EXPECT_FALSE(game().consumeDisplayModeDirty());

    pressKey(sf::Keyboard::Right);
    EXPECT_TRUE(game().settings.fullscreen);
    DataFile::finishSaves();
    EXPECT_EQ(readFile(path), "# Kwazzors-tumbly settings\nfullscreen=1\n");
    EXPECT_TRUE(game().consumeDisplayModeDirty());

    // Left and Right in one frame toggle once.
    pad.keys[sf::Keyboard::A] = true;
    pad.keys[sf::Keyboard::D] = true;
    frame();
    // Fullscreen was true before this frame. One toggle gives false, whereas counting Left and
    // Right separately would toggle twice and end at true again.
    EXPECT_FALSE(game().settings.fullscreen);
    EXPECT_TRUE(game().consumeDisplayModeDirty());
    pad.keys[sf::Keyboard::A] = false;
    pad.keys[sf::Keyboard::D] = false;
    frame();

    // A new game reads the saved mode.
    game_.reset();
    // The last toggle left fullscreen off, while a home without a settings file starts with it on.
    // A false value here can therefore only come from the saved file.
    EXPECT_FALSE(game().settings.fullscreen);
}

TEST_F(GameTest, OptionsBackRowIgnoresLeftRightAndLeadsToRootRowFour) {
    frame();
    probe().menuPage() = MenuPage::Options;
    probe().menuCursor() = 0;
    pressKey(sf::Keyboard::Down);
    EXPECT_EQ(probe().menuCursor(), 1);
    pressKey(sf::Keyboard::Right);
    pressKey(sf::Keyboard::Left);
    // Right and Left would cancel out if each toggled, so the mode alone proves little. The flag
    // that must still be false and the settings file that must not exist show that neither key did
    // anything.
    EXPECT_TRUE(game().settings.fullscreen);
    EXPECT_FALSE(game().consumeDisplayModeDirty());
    EXPECT_FALSE(fileExists(home.path() + "/.local/share/kwazzors-tumbly/settings.cfg"));

    // The page has two rows. Up goes from 1 to 0, and W from 0 wraps to 1, so the Enter that
    // follows presses Back.
    pressKey(sf::Keyboard::Up);
    EXPECT_EQ(probe().menuCursor(), 0);
    pressKey(sf::Keyboard::W);
    EXPECT_EQ(probe().menuCursor(), 1);
    frame({keyEvent(sf::Keyboard::Enter)});
    EXPECT_EQ(probe().menuPage(), MenuPage::Root);
    EXPECT_EQ(probe().menuCursor(), 4);

    probe().menuPage() = MenuPage::Options;
    probe().menuCursor() = 0;
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_EQ(probe().menuPage(), MenuPage::Root);
    EXPECT_EQ(probe().menuCursor(), 4);
    EXPECT_FALSE(game().quitRequested);
}

TEST_F(GameTest, OptionsPageTextsFollowTheModeAndTheCursor) {
    frame();
    probe().menuPage() = MenuPage::Options;
    probe().menuCursor() = 0;
    auto records = recordDraw();
    expectLine(records, "OPTIONS", 78, 14, kPink);
    expectLine(records, "Display mode", 108, 11, kGrey);
    expectLine(records, "> Mode: Fullscreen", 140, 13, kYellow);
    expectLine(records, "  Back", 172, 12, kGrey);
    expectLine(records, "A/D or Enter toggle   Esc back", 240, 9, kGrey);
    expectLine(records, "Fills the whole screen (desktop resolution)", 268, 10, kGreen);

    plugPad();
    // Enter has to come while the cursor is still on row 0, where it toggles to windowed. Moved to
    // row 1 first, the same press would leave the page and there would be no Options text to
    // check.
    frame({keyEvent(sf::Keyboard::Enter)});
    probe().menuCursor() = 1;
    records = recordDraw();
    expectLine(records, "  Mode: Windowed", 140, 12, kWhite);
    expectLine(records, "> Back", 172, 13, kYellow);
    expectLine(records, "Left/Right or A toggle   B back", 240, 9, kGrey);
    expectLine(records, "1280x720 resizable window", 268, 10, kGreen);
}

// ---------------------------------------------------------------------------
// one press acts once

// A pad A press arrives both as a button event and as the polled confirm; an
// Enter press as a key event while the key is held. Either acts once, also
// when it moves the player to another page or screen, and a held input does
// nothing more.
TEST_F(GameTest, OnePressActsOnceOnEveryPageAndScreen) {
    struct Case {
        const char* name;
        MenuPage page; // with gameOver false
        bool gameOver;
        int cursor; // menuCursor, or gameOverCursor on the game-over screen
        Screen screen;
        MenuPage toPage;
        int toCursor;
        bool fullscreen;
    };
    // Each target is chosen so that a second action shows. Options toggled twice would be
    // fullscreen again, Minigames Back acting twice would reopen the page from root row 2, and
    // game over to root acting twice would start a run from row 0. Minigames Back sits at cursor 0
    // because nothing is unlocked.
    const Case cases[] = {
        {"root to Minigames", MenuPage::Root, false, 2, Screen::Menu, MenuPage::Minigames, 0, true},
        {"root to Options", MenuPage::Root, false, 4, Screen::Menu, MenuPage::Options, 0, true},
        {"Minigames Back", MenuPage::Minigames, false, 0, Screen::Menu, MenuPage::Root, 2, true},
        {"Options toggle", MenuPage::Options, false, 0, Screen::Menu, MenuPage::Options, 0, false},
        {"Options Back", MenuPage::Options, false, 1, Screen::Menu, MenuPage::Root, 4, true},
        {"game over to root", MenuPage::Root, true, 2, Screen::Menu, MenuPage::Root, 0, true},
    };
    for (const bool withPad : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withPad ? " (pad A)" : " (Enter)"));
            // The new home has to exist before the game is dropped and rebuilt, since a game reads
            // its settings when it is made. Otherwise the fullscreen=0 saved by the toggle case
            // would reach the cases after it.
            TempHome fresh; // the toggle case saves the setting
            game_.reset();
            plugPad();
            frame();
            if (c.gameOver) {
                probe().enterGameOver(false);
                probe().gameOverCursor() = c.cursor;
            } else {
                probe().menuPage() = c.page;
                probe().menuCursor() = c.cursor;
            }
            // Refers to the polled state itself, so that one variable can press and release either
            // the pad button or the Enter key.
            bool& held = withPad ? pad.joysticks[0].buttons[0] : pad.keys[sf::Keyboard::Enter];
            held = true;
            // Three frames cover the life of a press: the first sees the event and the held input
            // together, the second sees the input held without an event, and the third sees the
            // release. Only the first may act.
            frame({withPad ? buttonEvent(0) : keyEvent(sf::Keyboard::Enter)});
            frame();
            held = false;
            frame();
            EXPECT_EQ(probe().screen(), c.screen);
            EXPECT_EQ(probe().menuPage(), c.toPage);
            EXPECT_EQ(probe().menuCursor(), c.toCursor);
            EXPECT_EQ(probe().runKind(), RunKind::None);
            EXPECT_EQ(game().settings.fullscreen, c.fullscreen);
        }
    }
}

TEST_F(GameTest, ScoreboardBackWithOnePressLeavesThePageOnce) {
    for (const bool withPad : {true, false}) {
        game_.reset();
        plugPad();
        frame();
        probe().menuCursor() = 3;
        frame({keyEvent(sf::Keyboard::Enter)});
        ASSERT_EQ(probe().menuPage(), MenuPage::Scoreboard);
        // The scoreboard page keeps its own cursor: 0 and 1 are boards and 2 is Back. Root row 3
        // is where Back lands and also what opens this page, so a press acting twice would end on
        // Scoreboard again.
        probe().scoresBoard() = 2;
        bool& held = withPad ? pad.joysticks[0].buttons[0] : pad.keys[sf::Keyboard::Enter];
        held = true;
        frame({withPad ? buttonEvent(0) : keyEvent(sf::Keyboard::Enter)});
        held = false;
        frame();
        EXPECT_EQ(probe().menuPage(), MenuPage::Root) << withPad;
        EXPECT_EQ(probe().menuCursor(), 3) << withPad;
    }
}

// ---------------------------------------------------------------------------
// construction and frame

TEST_F(GameTest, SoundBankComesFromTheSequenceBeforeTheClockSeed) {
    std::srand(7);
    // The first call builds the game, so it must stand between the seeding and the rand() below.
    // Building it earlier would use up numbers from a different sequence.
    game();
    const int afterGame = std::rand();
    std::srand(7);
    // Built from the same seed as the game's own sounds. The samples match only if nothing in the
    // game draws a random number before its sound bank is made, so the order of its members
    // matters.
    const SoundFx reference;
    const int afterReference = std::rand();
    for (std::size_t i = 0; i < reference.buffers.size(); ++i) {
        const sf::SoundBuffer& built = probe().sfx().buffers[i];
        // Must be an ASSERT: the comparison below reads as many samples from the reference as the
        // built buffer holds, and would run past its end if the reference were shorter.
        ASSERT_EQ(built.getSampleCount(), reference.buffers[i].getSampleCount()) << i;
        const sf::Int16* a = built.getSamples();
        const sf::Int16* b = reference.buffers[i].getSamples();
        EXPECT_TRUE(std::equal(a, a + built.getSampleCount(), b)) << i;
    }
    // The generator was seeded afresh once the members stood.
    EXPECT_NE(afterGame, afterReference);
}

TEST_F(GameTest, CaretBlinksFourHundredMillisecondsFromConstruction) {
    frame();
    // One frame in the middle of a 400 ms phase of the game's clock; a frame
    // that straddles a phase edge (a stalled machine) is tried a phase later.
    bool seenOn = false;
    bool seenOff = false;
    // Phase p spans 400p to 400p + 399 ms, and the wait ends at 400p + 150, which leaves about 250
    // ms for the frame. Phase 1 is tried at 550 ms and must show the caret off, phase 2 at 950 ms
    // and must show it on. The loop normally stops there, and gives up after phase 15.
    for (int phase = 1; phase < 16 && !(seenOn && seenOff); ++phase) {
        while (probe().elapsedMilliseconds() < 400 * phase + 150) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const int before = probe().elapsedMilliseconds();
        frame();
        const int after = probe().elapsedMilliseconds();
        // The time is taken on both sides of the frame, because the frame reads the clock
        // somewhere in between. Only if both readings fall in the intended phase is the expected
        // caret state certain.
        if (before / 400 != phase || after / 400 != phase) {
            continue;
        }
        const bool on = (phase & 1) == 0;
        EXPECT_EQ(probe().caretVisible(), on) << "phase " << phase;
        (on ? seenOn : seenOff) = true;
    }
    // Without this check, a machine that stalled in every phase would skip all the comparisons and
    // the test would pass having checked nothing.
    EXPECT_TRUE(seenOn && seenOff);
}

TEST_F(GameTest, ScreenStepAgesEffectsAndTheBannerWhereItRuns) {
    struct Case {
        Screen screen;
        float particleLife; // s left after the frame; below 0: the arcade step's own rule
        float bannerTime;   // s left after the frame
    };
    const Case cases[] = {
        {Screen::Menu, 0.95f, 0.95f},
        {Screen::GameOver, 0.95f, 0.95f},
        {Screen::Arcade, -1.f, 0.95f},
        {Screen::KartCup, 1.f, 1.f}, // the arcade's effects and banner wait for the minigame
    };
    for (const Case& c : cases) {
        game_.reset();
        frame();
        probe().screen() = c.screen;
        probe().runKind() = c.screen == Screen::KartCup ? RunKind::DirectMinigame : RunKind::Standard;
        probe().particles().emit({300.f, 200.f}, {0.f, 0.f}, sf::Color::White, 1.f, 4.f, 0.f, false);
        probe().unlockBannerTime() = 1.f;
        // update() is called directly to fix the step at 0.05 s. A life and a banner time of 1
        // then become 0.95 where time runs, and stay 1 while a minigame holds the screen.
        game().update(0.05f);
        const int screen = static_cast<int>(c.screen);
        // The Arcade case carries -1 and skips the particle check, because the particle may follow
        // another rule there; its banner is still checked.
        if (c.particleLife >= 0.f) {
            ASSERT_EQ(probe().particles().particles.size(), 1u) << screen;
            EXPECT_FLOAT_EQ(probe().particles().particles[0].life, c.particleLife) << screen;
        }
        EXPECT_FLOAT_EQ(probe().unlockBannerTime(), c.bannerTime) << screen;
    }
}

// The game-over screen lets the effects of the run's end play out over the
// frozen field.
TEST_F(GameTest, EffectsAreDrawnOnMenusArcadeAndGameOver) {
    struct Case {
        Screen screen;
        float deathTimer;
        bool drawn;
    };
    const Case cases[] = {
        {Screen::Menu, 0.f, true},
        {Screen::Arcade, 0.f, true},
        {Screen::GameOver, 0.5f, true},
        {Screen::GameOver, 0.f, true},
    };
    sf::RenderTexture texture;
    ASSERT_TRUE(texture.create(640, 360));
    for (const Case& c : cases) {
        game_.reset();
        frame();
        probe().screen() = c.screen;
        probe().deathTimer() = c.deathTimer;
        // The particle stands still, so it is drawn at the very pixel read below. Pure red over a
        // dark backdrop gives high red with little green, which neither a pale star nor white text
        // would.
        probe().particles().emit({600.f, 330.f}, {0.f, 0.f}, sf::Color(255, 0, 0), 1.f, 12.f, 0.f, false);
        game().draw(texture);
        // SFML requires display() before the texture is read; without it the copied image may not
        // hold what was just drawn.
        texture.display();
        const sf::Color centre = texture.getTexture().copyToImage().getPixel(600, 330);
        EXPECT_EQ(centre.r >= 200 && centre.g <= 40, c.drawn)
            << static_cast<int>(c.screen) << " death " << c.deathTimer;
    }
}

// ---------------------------------------------------------------------------
// banner, arcade, game over

TEST_F(GameTest, UnlockBannerShowsUnderEveryMenuPageUntilItsTimeIsUsed) {
    frame();
    probe().unlockBannerTime() = 0.05f;
    probe().unlockBannerText() = "Pond of Life";
    for (const MenuPage page : {MenuPage::Root, MenuPage::Minigames, MenuPage::Options}) {
        probe().menuPage() = page;
        expectLine(recordDraw(), "UNLOCKED: Pond of Life", 318, 11, kGreen);
    }
    // Drawing does not use up the banner's time, so 0.05 s was enough for all three pages above.
    // Only stepped frames count it down.
    frame();
    frame();
    frame();
    EXPECT_EQ(findText(recordDraw(), "UNLOCKED: Pond of Life"), nullptr);
}

TEST_F(GameTest, BackDuringARunLeavesForTheFirstRootRow) {
    for (const sf::Event& back :
         {keyEvent(sf::Keyboard::Escape), buttonEvent(1), buttonEvent(6), buttonEvent(7)}) {
        game_.reset();
        frame();
        probe().menuCursor() = 1;
        frame({keyEvent(sf::Keyboard::Enter)});
        ASSERT_EQ(probe().screen(), Screen::Arcade);
        frame({back});
        EXPECT_EQ(probe().screen(), Screen::Menu);
        EXPECT_EQ(probe().menuPage(), MenuPage::Root);
        // Leaving a run goes to row 0 even though row 1 started it, and virus mode is switched
        // off. The game-over screen differs: it returns to the row of the mode played and keeps
        // the mode.
        EXPECT_EQ(probe().menuCursor(), 0);
        EXPECT_EQ(probe().runKind(), RunKind::None);
        EXPECT_FALSE(probe().virusMode());
        // Escape and buttons 1 and 7 would quit on the root page. The press that ends the run must
        // not be taken a second time by the menu it leads to.
        EXPECT_FALSE(game().quitRequested);
    }
}

TEST_F(GameTest, GameOverBackAndThirdEntryReturnToTheModeJustPlayed) {
    for (const bool virus : {false, true}) {
        for (const bool useBack : {false, true}) {
            game_.reset();
            frame();
            probe().enterGameOver(virus);
            if (useBack) {
                frame({keyEvent(sf::Keyboard::Escape)});
            } else {
                probe().gameOverCursor() = 2;
                frame({keyEvent(sf::Keyboard::Enter)});
            }
            EXPECT_EQ(probe().screen(), Screen::Menu);
            EXPECT_EQ(probe().menuPage(), MenuPage::Root);
            EXPECT_EQ(probe().menuCursor(), virus ? 1 : 0);
            EXPECT_EQ(probe().runKind(), RunKind::None);
            // The mode of the finished run stays set after the return to the menu; only the run
            // kind is cleared.
            EXPECT_EQ(probe().virusMode(), virus);
            EXPECT_FALSE(game().quitRequested);
        }
    }
}

TEST_F(GameTest, GameOverCursorWrapsOverItsThreeEntries) {
    frame();
    probe().enterGameOver(false);
    pressKey(sf::Keyboard::Up);
    EXPECT_EQ(probe().gameOverCursor(), 2);
    pressKey(sf::Keyboard::Down);
    EXPECT_EQ(probe().gameOverCursor(), 0);
    pressKey(sf::Keyboard::Down);
    EXPECT_EQ(probe().gameOverCursor(), 1);
}

TEST_F(GameTest, GameOverFirstEntryOpensNameEntryAndBackReturns) {
    plugPad();
    frame();
    probe().enterGameOver(true);
    // Filled in beforehand so that the empty name expected below proves that opening the page
    // clears the last one.
    probe().nameInput() = "old";
    pressPadA();
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_EQ(probe().menuPage(), MenuPage::NameEntry);
    EXPECT_TRUE(probe().scoresFromGameOver());
    EXPECT_EQ(probe().nameInput(), "");
    EXPECT_EQ(probe().submitStatus(), "Letters & spaces (accents OK). Enter submit  Esc cancel");
    EXPECT_FALSE(probe().awaitingSubmit());

    // Back cancels even while a submission is marked as running, and clears the mark. Confirm
    // behaves differently and is held off until the submission is over.
    probe().awaitingSubmit() = true;
    frame({buttonEvent(1)});
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().gameOverCursor(), 0);
    EXPECT_FALSE(probe().awaitingSubmit());
}

TEST_F(GameTest, ContinueOnNameEntryLandsOnSubmitScoreAndStaysThere) {
    for (const bool withPad : {false, true}) {
        game_.reset();
        plugPad();
        frame();
        probe().enterGameOver(false);
        probe().gameOverCursor() = 0;
        frame({keyEvent(sf::Keyboard::Enter)});
        ASSERT_EQ(probe().menuPage(), MenuPage::NameEntry);
        // Puts the page by hand into the state after a submission has ended, where confirm means
        // continue instead of submit.
        probe().submitStatus() = "Not in the top 100.  Enter/Esc continue";
        probe().submitContinues() = true;
        if (withPad) {
            pad.joysticks[0].buttons[0] = true;
            frame({buttonEvent(0)});
        } else {
            frame({keyEvent(sf::Keyboard::Enter)});
        }
        EXPECT_EQ(probe().screen(), Screen::GameOver) << withPad;
        // Entry 0 is also the one that opens name entry. If the same press were taken again, or
        // the held button counted as new, the screen would be back on the menu instead of
        // GameOver.
        EXPECT_EQ(probe().gameOverCursor(), 0);
        // Held on: the game-over screen waits for a new press.
        frame();
        pad.joysticks[0].buttons[0] = false;
        frame();
        EXPECT_EQ(probe().screen(), Screen::GameOver) << withPad;
        EXPECT_EQ(probe().gameOverCursor(), 0);
        // From the next frame on the game-over screen takes its own input.
        pressKey(sf::Keyboard::Down);
        EXPECT_EQ(probe().gameOverCursor(), 1) << withPad;
    }
}

TEST_F(GameTest, NameEntryConfirmWaitsWhileASubmissionRuns) {
    frame();
    probe().enterGameOver(false);
    frame({keyEvent(sf::Keyboard::Enter)});
    probe().submitStatus() = "Submit failed.  Enter/Esc continue";
    probe().submitContinues() = true;
    probe().awaitingSubmit() = true;
    // Only the event is delivered, with no step of the game: the running mark was set by hand and
    // no submission stands behind it, so a step could act on it. submitContinues is true as well,
    // so the running mark has to win.
    game().handleEvent(keyEvent(sf::Keyboard::Enter));
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_EQ(probe().menuPage(), MenuPage::NameEntry);
}

TEST_F(GameTest, NameEntryEditsTheTypedNameInUtf8) {
    frame();
    probe().enterGameOver(false);
    frame({keyEvent(sf::Keyboard::Enter)});
    ASSERT_EQ(probe().menuPage(), MenuPage::NameEntry);

    // Three of the six characters are kept: A takes one byte, 0xE9 two and 0x20AC three. The
    // control characters 13 and 27 are dropped, and so is 0x1F600, which would need four bytes in
    // UTF-8.
    frame({textEvent('A'), textEvent(0xE9), textEvent(0x20AC), textEvent(13), textEvent(27),
           textEvent(0x1F600)});
    EXPECT_EQ(probe().nameInput(), "A\xC3\xA9\xE2\x82\xAC");
    // Erasing removes a whole character, not a byte: this takes all three bytes of 0x20AC, and the
    // next one both bytes of 0xE9. Codes 8 and 127 do the same, and on an empty name nothing
    // happens.
    frame({textEvent(8)});
    EXPECT_EQ(probe().nameInput(), "A\xC3\xA9");
    frame({textEvent(127)});
    EXPECT_EQ(probe().nameInput(), "A");
    frame({textEvent(8), textEvent(8)});
    EXPECT_EQ(probe().nameInput(), "");

    // The length limit counts bytes. At 95 a three-byte character still fits and makes 98, after
    // which even a one-byte letter is refused.
    probe().nameInput() = std::string(95, 'x');
    frame({textEvent(0x20AC)});
    EXPECT_EQ(probe().nameInput().size(), 98u);
    frame({textEvent('y')});
    EXPECT_EQ(probe().nameInput().size(), 98u);

    probe().nameInput() = "B";
    probe().awaitingSubmit() = true;
    game().handleEvent(textEvent('c'));
    EXPECT_EQ(probe().nameInput(), "B");
}

TEST_F(GameTest, RunTagsFollowModeWaveKaboomAndScore) {
    struct Case {
        bool virus;
        int wave;
        bool kaboom;
        int score;
        std::vector<std::string> tags;
    };
    // The cases sit on both sides of each threshold: deep-space appears at wave 5 but not 4,
    // veteran at 10 but not 9, ten-k at 10000 but not 9999, and ace at 25000 but not 24999. The
    // vectors are compared in order, so the sequence of the tags counts too.
    const Case cases[] = {
        {false, 1, false, 0, {"standard", "wave-1"}},
        {true, 4, true, 9999, {"virus", "wave-4", "kaboom"}},
        {false, 5, false, 10000, {"standard", "wave-5", "deep-space", "ten-k"}},
        {true, 10, true, 25000, {"virus", "wave-10", "kaboom", "deep-space", "veteran", "ten-k", "ace"}},
        {false, 9, false, 24999, {"standard", "wave-9", "deep-space", "ten-k"}},
    };
    for (const Case& c : cases) {
        // All four inputs are overwritten for each case, so one game can serve the whole table.
        probe().virusMode() = c.virus;
        probe().wave() = c.wave;
        probe().lastLifeKaboom() = c.kaboom;
        probe().score() = c.score;
        EXPECT_EQ(probe().achievements(), c.tags) << c.wave;
    }
}

// ---------------------------------------------------------------------------
// Scoreboard page (board choice; tables download from the score service)

TEST_F(GameTest, ScoreboardBoardRowsWrapAndBackLeadsWhereThePageCameFrom) {
    frame();
    probe().menuCursor() = 3;
    frame({keyEvent(sf::Keyboard::Enter)});
    ASSERT_EQ(probe().menuPage(), MenuPage::Scoreboard);
    EXPECT_EQ(probe().scoresBoard(), 0);
    EXPECT_FALSE(probe().scoresFromGameOver());
    pressKey(sf::Keyboard::Up);
    EXPECT_EQ(probe().scoresBoard(), 2);
    pressKey(sf::Keyboard::Down);
    EXPECT_EQ(probe().scoresBoard(), 0);
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_EQ(probe().menuPage(), MenuPage::Root);
    EXPECT_EQ(probe().menuCursor(), 3);

    // The cursor came back to row 3, so Enter opens the scoreboard again without moving. Row 2 is
    // then Back, which must leave the page without opening a table.
    frame({keyEvent(sf::Keyboard::Enter)});
    probe().scoresBoard() = 2;
    frame({keyEvent(sf::Keyboard::Enter)});
    EXPECT_EQ(probe().menuPage(), MenuPage::Root);
    EXPECT_EQ(probe().menuCursor(), 3);
    EXPECT_EQ(probe().scoresTableOpen(), 0);
}

TEST_F(GameTest, ScoreboardBackRowFromGameOverLandsOnItsSecondEntryAndStays) {
    plugPad();
    frame();
    probe().enterGameOver(true);
    probe().gameOverCursor() = 1;
    pressPadA();
    ASSERT_EQ(probe().menuPage(), MenuPage::Scoreboard);
    EXPECT_EQ(probe().scoresBoard(), 1); // preselected after a Virus run
    EXPECT_TRUE(probe().scoresFromGameOver());

    pressKey(sf::Keyboard::Down); // Back
    pad.joysticks[0].buttons[0] = true;
    frame({buttonEvent(0)});
    // The page was entered from game over, so Back returns there, to the entry that opened it. Had
    // the press been taken twice, entry 1 would have opened the scoreboard again.
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().gameOverCursor(), 1);
    frame();
    pad.joysticks[0].buttons[0] = false;
    frame();
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().gameOverCursor(), 1);

    // An open table shuts on back before the page is left.
    probe().screen() = Screen::Menu;
    // Going back to the page by hand keeps the note that it was opened from game over. The first
    // Escape therefore only closes the table, and the second leads to GameOver, not to the root
    // page.
    probe().menuPage() = MenuPage::Scoreboard;
    probe().scoresTableOpen() = 1;
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_EQ(probe().screen(), Screen::Menu);
    EXPECT_EQ(probe().scoresTableOpen(), 0);
    frame({keyEvent(sf::Keyboard::Escape)});
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().gameOverCursor(), 1);
}

// ---------------------------------------------------------------------------
// drawing

TEST_F(GameTest, MenuDrawsTheStarfieldBackdropAndTheHighlightedRow) {
    frame();
    sf::RenderTexture texture;
    ASSERT_TRUE(texture.create(640, 360));
    game().draw(texture);
    texture.display();
    const sf::Image image = texture.getTexture().copyToImage();

    // Backdrop between the stars: the dark base under the faint gradient.
    const sf::Color corner = image.getPixel(2, 357);
    EXPECT_LE(corner.r, 20);
    EXPECT_LE(corner.g, 25);
    EXPECT_LE(corner.b, 30);
    EXPECT_GE(corner.b, corner.r);

    // A near star off the text column, around its position.
    bool starSeen = false;
    // Repeats the game's star positions, so these constants must match the ones it draws with.
    // Star 2 gives fx = 2.00976 and fy = 1.63968; their fractions times 640 and 360 put it at (6,
    // 230), the first one inside the strip from x 4 to 100, left of the text.
    for (int i = 0; i < 140 && !starSeen; ++i) {
        const float fx = 0.5f + 0.7548777f * i;
        const float fy = 0.5f + 0.5698403f * i;
        const int x = static_cast<int>(640.f * (fx - std::floor(fx)));
        const int y = static_cast<int>(360.f * (fy - std::floor(fy)));
        // Besides keeping clear of the text, the margins keep the 3 by 3 search inside the image,
        // as getPixel() does not check its coordinates.
        if (x < 4 || x > 100 || y < 4 || y > 355) {
            continue;
        }
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const sf::Color c = image.getPixel(x + dx, y + dy);
                starSeen = starSeen || (c.r >= 130 && c.b >= 150);
            }
        }
    }
    EXPECT_TRUE(starSeen);

    // The highlighted "> Standard Mode" row is yellow somewhere on its line.
    bool yellowSeen = false;
    // The band covers the line at y 96 and ends before the next row at 118. Blended edges make an
    // exact match unreliable, so ranges are used: kYellow fits them, while white has too much blue
    // and the pink title too little green.
    for (unsigned y = 80; y < 104; ++y) {
        for (unsigned x = 200; x < 440; ++x) {
            const sf::Color c = image.getPixel(x, y);
            yellowSeen = yellowSeen || (c.r >= 200 && c.g >= 170 && c.b <= 150);
        }
    }
    EXPECT_TRUE(yellowSeen);
}

TEST_F(GameTest, MinigameScreenLeavesThePlayfieldToTheMinigame) {
    unlock({PowerType::SideShooter});
    frame();
    probe().menuPage() = MenuPage::Minigames;
    // Sent without a step, so the game is still on the SideShooter screen when it is drawn. A full
    // frame after the dismissal could already have returned to the menu, which draws its backdrop.
    game().handleEvent(keyEvent(sf::Keyboard::Enter));
    ASSERT_EQ(probe().screen(), Screen::SideShooter);
    // Parked, the minigame draws nothing, and neither does the game.
    probe().sideShooter().dismiss();

    std::vector<VectorFont::DrawRecord> records;
    // The picture starts as plain magenta. If the game painted its backdrop, the centre and the
    // corner would both change, and any text would leave a record.
    const sf::Image image = pictureOver(sf::Color(200, 0, 200), &records);
    EXPECT_EQ(image.getPixel(320, 180), sf::Color(200, 0, 200));
    EXPECT_EQ(image.getPixel(5, 5), sf::Color(200, 0, 200));
    EXPECT_TRUE(records.empty());
}
