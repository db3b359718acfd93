#pragma once

#include "game/Game.h"
#include "services/PadInput.h"
#include "services/VectorFont.h"
#include "support/PadRig.h"
#include "support/TempHome.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Event.hpp>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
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
    QbertMode& qbert() { return g.qbert; }
    // The screen's minigame class has joined the dispatch.
    bool minigameJoined(Screen s) const { return g.minigameJoined(s); }
    void beginMinigame(PowerType portal, int lives) { g.beginMinigame(portal, lives); }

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

// The fixture of the Game tests: the input seam, a temporary HOME, and a
// Game built on first use.
class GameFixture : public ::testing::Test {
protected:
    Game& game() {
        if (!game_) {
            game_ = std::make_unique<Game>();
        }
        return *game_;
    }
    GameProbe probe() { return GameProbe(game()); }

    // One frame: the events, then the update.
    void frame(const std::vector<sf::Event>& events = {}) { runFrame(game(), events); }
    void pressKey(sf::Keyboard::Key key) { tapKey(game(), pad, key); }
    void plugPad() { plugXboxPad(pad); }
    // A press of pad button A seen by the polled confirm, with its event.
    void pressPadA() {
        pad.joysticks[0].buttons[0] = true;
        frame({buttonEvent(0)});
        pad.joysticks[0].buttons[0] = false;
        frame();
    }
    void unlock(std::initializer_list<PowerType> types) {
        for (const PowerType type : types) {
            probe().progress().unlockedBits |= 1u << (static_cast<int>(type) - 11);
        }
    }

    // Draws one frame into a texture and returns what the font drew.
    std::vector<VectorFont::DrawRecord> recordDraw() {
        std::vector<VectorFont::DrawRecord> records;
        static_cast<void>(pictureOver(sf::Color::Black, &records));
        return records;
    }
    // Draws one frame over the texture cleared to `background` and returns
    // the picture; what the font drew goes to `records` when given.
    sf::Image pictureOver(sf::Color background, std::vector<VectorFont::DrawRecord>* records = nullptr) {
        if (!texture_) {
            texture_ = std::make_unique<sf::RenderTexture>();
            EXPECT_TRUE(texture_->create(640, 360));
        }
        texture_->clear(background);
        VectorFont::setRecorder(records);
        game().draw(*texture_);
        VectorFont::setRecorder(nullptr);
        texture_->display();
        return texture_->getTexture().copyToImage();
    }

    TempHome home;
    InputSeam seam;
    PadDeviceState& pad = seam.pad;
    std::unique_ptr<Game> game_;
    std::unique_ptr<sf::RenderTexture> texture_; // made by the first recordDraw
};

inline const VectorFont::DrawRecord* findText(const std::vector<VectorFont::DrawRecord>& records,
                                              const std::string& text) {
    for (const VectorFont::DrawRecord& record : records) {
        if (record.text == text) {
            return &record;
        }
    }
    return nullptr;
}

// The text is drawn with this row, size and colour with this row, size and colour.
inline void expectLine(const std::vector<VectorFont::DrawRecord>& records, const std::string& text, float y,
                       float size, sf::Color color) {
    const VectorFont::DrawRecord* record = findText(records, text);
    ASSERT_NE(record, nullptr) << "not drawn: " << text;
    EXPECT_FLOAT_EQ(record->pos.y, y) << text;
    EXPECT_FLOAT_EQ(record->size, size) << text;
    EXPECT_EQ(record->color, color) << text;
}
