#pragma once

#include "game/Game.h"
#include "services/PadInput.h"
#include "services/VectorFont.h"
#include "support/PadRig.h"
#include "support/TempHome.h"
#include "support/TextRecords.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Event.hpp>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Synthetic window events for driving Game frame by frame (keys and buttons
// in support/PadRig.h).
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
    SoundFx& sfx() { return g.sfx; }
    float& deathTimer() { return g.deathTimer; }
    bool& caretVisible() { return g.caretVisible; }
    int elapsedMilliseconds() const { return g.clock.getElapsedTime().asMilliseconds(); }
    ParticleSystem& particles() { return g.particles; }
    Scoreboard& scoreboard() { return g.scoreboard; }
    int& scoresLimitIndex() { return g.scoresLimitIndex; }
    int& scoresScroll() { return g.scoresScroll; }
    bool& scoresTableWaiting() { return g.scoresTableWaiting; }
    PlatformerMode& platformer() { return g.platformer; }
    SideShooterMode& sideShooter() { return g.sideShooter; }
    KartMode& kart() { return g.kart; }
    EvolutionMode& evolution() { return g.evolution; }
    LunaLanderMode& luna() { return g.luna; }
    CommandMode& command() { return g.command; }
    QbertMode& qbert() { return g.qbert; }
    VirusAlert& virusAlert() { return g.virusAlert; }
    void beginMinigame(PowerType portal, int lives) { g.beginMinigame(portal, lives); }

    // arcade actors and run state
    Player& player() { return g.player; }
    InvaderWave& invaders() { return g.invaders; }
    std::vector<Asteroid>& asteroids() { return g.asteroids; }
    std::vector<Bullet>& bullets() { return g.bullets; }
    std::vector<PowerPickup>& pickups() { return g.pickups; }
    WaveConfig& waveConfig() { return g.waveConfig; }
    float& levelClearTimer() { return g.levelClearTimer; }
    float& saucerTimer() { return g.saucerTimer; }
    float& spinnerTimer() { return g.spinnerTimer; }
    float& cyclistTimer() { return g.cyclistTimer; }
    float& robotTimer() { return g.robotTimer; }
    bool& nextDropExtraLife() { return g.nextDropExtraLife; }
    bool& hyperspaceLatch() { return g.hyperspaceLatch; }
    StickFigure& stickFigure() { return g.stickFigure; }
    Cyclist& cyclist() { return g.cyclist; }
    AngryRockRobot& robot() { return g.robot; }
    RandomEvents& randomEvents() { return g.randomEvents; }
    Wingman& wingman() { return g.wingman; }
    MissileBattery& missiles() { return g.missiles; }

    // arcade rules, called one at a time
    void startGame(bool virus) { g.startGame(virus); }
    WaveConfig configForWave(int w) const { return g.configForWave(w); }
    void setupWave(int w, bool freshRun) { g.setupWave(w, freshRun); }
    void nextWave() { g.nextWave(); }
    void spawnAsteroids(int count, bool saucers) { g.spawnAsteroids(count, saucers); }
    void trySpawnSaucer() { g.trySpawnSaucer(); }
    void trySpawnStickFigure() { g.trySpawnStickFigure(); }
    void trySpawnCyclist() { g.trySpawnCyclist(); }
    void trySpawnAngryRobot() { g.trySpawnAngryRobot(); }
    void spawnExplosionFx() { g.spawnExplosionFx(); }
    void applyExplosionDamage() { g.applyExplosionDamage(); }
    void applyRobotBeamDamage() { g.applyRobotBeamDamage(); }
    void updateSpawnTimers(float dt) { g.updateSpawnTimers(dt); }
    bool stageEntering() const { return g.stageEntering(); }
    bool stageThreatsRemaining() const { return g.stageThreatsRemaining(); }
    void resolveCollisions() { g.resolveCollisions(); }
    static bool circleHit(sf::Vector2f a, float ra, sf::Vector2f b, float rb) {
        return Game::circleHit(a, ra, b, rb);
    }
    bool tryPlayerHit() { return g.tryPlayerHit(); }
    void gameOverFromExplosion() { g.gameOverFromExplosion(); }
    void loseLife() { g.loseLife(); }
    void maybeDropPower(sf::Vector2f pos, int chance) { g.maybeDropPower(pos, chance); }
    void collectPickups() { g.collectPickups(); }
    sf::Vector2f findHomingTarget(sf::Vector2f from) const { return g.findHomingTarget(from); }

    // intro
    int& introPhase() { return g.introPhase; }
    float& introTime() { return g.introTime; }
    float& introPhaseTime() { return g.introPhaseTime; }
    float& introFade() { return g.introFade; }
    float& introShotCooldown() { return g.introShotCooldown; }
    int& introNextLetter() { return g.introNextLetter; }
    sf::Vector2f& introShipHome() { return g.introShipHome; }
    Player& introShip() { return g.introShip; }
    std::vector<Bullet>& introBullets() { return g.introBullets; }
    std::vector<IntroLetter>& introLetters() { return g.introLetters; }
    sf::Vector2f introLetterCenter(int i) const { return g.introLetterCenter(i); }
    void updateIntro(float dt) { g.updateIntro(dt); }

    // Ends the intro at once, as its last frame does: the root menu.
    void finishIntro() {
        g.finishIntroToMenu();
        g.screenBeforeEvents = g.screen;
    }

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
// Game built on first use and taken past its intro to the root menu (the
// intro has tests of its own).
class GameFixture : public ::testing::Test {
protected:
    Game& game() {
        if (!game_) {
            game_ = std::make_unique<Game>();
            GameProbe(*game_).finishIntro();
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

    // A Standard (or Virus) run chosen on the root menu with the Enter key;
    // its first arcade step runs in the same frame.
    void startRun(bool virus = false) {
        frame();
        probe().menuCursor() = virus ? 1 : 0;
        frame({keyEvent(sf::Keyboard::Enter)});
    }
    // A run with nothing on the field: no invaders, rocks, shots, pickups or
    // effects, the ship where the run put it.
    void startEmptyRun() {
        frame();
        probe().startGame(false);
        clearField();
    }
    // A run in wave w set up afresh with nothing on the field, the ship
    // where the run put it and hittable.
    void startEmptyWave(int w) {
        frame();
        probe().startGame(false);
        probe().wave() = w;
        probe().setupWave(w, true);
        clearField();
        probe().player().invulnerableTime = 0.f;
    }
    void clearField() {
        probe().invaders().invaders.clear();
        probe().invaders().entering = false;
        probe().asteroids().clear();
        probe().bullets().clear();
        probe().pickups().clear();
        probe().particles().clear();
    }

    // A live shot at rest at p.
    Bullet& addShot(sf::Vector2f p, bool friendly = true, float radius = 1.5f) {
        Bullet b;
        b.pos = p;
        b.vel = {0.f, 0.f};
        b.radius = radius;
        b.friendly = friendly;
        b.alive = true;
        b.life = 5.f;
        probe().bullets().push_back(b);
        return probe().bullets().back();
    }
    // A rock at rest at p, already on the field.
    Asteroid& addRock(sf::Vector2f p, AsteroidSize size = AsteroidSize::Large,
                      AsteroidKind kind = AsteroidKind::Rock) {
        probe().asteroids().push_back(Asteroid(p, {0.f, 0.f}, size, kind));
        return probe().asteroids().back();
    }
    // One live, landed invader at p, its bombs far off.
    Invader& addInvader(sf::Vector2f p) {
        Invader invader;
        invader.pos = p;
        invader.home = p;
        invader.entering = false;
        probe().invaders().invaders.push_back(invader);
        probe().invaders().bombTimer = 1e6f;
        return probe().invaders().invaders.back();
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
        texture().clear(background);
        VectorFont::setRecorder(records);
        game().draw(*texture_);
        VectorFont::setRecorder(nullptr);
        texture_->display();
        return texture_->getTexture().copyToImage();
    }

    // The 640x360 texture the draws go into, made on first use.
    sf::RenderTexture& texture() {
        if (!texture_) {
            texture_ = std::make_unique<sf::RenderTexture>();
            EXPECT_TRUE(texture_->create(640, 360));
        }
        return *texture_;
    }

    TempHome home;
    InputSeam seam;
    PadDeviceState& pad = seam.pad;
    std::unique_ptr<Game> game_;
    std::unique_ptr<sf::RenderTexture> texture_; // made by the first recordDraw
};

// The text is drawn with this row, size and colour with this row, size and colour.
inline void expectLine(const std::vector<VectorFont::DrawRecord>& records, const std::string& text, float y,
                       float size, sf::Color color) {
    const VectorFont::DrawRecord* record = findText(records, text);
    ASSERT_NE(record, nullptr) << "not drawn: " << text;
    EXPECT_FLOAT_EQ(record->pos.y, y) << text;
    EXPECT_FLOAT_EQ(record->size, size) << text;
    EXPECT_EQ(record->color, color) << text;
}

// The effect the voice before `nextVoice` last played, or -1 when the sound
// bank is silent (the suite runs with OpenAL's null device, which plays).
inline int lastSound(const SoundFx& sfx) {
    if (!sfx.ready) {
        return -1;
    }
    const int v = (sfx.nextVoice + SoundFx::kVoiceCount - 1) % SoundFx::kVoiceCount;
    const sf::SoundBuffer* buffer = sfx.voices[static_cast<std::size_t>(v)].getBuffer();
    for (int id = 0; id < SoundFx::kEffectCount; ++id) {
        if (buffer == &sfx.buffers[static_cast<std::size_t>(id)]) {
            return id;
        }
    }
    return -1;
}
