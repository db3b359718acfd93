#pragma once

#include "actors/Bullet.h"
#include "actors/Particles.h"
#include "actors/PowerUp.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdint>
#include <vector>

class DrawBatch;
class SoundFx;

// Side Shooter: the ship flies right through an endless cave whose ceiling
// and floor wander, while sixteen waves of weaving, darting, chasing,
// wall-mounted, swaying and spinning enemies come in from the right and
// shoot back. Shot enemies drop weapon powers and extra lives; each cleared
// wave pays a bonus and speeds the scroll up; clearing the sixteenth wins
// after a 2.2 s celebration (+800). Walls, enemies and their shots cost a
// life unless the shield takes the hit.
//
// One of the seven minigames (src/minigames/MinigameFrame.h): a plain class
// whose fields the arcade core and the tests read directly.
//
// The ship, enemies, shots and pickups live in playfield px (640 x 360, y
// down). Only the corridor has world coordinates: wall segment i covers world
// x 16 i to 16 i + 16 and shows at playfield x 16 i - scrollX.
class SideShooterMode {
public:
    enum class Phase : int {
        Intro = 0,   // the title card; nothing moves but timers and particles
        Play = 1,    // the waves
        Victory = 2, // the celebration after the sixteenth wave
    };

    // One 16 px wide slice of the corridor. The open corridor runs from
    // y = ceiling to y = 360 - floor.
    struct WallSeg {
        float x = 0.f;       // world px of the left edge, 16 x its index
        float ceiling = 0.f; // px of rock down from y = 0, 24 to 130
        float floor = 0.f;   // px of rock up from y = 360, 24 to 130
    };

    // A background star; only drawn.
    struct Star {
        float x = 0.f;            // px at scroll 0, 0 to 640
        float y = 0.f;            // px, 0 to 360
        float parallax = 0.f;     // share of the scroll it follows: 0.15, 0.35 or 0.6
        float size = 0.f;         // base radius px, 0.7 to 2.2
        float twinklePhase = 0.f; // radians, 0 to 6.28
    };

    enum class EnemyKind : std::uint8_t {
        Weaver = 0,
        Dart = 1,
        Chaser = 2,
        Turret = 3,
        Brute = 4,
        Jelly = 5,
        Swimmer = 6,
        Beetle = 7,
        Spiker = 8,
    };

    // One enemy, built by aggregate initialisation.
    struct Enemy {
        EnemyKind kind = EnemyKind::Weaver;
        sf::Vector2f pos;            // centre, playfield px
        sf::Vector2f vel;            // px/s; y used by Dart, Chaser and Beetle only; unused by Turret
        float hp = 1.f;              // hit points: a shot takes 1, a missile 2; dead at <= 0
        float age = 0.f;             // s since spawn
        float fireTimer = 0.f;       // s to the next shot attempt
        float phaseOffset = 0.f;     // radians: offset of its motion and animation waves
        int palette = 0;             // colour variant 0 to 3
        bool alive = true;           // false once dead; removed at the end of updateEnemies
        bool spawned = true;         // set at spawn; nothing reads it
        bool ceilingMounted = false; // Turret only: hangs from the ceiling (else stands on the floor)
    };

    bool active = false;              // a run is in progress
    bool finished = false;            // the run is over (won, lost or given up)
    bool won = false;                 // meaningful once finished
    Phase phase = Phase::Intro;       // the part of the run
    float phaseTimer = 0.f;           // s since the phase began
    float clock = 0.f;                // s since begin, in every phase; drives the animations
    float scrollX = 0.f;              // world px of the playfield's left edge
    float scrollSpeed = 55.f;         // px/s of the corridor scroll
    int segmentCount = 0;             // segments made so far; always segments.size()
    std::vector<WallSeg> segments;    // the corridor in world-x order; never trimmed during a run
    float ceilingWalk = 48.f;         // px, the ceiling's random walk
    float floorWalk = 48.f;           // px, the floor's random walk
    sf::Vector2f playerPos;           // ship centre, px
    sf::Vector2f playerVel;           // px/s
    float playerRadius = 7.f;         // px, never changed
    bool invulnerable = false;        // hits are ignored while set
    float invulnerableTimer = 0.f;    // s of invulnerability left
    float fireCooldown = 0.f;         // s until the gun may fire again
    Arsenal arsenal;                  // the ship's timed weapon powers
    int lives = 3;                    // lives left in this run
    int score = 0;                    // points earned in this run
    int wave = 0;                     // index of the current wave, 0 to 15; 16 once the last is cleared
    float waveTimer = 0.f;            // s before the pending wave comes while none is active
    bool waveActive = false;          // a wave was spawned and is not yet cleared
    int enemiesSpawned = 0;           // enemies the current wave made; nothing reads it
    std::vector<Enemy> enemies;       // the current wave, in spawn order
    std::vector<Bullet> bullets;      // every shot, the ship's and the enemies'
    std::vector<PowerPickup> pickups; // dropped weapon powers and extra lives
    ParticleSystem particles;         // this minigame's own effects
    std::vector<Star> stars;          // the 90 background stars

