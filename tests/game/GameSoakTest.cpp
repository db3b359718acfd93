// The whole game under a player who mashes everything: one seeded walk from
// the intro through every menu page, both arcade modes, all seven minigames
// (from the Minigames page and through Virus portals), the game-over screen
// and the score pages, with the invariants of every screen checked after
// every event and every frame.
#include "game/GameProbe.h"
#include "support/RandomInput.h"
#include "support/Soak.h"

#include <SFML/Window/Event.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

bool finite(sf::Vector2f v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool isMinigameScreen(Screen s) {
    return s >= Screen::PlatformLeap && s <= Screen::PyramidHop;
}

Screen screenOf(PowerType portal) {
    return static_cast<Screen>(static_cast<int>(portal) - 8);
}

// Longest list the walk accepts anywhere, and the particle systems' bound.
constexpr std::size_t kListBound = 5000;
constexpr std::size_t kParticleBound = 40000;

template <class List> bool positionsFinite(const List& list) {
    return std::all_of(list.begin(), list.end(), [](const auto& item) { return finite(item.pos); });
}

std::string particlesFault(const ParticleSystem& system, const char* owner) {
    if (system.particles.size() >= kParticleBound) {
        return std::string(owner) + ": particle list unbounded";
    }
    if (!positionsFinite(system.particles)) {
        return std::string(owner) + ": particle position not finite";
    }
    return {};
}

// What a minigame holds that must stay finite and bounded; empty when all is
// well.
std::string minigameFault(const PlatformerMode& m) {
    if (!finite(m.playerPos) || !finite(m.playerVel))
        return "Platform Leap: runner not finite";
    if (!positionsFinite(m.mobs) || !positionsFinite(m.bullets) || !positionsFinite(m.pickups))
        return "Platform Leap: actor not finite";
    if (m.bullets.size() >= kListBound || m.mobs.size() >= kListBound)
        return "Platform Leap: list unbounded";
    return particlesFault(m.particles, "Platform Leap");
}

std::string minigameFault(const SideShooterMode& m) {
    if (!finite(m.playerPos) || !finite(m.playerVel))
        return "Side Shooter: ship not finite";
    if (!positionsFinite(m.enemies) || !positionsFinite(m.bullets) || !positionsFinite(m.pickups))
        return "Side Shooter: actor not finite";
    if (m.bullets.size() >= kListBound || m.enemies.size() >= kListBound || m.pickups.size() >= kListBound)
        return "Side Shooter: list unbounded";
    return particlesFault(m.particles, "Side Shooter");
}

std::string minigameFault(const KartMode& m) {
    if (!positionsFinite(m.karts) || !positionsFinite(m.worldItems))
        return "Kart Cup: kart or item not finite";
    if (m.worldItems.size() >= kListBound)
        return "Kart Cup: list unbounded";
    return particlesFault(m.particles, "Kart Cup");
}

std::string minigameFault(const EvolutionMode& m) {
    if (!finite(m.playerPos) || !finite(m.playerVel))
        return "Pond of Life: player not finite";
    if (!positionsFinite(m.organisms))
        return "Pond of Life: organism not finite";
    if (m.organisms.size() >= kListBound)
        return "Pond of Life: list unbounded";
    return particlesFault(m.particles, "Pond of Life");
}

std::string minigameFault(const LunaLanderMode& m) {
    if (!finite(m.shipPos) || !finite(m.shipVel))
        return "Moon Drop: ship not finite";
    if (!positionsFinite(m.rocks) || !positionsFinite(m.shots))
        return "Moon Drop: rock or shot not finite";
    if (m.rocks.size() >= kListBound || m.shots.size() >= kListBound)
        return "Moon Drop: list unbounded";
    return particlesFault(m.particles, "Moon Drop");
}

std::string minigameFault(const CommandMode& m) {
    if (!positionsFinite(m.units) || !positionsFinite(m.projectiles))
        return "Command Base: unit or shot not finite";
    if (m.units.size() >= kListBound || m.projectiles.size() >= kListBound)
        return "Command Base: list unbounded";
    return particlesFault(m.particles, "Command Base");
}

std::string minigameFault(const QbertMode& m) {
    if (m.row < 0 || m.row > 6 || m.col < 0 || m.col > m.row)
        return "Pyramid Hop: player off the pyramid";
    if (m.enemies.size() >= kListBound)
        return "Pyramid Hop: list unbounded";
    return particlesFault(m.particles, "Pyramid Hop");
}

// Where the walk is steered when it has not been there lately.
enum class Place {
    RootMenu,
    MinigamesPage,
    OptionsPage,
    Scores,             // the Scoreboard page from the root menu, a table shown
    StandardRun,        // the arcade in Standard Mode
    VirusRun,           // the arcade in Virus Mode
    GameOver,           // the game-over screen
    ScoresFromGameOver, // the Scoreboard page from the game-over screen, a table shown
    NameEntry,          // a name sent from the NameEntry page and its answer shown
    Direct,             // a minigame from the Minigames page
    Portal,             // a minigame through a Virus portal
};

struct Destination {
    Place place = Place::RootMenu;
    PowerType portal = PowerType::None; // Direct and Portal only
    std::string name;
    int lastSeen = -1; // frame the walk last stood there; -1: never
};

std::vector<Destination> allDestinations() {
    std::vector<Destination> list = {
        {Place::RootMenu, PowerType::None, "root menu"},
        {Place::MinigamesPage, PowerType::None, "Minigames page"},
        {Place::OptionsPage, PowerType::None, "Options page"},
        {Place::Scores, PowerType::None, "Scoreboard page with a table"},
        {Place::StandardRun, PowerType::None, "Standard run"},
        {Place::VirusRun, PowerType::None, "Virus run"},
        {Place::GameOver, PowerType::None, "game-over screen"},
        {Place::ScoresFromGameOver, PowerType::None, "Scoreboard page from the game-over screen"},
        {Place::NameEntry, PowerType::None, "NameEntry page with an answer"},
    };
    for (const PowerType portal : kPortals) {
        list.push_back({Place::Direct, portal, std::string("direct ") + Progress::label(portal)});
        list.push_back({Place::Portal, portal, std::string("portal ") + Progress::label(portal)});
    }
    return list;
}

// The window events the entry hands on that no screen acts on (the entry
// keeps close and resize for itself).
sf::Event randomWindowEvent() {
    sf::Event event;
    const int kind = std::rand() % 9;
    switch (kind) {
    case 0:
        event.type = std::rand() % 2 == 0 ? sf::Event::LostFocus : sf::Event::GainedFocus;
        break;
    case 1: {
        event.type = sf::Event::MouseMoved;
        const int x = std::rand() % 2000 - 500;
        const int y = std::rand() % 1200 - 300;
        event.mouseMove = {x, y};
        break;
    }
    case 2: {
        event.type = std::rand() % 2 == 0 ? sf::Event::MouseButtonPressed : sf::Event::MouseButtonReleased;
        const int button = std::rand() % sf::Mouse::ButtonCount;
        const int x = std::rand() % 640;
        const int y = std::rand() % 360;
        event.mouseButton = {static_cast<sf::Mouse::Button>(button), x, y};
        break;
    }
    case 3: {
        event.type = sf::Event::MouseWheelScrolled;
        const int delta = std::rand() % 7 - 3;
        event.mouseWheelScroll = {sf::Mouse::VerticalWheel, static_cast<float>(delta), 0, 0};
        break;
    }
    case 4:
        event.type = std::rand() % 2 == 0 ? sf::Event::MouseEntered : sf::Event::MouseLeft;
        break;
    case 5: {
        event.type = sf::Event::KeyReleased;
        const int key = std::rand() % sf::Keyboard::KeyCount;
        event.key = {static_cast<sf::Keyboard::Key>(key), false, false, false, false};
        break;
    }
    case 6: {
        event.type = sf::Event::JoystickButtonReleased;
        const unsigned button = static_cast<unsigned>(std::rand() % 12);
        event.joystickButton = {0, button};
        break;
    }
    case 7: {
        event.type = sf::Event::TouchBegan;
        const unsigned finger = static_cast<unsigned>(std::rand() % 3);
        event.touch = {finger, std::rand() % 640, std::rand() % 360};
        break;
    }
    default: {
        // A button of a pad that is not plugged in, or one past the first six.
        event.type = sf::Event::JoystickButtonPressed;
        const unsigned joystick = static_cast<unsigned>(std::rand() % 8);
        const unsigned button = static_cast<unsigned>(6 + std::rand() % 26);
        event.joystickButton = {joystick, button};
        break;
    }
    }
    return event;
}

// A typed character: mostly letters and spaces, else anything at all
// (control characters, backspace, accents, symbols past the plane, surrogates).
sf::Uint32 randomCodePoint() {
    const int kind = std::rand() % 6;
    if (kind < 3) {
        const int letter = std::rand() % 27;
        return letter == 26 ? 0x20u : static_cast<sf::Uint32>('a' + letter);
    }
    if (kind == 3) {
        return std::rand() % 2 == 0 ? 8u : 127u;
    }
    if (kind == 4) {
        return static_cast<sf::Uint32>(std::rand() % 0x300);
    }
    return static_cast<sf::Uint32>(std::rand() % 0x110010);
}

// One press of a burst: the keys and buttons that confirm, go back, quit
// or call the alert, and typed letters.
sf::Event randomBurstEvent() {
    const int kind = std::rand() % 9;
    switch (kind) {
    case 0:
    case 1:
        return keyEvent(sf::Keyboard::Enter);
    case 2:
        return keyEvent(sf::Keyboard::Escape);
    case 3:
        return keyEvent(sf::Keyboard::V, true);
    case 4:
        return textEvent(static_cast<sf::Uint32>('a' + std::rand() % 26));
    default: {
        const unsigned buttons[] = {0, 1, 3, 6, 7};
        return buttonEvent(buttons[std::rand() % 5]);
    }
    }
}

// The triggers, the right stick and the hat of the plugged pad, with their
// event: the axes the pad's own layer reads besides the left stick.
void moveOtherAxis(PadDeviceState& pad, std::vector<sf::Event>& events) {
    PadDeviceState::Joystick& js = pad.joysticks[0];
    if (!js.connected) {
        return;
    }
    const sf::Joystick::Axis axes[] = {sf::Joystick::Z, sf::Joystick::R,    sf::Joystick::U,
                                       sf::Joystick::V, sf::Joystick::PovX, sf::Joystick::PovY};
    const sf::Joystick::Axis axis = axes[std::rand() % 6];
    const int value = std::rand() % 201 - 100;
    js.hasAxis[axis] = true;
    js.axis[axis] = static_cast<float>(value);
    sf::Event moved;
    moved.type = sf::Event::JoystickMoved;
    moved.joystickMove = {0, axis, js.axis[axis]};
    events.push_back(moved);
}

const std::vector<sf::Keyboard::Key> kMashKeys = {
    sf::Keyboard::Left,   sf::Keyboard::Right, sf::Keyboard::Up,       sf::Keyboard::Down,
    sf::Keyboard::A,      sf::Keyboard::D,     sf::Keyboard::W,        sf::Keyboard::S,
    sf::Keyboard::Space,  sf::Keyboard::Enter, sf::Keyboard::LShift,   sf::Keyboard::RShift,
    sf::Keyboard::X,      sf::Keyboard::V,     sf::Keyboard::LControl, sf::Keyboard::RControl,
    sf::Keyboard::Num1,   sf::Keyboard::Num4,  sf::Keyboard::Numpad8,  sf::Keyboard::BackSpace,
    sf::Keyboard::Escape,
};

// The screen state the invariants compare across one step (an event or an
// update).
struct StepStart {
    Screen screen = Screen::Intro;
    MenuPage page = MenuPage::Root;
    RunKind run = RunKind::None;
};

class GameSoak : public GameFixture {
protected:
    // --- invariants -------------------------------------------------------

    // After one step that began in `start`: empty when every rule holds.
    std::string stepFault(const StepStart& start) {
        GameProbe p = probe();
        const Screen now = p.screen();
        if (game().quitRequested) {
            if (start.screen != Screen::Menu || start.page != MenuPage::Root) {
                return "quit requested away from the root menu";
            }
            game().quitRequested = false; // the player starts the program again
            ++quits;
        }
        if (p.lives() < 0) {
            return "lives below 0";
        }
        // A run starts only from a menu page, with 0 points; within a run the
        // score only grows.
        const bool runStarted =
            start.screen == Screen::Menu && (now == Screen::Arcade || isMinigameScreen(now));
        if (runStarted) {
            runScore = 0;
        } else if (start.run != RunKind::None && p.runKind() != RunKind::None && p.score() < runScore) {
            return "score fell within a run: " + std::to_string(runScore) + " to " +
                   std::to_string(p.score());
        }
        runScore = p.score();

        int activeCount = 0;
        bool ownActive = false;
        for (const PowerType portal : kPortals) {
            bool active = false;
            GameProbe q = probe();
            switch (portal) {
            case PowerType::PlatformLeap:
                active = q.platformer().active;
                break;
            case PowerType::SideShooter:
                active = q.sideShooter().active;
                break;
            case PowerType::KartCup:
                active = q.kart().active;
                break;
            case PowerType::PondOfLife:
                active = q.evolution().active;
                break;
            case PowerType::MoonDrop:
                active = q.luna().active;
                break;
            case PowerType::CommandBase:
                active = q.command().active;
                break;
            default:
                active = q.qbert().active;
                break;
            }
            activeCount += active ? 1 : 0;
            ownActive = ownActive || (active && screenOf(portal) == now);
        }
        if (isMinigameScreen(now) ? (activeCount != 1 || !ownActive) : activeCount != 0) {
            return std::to_string(activeCount) + " minigames active on screen " +
                   std::to_string(static_cast<int>(now));
        }
        if (p.virusAlert().active && (now != Screen::Arcade || !p.virusMode())) {
            return "alert active off a Virus run's arcade";
        }
        // The kind of run each screen belongs to: none on the menu's own
        // pages, an arcade run on the arcade and the game-over screen, a
        // Virus run or a direct one on a minigame screen.
        const RunKind run = p.runKind();
        const bool arcadeRun = run == RunKind::Standard || run == RunKind::Virus;
        bool runFits = true;
        if (now == Screen::Arcade || now == Screen::GameOver) {
            runFits = arcadeRun && p.virusMode() == (run == RunKind::Virus);
        } else if (isMinigameScreen(now)) {
            runFits =
                run == RunKind::DirectMinigame ? !p.virusMode() : run == RunKind::Virus && p.virusMode();
        } else if (now == Screen::Menu) {
            const MenuPage page = p.menuPage();
            const bool fromGameOver =
                page == MenuPage::NameEntry || (page == MenuPage::Scoreboard && p.scoresFromGameOver());
            runFits = fromGameOver ? arcadeRun : run == RunKind::None;
        }
        if (!runFits) {
            return "run kind " + std::to_string(static_cast<int>(run)) + " on screen " +
                   std::to_string(static_cast<int>(now)) + " page " +
                   std::to_string(static_cast<int>(p.menuPage()));
        }
        if (now == Screen::Arcade && p.deathTimer() <= 0.f && (!p.player().alive || p.lives() < 1)) {
            return "the arcade plays on with a dead ship or no life left";
        }
        if (now == Screen::Menu) {
            const int cursor = p.menuCursor();
            switch (p.menuPage()) {
            case MenuPage::Root:
                if (cursor < 0 || cursor > 4)
                    return "root cursor " + std::to_string(cursor);
                break;
            case MenuPage::Minigames:
                if (cursor < 0 || cursor > p.progress().unlockedCount())
                    return "Minigames cursor " + std::to_string(cursor);
                break;
            case MenuPage::Options:
                if (cursor < 0 || cursor > 1)
                    return "Options cursor " + std::to_string(cursor);
                break;
            case MenuPage::Scoreboard: {
                const int rows = static_cast<int>(p.scoreboard().entries().size());
                if (p.scoresBoard() < 0 || p.scoresBoard() > 2 || p.scoresLimitIndex() < 0 ||
                    p.scoresLimitIndex() > 2 || p.scoresTableOpen() < 0 || p.scoresTableOpen() > 1 ||
                    p.scoresScroll() < 0 || p.scoresScroll() > std::max(rows - 11, 0))
                    return "Scoreboard rows out of range";
                break;
            }
            case MenuPage::NameEntry:
                if (p.nameInput().size() > 98u)
                    return "pilot name unbounded";
                break;
            }
        }
        if (p.awaitingSubmit() && !(now == Screen::Menu && p.menuPage() == MenuPage::NameEntry)) {
            return "a submission awaited off the NameEntry page";
        }
        if (now == Screen::GameOver && (p.gameOverCursor() < 0 || p.gameOverCursor() > 2)) {
            return "game-over cursor " + std::to_string(p.gameOverCursor());
        }
        return {};
    }

    // After a whole frame: every actor of the arcade field, the intro and the
    // current minigame finite, every list bounded.
    std::string actorFault() {
        GameProbe p = probe();
        if (!finite(p.player().pos) || !finite(p.player().vel))
            return "ship not finite";
        if (!finite(p.wingman().pos))
            return "escort not finite";
        if (!positionsFinite(p.bullets()) || !positionsFinite(p.asteroids()) ||
            !positionsFinite(p.pickups()) || !positionsFinite(p.invaders().invaders))
            return "shot, rock, pickup or invader not finite";
        if (!finite(p.stickFigure().pos) || !finite(p.cyclist().pos) || !finite(p.robot().pos))
            return "walk-on threat not finite";
        if (!positionsFinite(p.randomEvents().actors) || !positionsFinite(p.missiles().missiles) ||
            !positionsFinite(p.missiles().explosions))
            return "visitor or sky missile not finite";
        if (!finite(p.introShip().pos) || !positionsFinite(p.introBullets()))
            return "intro ship or shot not finite";
        if (p.bullets().size() >= 3000 || p.asteroids().size() >= 1000 || p.pickups().size() >= 500 ||
            p.randomEvents().actors.size() > RandomEvents::kMostVisitors ||
            p.missiles().missiles.size() > MissileBattery::kMaxAlive ||
            p.missiles().explosions.size() >= 500 || p.introBullets().size() >= 500)
            return "arcade list unbounded";
        std::string fault = particlesFault(p.particles(), "arcade");
        if (!fault.empty())
            return fault;
        switch (p.screen()) {
        case Screen::PlatformLeap:
            return minigameFault(p.platformer());
        case Screen::SideShooter:
            return minigameFault(p.sideShooter());
        case Screen::KartCup:
            return minigameFault(p.kart());
        case Screen::PondOfLife:
            return minigameFault(p.evolution());
        case Screen::MoonDrop:
            return minigameFault(p.luna());
        case Screen::CommandBase:
            return minigameFault(p.command());
        case Screen::PyramidHop:
            return minigameFault(p.qbert());
        default:
            return {};
        }
    }

    StepStart stepStart() {
        GameProbe p = probe();
        return {p.screen(), p.menuPage(), p.runKind()};
    }

    // One frame as the entry runs it, every step checked. Returns the first
    // broken rule, or empty.
    std::string checkedFrame(const std::vector<sf::Event>& events, float dt) {
        for (const sf::Event& event : events) {
            const StepStart start = stepStart();
            game().handleEvent(event);
            noteVisit();
            const std::string fault = stepFault(start);
            if (!fault.empty())
                return "after an event: " + fault;
        }
        const StepStart start = stepStart();
        game().update(dt);
        static_cast<void>(game().consumeDisplayModeDirty()); // the entry re-creates its window
        noteVisit();
        std::string fault = stepFault(start);
        if (!fault.empty())
            return "after the update: " + fault;
        return actorFault();
    }

    // --- where the walk has been ------------------------------------------

    bool standsAt(const Destination& d) {
        GameProbe p = probe();
        const Screen s = p.screen();
        const bool menu = s == Screen::Menu;
        const bool tableShown =
            p.scoresTableOpen() == 1 && !p.scoreboard().inFlight && !p.scoresTableWaiting();
        switch (d.place) {
        case Place::RootMenu:
            return menu && p.menuPage() == MenuPage::Root;
        case Place::MinigamesPage:
            return menu && p.menuPage() == MenuPage::Minigames;
        case Place::OptionsPage:
            return menu && p.menuPage() == MenuPage::Options;
        case Place::Scores:
            return menu && p.menuPage() == MenuPage::Scoreboard && !p.scoresFromGameOver() && tableShown;
        case Place::ScoresFromGameOver:
            return menu && p.menuPage() == MenuPage::Scoreboard && p.scoresFromGameOver() && tableShown;
        case Place::NameEntry:
            return menu && p.menuPage() == MenuPage::NameEntry && p.submitContinues();
        case Place::StandardRun:
            return s == Screen::Arcade && p.runKind() == RunKind::Standard;
        case Place::VirusRun:
            return s == Screen::Arcade && p.runKind() == RunKind::Virus;
        case Place::GameOver:
            return s == Screen::GameOver;
        case Place::Direct:
            return s == screenOf(d.portal) && p.runKind() == RunKind::DirectMinigame;
        case Place::Portal:
            return s == screenOf(d.portal) && p.runKind() == RunKind::Virus;
        }
        return false;
    }

    void noteVisit() {
        GameProbe p = probe();
        screensSeen[static_cast<std::size_t>(p.screen())] = true;
        if (p.screen() == Screen::Menu) {
            pagesSeen[static_cast<std::size_t>(p.menuPage())] = true;
        }
        for (Destination& d : destinations) {
            if (standsAt(d)) {
                d.lastSeen = frameNo;
            }
        }
        tablesOpened += p.scoresTableOpen() == 1 && !tableWasOpen ? 1 : 0;
        tableWasOpen = p.scoresTableOpen() == 1;
        submissions += p.awaitingSubmit() && !wasAwaiting ? 1 : 0;
        wasAwaiting = p.awaitingSubmit();
    }

    // --- the nudge --------------------------------------------------------

    // A key held for this frame with its press event; let go next frame.
    void tap(sf::Keyboard::Key key, std::vector<sf::Event>& events, bool control = false) {
        pad.keys[key] = true;
        events.push_back(keyEvent(key, control));
        heldByNudge = key;
    }

    // Polled Up or Down until the cursor shows `row`, then Enter.
    void walkRows(int cursor, int row, std::vector<sf::Event>& events) {
        if (cursor == row) {
            tap(sf::Keyboard::Enter, events);
        } else {
            tap(cursor < row ? sf::Keyboard::Down : sf::Keyboard::Up, events);
        }
    }

    // The root row a destination starts from.
    static int rootRowFor(const Destination& d, int nudgeCount) {
        switch (d.place) {
        case Place::MinigamesPage:
        case Place::Direct:
            return 2;
        case Place::Scores:
            return 3;
        case Place::OptionsPage:
            return 4;
        case Place::VirusRun:
        case Place::Portal:
            return 1;
        case Place::StandardRun:
            return 0;
        default:
            return nudgeCount & 1; // the game-over screen after either kind of run
        }
    }

    // One frame of steering toward `d`: the inputs a player would give, and
    // where no input can get there (the alert's choice, a lost last life) the
    // smallest change of state. Sets `hurry` while it only waits.
    std::vector<sf::Event> steer(const Destination& d, bool& hurry) {
        std::vector<sf::Event> events;
        hurry = false;
        if (heldByNudge != sf::Keyboard::Unknown) {
            pad.keys[heldByNudge] = false; // a frame up between two taps
            heldByNudge = sf::Keyboard::Unknown;
            return events;
        }
        GameProbe p = probe();
        const Screen s = p.screen();
        const bool afterGameOver =
            d.place == Place::GameOver || d.place == Place::ScoresFromGameOver || d.place == Place::NameEntry;
        if (s == Screen::Intro) {
            tap(sf::Keyboard::Enter, events);
        } else if (isMinigameScreen(s)) {
            tap(sf::Keyboard::Escape, events); // give up: back to the arcade or the Minigames page
        } else if (s == Screen::Arcade) {
            if (afterGameOver && !p.virusAlert().active) {
                if (p.deathTimer() > 0.f) {
                    hurry = true;
                } else {
                    p.lives() = 1; // the next hit is the last
                    p.loseLife();
                }
            } else if (d.place == Place::Portal && p.virusMode()) {
                VirusAlert& alert = p.virusAlert();
                if (alert.active) {
                    steerAlertTo(alert, d.portal);
                    hurry = true;
                } else if (p.deathTimer() > 0.f) {
                    hurry = true;
                } else {
                    tap(sf::Keyboard::V, events, true); // Ctrl+V: the alert at once
                }
            } else if (p.virusAlert().active && afterGameOver) {
                hurry = true; // its portal, then back out of the minigame
            } else {
                tap(sf::Keyboard::Escape, events); // leave the run
            }
        } else if (s == Screen::GameOver) {
            if (d.place == Place::ScoresFromGameOver || d.place == Place::NameEntry) {
                walkGameOverRows(d.place == Place::NameEntry ? 0 : 1, events);
            } else {
                tap(sf::Keyboard::Escape, events); // the root menu
            }
        } else {
            steerMenu(d, events);
        }
        return events;
    }

    void walkGameOverRows(int row, std::vector<sf::Event>& events) {
        const int cursor = probe().gameOverCursor();
        if (cursor == row) {
            tap(sf::Keyboard::Enter, events);
        } else {
            tap(sf::Keyboard::Down, events);
        }
    }

    void steerMenu(const Destination& d, std::vector<sf::Event>& events) {
        GameProbe p = probe();
        const bool afterGameOver =
            d.place == Place::GameOver || d.place == Place::ScoresFromGameOver || d.place == Place::NameEntry;
        switch (p.menuPage()) {
        case MenuPage::Root:
            if (d.place != Place::RootMenu) {
                walkRows(p.menuCursor(), rootRowFor(d, nudges), events);
            }
            return;
        case MenuPage::Minigames:
            if (d.place == Place::Direct) {
                walkRows(p.menuCursor(), static_cast<int>(d.portal) - 11, events); // every one unlocked
                return;
            }
            break;
        case MenuPage::Scoreboard:
            if ((d.place == Place::Scores && !p.scoresFromGameOver()) ||
                (d.place == Place::ScoresFromGameOver && p.scoresFromGameOver())) {
                if (p.scoresTableOpen() == 1) {
                    waitForService(); // the download runs
                } else if (p.scoresBoard() == 2) {
                    tap(sf::Keyboard::Up, events);
                } else {
                    tap(sf::Keyboard::Enter, events);
                }
                return;
            }
            if (afterGameOver && p.scoresFromGameOver() && p.scoresTableOpen() == 0) {
                tap(sf::Keyboard::Escape, events); // back to the game-over screen
                return;
            }
            break;
        case MenuPage::NameEntry:
            if (d.place == Place::NameEntry) {
                if (p.awaitingSubmit() || p.scoreboard().inFlight) {
                    waitForService();
                } else if (p.nameInput().empty()) {
                    for (const char c : std::string("Ace Pilot")) {
                        events.push_back(textEvent(static_cast<sf::Uint32>(c)));
                    }
                } else if (p.nameInput() == "Ace Pilot" && !p.submitContinues()) {
                    tap(sf::Keyboard::Enter, events);
                } else {
                    tap(sf::Keyboard::Escape, events); // out and in again with an empty name
                }
                return;
            }
            break;
        default:
            break;
        }
        tap(sf::Keyboard::Escape, events);
    }

    // A frame's worth of wall time for the score client's worker: the walk's
    // frames run far faster than the entry's.
    static void waitForService() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

    // The desktop opens the icon of `portal`: the one change no input makes.
    static void steerAlertTo(VirusAlert& alert, PowerType portal) {
        if (alert.chosenType == portal || alert.phase > 2) {
            return;
        }
        for (std::size_t i = 0; i < alert.icons.size(); ++i) {
            if (alert.icons[i].type == portal) {
                const VirusAlert::DesktopIcon& old = alert.icons[static_cast<std::size_t>(alert.chosenIndex)];
                alert.glideTo += alert.icons[i].pos - old.pos;
                alert.chosenIndex = static_cast<int>(i);
                alert.chosenType = portal;
                return;
            }
        }
    }

    // Every key, button and stick let go, without events (a player's hands
    // off the controls).
    void letGo() {
        pad.keys.fill(false);
        PadDeviceState::Joystick& js = pad.joysticks[0];
        js.buttons.fill(false);
        js.axis[sf::Joystick::X] = 0.f;
        js.axis[sf::Joystick::Y] = 0.f;
        for (const sf::Joystick::Axis axis : {sf::Joystick::Z, sf::Joystick::R}) {
            js.axis[axis] = js.hasAxis[axis] ? -100.f : 0.f;
        }
        js.axis[sf::Joystick::U] = js.axis[sf::Joystick::V] = 0.f;
        js.axis[sf::Joystick::PovX] = js.axis[sf::Joystick::PovY] = 0.f;
        heldByNudge = sf::Keyboard::Unknown;
    }

    std::size_t stalest() const {
        std::size_t best = 0;
        for (std::size_t i = 1; i < destinations.size(); ++i) {
            if (destinations[i].lastSeen < destinations[best].lastSeen) {
                best = i;
            }
        }
        return best;
    }

    std::vector<Destination> destinations = allDestinations();
    std::array<bool, 11> screensSeen{};
    std::array<bool, 5> pagesSeen{};
    int frameNo = 0;
    int runScore = 0;
    int quits = 0;
    int nudges = 0;
    int tablesOpened = 0;
    bool tableWasOpen = false;
    int submissions = 0;
    bool wasAwaiting = false;
    sf::Keyboard::Key heldByNudge = sf::Keyboard::Unknown;
};

} // namespace

