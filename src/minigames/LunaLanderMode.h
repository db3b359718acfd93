#pragma once

#include "actors/Particles.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <array>
#include <vector>

class DrawBatch;
class SoundFx;

// Moon Drop: a lander with four-way thrust and a fuel tank comes down through
// wind and falling rocks onto the landing pad of one of three planets. A soft
// touchdown scores 80 and refuels (the first of a run also pays a life and
// 100); lifting off with up and climbing above y 20 reaches orbit, which wins
// after a 1.5 s celebration (+700). A crash, a falling rock or drifting off
// a side costs a life. Fire is automatic while the main action is held; a
// rock shot down pays int(3 r) + 25.
//
// A minigame of the common frame (MinigameFrame.h). Playfield pixels, y
// down; times in s, velocities in px/s. r() below is one fresh draw of
// (rand() % 1000) / 1000.
class LunaLanderMode {
public:
    enum class ShipState : int { Descending = 0, Landed = 1, Launching = 2, Orbit = 3 };
    enum class Planet : int { Earthlike = 0, Marslike = 1, Moonlike = 2 };

    // Ground decoration standing on the terrain.
    struct SurfaceRock {
        float x = 0.f;      // px, centre
        float y = 0.f;      // px, the ground height at x: the rock's base
        float width = 3.f;  // px, 3..14
        float height = 2.f; // px, 2..10
        int kind = 0;       // 0 boulder, 1 dark stone, 2 spire
    };
    struct Star {
        float x = 0.f;
        float y = 0.f;
        float brightness = 1.f; // 0.35..1
        float phase = 0.f;      // radians of its twinkle
    };
    struct DustMote {
        float x = 0.f;
        float y = 0.f;
        float drift = 8.f;  // px/s of its own along the wind, 8..40
        float radius = 1.f; // px, 1..2.8
        float alpha = 40.f; // opacity 40..120
    };
    struct FallingRock {
        sf::Vector2f pos; // centre
        sf::Vector2f vel;
        float radius = 4.f; // px, 4..11
        float angle = 0.f;  // degrees
        float spin = 0.f;   // degrees per second
        int seed = 0;       // a raw rand() value that shapes its drawing
        bool alive = true;
    };
    struct Shot {
        sf::Vector2f pos;
        sf::Vector2f vel;
        float life = 1.1f; // s left
        bool alive = true;
    };

    static constexpr int kSamples = 96; // terrain samples; sample i stands at x = 640 i / 95

    bool active = false;   // a run is in progress
    bool finished = false; // the run is over (won, lost or given up)
    bool won = false;      // meaningful once finished
    ShipState shipState = ShipState::Descending;
    Planet planet = Planet::Earthlike;
    int lives = 3;                  // lives left in this run
    int score = 0;                  // points earned in this run
    float fuel = 100.f;             // units, 100 = full; may end slightly below 0
    float invulnerableTimer = 0.f;  // s: falling rocks pass through the ship while above 0
    float rockTimer = 0.f;          // s to the next falling rock; carried over from run to run
    float orbitTimer = -1.f;        // s of celebration left once in orbit; negative: none
    float fireCooldown = 0.f;       // s: no shot while above 0
    float wind = 0.f;               // signed strength, positive blows right (dust drifts 0.55 wind px/s)
    float windTarget = 0.f;         // the value the wind eases toward
    float windTimer = 0.f;          // s until a new windTarget is drawn
    float animTime = 0.f;           // s of the run; dust sway and drawing animations
    bool landingBonusGiven = false; // the first-landing life and 100 were paid this run
    bool thrusting = false;         // thrust was applied in the last update that steered
    sf::Vector2f thrustDir;         // unit direction of that thrust, (0, 0) for none; aims the shots
    sf::Vector2f shipPos;           // ship centre; its bottom is at y + 7
    sf::Vector2f shipVel;
    float padX = 320.f;                    // landing pad centre x
    float padWidth = 64.f;                 // px
    float padY = 300.f;                    // pad surface height
    std::array<float, kSamples> terrain{}; // ground height per sample
    std::vector<SurfaceRock> surfaceRocks;
    std::vector<Star> stars;
    std::vector<DustMote> dust;
    std::vector<FallingRock> rocks; // dead ones leave at the next rock step
    std::vector<Shot> shots;
    ParticleSystem particles; // this minigame's own effects
    // the planet's palette, set by generateWorld
    sf::Color skyTopColor;
    sf::Color skyBottomColor;
    sf::Color groundColor;
    sf::Color groundDarkColor;
    sf::Color accentColor;

    // the frame
    void begin(int startLives); // rockTimer keeps its value
    void handleEvent(const sf::Event& event);
    // dt in s: NaN, infinite or negative counts as 0, above 0.05 as 0.05.
    void update(float dt, SoundFx* sfx);
    void draw(sf::RenderTarget& target) const;
    void dismiss();

    // world and ship
    void generateWorld();
    // Linear between the two samples around x; x outside 0..640 reads the
    // end sample.
    float groundHeightAt(float x) const;
    // A new ship at (320, 40), falling, full, shielded for 1.2 s, its shots
    // gone; one draw. Rocks, particles and the landing bonus stay. The flag
    // changes nothing.
    void resetShip(bool);
    void spawnRock(); // appends one falling rock (seven draws)
    // One shot upward when allowed: never while landed, cooling down or
    // below 1.5 fuel (nor while the run is not in progress).
    void tryFire(SoundFx* sfx);

    // queries
    float speed() const; // length of shipVel
    // At or beyond a landing limit: |vy| >= 22, |vx| >= 28 or speed >= 32.
    bool tooFast() const;
    // The ship's x strictly inside the pad's width.
    bool overPad() const;
    // The HUD word of the planet: "EARTHLIKE", "MARSLIKE" or "MOONLIKE".
    const char* planetWord() const;
    // x of terrain sample i, px.
    static float sampleX(int i);

private:
    // update steps; those returning bool return false when the update must
    // stop there
    bool stepLanded(SoundFx* sfx);
    void stepThrust(float dt);
    bool stepRockHit(SoundFx* sfx);
    bool stepGround(SoundFx* sfx);
    void stepSides();
    void loseLife(); // lives -= 1; the run ends below 1, else a new ship

    // drawing layers
    void drawSky(DrawBatch& batch) const;
    void drawGround(DrawBatch& batch) const;
    void drawBase(DrawBatch& batch) const;
    void drawRocksAndShots(DrawBatch& batch) const;
    void drawShip(DrawBatch& batch) const;
    void drawHud(sf::RenderTarget& target) const;
};
