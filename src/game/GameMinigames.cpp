// The minigame screens: the one place that names the seven minigame members.
// A minigame joins with its member in Game.h and one line in visitMinigame;
// a screen whose class has not joined yet hands its run back at once as
// given up. Also here: the direct and boot starts, the hand-back and the
// Virus Mode alert schedule.
#include "game/Game.h"

#include "services/PadInput.h"

#include <algorithm>
#include <cstdlib>

namespace {

Screen screenOf(PowerType portal) {
    return static_cast<Screen>(static_cast<int>(portal) - 8);
}

} // namespace

// ---------------------------------------------------------------------------
// dispatch

template <class Self, class Visit> void Game::visitMinigame(Self& self, Screen s, Visit&& visit) {
    switch (s) {
    case Screen::PlatformLeap:
        visit(self.platformer);
        break;
    case Screen::PyramidHop:
        visit(self.qbert);
        break;
    default:
        break;
    }
}

bool Game::minigameJoined(Screen s) const {
    bool joined = false;
    visitMinigame(*this, s, [&](const auto&) { joined = true; });
    return joined;
}

void Game::beginMinigame(PowerType portal, int startLives) {
    const Screen s = screenOf(portal);
    visitMinigame(*this, s, [&](auto& m) { m.begin(startLives); });
    screen = s;
    // The Enter or pad A that started the run, or whatever is held at a
    // portal, counts as held inside the minigame, not as a new press.
    Pad::consumePresses();
}

void Game::handleMinigameEvent(const sf::Event& event) {
    visitMinigame(*this, screen, [&](auto& m) { m.handleEvent(event); });
}

// The hand-back comes in the frame in which `finished` was set, by this
// update or by an event earlier in the frame.
void Game::updateMinigameScreen(float dt) {
    bool joined = false;
    visitMinigame(*this, screen, [&](auto& m) {
        joined = true;
        m.update(dt, &sfx);
        if (!m.finished)
            return;
        const bool won = m.won;
        lives = std::max(m.lives, 0);
        score += m.score;
        m.dismiss();
        returnFromPortalMode(won);
    });
    if (!joined) {
        // No class yet: given up at once with the lives it was given.
        lives = std::max(lives, 0);
        returnFromPortalMode(false);
    }
}

void Game::drawMinigame(sf::RenderTarget& target) const {
    visitMinigame(*this, screen, [&](const auto& m) { m.draw(target); });
}

void Game::dismissMinigames() {
    for (const PowerType portal : kPortals) {
        visitMinigame(*this, screenOf(portal), [](auto& m) { m.dismiss(); });
    }
}

// ---------------------------------------------------------------------------
// starts and the return

void Game::scheduleVirusAlert() {
    if (virusMode) {
        const int r = std::rand();
        virusAlertTimer = static_cast<float>(28 + r % 45);
    } else {
        virusAlertTimer = 1e9f;
    }
}

// From the Minigames page: a run of its own with 3 lives and 0 points.
void Game::startMinigame(PowerType portal) {
    if (!isPortal(portal)) {
        return;
    }
    virusMode = false;
    runKind = RunKind::DirectMinigame;
    virusAlertTimer = 1e9f;
    virusAlert.dismiss();
    score = 0;
    lives = 3;
    particles.clear();
    beginMinigame(portal, 3);
}

// A boot option: the minigame is unlocked (and the unlock file saved when it
// is new) before it starts as from the Minigames page.
void Game::debugStart(PowerType portal) {
    static_cast<void>(progress.unlock(portal)); // no banner, no sound
    startMinigame(portal);
}

void Game::debugStartPlatformer() {
    debugStart(PowerType::PlatformLeap);
}
void Game::debugStartSideShooter() {
    debugStart(PowerType::SideShooter);
}
void Game::debugStartKart() {
    debugStart(PowerType::KartCup);
}
void Game::debugStartEvolution() {
    debugStart(PowerType::PondOfLife);
}
void Game::debugStartLunaLander() {
    debugStart(PowerType::MoonDrop);
}
void Game::debugStartCommand() {
    debugStart(PowerType::CommandBase);
}
void Game::debugStartQbert() {
    debugStart(PowerType::PyramidHop);
}

// After the hand-back: a direct run returns to the Minigames page whatever
// lives it left; a Virus run goes on in the arcade, or ends on the game-over
// screen (without KABOOM) when the minigame left no life.
void Game::returnFromPortalMode(bool won) {
    if (runKind == RunKind::DirectMinigame) {
        screen = Screen::Menu;
        menuPage = MenuPage::Minigames;
        menuCursor = 0;
        runKind = RunKind::None;
        virusMode = false;
        if (won) {
            sfx.playWave();
        }
    } else if (lives <= 0) {
        showGameOver(0);
    } else {
        screen = Screen::Arcade;
        scheduleVirusAlert();
        if (won) {
            sfx.playWave();
        }
    }
}
