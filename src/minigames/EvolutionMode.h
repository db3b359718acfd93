#pragma once

#include "actors/Particles.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdint>
#include <string>
#include <vector>

class DrawBatch;
class SoundFx;

// Pond of Life: a top-down pond filling the playfield. The player steers a
// small organism, engulfs organisms clearly smaller than itself to grow and
// flees those clearly bigger. Every other organism flees bigger ones, chases
// smaller ones when hungry, grazes near plant tips or wanders, and they eat
// each other too. When 19 or fewer are left alive, 8 new ones appear, sized
// after the player. Reaching the target radius 28 wins after a 1.6 s
// celebration (+600); being eaten costs a life.
//
// A minigame of the common frame (MinigameFrame.h). Eaten organisms stay in
// `organisms`, flagged not alive, until begin or dismiss empties the list;
// every loop passes over them and new ones are appended, so the list is
// 32 + 8 k long after k refills. Random numbers come from rand(): "a draw in
// lo..hi" is lo + (rand() % 1000) / 1000 (hi - lo).
class EvolutionMode {
public:
    enum class Kind : std::uint8_t { Drifter = 0, Swimmer = 1, Hunter = 2, Colony = 3 };
    // What an organism did in its last behaviour step.
    enum class Behaviour : std::uint8_t { Wander = 0, Chase = 1, Flee = 2, Graze = 3 };

    // One organism of the pond (the player is drawn as a temporary one).
    struct Organism {
        sf::Vector2f pos;   // centre, px
        sf::Vector2f vel;   // px/s
        float radius = 4.f; // px: contact, eating and speed depend on it
        Kind kind = Kind::Swimmer;
        Behaviour behaviour = Behaviour::Wander;
        float swimPhase = 0.f;  // rad: wobble and steering
        float pulsePhase = 0.f; // rad: body pulse (drawing)
        float heading = 0.f;    // rad: direction of motion
        float appetite = 0.f;   // 0..1 hunger; chasing needs more than 0.15
        float dashTimer = 0.f;  // s left of a dash
        int limbCount = 3;      // bumps on the drawn outline
        int lobeCount = 1;      // body lobes drawn
        int seed = 0;           // rand() at creation: phase speed, grazing, dashes, looks
        sf::Color bodyColor = sf::Color(180, 220, 120);
        sf::Color rimColor = sf::Color(80, 40, 60);
        bool alive = true;      // false once eaten
        float spawnGrace = 0.f; // s left in which it cannot eat the player (a refill's newcomer)
    };

    // A plant strand, rooted at the bottom edge (growing up) or hanging from
    // the top edge (growing down).
    struct PlantStrand {
        sf::Vector2f base;     // px
        float length = 40.f;   // px
        float thickness = 2.f; // px
        float swayAmp = 0.f;   // px
        float swaySpeed = 1.f; // factor of the pond clock
        float swayPhase = 0.f; // rad
        int segments = 8;
        sf::Color color = sf::Color(40, 90, 50);
        bool rooted = true; // true: up from the bottom; false: down from the top
    };

    struct Bubble {
        float x = 0.f;         // px
        float y = 0.f;         // px
        float radius = 0.f;    // px
        float riseSpeed = 0.f; // px/s
        float phase = 0.f;     // rad
    };

    struct Mote {
        sf::Vector2f pos;  // px
        float size = 0.f;  // px
        float phase = 0.f; // rad
        sf::Color color = sf::Color::White;
    };

    // Per kind: base speed (px/s), speed factor, flee radius (px), flee boost.
    struct KindTraits {
        float baseSpeed;
        float speedFactor;
        float fleeRadius;
        float fleeBoost;
    };
    static const KindTraits& traitsOf(Kind kind);

    bool active = false;             // a run is in progress
    bool finished = false;           // the run is over (won, lost or given up)
    bool won = false;                // meaningful once finished
    int lives = 3;                   // lives left in this run
    int score = 0;                   // points earned in this run
    float graceTimer = 0.f;          // s: while above 0 the player cannot be eaten (and blinks)
    float winTimer = -1.f;           // s of celebration left; negative: none
    float clock = 0.f;               // s since begin, also during the celebration
    sf::Vector2f playerPos;          // centre of the player's organism, px
    sf::Vector2f playerVel;          // px/s
    float playerRadius = 5.f;        // px, shown as "Mass"
    float playerPhase = 0.f;         // animation phase, +2.2 per second
    float targetRadius = 28.f;       // px: reaching it wins
    int playerLimbCount = 4;         // growth stage, drawn as the player's limb count
    std::vector<Organism> organisms; // every organism of the run, the eaten included
    std::vector<PlantStrand> plants;
    std::vector<Bubble> bubbles;
    std::vector<Mote> motes;
    ParticleSystem particles; // this minigame's own effects

    // the frame
    void begin(int startLives);
    void handleEvent(const sf::Event& event);
    // dt in s: NaN, infinite or negative counts as 0, above 0.05 as 0.05.
    void update(float dt, SoundFx* sfx);
    void draw(sf::RenderTarget& target) const;
    void dismiss();

    // the run's pieces, called by the frame operations
    // A new organism sized after refRadius, placed away from the player: at
    // most eight re-draws of a position within refRadius + 40 of it; the
    // eighth stands wherever it lies.
    Organism makeOrganism(float refRadius) const;
    // Appends n organisms sized after the player; each may not eat the player
    // for its first 1.5 s.
    void spawnCritters(int n);
    void respawnPlayer(); // centre of the pond, still, 2.2 s of grace
    void generatePond();  // new plants, bubbles and motes
    // One organism's behaviour and motion for one frame; it sees the others
    // as they stand now.
    void updateOrganismAi(Organism& o, float dt);
    // Contact between organisms, then between the player and organisms
    // (sfx may be null).
    void resolvePredation(SoundFx* sfx);

    // drawing (each draws at once onto the target)
    void drawPond(sf::RenderTarget& target) const;
    void drawPlant(sf::RenderTarget& target, const PlantStrand& strand) const;
    // threat: -1 the player can eat it, +1 it can eat the player, 0 neither;
    // ignored for the player.
    void drawOrganism(sf::RenderTarget& target, const Organism& o, bool isPlayer, float threat) const;

    // The organism the player is drawn as.
    Organism playerOrganism() const;
    // The HUD's status line.
    std::string statusLine() const;
    int aliveCount() const;

private:
    void appendPond(DrawBatch& batch) const;
    void appendPlant(DrawBatch& batch, const PlantStrand& strand) const;
    void appendOrganism(DrawBatch& batch, const Organism& o, bool isPlayer, float threat) const;
};