    // random draws: every call is one rand()
    static float frac(); // (rand() % 1000) / 1000: 0 to 0.999

    // the frame (MinigameFrame.h)
    void begin(int startLives);
    void handleEvent(const sf::Event& event);
    // dt in s: NaN, infinite or negative counts as 0, above 0.05 as 0.05.
    void update(float dt, SoundFx* sfx);
    void draw(sf::RenderTarget& target) const;
    void dismiss();

    // the corridor (SideShooterModeWorld.cpp)
    void generateWorld();       // 160 segments, the first eight 36 px thick, then the 90 stars
    void appendCorridor(int n); // n segments by the random walks; nothing for n <= 0
    // Appends segments until segmentCount >= ceil(worldX / 16) + 24; never removes any.
    void ensureWorldAhead(float worldX);
    // Whether r (playfield px) overlaps a wall block with a positive area:
    // rectangles that only touch a block along an edge are clear.
    bool terrainHit(sf::FloatRect r) const;
    // terrainHit of the square (c.x - r, c.y - r, 2r, 2r).
    bool circleTerrainHit(sf::Vector2f c, float r) const;
    // y of the ceiling's lower edge (ceiling true) or of the floor's upper
    // edge at playfield x; the segment index is clamped to the corridor; 40
    // and 320 without a corridor.
    float groundYAtScreenX(float x, bool ceiling) const;

    // the ship, its shots and the pickups (SideShooterMode.cpp)
    void updatePlayer(float dt, SoundFx* sfx); // movement, the wall test, firing while held
    void firePlayer(); // one volley; only when fireCooldown <= 0 in Play; plays no sound
    // A hit on the ship: nothing while invulnerable, outside Play or once the
    // run is over; the shield absorbs it (with a thud when sfx is given),
    // else a life goes.
    void tryKillPlayer(SoundFx* sfx);
    // The nearest alive enemy (the first of equally near ones); from + (80, 0)
    // when there is none.
    sf::Vector2f findHomingTarget(sf::Vector2f from) const;
    void updateBullets(float dt);
    void maybeDropPower(sf::Vector2f pos); // 28 % of the time a pickup at pos
    PowerType randomShooterPower();        // ExtraLife 8 %, else a weapon power 0 to 8
    void updatePickups(float dt);          // drift, life and collection

    // the waves (SideShooterModeWaves.cpp)
    // Replaces the enemies with the formation of wave index n (0 to 15).
    void spawnWave(int n);
    void updateEnemies(float dt, SoundFx* sfx);
    static int killPoints(EnemyKind kind); // score for shooting one down

    // drawing (SideShooterModeDraw.cpp): reads the run, changes nothing
    void drawBackground(sf::RenderTarget& target) const; // gradient and stars
    void drawTerrain(sf::RenderTarget& target) const;    // the visible wall segments
    void drawEnemy(const Enemy& enemy, sf::RenderTarget& target) const;
    void drawPlayer(sf::RenderTarget& target) const;
    void drawHud(sf::RenderTarget& target) const;

private:
    // drawEnemy into a batch that the caller flushes, so that a whole wave
    // goes out in a few draw calls.
    void drawEnemy(const Enemy& enemy, DrawBatch& batch) const;
    // One enemy of a formation: its three draws (phase offset, fire timer,
    // palette) after any its position took.
    void addEnemy(EnemyKind kind, sf::Vector2f pos, sf::Vector2f vel, float hp, bool ceilingMounted = false);
};
