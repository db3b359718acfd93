#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

// One growing blast of a sky missile. Plain record kept by value in
// MissileBattery::explosions.
struct SkyExplosion {
    sf::Vector2f pos;       // centre, px
    float radius = 0.f;     // px, grows linearly to maxRadius over duration, then holds
    float maxRadius = 0.f;  // px
    float duration = 0.f;   // s of life
    float age = 0.f;        // s since it was made
    bool alive = true;      // false once age reaches duration
    bool fxSpawned = false; // the arcade core has played its particle explosion and sound
    int chains = 0;         // chain blasts it may still set off

    // One step: grows, may set off one chain blast (appended to `list`, the
    // list that holds this blast) and ends when its age reaches its duration.
    // Nothing when dead. After an append this blast may have moved, so the
    // caller re-reads it through its index.
    void update(float dt, std::vector<SkyExplosion>& list);
    void draw(sf::RenderTarget& target) const; // nothing when dead
    // Whether a circle of radius r at p touches or overlaps the blast; a
    // touching rim counts. False when the blast is dead.
    bool contains(sf::Vector2f p, float r) const;
};

// One missile in flight, kept by value in MissileBattery::missiles.
struct SkyMissile {
    sf::Vector2f start;  // launch point, the far end of the trail
    sf::Vector2f target; // ground point it flies to
    sf::Vector2f pos;    // head; equals start at launch
    float speed = 0.f;   // px/s, 40 to 94
    float fuse = 0.f;    // airburst fuse: 0 at launch, grows with flight time
    bool alive = true;   // in flight; cleared when it detonates

    // One flight step; a detonation appends its blasts to `blasts`. Nothing
    // when it is not alive.
    void update(float dt, std::vector<SkyExplosion>& blasts);
    // Clears alive and appends the main blast and one to three small ones.
    // Nothing when it is not alive.
    void detonate(std::vector<SkyExplosion>& blasts);
    void draw(sf::RenderTarget& canvas) const; // nothing when not alive
};

// Launches salvos of sky missiles from the top and side edges toward random
// ground points and runs their blasts. The arcade core sets level per wave
// and launching every frame, plays each blast's effects once (fxSpawned) and
// applies the damage through SkyExplosion::contains.
class MissileBattery {
public:
    static constexpr int kMaxAlive = 6; // missiles in flight at most

    std::vector<SkyMissile> missiles;     // launch order
    std::vector<SkyExplosion> explosions; // the order they were made
    float spawnTimer = 1.2f;              // s to the next salvo
    int level = 1;                        // salvo strength, 1 or more
    bool launching = true;                // new salvos start only while set

    // One frame: salvo timing and launches, every missile's flight, every
    // blast's step, then the dead leave both lists (order kept). w and h are
    // the field size, at least 41 and 51.
    void update(float dt, float w, float h);
    void draw(sf::RenderTarget& target) const; // missiles, then blasts, in list order
    // Launches one missile unless kMaxAlive are alive.
    void spawnMissile(float w, float h);
    // Empties both lists, spawnTimer 1.2, launching set; level stays.
    void reset();
    int liveMissileCount() const;
};
