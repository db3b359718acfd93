#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

enum class AsteroidSize : int { Large = 0, Medium = 1, Small = 2 };
enum class AsteroidKind : int { Rock = 0, Saucer = 1 };

// One drifting rock or flying saucer; both live in the arcade's one rock
// list. It drifts at a constant velocity, spins, wraps with a margin of its
// own radius, and may first glide in to a target point. It never dies on its
// own: the arcade (or a visitor) clears `alive`.
class Asteroid {
public:
    sf::Vector2f pos;         // centre, px
    sf::Vector2f vel;         // drift velocity, px/s (0 while entering)
    sf::Vector2f entryTarget; // where the entry glide ends, px
    sf::Vector2f savedVel;    // px/s: the drift taken on when the glide ends
    AsteroidSize size = AsteroidSize::Large;
    AsteroidKind kind = AsteroidKind::Rock;
    float radius = 16.f;    // px: hit and drawing radius
    float spinAngle = 0.f;  // degrees; goes negative with a negative rate
    float spinRate = 0.f;   // deg/s
    float entryDelay = 0.f; // s still to wait before the glide starts
    bool entering = false;  // gliding in
    bool alive = true;      // on the field

    // Radius by kind and size; one rand() for the spin rate (rock -90..89,
    // saucer -40..39 deg/s).
    Asteroid(sf::Vector2f position, sf::Vector2f velocity, AsteroidSize sizeClass, AsteroidKind kindOf);

    // Holds the drift, waits `delay` s, then glides to `target` at 95 px/s.
    void beginEntry(sf::Vector2f target, float delay);
    // Spin; then the delay, the glide (no wrap), or the drift and the wrap
    // with a margin of the radius on the w x h field. Nothing when dead.
    void update(float dt, float w, float h);
    void draw(sf::RenderTarget& target) const;
    // The square of half-size radius around pos.
    sf::FloatRect bounds() const;
    // Large 20, Medium 50, Small 100; a saucer 400 whatever its size.
    int scoreValue() const;

    // Appends the two fragments of a Large or Medium rock to `out` (nothing
    // for a Small rock or a saucer). The parent is read by value first, so it
    // may be an element of `out` even when the list moves its storage. The
    // parent itself is left as it is.
    static void split(const Asteroid& parent, std::vector<Asteroid>& out);
};
