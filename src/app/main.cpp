// Program entry: reads the command line, owns the game, the window and the
// playfield texture, and runs the frame loop.
#include "app/AppShell.h"
#include "game/Game.h"
#include "services/FrameTime.h"
#include "services/Playfield.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/Window/Event.hpp>

#include <algorithm>
#include <iostream>

namespace {

// Each debug start leaves the intro the constructor began and puts the game straight on its
// minigame screen, so this has to run on a built Game and before the first frame.
void startBootOption(Game& game, BootOption option) {
    switch (option) {
    case BootOption::Qbert:
        game.debugStartQbert();
        break;
    case BootOption::Command:
        game.debugStartCommand();
        break;
    case BootOption::Luna:
        game.debugStartLunaLander();
        break;
    case BootOption::Evolve:
        game.debugStartEvolution();
        break;
    case BootOption::Kart:
        game.debugStartKart();
        break;
    case BootOption::SideShooter:
        game.debugStartSideShooter();
        break;
    case BootOption::Platform:
        game.debugStartPlatformer();
        break;
    case BootOption::None:
        break;
    }
}

void present(sf::RenderWindow& window, sf::RenderTexture& playfield) {
    // Finishes the texture's pending drawing; without it the sprite below could show an incomplete
    // picture.
    playfield.display();
    const sf::Vector2u ws = window.getSize();
    // A window keeps its old view when resized, which would stretch the picture. This view makes
    // one unit one window pixel, so the sprite is drawn unscaled: a 1920 x 1080 texture in a 1920
    // x 1200 window sits at (0, 60) between black bars.
    window.setView(sf::View(sf::FloatRect(0.f, 0.f, static_cast<float>(ws.x), static_cast<float>(ws.y))));
    window.clear(sf::Color::Black);
    sf::Sprite sprite(playfield.getTexture());
    sprite.setPosition(playfieldOffset(ws, playfield.getSize()));
    window.draw(sprite);
    window.display();
}

} // namespace

int main(int argc, char** argv) {
    const CommandLine cl = parseCommandLine(argc, argv);

    // Built before the window because the saved display setting in it helps choose the window's
    // mode.
    Game game;

    sf::RenderWindow window;
    createGameWindow(window, startFullscreen(cl, game.settings.fullscreen));

    sf::RenderTexture playfield;
    if (!ensurePlayfield(playfield, window.getSize().x, window.getSize().y)) {
        std::cerr << "Failed to create playfield render target\n";
        return 1;
    }

    const BootOption boot = chosenBootOption(cl);
    if (boot != BootOption::None) {
        std::cout << bootLine(boot) << std::endl;
        startBootOption(game, boot);
    }

    // Started after the set-up, so the first frame's time does not include loading.
    sf::Clock frameClock;
    // Both conditions are tested only here: a close or quit request during a frame still lets that
    // frame update and draw.
    while (window.isOpen() && !game.quitRequested) {
        sf::Event event;
        while (window.pollEvent(event)) {
            if (event.type == sf::Event::Closed) {
                window.close();
            } else if (event.type == sf::Event::Resized) {
                // A size the playfield cannot be made at is only reported: the
                // game goes on with the playfield it has, which the per-frame
                // check below then keeps.
                if (!ensurePlayfield(playfield, std::max(event.size.width, kPlayfieldWidth),
                                     std::max(event.size.height, kPlayfieldHeight)))
                    std::cerr << "Failed to resize playfield render target\n";
            } else {
                game.handleEvent(event);
            }
        }

        // Restarting on each pass measures the whole previous frame. After a stall of 0.2 s the
        // game still advances by no more than 0.05 s.
        const float dt = usableFrameTime(frameClock.restart().asSeconds());
        game.update(dt);

        // Asked after the events and the update, since either may toggle the mode, and before
        // drawing, so this frame already appears in the new window.
        if (game.consumeDisplayModeDirty()) {
            createGameWindow(window, game.settings.fullscreen);
            if (!ensurePlayfield(playfield, window.getSize().x, window.getSize().y)) {
                std::cerr << "Failed to recreate playfield render target\n";
                return 1;
            }
        }

        // Repeated each frame so that the texture follows the window's actual size even when no
        // resize event was handled.
        if (!ensurePlayfield(playfield, window.getSize().x, window.getSize().y)) {
            std::cerr << "Failed to maintain playfield render target\n";
            return 1;
        }

        game.draw(playfield);
        present(window, playfield);
    }
    return 0;
}
