#pragma once

#include "actors/AngryRockRobot.h"
#include "actors/Asteroid.h"
#include "actors/Bullet.h"
#include "actors/Cyclist.h"
#include "actors/Invader.h"
#include "actors/Particles.h"
#include "actors/Player.h"
#include "actors/PowerUp.h"
#include "actors/RandomEvents.h"
#include "actors/SkyMissile.h"
#include "actors/StickFigure.h"
#include "actors/Wingman.h"
#include "game/VirusAlert.h"
#include "minigames/CommandMode.h"
#include "minigames/EvolutionMode.h"
#include "minigames/KartMode.h"
#include "minigames/LunaLanderMode.h"
#include "minigames/PlatformerMode.h"
#include "minigames/QbertMode.h"
#include "minigames/SideShooterMode.h"
#include "online/Scoreboard.h"
#include "services/BackgroundMusic.h"
#include "services/Playfield.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/SoundFx.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <string>
#include <vector>

// The screen shown and run. The minigame screens are numbered so that
// screen = portal PowerType - 8.
enum class Screen : int {
    Intro = 0,
    Menu = 1,
    Arcade = 2,
    PlatformLeap = 3,
    SideShooter = 4,
    KartCup = 5,
    PondOfLife = 6,
    MoonDrop = 7,
    CommandBase = 8,
    PyramidHop = 9,
    GameOver = 10,
};

// The page shown while the screen is Menu.
enum class MenuPage : int {
    Root = 0,
    Minigames = 1,
    Scoreboard = 2,
    NameEntry = 3,
    Options = 4,
};

// The kind of run in progress.
enum class RunKind : int {
    None = 0,
    Standard = 1,       // arcade run from the root menu
    Virus = 2,          // arcade run from the root menu
    DirectMinigame = 3, // minigame from the Minigames page or a boot option
};

// The threat kinds and the intensity of one arcade wave (Game::configForWave).
struct WaveConfig {
    bool rocks = false;    // rocks glide in at the start (wave 2 on)
    bool missiles = false; // sky missiles fall (wave 3 on)
    bool saucers = false;  // saucers join the rocks and raid (wave 4 on)
    bool spinner = false;  // the stick figure may walk on (wave 5 on)
    bool cyclist = false;  // the cyclist may ride on (wave 6 on)
    int intensity = 1;     // 1 for waves 1 to 6, then wave - 5; scales counts and timers
};

// Where the ship starts a run and respawns: low in the middle of the field.
inline const sf::Vector2f kShipRespawn(320.f, 320.f);

// One letter of the intro title.
struct IntroLetter {
    char ch = ' ';
    float x = 0.f; // VectorFont::draw position
    float y = 0.f;
    float width = 0.f; // advance at the title size
    bool alive = true;
    float flash = 0.f; // 1 when destroyed, falling to 0
};

// The game object the entry drives: owns every other object of the running
// game by value and runs the screen state machine. Once per frame the entry
// calls handleEvent for each pending event, then update, then
// consumeDisplayModeDirty, then draw.
class Game {
public:
    Game();

    void handleEvent(const sf::Event& event);
    void update(float dt); // dt in s, already capped at 0.05
    void draw(sf::RenderTarget& target) const;
    // True once per display-mode toggle; clears the flag.
    [[nodiscard]] bool consumeDisplayModeDirty();

    // boot options: each unlocks its minigame (saving the unlock file when it
    // is new), then starts it as the Minigames page does, with 3 lives and 0
    // points
    void debugStartPlatformer();
    void debugStartSideShooter();
    void debugStartKart();
    void debugStartEvolution();
    void debugStartLunaLander();
    void debugStartCommand();
    void debugStartQbert();

private:
    friend class GameProbe; // test access to the screen state

    // events
    void handleMenuEvent(const sf::Event& event);
    void handleGameOverEvent(const sf::Event& event);
    void handleArcadeEvent(const sf::Event& event);
    void leaveRun();

