#pragma once

#include "actors/Particles.h"
#include "services/SoundFx.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdint>
#include <vector>

// Kart Cup: four karts race three laps of a closed track that every begin
// generates anew. Kart 0 is the player's; karts 1 to 3 ride driving lines.
// The race is seen from behind the player's kart with the ground stretched
// toward a horizon; item boxes, coins and thrown items lie on the track.
//
// World units: the track grid is 400 x 400 cells of 3 units after generation,
// x to the right and y downward like the playfield; a heading of 0 points
// along +x and a growing heading turns toward +y (radians).
//
// Split by concern: KartMode.cpp (frame and race), KartModeTrack.cpp (grid,
// waypoints, driving lines), KartModeDrive.cpp (one kart's frame),
// KartModeItems.cpp (boxes, coins, items), KartModeDraw.cpp (view and HUD).
class KartMode {
public:
    // One grid cell, one byte.
    enum class Cell : std::uint8_t {
        Grass = 0,     // off-road ground, the value of every cell before stamping
        Road = 1,      // drivable road
        StartLine = 2, // the start/finish stripe, drives like road
        Barrier = 3,   // the wall band along both road edges
    };

    enum class RaceState : int {
        Countdown = 0,
        Racing = 1,
        Result = 2,
    };

    enum class KartItem : std::uint8_t {
        None = 0,
        Peel = 1,   // spins out whoever drives over it
        Bounce = 2, // a shell bouncing off barriers
        Seeker = 3, // a shell homing on the nearest rival ahead
        Boost = 4,
        Aura = 5,  // protection and speed
        Storm = 6, // slows every rival
        Hop = 7,   // a long hop
        Coin = 8,  // two coins
    };

    struct Kart {
        sf::Vector2f pos;         // world units
        float heading = 0.f;      // radians, driving direction (cos, sin)
        float speed = 0.f;        // units/s forward, never negative
        int laps = 0;             // counted line crossings
        float progress = 0.f;     // laps + lap fraction (minus 1 before the half-lap point); ranking key
        int place = 1;            // race place 1 to 4
        bool spinning = false;    // spun out
        float spinTimer = 0.f;    // s of spin left
        float recoverTimer = 0.f; // s of standstill left after a spin-out or a stalled start
        bool isPlayer = false;    // the player's kart
        bool finished = false;    // completed the race
        float finishTime = 0.f;   // raceTime at the finish, s
        float animTime = 0.f;     // s, running clock for drawing
        sf::Color color{200, 220, 255}; // body colour
        int waypointIndex = 0;          // nearest waypoint
        float aiSkill = 1.f;            // computer kart's speed factor
        float aiPathDist = 0.f;         // units along the computer kart's driving line
        int coins = 3;                  // coins held
        KartItem item = KartItem::None; // held item
        bool rouletteActive = false;    // item roulette running
        float rouletteTimer = 0.f;      // s of roulette left
        float roulettePhase = 0.f;      // roulette animation phase, 14 per s
        float itemCooldown = 0.f;       // s before another item may be used
        float hopTimer = 0.f;           // s of hop left
        float hopHeight = 0.f;          // 0 on the ground, 1 at the top
        bool drifting = false;          // a drift is charging (player)
        float driftCharge = 0.f;        // s of drift charge
        float boostTimer = 0.f;         // s of boost left
        float auraTimer = 0.f;          // s of AURA left
        float stormTimer = 0.f;         // s left slowed by a rival's STORM
        float invulnTimer = 0.f;        // s of protection from spin-outs left
        float squashTimer = 0.f;        // s left flattened
        float startCharge = 0.f;        // rev charge built in the countdown (player), 0 to 1.4
        bool hopHeld = false;           // the hop control's current press has started a hop (player)
        bool itemHeld = false;          // item control held at the previous sample (player)
        bool gasHeld = false;           // gas control held this frame (player)
        bool pastHalfLap = false;       // passed the half-lap point driving forward since the last
                                        // counted crossing or the start
    };

    // A hazard on the track: a peel or a shell.
    struct WorldItem {
        KartItem item = KartItem::None; // Peel, Bounce or Seeker
        sf::Vector2f pos;               // world units
        sf::Vector2f vel;               // units/s
        float age = 0.f;                // animation clock: 0 at spawn, 8 per s
        int bouncesLeft = 0;            // barrier bounces left
        int owner = 0;                  // index of the kart that used it
        bool active = true;             // false once it has hit, expired or been destroyed
        bool resting = false;           // lies still on the track
        float life = 0.f;               // s left
        int target = -1;                // kart a Seeker homes on, -1 for none
    };

    struct ItemBox {
        sf::Vector2f pos;   // world units
        float phase = 0.f;  // spin phase, 6 per s, active or not
        bool active = true; // can be taken
    };

    struct TrackCoin {
        sf::Vector2f pos;   // world units
        float phase = 0.f;  // spin phase, 6 per s while active
        bool active = true; // not yet taken this run
    };

    static constexpr int kKartCount = 4;
    static constexpr int kLapsToFinish = 3;
    static constexpr int kWaypointCount = 48;
    static constexpr float kHorizon = 144.f;          // screen y of the view's horizon
    static constexpr float kCameraBack = 26.f;        // units the camera stands behind the player's kart
    static constexpr float kResultTime = 2.4f;        // s the race result shows
    static constexpr int kWinBonus = 1000;            // points for finishing first
    static constexpr float kItemOwnerGraceAge = 6.4f; // age (0.8 s) before an item can hit its owner
    static constexpr float kPlayerScreenX = 320.f;    // where the player's kart stands on screen
    static constexpr float kPlayerScreenY = 322.f;

