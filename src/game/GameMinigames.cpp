// The minigame screens: the one place that names the seven minigame members.
// Each minigame is one member in Game.h and one line in visitMinigame. Also
// here: the direct and boot starts, the hand-back, and Virus
// Mode's alert schedule, early alert and portal entry.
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
    case Screen::SideShooter:
        visit(self.sideShooter);
        break;
    case Screen::KartCup:
        visit(self.kart);
        break;
    case Screen::PondOfLife:
        visit(self.evolution);
        break;
    case Screen::MoonDrop:
        visit(self.luna);
        break;
    case Screen::CommandBase:
        visit(self.command);
        break;
    case Screen::PyramidHop:
        visit(self.qbert);
        break;
    default:
        break;
    }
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
    visitMinigame(*this, screen, [&](auto& m) {
        m.update(dt, &sfx);
        if (!m.finished)
            return;
        const bool won = m.won;
        lives = std::max(m.lives, 0);
        score += m.score;
        m.dismiss();
        returnFromPortalMode(won);
    });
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
// Virus Mode

// 28 to 72 s in a Virus run, never otherwise; set at every run start, portal
// entry and return to the arcade.
void Game::scheduleVirusAlert() {
    if (virusMode) {
        const int r = std::rand();
        virusAlertTimer = static_cast<float>(28 + r % 45);
    } else {
        virusAlertTimer = 1e9f;
    }
}

// The timer counts down only in frames of arcade play: not during the fake
// desktop, not while the ship is dying, not on any other screen.
bool Game::updateVirusAlertStep(float dt) {
    if (!virusMode) {
        return false;
    }
    if (virusAlert.active) {
        // Only the cut-scene and the effects move; the field waits.
        virusAlert.update(dt);
        particles.update(dt);
        if (virusAlert.finished) {
            enterPortalWorld(virusAlert.chosenType);
        }
        return true;
    }
    if (deathTimer <= 0.f) {
        virusAlertTimer -= dt;
        if (virusAlertTimer <= 0.f) {
            virusAlert.begin();
            sfx.playAlien();
            return true; // the particles too stand still in this frame
        }
    }
    return false;
}

// The timer is left alone: entering the portal reschedules it.
void Game::tryEarlyAlert(const sf::Event& event) {
    if (!virusMode || deathTimer > 0.f || virusAlert.active) {
        return;
    }
    bool asked = false;
    if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::V) {
        asked =
            event.key.control || Pad::keyHeld(sf::Keyboard::LControl) || Pad::keyHeld(sf::Keyboard::RControl);
    } else if (event.type == sf::Event::JoystickButtonPressed) {
        asked = event.joystickButton.button == 3; // Y, on any pad
    }
    if (asked) {
        virusAlert.begin();
        sfx.playAlien();
    }
}

// The fake desktop opened a portal. The arcade field and its effects wait
// as they are, so the blast plays out when the run resumes; runKind stays
// Virus.
void Game::enterPortalWorld(PowerType portal) {
    if (progress.unlock(portal)) { // new: saved, with banner and sound
        unlockBannerTime = 2.8f;
        unlockBannerText = Progress::label(portal);
        sfx.playLife();
    }
    particles.megaBoom(player.pos);
    particles.confetti(player.pos, 40);
    score += 200;
    sfx.playHyperspace();
    beginMinigame(portal, lives);
    virusAlert.dismiss();
    scheduleVirusAlert();
}

// ---------------------------------------------------------------------------
// starts and the return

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
        // The wave goes on where it stopped.
        screen = Screen::Arcade;
        player.keepGoing();
        scheduleVirusAlert();
        if (won) {
            particles.confetti(player.pos, 40);
            sfx.playWave();
        }
    }
}