    // frame
    void updateMenuInput();
    void selectScreenPlaylist();
    void updateScreenStep(float dt);

    // menu pages
    // Up and Down move a cursor over rows, wrapping at both ends.
    static void stepCursor(int& cursor, int rows);
    int rootMenuCount() const;
    void confirmRootMenu();
    void confirmMinigamesMenu();
    void toggleDisplayMode();
    void confirmOptionsMenu();
    int minigameMenuCount() const;
    PowerType minigameAtIndex(int i) const;
    void drawMenu(sf::RenderTarget& target) const;
    void drawRootBody(sf::RenderTarget& target) const;
    void drawMinigamesBody(sf::RenderTarget& target) const;
    void drawOptionsBody(sf::RenderTarget& target) const;
    // A list row: "> " before the highlighted one, two spaces before the others.
    static std::string rowText(const std::string& label, bool highlighted);
    void drawCenteredText(sf::RenderTarget& target, const std::string& text, float y, float size,
                          sf::Color color) const;

    // arcade run: waves and spawning (GameArcade.cpp)
    void startGame(bool virus);
    WaveConfig configForWave(int w) const;
    void setupWave(int w, bool freshRun);
    void nextWave();
    void spawnAsteroids(int count, bool saucersAllowed);
    void trySpawnSaucer();
    void trySpawnStickFigure();
    void trySpawnCyclist();
    void trySpawnAngryRobot();
    bool stageEntering() const;
    bool stageThreatsRemaining() const;
    bool levelCleared() const;
    int aliveInvaders() const;
    int aliveAsteroids() const;
    bool spinnerThreatAlive() const;  // the wave has the stick figure and it is on the field
    bool cyclistThreatAlive() const;  // the wave has the cyclist and it is on the field
    bool missileThreatActive() const; // a missile wave with missiles or blasts left

    // arcade step (GameArcade.cpp), in frame order
    void updateArcade(float dt);
    void updateHyperspace();
    void updateEscort(float dt);
    void updateWalkOns(float dt);
    void updateMissileBattery(float dt);
    void spawnExplosionFx();
    void updateShots(float dt);
    void updatePickups(float dt);
    void updateSpawnTimers(float dt);
    void wrapShots();
    void eraseDeadRocksAndShots();
    void updateLevelClear(float dt);
    void checkInvasion();

    // collisions, scoring, drops and lives (GameCollisions.cpp)
    void resolveCollisions();
    void resolveFriendlyShots();
    void destroyRockByShot(std::size_t index);
    bool shootWalkOn(Bullet& shot);
    bool shootInvader(Bullet& shot);
    void resolveShipHits();
    bool hostileShotHitsShip();
    bool rockHitsShip() const;
    bool walkOnHitsShip() const;
    bool invaderHitsShip() const;
    void applyExplosionDamage();
    void applyRobotBeamDamage();
    void resolveVisitors();
    // Touching counts as a hit: (ra + rb)^2 >= the squared distance.
    static bool circleHit(sf::Vector2f a, float ra, sf::Vector2f b, float rb);
    // A hit on the ship from any source; true when the shield took it.
    bool tryPlayerHit();
    // The hit procedure, but a hit the shield takes answers with a wider
    // burst and a ring instead of the thud. Nothing calls it: the blasts go
    // through tryPlayerHit.
    void gameOverFromExplosion();
    void loseLife();
    void updateDeathSequence(float dt);
    void maybeDropPower(sf::Vector2f pos, int chance);
    void collectPickups();
    void applyPickup(PowerType type, sf::Vector2f pos);
    sf::Vector2f findHomingTarget(sf::Vector2f from) const;

    // arcade field and HUD (GameHud.cpp)
    void drawArcade(sf::RenderTarget& target) const;
    void drawFieldThreats(sf::RenderTarget& target) const;
    void drawHud(sf::RenderTarget& target) const;

