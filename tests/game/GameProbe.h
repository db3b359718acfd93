#pragma once

#include "game/Game.h"
#include "services/PadInput.h"

#include <SFML/Window/Event.hpp>

#include <string>
#include <vector>

// Synthetic window events for driving Game frame by frame.
inline sf::Event keyEvent(sf::Keyboard::Key code, bool control = false) {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key.code = code;
    event.key.alt = false;
    event.key.control = control;
    event.key.shift = false;
    event.key.system = false;
    return event;
}

inline sf::Event buttonEvent(unsigned button, unsigned joystick = 0) {
    sf::Event event;
    event.type = sf::Event::JoystickButtonPressed;
    event.joystickButton.joystickId = joystick;
    event.joystickButton.button = button;
    return event;
}

inline sf::Event textEvent(sf::Uint32 codePoint) {
    sf::Event event;
    event.type = sf::Event::TextEntered;
    event.text.unicode = codePoint;
    return event;
}

// One frame as the entry runs it: the events, then the update.
inline void runFrame(Game& game, const std::vector<sf::Event>& events = {}) {
    for (const sf::Event& event : events) {
        game.handleEvent(event);
    }
    game.update(1.f / 60.f);
}

// A key held for one frame and released on the next, as the polled input
// sees a tap.
inline void tapKey(Game& game, PadDeviceState& pad, sf::Keyboard::Key key) {
    pad.keys[key] = true;
    runFrame(game);
    pad.keys[key] = false;
    runFrame(game);
}

// Test access to the screen state of Game.
class GameProbe {
public:
    explicit GameProbe(Game& game) : g(game) {}
    Screen& screen() { return g.screen; }
    Screen& screenBeforeEvents() { return g.screenBeforeEvents; }
    MenuPage& menuPage() { return g.menuPage; }
    int& menuCursor() { return g.menuCursor; }
    RunKind& runKind() { return g.runKind; }
    bool& virusMode() { return g.virusMode; }
    Progress& progress() { return g.progress; }
    int& scoresTableOpen() { return g.scoresTableOpen; }
    int& scoresBoard() { return g.scoresBoard; }
    bool& scoresFromGameOver() { return g.scoresFromGameOver; }
    int& gameOverCursor() { return g.gameOverCursor; }
    std::string& nameInput() { return g.nameInput; }
    std::string& submitStatus() { return g.submitStatus; }
    bool& awaitingSubmit() { return g.awaitingSubmit; }
    bool& submitContinues() { return g.submitContinues; }
    float& unlockBannerTime() { return g.unlockBannerTime; }
    std::string& unlockBannerText() { return g.unlockBannerText; }
    int& lives() { return g.lives; }
    int& score() { return g.score; }
    int& wave() { return g.wave; }
    bool& lastLifeKaboom() { return g.lastLifeKaboom; }
    std::vector<std::string> achievements() const { return g.sessionAchievements(); }
    float& virusAlertTimer() { return g.virusAlertTimer; }
    BackgroundMusic& music() { return g.music; }
    const SoundFx& sfx() const { return g.sfx; }
    float& deathTimer() { return g.deathTimer; }
    bool& caretVisible() { return g.caretVisible; }
    int elapsedMilliseconds() const { return g.clock.getElapsedTime().asMilliseconds(); }
    ParticleSystem& particles() { return g.particles; }
    Scoreboard& scoreboard() { return g.scoreboard; }
    int& scoresLimitIndex() { return g.scoresLimitIndex; }
    int& scoresScroll() { return g.scoresScroll; }
    bool& scoresTableWaiting() { return g.scoresTableWaiting; }

    // Puts the game on the game-over screen as a run that ended a frame ago.
    void enterGameOver(bool virus) {
        g.virusMode = virus;
        g.runKind = virus ? RunKind::Virus : RunKind::Standard;
        g.screen = Screen::GameOver;
        g.screenBeforeEvents = Screen::GameOver;
        g.gameOverCursor = 0;
    }

private:
    Game& g;
};