    // frame
    void begin(int startLives);
    void handleEvent(const sf::Event& event);
    void update(float dt, SoundFx* sfx);
    void draw(sf::RenderTarget& target) const;
    void dismiss();

    // race
    void resetRace();
    void placeKartsAtStart();
    void resolveKartBumps(SoundFx* sfx);
    void checkLap(Kart& kart);
    void updatePlaces();
    void applySpin(Kart& kart, SoundFx* sfx);

    // track (the queries are const and allocate nothing)
    void generateTrack();
    static sf::Color sampleGround(Cell cell, int x, int y);
    void stampRoad(int cx, int cy, int radius, Cell cell);
    Cell cellAt(sf::Vector2f pos) const; // Grass outside the grid
    bool onRoad(sf::Vector2f pos) const; // Road or StartLine
    sf::Vector2f waypoint(int i) const;  // index wrapped; (0, 0) without waypoints
    int nearestWaypoint(sf::Vector2f pos) const;
    float trackProgress(sf::Vector2f pos) const; // lap fraction, 0 to below 1
    void buildAiPaths();
    sf::Vector2f aiPathPoint(int lane, int i) const;
    float aiPathLength(int lane) const; // at least 1
    void sampleAiPath(int lane, float dist, sf::Vector2f& pos, float& heading) const;
    float nearestPathDist(int lane, sf::Vector2f pos) const;

    // driving
    void updateKart(Kart& kart, float dt, bool ai, SoundFx* sfx);
    void updatePlayerInput(Kart& kart, float dt, SoundFx* sfx);
    void applyKartMotion(Kart& kart, float dt, SoundFx* sfx);
    void updateAi(Kart& kart, float dt, SoundFx* sfx);
    float topSpeedFor(const Kart& kart) const;
    static bool airborne(const Kart& kart);

    // items
    static const char* itemName(KartItem item);
    KartItem rollItemForPlace(int place) const;
    void grantItem(Kart& kart, KartItem item);
    void tryUseItem(Kart& kart, bool reverse, SoundFx* sfx);
    void spawnWorldItem(KartItem item, const Kart& kart, bool dropped);
    int nearestRivalAhead(const Kart& kart) const;
    void updateWorldItems(float dt, SoundFx* sfx);
    void updateItemBoxes(float dt, SoundFx* sfx);
    void updateTrackCoins(float dt, SoundFx* sfx);

    // view
    void drawMode7(sf::RenderTarget& target) const;
    bool projectWorld(sf::Vector2f point, float camX, float camY, float cosH, float sinH, float horizon,
                      float& sx, float& sy, float& scale) const;
    void drawKartSprite(sf::RenderTarget& target, const Kart& kart, sf::Vector2f screen, float size,
                        float relHeadingDeg) const;
    void drawItemIcon(sf::RenderTarget& target, KartItem item, sf::Vector2f centre, float size) const;
    void drawWorldItemSprite(sf::RenderTarget& target, const WorldItem& item, sf::Vector2f centre,
                             float size) const;
    void drawMinimap(sf::RenderTarget& target) const;
    void drawHud(sf::RenderTarget& target) const;

    // Members in the race's order.
    bool active = false;   // a run is in progress
    bool finished = false; // the run is over
    bool won = false;      // the run ended with a win
    RaceState state = RaceState::Countdown;
    float stateTimer = 0.f;                         // s since the current state began
    float raceTime = 0.f;                           // s spent racing in this race
    float flashTimer = 0.f;                         // s of screen flash left after a STORM
    int gridWidth = 256;                            // cell columns
    int gridHeight = 256;                           // cell rows
    float cellSize = 4.f;                           // world units per cell edge
    std::vector<Cell> cells;                        // row-major, cell (x, y) at x + y * gridWidth
    sf::Image groundImage;                          // one pixel per cell, sampleGround's colour
    sf::Texture groundTexture;                      // loaded from groundImage, smoothing off
    std::vector<sf::Vector2f> waypoints;            // 48 on the centre line in driving order, world units
    std::vector<std::vector<sf::Vector2f>> aiPaths; // one closed driving line per kart; entry 0 empty
    std::vector<float> aiPathLengths;               // closed length of each line, world units
    std::vector<Kart> karts;                        // index 0 is the player
    std::vector<ItemBox> itemBoxes;
    std::vector<TrackCoin> trackCoins;
    std::vector<WorldItem> worldItems;
    ParticleSystem particles; // screen-space effects, drawn over the view
    int lives = 3;
    int score = 0;
    int playerIndex = 0;   // the player's kart (always 0)
    float countdown = 3.f; // s left of the start countdown

private:
    // One uniform fraction 0 to 0.999 (one rand()).
    static float fraction();
    int indexOf(const Kart& kart) const; // -1 when the kart is not in the list
    bool hasLine(int lane) const;        // a computer kart's lane with a driving line
    // The leader of the pair a < b that the separation pushes apart: true when
    // it is b. The first of the two on a tie.
    bool secondLeads(std::size_t a, std::size_t b) const;
    void updateCountdown(float dt, SoundFx* sfx);
    void decideResult();
    // The screen point of an effect at a world position: its projection in the
    // view when drawable (false otherwise). An effect at the player's kart
    // stands where the kart is drawn.
    bool effectPoint(sf::Vector2f world, sf::Vector2f& screen) const;
    bool kartEffectPoint(const Kart& kart, sf::Vector2f& screen) const;
    void burstAt(sf::Vector2f world, int count, sf::Color color);
    void kartBurst(const Kart& kart, int count, sf::Color color);
    void kartConfetti(const Kart& kart, int count);

    // The view's ground, sampled every frame into a 321 x 215 picture drawn
    // as one smoothed quad; a drawing cache, not race state.
    mutable std::vector<sf::Uint8> groundRows;
    mutable sf::Texture groundRowsTexture;
};
