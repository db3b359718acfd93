#include "game/Game.h"
#include "game/Palette.h"

#include "services/PadInput.h"
#include "services/VectorFont.h"

#include <sstream>

// The game-over screen: the frozen field, its texts, its three entries and
// the run's achievement tags.

namespace {

const char* const kEntries[3] = {"Submit score", "Scoreboard", "Main menu"};

} // namespace

void Game::showGameOver(int cursor) {
    screen = Screen::GameOver;
    gameOverCursor = cursor;
}

void Game::handleGameOverEvent(const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Enter) {
        confirmGameOver();
    } else if (Pad::isCancelEvent(event)) {
        endRunToRootMenu();
    }
}

void Game::updateGameOverInput() {
    stepCursor(gameOverCursor, 3);
    if (Pad::pressedConfirm()) {
        confirmGameOver();
    }
}

void Game::confirmGameOver() {
    switch (gameOverCursor) {
    case 0:
        openSubmit();
        break;
    case 1:
        openScores(true);
        break;
    case 2:
        endRunToRootMenu();
        break;
    default:
        break;
    }
}

// The root menu after a finished run, at the mode just played.
void Game::endRunToRootMenu() {
    screen = Screen::Menu;
    menuPage = MenuPage::Root;
    menuCursor = virusMode ? 1 : 0;
    runKind = RunKind::None;
}

// The field as the run left it, without the ship, its escort, the shots, the
// pickups or the HUD; the effects still play out.
void Game::drawGameOver(sf::RenderTarget& target) const {
    drawFieldThreats(target);
    particles.draw(target, 0.f);

    VectorFont::drawCentered(target, lastLifeKaboom ? "KABOOM" : "GAME OVER", 70.f, 24.f, Palette::kBody,
                             kFieldW);
    std::ostringstream line;
    line << "Score " << score << "   Wave " << wave;
    VectorFont::drawCentered(target, line.str(), 110.f, 14.f, Palette::kHint, kFieldW);
    for (int i = 0; i < 3; ++i) {
        const bool selected = i == gameOverCursor;
        VectorFont::drawCentered(target, rowText(kEntries[i], selected), 160.f + 22.f * static_cast<float>(i),
                                 selected ? 13.f : 11.f, selected ? Palette::kHighlight : Palette::kBody,
                                 kFieldW);
    }
    VectorFont::drawCentered(
        target, Pad::labels("W/S select  Enter confirm  Esc menu", "Stick select  A confirm  B menu"), 250.f,
        9.f, Palette::kHint, kFieldW);
    VectorFont::drawCentered(target, "Kw(Azzors)tumbly", 330.f, 10.f, Palette::kTitle, kFieldW);
}

// The tags of the run that travel with a submission, in this order.
std::vector<std::string> Game::sessionAchievements() const {
    std::vector<std::string> tags;
    tags.push_back(virusMode ? "virus" : "standard");
    tags.push_back("wave-" + std::to_string(wave));
    if (lastLifeKaboom) {
        tags.push_back("kaboom");
    }
    if (wave > 4) {
        tags.push_back("deep-space");
    }
    if (wave > 9) {
        tags.push_back("veteran");
    }
    if (score > 9999) {
        tags.push_back("ten-k");
    }
    if (score > 24999) {
        tags.push_back("ace");
    }
    return tags;
}