    // game-over screen (GameOver.cpp)
    void showGameOver(int cursor);
    void updateGameOverInput();
    void confirmGameOver();
    void endRunToRootMenu();
    void drawGameOver(sf::RenderTarget& target) const;
    std::vector<std::string> sessionAchievements() const;

    // runs and minigames
    void scheduleVirusAlert();
    // Arcade step 1 in Virus Mode: the fake desktop while it runs, else the
    // alert's countdown. True when the rest of the step is skipped.
    bool updateVirusAlertStep(float dt);
    // Ctrl+V or pad button 3 in a Virus run: the alert at once.
    void tryEarlyAlert(const sf::Event& event);
    void enterPortalWorld(PowerType portal);
    void startMinigame(PowerType portal);
    void debugStart(PowerType portal);
    void returnFromPortalMode(bool won);

    // minigame screens (GameMinigames.cpp, the one place that names the
    // seven minigame members)
    // Calls visit(member) with the minigame of screen s; nothing for a screen
    // that is no minigame. Self is Game or const Game.
    template <class Self, class Visit> static void visitMinigame(Self& self, Screen s, Visit&& visit);
    // begin(lives) on the portal's minigame, then its screen; the press that
    // entered it counts as held there, not new.
    void beginMinigame(PowerType portal, int startLives);
    void handleMinigameEvent(const sf::Event& event);
    // The minigame's frame, then the hand-back once it is finished.
    void updateMinigameScreen(float dt);
    void drawMinigame(sf::RenderTarget& target) const;
    void dismissMinigames(); // every minigame, in portal order

    // score pages
    void updateScorePages(); // frame steps 3 to 5: caret, submission result, waiting table, continue
    void handleScoresEvent(const sf::Event& event);
    void handleNameEntryEvent(const sf::Event& event);
    void updateScoresInput();
    void updateNameEntryInput();
    int scoresLimitValue() const;
    int scoresTablePageSize() const;
    void fetchScoresTable();
    void startWaitingScoresTable();
    void cycleScoresLimit(int step);
    void openScores(bool fromGameOver);
    void confirmScoresMenu();
    void shutScoresTable();
    void leaveScores();
    void openSubmit();
    void nameEntryConfirm();
    void editNameInput(sf::Uint32 codePoint);
    void trySubmitScore();
    void applySubmitResult();
    void drawScores(sf::RenderTarget& target) const;
    void drawScoresBoardChoice(sf::RenderTarget& target) const;
    void drawScoresTable(sf::RenderTarget& target) const;
    void drawSubmit(sf::RenderTarget& target) const;

    // intro and starfield (GameIntro.cpp)
    void beginIntro();
    void layoutIntroTitle();
    float introShipMark() const;   // x the intro ship rises at
    sf::Vector2f introAim() const; // where the intro ship shoots from
    sf::Vector2f introLetterCenter(int i) const;
    int nextAliveIntroLetter(int from) const;
    void destroyIntroLetter(int i);
    void updateIntro(float dt);
    void updateIntroShots(float dt);
    void stepIntroPhase(float dt);
    void enterIntroPhase(int phase);
    void skipIntro();
    void finishIntroToMenu();
    void drawIntro(sf::RenderTarget& target) const;
    void drawIntroBanner(sf::RenderTarget& target) const;
    void drawIntroPresents(sf::RenderTarget& target) const;
    void drawIntroTitle(sf::RenderTarget& target) const;
    void initStarfield();
    void drawStarfield(sf::RenderTarget& target) const;

