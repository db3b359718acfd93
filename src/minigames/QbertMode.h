#pragma once

#include "actors/Particles.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdint>
#include <vector>

class SoundFx;

// Pyramid Hop: a pyramid of 28 diamond tiles in seven rows (row r holds r + 1
// tiles). The player hops diagonally by holding a chord (one horizontal and
// one vertical direction); landing on a tile for the first time turns it
// purple and scores 20. Turning all 28 wins after a 1.6 s celebration
// (+500). Enemies appear on the bottom row and step toward the player;
// touching one, or hopping off the pyramid, costs a life. The fire modifier
// (Enter, RB or X) held with a chord shoots along it; the spray (Space, pad A
// or the right trigger) hits every enemy exactly two hops away.
//
// A minigame of the common frame (MinigameFrame.h). Tiles are numbered row by
// row from the apex (tile 0); the base row holds tiles 21 to 27.
class QbertMode {
public:
    // One chaser. Built by aggregate initialisation.
    struct Enemy {
        int row = 6;          // always spawns on the base row
        int col = 0;          // column within the row
        float hopTimer = 0.f; // s to its next step
        bool alive = true;    // false once shot; removed at the end of update
    };

    bool active = false;               // a run is in progress
    bool finished = false;             // the run is over (won, lost or given up)
    bool won = false;                  // meaningful once finished
    int lives = 3;                     // lives left in this run
    int score = 0;                     // points earned in this run
    int row = 0;                       // the player's row, 0 (apex) to 6 (base)
    int col = 0;                       // the player's column within its row, 0 to row
    float hopCooldown = 0.f;           // s: no hop while above 0
    float shotCooldown = 0.f;          // s: no shot of either kind while above 0
    float invulnerableTimer = 0.f;     // s: enemy contact ignored while above 0
    float spawnTimer = 2.f;            // s to the next enemy
    float winTimer = -1.f;             // s of celebration left; negative: none
    std::vector<std::uint8_t> flipped; // per tile in index order: 1 turned, 0 not; empty when parked
    std::vector<Enemy> enemies;        // spawn order
    ParticleSystem particles;          // this minigame's own effects

    // the frame
    void begin(int startLives);
    void handleEvent(const sf::Event& event);
    void update(float dt, SoundFx* sfx); // dt in s; NaN or negative counts as 0
    void draw(sf::RenderTarget& target) const;
    void dismiss();

    // moves, each doing nothing unless a run is in progress (sfx may be null)
    void tryHop(int dRow, int dCol, SoundFx* sfx);      // nothing while hopCooldown > 0
    void tryShoot(SoundFx* sfx);                        // the spray; nothing while shotCooldown > 0
    void tryShootDir(int dRow, int dCol, SoundFx* sfx); // along a hop; nothing while shotCooldown > 0
    // Kills every alive enemy on the tile (+40, a green pop and a thud each);
    // sets `hit` when it killed one, leaves it alone otherwise.
    void killEnemyAt(int r, int c, SoundFx* sfx, bool& hit);
    void spawnEnemy(); // appends one enemy on the base row (two rand() draws)

    // input, read at the moment of the call
    void readChord(bool& left, bool& right, bool& up, bool& down) const;
    bool enterHeld() const; // the fire modifier: Enter, RB or pad X

    // queries
    // Hops between two tiles; 0 for the same tile, 999 when either is off
    // the pyramid.
    int hopDist(int r0, int c0, int r1, int c1) const;
    bool allFlipped() const; // false for an empty list
    int flippedCount() const;

    // tile geometry
    bool valid(int r, int c) const { return 0 <= c && c <= r && r <= 6; }
    int index(int r, int c) const { return r * (r + 1) / 2 + c; }
    int tileCount() const { return 28; }
    sf::Vector2f tilePos(int r, int c) const; // tile centre, px

    // The hop a chord selects as (row step, column step). Left is tested
    // before right and up before down; false without one horizontal and one
    // vertical direction.
    static bool chordHop(bool left, bool right, bool up, bool down, int& dRow, int& dCol);

private:
    void stepEnemy(Enemy& enemy) const;
    void actOnChord(SoundFx* sfx); // the held chord: a shot with the modifier, else a hop
};
