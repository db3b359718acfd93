#pragma once

#include "actors/Asteroid.h"
#include "actors/Bullet.h"
#include "actors/Invader.h"
#include "actors/Particles.h"
#include "actors/PowerUp.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

// The twenty random visitors. Values outside 0..19 can reach weirdName, so
// the underlying type is fixed.
enum class WeirdId : int {
    SpaceDog = 0,
    GrumpyCat = 1,
    LaserCat = 2,
    SomeonesMum = 3,
    SentientCheese = 4,
    TeapotGhost = 5,
    DiscoBee = 6,
    RubberDuck = 7,
    VoidMailman = 8,
    AngryToaster = 9,
    BalloonUncle = 10,
    PastaWorm = 11,
    PoliceBox = 12,
    SpaceParrot = 13,
    QuantumSock = 14,
    CoffeeStorm = 15,
    Newspaper = 16,
    WizardHamster = 17,
    KaraokeBanana = 18,
    LostTourist = 19,
};

// Display name of a visitor ("SPACE DOG" ...); "???" for any value outside
// the list. The game never shows it.
const char* weirdName(WeirdId id);

// The absurd visitors that wander onto the arcade field now and then: at most
// four at once, each living 4 to 19 s; some shoot, the mailman leaves a
// pickup, the dog steals a rock. Game passes in what each call needs; the
// visitors' shots join Game's shot list at the end of each update.
class RandomEvents {
public:
    // One visitor, built by spawnOne.
    struct WeirdActor {
        WeirdId id = WeirdId::SpaceDog;
        sf::Vector2f pos;       // centre, px
        sf::Vector2f vel;       // px/s
        float life = 0.f;       // s left; it dies at 0
        float age = 0.f;        // s since the spawn (the mailman's drop)
        float clock = 0.f;      // s since the spawn (motion and drawing)
        float timer = 0.f;      // per kind: a countdown, or the dog's leg swing and the worm's wriggle (px)
        bool alive = true;      // false once dead; erased at the end of the next update
        bool triggered = false; // the dog carries a rock, or the mailman has dropped his parcel
    };

    std::vector<WeirdActor> actors;    // spawn order (also the drawing order)
    std::vector<Bullet> threatBullets; // shots fired in the current update
    float spawnTimer = 2.5f;           // s to the next spawn attempt

    static constexpr int kMostVisitors = 4;

    // No visitors, no pending shots; the next attempt in 2 to 6 s.
    void reset();
    // One step of all visitors: the spawn timer (a spawn is stepped in this
    // same update), every live visitor, the removal of the dead, then the
    // shots fired appended to `bullets`. The dog marks the rock it takes dead
    // in `asteroids`; the mailman appends his parcel to `pickups`.
    void update(float dt, float w, float h, std::vector<Asteroid>& asteroids, std::vector<Bullet>& bullets,
                std::vector<PowerPickup>& pickups);
    // Friendly shots against visitors: a shot kills the first live visitor
    // whose centre lies within 12 px of its own (the shot's radius does not
    // count) and is spent on it, piercing or not; 200 points each.
    void resolvePlayerBullets(std::vector<Bullet>& bullets, int& score, ParticleSystem& particles);
    // Whether a live visitor is closer than r + 8 to p (touching does not count).
    bool touchesPlayer(sf::Vector2f p, float r) const;
    void draw(sf::RenderTarget& target) const; // the live visitors in list order

    // The shots already reach the shot list through update; does nothing.
    void appendThreatBullets(std::vector<Bullet>& out);
    // Does nothing.
    void applyHazards(std::vector<Asteroid>& asteroids, InvaderWave& wave, ParticleSystem& particles,
                      int& score);

    // a + (b - a) u with one uniform fraction u = (rand() % 1000) / 1000.
    static float frand(float a, float b);

private:
    // Adds one visitor at an edge of the field (the rock list is not read).
    void spawnOne(float w, float h, std::vector<Asteroid>& asteroids);
    // Steps one visitor; its shots go to threatBullets.
    void updateOne(WeirdActor& a, float dt, float w, float h, std::vector<Asteroid>& asteroids,
                   std::vector<PowerPickup>& pickups);
    void drawActor(const WeirdActor& a, sf::RenderTarget& target) const;
};
