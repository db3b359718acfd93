#pragma once

#include "actors/Bullet.h"
#include "actors/Particles.h"
#include "actors/PowerUp.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdint>
#include <vector>

class SoundFx;

// Platform Leap: the ship crash-lands at the left end of a generated tile
// world, turns into a small runner and has to reach the castle at the right
// end past pits, platforms, walking mobs, mines, spike rows and, from 25 s
// on, a missile rain. The generator repairs every level until the ground in
// front of the castle can be reached, and a gateway at the castle's foot
// leads from there to the door, so every run can be won.
//
// One of the seven minigames (src/minigames/MinigameFrame.h): a plain class
// whose fields the arcade core and the tests read directly.
//
// The world is a grid of 16 x 16 px tiles, 22 rows high (row 0 at the top of
// the playfield, row 19 the ground surface) and gridWidth columns long; it
// scrolls only horizontally. World positions are px, y downward.
class PlatformerMode {
public:
    // What fills one tile. Values 1 to 4 are solid.
    enum class TileId : std::uint8_t {
        Empty = 0,
        Ground = 1,       // ground body and fills
        Platform = 2,     // floating platform (rows 13 to 16 when generated)
        Block = 3,        // block on the ground, one or two high (rows 17 and 18)
        Castle = 4,       // castle masonry
        CastleMarker = 5, // marker above the right tower; not solid, read by nothing
    };

    enum class Phase : int {
        Intro = 0,   // the ship falls, crash-lands and turns into the runner
        Play = 1,    // the run
        Victory = 2, // celebration after the goal was reached
    };

    // A spark of the ship's fall and crash; moves only during Intro.
    struct CrashSpark {
        sf::Vector2f pos;    // world px
        sf::Vector2f vel;    // px/s
        float life = 0.f;    // s left
        float maxLife = 0.f; // s, the life it started with
        float size = 1.f;    // px, radius scale
        sf::Color color = sf::Color::White;
    };

    // A walking enemy. Hit tests use its body centre, pos + (0, -6).
    struct Mob {
        int kind = 0;     // look, 0 to 19
        sf::Vector2f pos; // feet: x centre, y bottom (world px)
        sf::Vector2f vel; // px/s: x walking, y falling
        bool alive = true;
    };

    struct PlatPickup {
        PowerType type = PowerType::TwinGun; // a weapon power 0 to 8 or ExtraLife
        sf::Vector2f pos;                    // centre, world px
        float spin = 0.f;                    // animation phase, +5 per second
        bool alive = true;                   // false once collected
    };

    // One missile of the late rain: flies to its target, then blasts.
    struct RainMissile {
        sf::Vector2f pos;        // world px
        sf::Vector2f target;     // impact point, world px
        float speed = 0.f;       // px/s
        bool alive = true;       // false once the blast is over
        bool exploded = false;   // a growing blast instead of a missile in flight
        float explodeTime = 0.f; // s since the blast began
        float radius = 0.f;      // blast radius, px
    };

    struct Trap {
        int kind = 0;       // 0 mine, 1 spike row
        sf::Vector2f pos;   // bottom centre, on the top edge of the tile below
        float timer = 0.f;  // s, animation clock
        float width = 16.f; // px: 16 for a mine, 16 per tile for a spike row
        bool alive = true;  // a mine that goes off becomes false
    };

    struct Decor {
        std::uint8_t kind = 0;   // 0 bush, 1 grass, 2 stone, 3 crystal, 4 flower
        sf::Vector2f pos;        // foot point, world px
        float scale = 1.f;       // size factor 0.7 to 1.35
        bool foreground = false; // drawn in front of the runner
        float phase = 0.f;       // sway phase, radians
    };

    // A glowing background mote, fixed to the screen apart from its parallax.
    struct Mote {
        sf::Vector2f pos;         // screen px before parallax
        float parallax = 0.08f;   // share of the camera's motion: 0.08, 0.22 or 0.45
        float size = 1.f;         // radius scale, px
        float phase = 0.f;        // twinkle phase, radians
        float twinkleSpeed = 0.f; // radians per second
    };

    static constexpr float kTile = 16.f;  // tile side, px
    static constexpr int kRows = 22;      // rows of every generated level
    static constexpr int kGroundRow = 19; // the ground surface row

    // random draws: every call is one rand()
    static int rnd(int n); // rand() modulo n
    static float frac();   // rnd(1000) / 1000: 0 to 0.999 in steps of 0.001

    // frame (MinigameFrame.h)
    void begin(int startLives);
    void handleEvent(const sf::Event& event);
    void update(float dt, SoundFx* sfx);
    void draw(sf::RenderTarget& target) const;
    void dismiss();

    // tile grid
    void setTile(int x, int y, TileId id); // outside the grid nothing
    TileId tileAt(int x, int y) const {    // Empty outside the grid
        if (x < 0 || y < 0 || x >= gridWidth || y >= gridHeight)
            return TileId::Empty;
        return tiles[static_cast<std::size_t>(x + y * gridWidth)];
    }
    TileId tileAtWorld(float wx, float wy) const;
    bool solidAt(float wx, float wy) const;
    // True when any of six probe points, each 0.5 px inside the rectangle
    // (its four corners and the middle of its top and bottom edges), lies in
    // a solid tile; a rectangle that only touches a tile's edge is clear.
    bool solidRect(const sf::FloatRect& r) const;
    static bool isSolidTile(TileId id) {
        const int v = static_cast<int>(id);
        return v >= 1 && v <= 4;
    }
    // Inside the grid, solid, below row 0 and with a tile that is not solid
    // above it.
    bool isStandable(int x, int y) const {
        if (x < 0 || y < 1 || x >= gridWidth || y >= gridHeight)
            return false;
        return isSolidTile(tileAt(x, y)) && !isSolidTile(tileAt(x, y - 1));
    }

