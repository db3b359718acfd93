#include "game/Game.h"

#include "services/PadInput.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

bool isMinigameScreen(Screen screen) {
    return screen >= Screen::PlatformLeap && screen <= Screen::PyramidHop;
}

bool isEnterKey(const sf::Event& event) {
    return event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Enter;
}

// Quit on the root menu: Escape, or pad button 1 or 7 (button 6 does nothing
// there although it counts as back elsewhere).
bool isQuitEvent(const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed) {
        return event.key.code == sf::Keyboard::Escape;
    }
    if (event.type == sf::Event::JoystickButtonPressed) {
        return event.joystickButton.button == 1 || event.joystickButton.button == 7;
    }
    return false;
}

} // namespace

Game::Game() {
    // Seeded only now, after every member is built: the sound bank draws its
    // noise from the unseeded sequence and sounds the same on every run.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    initStarfield();
    randomEvents.reset();
    beginIntro();
    screenBeforeEvents = screen;
}

bool Game::consumeDisplayModeDirty() {
    const bool dirty = displayModeDirty;
    displayModeDirty = false;
    return dirty;
}

// ---------------------------------------------------------------------------
// events

void Game::handleEvent(const sf::Event& event) {
    if (isMinigameScreen(screen)) {
        handleMinigameEvent(event); // the minigame's alone
        return;
    }
    Pad::handleEvent(event); // re-picks the pad on connect and disconnect
    switch (screen) {
    case Screen::Intro:
        // Confirm skips the intro; Escape and back do nothing there.
        if (Pad::isConfirmEvent(event)) {
            skipIntro();
        }
        break;
    case Screen::Menu:
        handleMenuEvent(event);
        break;
    case Screen::GameOver:
        handleGameOverEvent(event);
        break;
    case Screen::Arcade:
        handleArcadeEvent(event);
        break;
    default:
        break;
    }
}

void Game::handleMenuEvent(const sf::Event& event) {
    switch (menuPage) {
    case MenuPage::Root:
        if (isEnterKey(event)) {
            confirmRootMenu();
        } else if (isQuitEvent(event)) {
            quitRequested = true;
        }
        break;
    case MenuPage::Minigames:
        if (isEnterKey(event)) {
            confirmMinigamesMenu();
        } else if (Pad::isCancelEvent(event)) {
            menuPage = MenuPage::Root;
            menuCursor = 2;
        }
        break;
    case MenuPage::Scoreboard:
        handleScoresEvent(event);
        break;
    case MenuPage::NameEntry:
        handleNameEntryEvent(event);
        break;
    case MenuPage::Options:
        if (isEnterKey(event)) {
            confirmOptionsMenu();
        } else if (Pad::isCancelEvent(event)) {
            menuPage = MenuPage::Root;
            menuCursor = 4;
        }
        break;
    }
}

void Game::handleArcadeEvent(const sf::Event& event) {
    if (Pad::isCancelEvent(event)) {
        leaveRun();
    } else {
        tryEarlyAlert(event);
    }
}

// Back on the arcade screen, at any moment of the run. The run's objects stay
// as they are; the next start resets them.
void Game::leaveRun() {
    screen = Screen::Menu;
    menuPage = MenuPage::Root;
    menuCursor = 0;
    runKind = RunKind::None;
    virusMode = false;
    virusAlert.dismiss();
}

// ---------------------------------------------------------------------------
// frame

void Game::update(float dt) {
    Pad::update();
    scoreboard.poll();
    updateScorePages();

    if (screen == Screen::Intro) {
        if (Pad::pressedConfirm()) {
            skipIntro(); // does nothing after a confirm event in this frame
        }
        music.setPlaylist(MusicPlaylist::Intro);
        music.update(dt);
        updateIntro(dt);
        screenBeforeEvents = screen;
        return;
    }

    if (screen == Screen::Menu) {
        updateMenuInput();
    }
    // A screen that hands over to the game-over screen during this frame
    // leaves the polled input to the next frame, so one press acts once.
    if (screen == Screen::GameOver && screenBeforeEvents == Screen::GameOver) {
        updateGameOverInput();
    }

    selectScreenPlaylist();
    music.update(dt);
    updateScreenStep(dt);
    screenBeforeEvents = screen;
}

void Game::selectScreenPlaylist() {
    if (isMinigameScreen(screen)) {
        music.setPlaylist(static_cast<MusicPlaylist>(static_cast<int>(screen) - 1));
    } else if (screen == Screen::Intro) {
        music.setPlaylist(MusicPlaylist::Intro);
    } else {
        music.setPlaylist(MusicPlaylist::Main);
    }
}

void Game::updateScreenStep(float dt) {
    switch (screen) {
    case Screen::Menu:
    case Screen::GameOver:
        particles.update(dt);
        if (unlockBannerTime > 0.f) {
            unlockBannerTime -= dt;
        }
        break;
    case Screen::Arcade:
        if (unlockBannerTime > 0.f) {
            unlockBannerTime -= dt;
        }
        updateArcade(dt);
        break;
    default:
        if (isMinigameScreen(screen)) {
            updateMinigameScreen(dt);
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// draw

void Game::draw(sf::RenderTarget& target) const {
    if (isMinigameScreen(screen)) {
        drawMinigame(target); // the whole playfield; the target is not cleared
        return;
    }
    target.clear(sf::Color(4, 5, 10, 255));
    drawStarfield(target);
    switch (screen) {
    case Screen::Intro:
        drawIntro(target);
        break;
    case Screen::Menu:
        if (menuPage == MenuPage::Scoreboard) {
            drawScores(target);
        } else if (menuPage == MenuPage::NameEntry) {
            drawSubmit(target);
        } else {
            drawMenu(target);
        }
        particles.draw(target, 0.f);
        break;
    case Screen::Arcade:
        drawArcade(target);
        break;
    case Screen::GameOver:
        // The frozen field without the ship or the HUD, whatever is left of
        // the death sequence.
        drawGameOver(target);
        break;
    default:
        break;
    }
}
