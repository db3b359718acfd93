/*
 * Paints the running game from back to front, so whatever is drawn later covers what came before.
 * The threats form a layer of their own that can be drawn without the ship, shots or text. The HUD
 * builds its lines afresh on each call from the score, the wave settings and the ship's state. The
 * methods are const and run down no timers.
 */
#include "game/Game.h"

#include "services/VectorFont.h"

#include <sstream>

// The arcade field's drawing and its heads-up display.

namespace {

const sf::Color kHudScore(200, 210, 220, 255);
const sf::Color kHudThreats(140, 160, 180, 255);
const sf::Color kHudPowers(255, 220, 120, 255);
const sf::Color kHudBanner(140, 255, 180, 255);
const sf::Color kHudEscort(90, 230, 255, 255);

} // namespace

// Everything of the field in its layers, the HUD above.
void Game::drawArcade(sf::RenderTarget& target) const {
    drawFieldThreats(target);
    for (const PowerPickup& pickup : pickups) {
        pickup.draw(target);
    }
    for (const Bullet& shot : bullets) {
        shot.draw(target);
    }
    player.draw(target);
    wingman.draw(target);
    particles.draw(target, 0.f);
    drawHud(target);
    virusAlert.draw(target); // covers everything while it runs
}

// The rocks and saucers, the formation and the other threats: what the
// game-over screen shows frozen.
void Game::drawFieldThreats(sf::RenderTarget& target) const {
    // Dead entries are not filtered out here; each rock in the list is handed to its own draw, as
    // the pickups and shots are in drawArcade.
    for (const Asteroid& rock : asteroids) {
        rock.draw(target);
    }
    invaders.draw(target);
    if (waveConfig.missiles) {
        missiles.draw(target);
    }
    stickFigure.draw(target);
    cyclist.draw(target);
    robot.draw(target);
    randomEvents.draw(target);
}

void Game::drawHud(sf::RenderTarget& target) const {
    std::ostringstream first;
    first << "Score " << score << "   Lives " << lives << "   Wave " << wave
          << (virusMode ? "   VIRUS" : "   STANDARD");
    VectorFont::draw(target, first.str(), {6.f, 4.f}, 11.f, kHudScore);

    std::ostringstream threats;
    threats << "x" << waveConfig.intensity << " Aliens";
    if (waveConfig.rocks) {
        threats << " Rocks";
    }
    if (waveConfig.missiles) {
        threats << " Missiles";
    }
    if (waveConfig.saucers) {
        threats << " Saucers";
    }
    if (waveConfig.spinner) {
        threats << " Spinner";
    }
    if (waveConfig.cyclist) {
        threats << " Cyclist";
    }
    VectorFont::draw(target, threats.str(), {6.f, 18.f}, 9.f, kHudThreats);

    const std::string powers = player.arsenal.hudLine();
    if (!powers.empty()) {
        VectorFont::draw(target, powers, {6.f, 30.f}, 9.f, kHudPowers);
    }
    if (wingman.active) {
        std::ostringstream escort;
        // Adding 0.5 before the cast rounds to the nearest second: 7.4 shows 7, 7.5 shows 8, and
        // below 0.5 it reads 0 while the wingman is still active.
        escort << "AI TWIN:" << static_cast<int>(wingman.timeLeft + 0.5f);
        // Takes the powers row at y 30 when that line is empty, else sits 12 px below it at 42.
        VectorFont::draw(target, escort.str(), {6.f, powers.empty() ? 30.f : 42.f}, 9.f, kHudEscort);
    }

    if (unlockBannerTime > 0.f) {
        VectorFont::drawCentered(target, "MINIGAME UNLOCKED: " + unlockBannerText, 48.f, 12.f, kHudBanner,
                                 kFieldW);
    }
}
