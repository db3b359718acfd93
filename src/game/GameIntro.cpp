#include "game/Game.h"

#include <SFML/Graphics/RectangleShape.hpp>

#include <algorithm>
#include <cmath>

// The starfield backdrop of every screen but the minigames, and the hand-over
// from the intro to the root menu.

namespace {

const int kFarStars = 480;
const int kNearStars = 140;
const int kTwinkles = 22;

// Star i of the additive low-discrepancy sequence, on the playfield.
sf::Vector2f starPosition(int i) {
    const float fx = 0.5f + 0.7548777f * static_cast<float>(i);
    const float fy = 0.5f + 0.5698403f * static_cast<float>(i);
    return {kFieldW * (fx - std::floor(fx)), kFieldH * (fy - std::floor(fy))};
}

} // namespace

void Game::finishIntroToMenu() {
    music.stop();
    introBullets.clear();
    particles.clear();
    screen = Screen::Menu;
    menuPage = MenuPage::Root;
    menuCursor = 0;
    music.setPlaylist(MusicPlaylist::Main);
}

void Game::initStarfield() {
    farStars.clear();
    farStars.setPrimitiveType(sf::Points);
    for (int i = 0; i < kFarStars; ++i) {
        const int k = 17 * i % 61;
        farStars.append(sf::Vertex(starPosition(i),
                                   sf::Color(static_cast<sf::Uint8>(35 + k), static_cast<sf::Uint8>(35 + k),
                                             static_cast<sf::Uint8>(63 + k), 255)));
    }
    nearStars.clear();
    nearStars.setPrimitiveType(sf::Points);
    for (int i = 0; i < kNearStars; ++i) {
        const int k = 17 * i % 91;
        nearStars.append(sf::Vertex(
            starPosition(i), sf::Color(static_cast<sf::Uint8>(140 + k), static_cast<sf::Uint8>(140 + k),
                                       static_cast<sf::Uint8>(std::min(168 + k, 255)), 255)));
    }
}

void Game::drawStarfield(sf::RenderTarget& target) const {
    sf::RectangleShape backdrop(sf::Vector2f(kFieldW, kFieldH));
    backdrop.setFillColor(sf::Color(5, 7, 14, 255));
    target.draw(backdrop);

    const sf::Vertex topLeft(sf::Vector2f(0.f, 0.f), sf::Color(22, 14, 48, 50));
    const sf::Vertex topRight(sf::Vector2f(kFieldW, 0.f), sf::Color(10, 28, 52, 35));
    const sf::Vertex bottomRight(sf::Vector2f(kFieldW, kFieldH), sf::Color(8, 10, 20, 20));
    const sf::Vertex bottomLeft(sf::Vector2f(0.f, kFieldH), sf::Color(12, 30, 40, 35));
    const sf::Vertex gradient[6] = {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft};
    target.draw(gradient, 6, sf::Triangles);

    target.draw(farStars);
    target.draw(nearStars);

    const float seconds = clock.getElapsedTime().asSeconds();
    sf::RectangleShape across(sf::Vector2f(3.f, 1.f));
    across.setOrigin(1.5f, 0.5f);
    sf::RectangleShape upright(sf::Vector2f(1.f, 3.f));
    upright.setOrigin(0.5f, 1.5f);
    for (int i = 0; i < kTwinkles; ++i) {
        const float fi = static_cast<float>(i);
        const sf::Vector2f centre(std::fmod(89.3f * fi + 30.f, kFieldW),
                                  std::fmod(67.1f * fi + 20.f, kFieldH));
        const float twinkle = std::sin(2.4f * seconds + 0.7f * fi) * 0.5f + 0.5f;
        const sf::Color color(230, 235, 255, static_cast<sf::Uint8>(static_cast<int>(twinkle * 200.f)));
        across.setPosition(centre);
        across.setFillColor(color);
        upright.setPosition(centre);
        upright.setFillColor(color);
        target.draw(across);
        target.draw(upright);
    }
}
