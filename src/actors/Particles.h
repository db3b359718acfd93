#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

// One short-lived coloured speck: a square, a triangle or a streak along its
// velocity. Plain record; ParticleSystem::emit builds it.
struct Particle {
    sf::Vector2f pos;                   // px
    sf::Vector2f vel;                   // px/s
    sf::Color color = sf::Color::White; // alpha rewritten from the life left at every update
    float life = 0.f;                   // s left
    float maxLife = 0.f;                // s, the life it was emitted with
    float size = 1.f;                   // px: square side, triangle scale, streak thickness basis
    float gravity = 0.f;                // px/s^2 downward (negative rises)
    float rotation = 0.f;               // degrees
    float spin = 0.f;                   // degrees per second
    bool streak = false;                // drawn stretched along its velocity
    bool triangle = false;              // a triangle instead of a rectangle
};

// The effects engine of a screen. Effects only append to the list; the owner
// calls update and draw once per frame and clear when its screen starts over.
// Every random number comes from rand(), in the order each effect states.
class ParticleSystem {
public:
    std::vector<Particle> particles; // emission order, oldest first (also the drawing order)

    void clear();
    // Gravity, motion, drag, ageing and fading, then spin; particles whose
    // life ran out are removed, the others keep their order.
    void update(float dt);
    // Every particle shifted left by xOffset (a scrolling camera's x).
    void draw(sf::RenderTarget& target, float xOffset) const;

    // Appends one particle and draws three random numbers (rotation, spin,
    // shape). A particle without life (life <= 0, or not a number) is not
    // appended, so that it never shows; its three numbers are still drawn.
    void emit(sf::Vector2f pos, sf::Vector2f vel, sf::Color color, float life, float size, float gravity,
              bool streak);

    // effects
    void shockwaveRing(sf::Vector2f pos);                     // 36 pale streaks
    void thruster(sf::Vector2f pos, sf::Vector2f dir);        // 4 streaks blown against dir
    void burst(sf::Vector2f pos, int count, sf::Color color); // count sparks; none for count <= 0
    void alienPop(sf::Vector2f pos);                          // 54
    void confetti(sf::Vector2f pos, int count);               // count pieces; none for count <= 0
    void megaBoom(sf::Vector2f pos);                          // 249
    void playerKaboom(sf::Vector2f pos);                      // 684
    void rockSmash(sf::Vector2f pos);                         // 67
    void sparkleTrail(sf::Vector2f pos);                      // 1
};