// Random keys, pad buttons, sticks, triggers, plugs, typed text and window
// events from the intro on, every minigame unlocked in the data folder and no
// score service configured. Now and then the walk is steered into the place
// it has not stood in for longest, so every screen and page, each minigame
// both ways, the game-over screen and both score pages come round again and
// again. KT_SOAK_SEED picks another seed.
TEST_F(GameSoak, EveryScreenUnderRandomPlay) {
    {
        Progress saved; // the unlock file of a player who has entered every portal
        for (const PowerType portal : kPortals) {
            static_cast<void>(saved.unlock(portal));
        }
    }
    game_ = std::make_unique<Game>(); // on its intro; built first: it seeds the generator from the clock
    ASSERT_EQ(probe().progress().unlockedCount(), 7);
    ASSERT_EQ(probe().screen(), Screen::Intro);
    const char* seedText = std::getenv("KT_SOAK_SEED");
    std::srand(seedText ? static_cast<unsigned>(std::atoi(seedText)) : 20250101u);

    // The walk runs its frames and on until every place has been reached (the
    // sanitizer build's tenth is too short for a full round of nudges).
    const int frames = soakFrames(48000);
    const int stretch = std::max(frames / 120, 40); // mean frames of random play between nudges
    int wanderLeft = stretch;
    int target = -1; // destination being steered to, -1 while wandering
    int steerFrames = 0;
    auto everywhere = [&] {
        return std::all_of(destinations.begin(), destinations.end(),
                           [](const Destination& d) { return d.lastSeen >= 0; }) &&
               std::all_of(screensSeen.begin(), screensSeen.end(), [](bool b) { return b; }) &&
               std::all_of(pagesSeen.begin(), pagesSeen.end(), [](bool b) { return b; });
    };
    noteVisit();
    for (frameNo = 0; frameNo < frames || (!everywhere() && frameNo < frames + 20000); ++frameNo) {
        std::vector<sf::Event> events;
        float dt = 1.f / 60.f;
        if (target < 0 && --wanderLeft <= 0) {
            target = static_cast<int>(stalest());
            steerFrames = 0;
            ++nudges;
            letGo();
        }
        if (target >= 0) {
            const Destination& d = destinations[static_cast<std::size_t>(target)];
            if (standsAt(d) && heldByNudge == sf::Keyboard::Unknown) {
                target = -1;
                wanderLeft = stretch / 2 + std::rand() % stretch;
            } else {
                bool hurry = false;
                events = steer(d, hurry);
                dt = hurry ? 0.05f : dt;
                ASSERT_LT(++steerFrames, 3000) << "the walk could not be steered to the " << d.name;
            }
        }
        if (target < 0) {
            events = randomInputFrame(pad, kMashKeys);
            const int extra = std::rand() % 1000;
            if (extra < 40) {
                events.push_back(textEvent(randomCodePoint()));
            } else if (extra < 60) {
                events.push_back(randomWindowEvent());
            } else if (extra < 80) {
                moveOtherAxis(pad, events);
            } else if (extra < 83) {
                // A burst of presses in one frame: each may change the
                // screen before the next arrives.
                const int count = 2 + std::rand() % 5;
                for (int i = 0; i < count; ++i) {
                    events.push_back(randomBurstEvent());
                }
            } else if (extra < 85) {
                // Back or Start on the pad: leaves screens, quits on the root menu.
                PadDeviceState::Joystick& js = pad.joysticks[0];
                if (js.connected) {
                    const unsigned button = std::rand() % 2 == 0 ? 6u : 7u;
                    js.buttons[button] = !js.buttons[button];
                    if (js.buttons[button]) {
                        events.push_back(buttonEvent(button));
                    }
                }
            }
            const int pace = std::rand() % 100;
            dt = pace < 2 ? 0.f : pace < 8 ? 0.05f : dt;
        }
        const std::string fault = checkedFrame(events, dt);
        ASSERT_TRUE(fault.empty()) << "frame " << frameNo << ": " << fault;
        if (frameNo % 13 == 0) {
            game().draw(texture());
            texture().display();
        }
    }

    for (std::size_t s = 0; s < screensSeen.size(); ++s) {
        EXPECT_TRUE(screensSeen[s]) << "screen " << s << " never shown";
    }
    for (std::size_t page = 0; page < pagesSeen.size(); ++page) {
        EXPECT_TRUE(pagesSeen[page]) << "menu page " << page << " never shown";
    }
    for (const Destination& d : destinations) {
        EXPECT_GE(d.lastSeen, 0) << "never reached: " << d.name;
    }
    EXPECT_GT(tablesOpened, 0);
    EXPECT_GT(submissions, 0);
    EXPECT_GT(nudges, static_cast<int>(destinations.size()));
}