    // level generation
    // A platform or block may go at (x, y) unless the nearest solid tile
    // above or below it is exactly two rows away (a one-row gap nothing fits
    // through).
    bool canPlacePlatformAt(int x, int y) const;
    void ensureRunClearance(); // removes one-row gaps that involve a platform or block
    // Ground under columns c to c + 11, the castle over columns c + 1 to
    // c + 10 with its door in c + 5 and c + 6 and a gateway from column c to
    // the door; sets castleCol and castleGoalX.
    void buildCastle(int c, int g);
    void prepareSafeLandingPad(); // flat, clear ground in the first 8 columns
    void seedAtmosphere();        // 120 motes
    void seedDecorAndTraps();
    void generateLevel(); // the whole level, the runner and the first pickups and mobs

    // path guarantee
    // Rows min(y0, y1) to max(y0, y1) of column x all lie in the grid and are
    // not solid (columns outside the grid are air).
    bool columnClear(int x, int y0, int y1) const;
    // Whether a runner standing on (x0, y0) reaches (x1, y1) with one jump or drop.
    bool canJumpBetween(int x0, int y0, int x1, int y1) const;
    bool hasPathToCastle() const; // from (2, 19) to a standable cell at or right of the castle column
    int
    furthestReachableX() const; // rightmost column reachable from (2, 19); 0 when the start is not standable
    bool removeBlockersNear(int x); // clears one column of platforms and blocks; true if any went
    bool fillPitNear(int x);        // fills the first pit at or after x; true if one was filled
    void ensurePathToCastle();      // repairs the level until hasPathToCastle holds

    // play
    void placePlayerAboveGround(float x);
    void resolvePlayerPhysics(float dt);
    void firePlayer();
    void tryKillPlayer(SoundFx* sfx);
    void updateCrashFx(float dt);
    void burstCrashExplosion(sf::Vector2f p);
    // The runner's body: (x - w / 2, y - hb, w, hb), hb being 0.55 of the
    // height while ducking.
    sf::FloatRect playerBody() const;
    // The point mobs, pickups and missiles hit: half the full height above the feet.
    sf::Vector2f playerHitPoint() const;

    // enemies, pickups and hazards
    void spawnMob(float x, float y);
    void spawnPickup(float x, float y, PowerType type);
    void updateMobs(float dt);
    void updatePickups(float dt);
    void updateBullets(float dt);
    void updateMissiles(float dt, SoundFx* sfx);
    void updateTraps(float dt, SoundFx* sfx);

    // drawing
    void drawWorld(sf::RenderTarget& target) const;
    void drawBackground(sf::RenderTarget& target) const;
    void drawTraps(sf::RenderTarget& target) const;
    void drawCastle(sf::RenderTarget& target) const;
    void drawCrashFx(sf::RenderTarget& target) const;
    void drawPlayer(sf::RenderTarget& target) const;
    void drawHud(sf::RenderTarget& target) const;
    void drawDecor(sf::RenderTarget& target, bool foreground) const;
    // Draws the mob where its pos says: draw hands it a copy already in screen x.
    static void drawMob(const Mob& mob, sf::RenderTarget& target);

    // Members in this order; the first three and lives/score are the frame's.
    bool active = false;
    bool finished = false;
    bool won = false;
    Phase phase = Phase::Intro;
    float phaseTimer = 0.f;    // s since the current phase began
    float playTime = 0.f;      // s spent in Play; the missile rain starts at 25
    float cameraX = 0.f;       // world x of the screen's left edge, px
    int gridWidth = 0;         // columns, 96 to 675 once generated
    int gridHeight = 0;        // rows, 22 once generated
    std::vector<TileId> tiles; // gridWidth x gridHeight, index x + y * gridWidth
    float castleGoalX = 0.f;   // world px: middle of the castle's left door column
    int castleCol = 0;         // the castle's left column (the ground cell in front of it)
    sf::Vector2f playerPos;    // the runner's feet (x centre, y bottom), world px; the ship during Intro
    sf::Vector2f playerVel;    // px/s, y downward
    sf::Vector2f playerSize{10.f, 16.f}; // body width and height, px; (10, 18) once a level is built
    bool onGround = false;
    bool ducking = false; // down held on the ground: the body is 0.55 as high
    bool facingRight = true;
    bool invulnerable = false;     // hits are ignored while set
    float invulnerableTimer = 0.f; // s left of invulnerability
    float fireCooldown = 0.f;      // s until the gun may fire
    float transformProgress = 0.f; // 0..1, how far the wreck has turned into the runner
    float crashShake = 0.f;        // 0..1, shake strength after the impact
    bool crashed = false;          // the ship has hit the ground
    float crashTimer = 0.f;        // s since the impact
    float runPhase = 0.f;          // running-animation phase, radians
    std::vector<CrashSpark> crashSparks;
    Arsenal arsenal; // the runner's timed weapon powers
    int lives = 3;
    int score = 0;
    float jumpBuffer = 0.f;       // s left of a remembered jump press
    bool jumpHeld = false;        // the jump input was held at the previous physics step
    bool doubleJumpReady = false; // a ground jump has armed one mid-air jump
    std::vector<Mob> mobs;
    std::vector<PlatPickup> pickups;
    std::vector<Bullet> bullets; // the runner's shots, all friendly
    std::vector<RainMissile> missiles;
    std::vector<Trap> traps;
    std::vector<Decor> decor;
    std::vector<Mote> motes;
    ParticleSystem particles;
    float mobSpawnTimer = 2.f; // s to the next mob drop
    float missileTimer = 1.2f; // s to the next rain missile
};