    // Members in construction order; destruction runs in reverse.
    Screen screen = Screen::Intro;
    Screen screenBeforeEvents = Screen::Intro; // screen when this frame's events began
    MenuPage menuPage = MenuPage::Root;
    int menuCursor = 0; // highlighted row of the current menu page
    RunKind runKind = RunKind::None;
    bool virusMode = false; // the current (or last) arcade run is Virus Mode
    Progress progress;      // unlocked minigames, read from the unlock file

public:
    Settings settings; // display setting; main reads its fullscreen flag

private:
    bool displayModeDirty = false; // the window must be re-created
    Scoreboard scoreboard;
    int scoresTableOpen = 0;  // 0 or 1: the Scoreboard page shows an open table
    int scoresBoard = 0;      // Scoreboard page row: 0 Standard, 1 Virus, 2 Back
    int scoresLimitIndex = 0; // index into the TOP 3, 10, 100 limits
    int scoresScroll = 0;     // first row shown of a TOP 100 table
    // The open table was asked for while another request ran; its download
    // starts in the first frame the client is free.
    bool scoresTableWaiting = false;
    bool scoresFromGameOver = false;
    int gameOverCursor = 0;      // highlighted entry of the game-over screen (0 to 2)
    std::string nameInput;       // pilot name being typed (UTF-8)
    std::string submitStatus;    // status line of the NameEntry page
    bool awaitingSubmit = false; // a submission was started and its result is not yet handled
    // The status line shows a result that did not enter the table: the next
    // confirm returns to the game-over screen instead of submitting.
    bool submitContinues = false;
    bool caretVisible = true;
    float unlockBannerTime = 0.f; // s left of the "unlocked" banner
    std::string unlockBannerText; // minigame name shown in that banner
    Player player;
    InvaderWave invaders;
    std::vector<Asteroid> asteroids; // rocks and saucers
    std::vector<Bullet> bullets;     // every shot on the arcade field
    std::vector<PowerPickup> pickups;
    StickFigure stickFigure;     // walk-on threat from wave 5
    Cyclist cyclist;             // walk-on threat from wave 6
    AngryRockRobot robot;        // walk-on threat of any wave; holds no wave open
    RandomEvents randomEvents;   // the random visitors
    Wingman wingman;             // the escort ship
    PlatformerMode platformer;   // Platform Leap
    SideShooterMode sideShooter; // Side Shooter
    KartMode kart;               // Kart Cup
    EvolutionMode evolution;     // Pond of Life
    LunaLanderMode luna;         // Moon Drop
    CommandMode command;         // Command Base
    QbertMode qbert;             // Pyramid Hop
    VirusAlert virusAlert;       // the fake-desktop hand-over of Virus Mode
    MissileBattery missiles;     // sky missiles, from wave 3
    ParticleSystem particles;    // effects of the arcade, menus and intro
    SoundFx sfx;
    BackgroundMusic music;
    WaveConfig waveConfig; // threat kinds of the current wave
    sf::VertexArray farStars{sf::Points};
    sf::VertexArray nearStars{sf::Points};
    int score = 0;
    int lives = 3;
    int wave = 1;

public:
    bool quitRequested = false; // main ends its loop

private:
    bool lastLifeKaboom = false;
    bool hyperspaceLatch = false;
    float saucerTimer = 8.f;      // s to the next saucer attempt
    float spinnerTimer = 14.f;    // s to the next stick-figure attempt
    float cyclistTimer = 10.f;    // s to the next cyclist attempt
    float robotTimer = 6.f;       // s to the next rock-robot attempt
    float deathTimer = 0.f;       // s left of the ship's death sequence
    float levelClearTimer = -1.f; // s of pause after a cleared wave; -1 = none
    bool nextDropExtraLife = false;
    float virusAlertTimer = 40.f; // s to the next Virus Mode alert; 1e9 = never
    sf::Clock clock;              // started at construction, never restarted
    int introPhase = 0;
    float introTime = 0.f;      // s
    float introPhaseTime = 0.f; // s
    float introFade = 0.f;
    float introTitleSize = 22.f;
    float introShotCooldown = 0.f; // s
    int introNextLetter = 0;
    sf::Vector2f introShipHome; // where the intro ship stood when the shooting ended
    Player introShip;
    std::vector<Bullet> introBullets;
    std::vector<IntroLetter> introLetters;
};
