#include "actors/Particles.h"

#include "actors/VectorMath.h"

#include <SFML/Graphics/Transform.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const float kTwoPi = 6.28318f;
const float kDrag = 1.8f; // share of the velocity lost per second

const sf::Color kConfettiPalette[6] = {
    {255, 80, 120}, {80, 200, 255}, {255, 220, 60}, {120, 255, 140}, {255, 140, 255}, {255, 255, 255},
};

// One uniform fraction 0 to 0.999 in steps of 0.001 (one rand()).
float unit() {
    const int r = std::rand() % 1000;
    return static_cast<float>(r) / 1000.f;
}

sf::Uint8 clampChannel(int v) {
    return static_cast<sf::Uint8>(std::min(std::max(v, 0), 255));
}

// Nudges each colour channel by up to +-amount; blue is drawn first, then
// green, then red. Alpha stays.
sf::Color vary(sf::Color c, int amount) {
    const int span = 2 * amount + 1;
    const int db = std::rand() % span - amount;
    const int dg = std::rand() % span - amount;
    const int dr = std::rand() % span - amount;
    c.b = clampChannel(c.b + db);
    c.g = clampChannel(c.g + dg);
    c.r = clampChannel(c.r + dr);
    return c;
}

// The shared pieces of the effects: sparks, confetti, smoke and chunks.

void spark(ParticleSystem& s, sf::Vector2f pos, sf::Color color) {
    const float a = unit() * kTwoPi;
    const float speed = 30.f + 150.f * unit();
    const bool streak = std::rand() % 3 == 0;
    const float gravity = 20.f + 60.f * unit();
    const float size = 1.f + 2.5f * unit();
    const float life = 0.25f + 0.65f * unit();
    const sf::Color c = vary(color, 40);
    s.emit(pos, {std::cos(a) * speed, std::sin(a) * speed}, c, life, size, gravity, streak);
}

void confettiPiece(ParticleSystem& s, sf::Vector2f pos) {
    const float size = 1.5f + 2.f * unit();
    const float life = 0.6f + 0.9f * unit();
    const int pick = std::rand() % 6;
    const float vx = -100.f + 200.f * unit();
    const float vy = -140.f + 120.f * unit();
    s.emit(pos, {vx, vy}, kConfettiPalette[pick], life, size, 180.f, false);
}

void smokePuff(ParticleSystem& s, sf::Vector2f pos) {
    const float a = unit() * kTwoPi;
    const float size = 3.f + 4.f * unit();
    const float life = 0.6f + 0.8f * unit();
    const float vx = std::cos(a) * (10.f + 30.f * unit());
    const float vy = std::sin(a) * (10.f + 30.f * unit()) - 20.f;
    s.emit(pos, {vx, vy}, sf::Color(80, 80, 90, 180), life, size, -30.f, false);
}

void rockChunk(ParticleSystem& s, sf::Vector2f pos) {
    const float a = unit() * kTwoPi;
    const float size = 2.f + 3.f * unit();
    const float life = 0.4f + 0.6f * unit();
    const float vx = std::cos(a) * (40.f + 80.f * unit());
    const float vy = std::sin(a) * (40.f + 80.f * unit());
    s.emit(pos, {vx, vy}, sf::Color(90, 85, 78), life, size, 120.f, false);
}

// The triangles of the last draw, kept between frames so that drawing does
// not allocate every frame (every draw runs on the main thread).
std::vector<sf::Vertex> batch_;

// The transform sf::Transformable builds from a position, a rotation in
// degrees (normalised to 0..360 as setRotation stores it) and an origin, at
// scale 1, written out the same way so that the batched vertices land where
// the shapes' vertices would.
sf::Transform placement(sf::Vector2f position, float rotationDeg, sf::Vector2f origin) {
    float rotation = std::fmod(rotationDeg, 360.f);
    if (rotation < 0.f)
        rotation += 360.f;
    const float angle = -rotation * 3.141592654f / 180.f;
    const float cosine = static_cast<float>(std::cos(angle));
    const float sine = static_cast<float>(std::sin(angle));
    const float tx = -origin.x * cosine - origin.y * sine + position.x;
    const float ty = origin.x * sine - origin.y * cosine + position.y;
    return sf::Transform(cosine, sine, tx, -sine, cosine, ty, 0.f, 0.f, 1.f);
}

// Appends the shape of these corners (a triangle or a quad), placed as an
// SFML shape would place them, as whole triangles in one colour. A quad is
// split along one diagonal: the pixels of its outline are the same however
// its inside is cut up.
void appendShape(std::vector<sf::Vertex>& out, const sf::Vector2f* points, int count, sf::Vector2f position,
                 float rotationDeg, sf::Vector2f origin, sf::Color color) {
    const sf::Transform t = placement(position, rotationDeg, origin);
    const sf::Vector2f a = t.transformPoint(points[0]);
    const sf::Vector2f b = t.transformPoint(points[1]);
    const sf::Vector2f c = t.transformPoint(points[2]);
    out.emplace_back(a, color);
    out.emplace_back(b, color);
    out.emplace_back(c, color);
    if (count == 4) {
        out.emplace_back(a, color);
        out.emplace_back(c, color);
        out.emplace_back(t.transformPoint(points[3]), color);
    }
}

} // namespace

void ParticleSystem::clear() {
    particles.clear();
}

void ParticleSystem::update(float dt) {
    const float keep = 1.f - kDrag * dt;
    for (Particle& p : particles) {
        p.vel.y += p.gravity * dt;
        p.pos += p.vel * dt;
        p.vel *= keep;
        p.life -= dt;
        // maxLife is above 0 for every emitted particle; the guard keeps a
        // hand-built one from dividing by zero.
        const float fraction = p.maxLife > 0.f ? std::min(std::max(p.life / p.maxLife, 0.f), 1.f) : 0.f;
        p.color.a = static_cast<sf::Uint8>(fraction * 255.f);
    }
    for (Particle& p : particles)
        p.rotation += p.spin * dt;
    particles.erase(
        std::remove_if(particles.begin(), particles.end(), [](const Particle& p) { return p.life <= 0.f; }),
        particles.end());
}

void ParticleSystem::draw(sf::RenderTarget& target, float xOffset) const {
    // One vertex array for the whole system: each particle's shape becomes
    // the triangles its SFML shape would have drawn, placed on the CPU with
    // the same transform, so that the picture stays the same while the GPU
    // gets one draw call instead of one per particle.
    std::vector<sf::Vertex>& vertices = batch_;
    vertices.clear();
    vertices.reserve(particles.size() * 6);
    for (const Particle& p : particles) {
        const sf::Vector2f at(p.pos.x - xOffset, p.pos.y);
        if (p.streak) {
            // Longer the faster it flies, 2 px at rest up to 8 px.
            const float len = std::min(2.f + 0.04f * vectorLength(p.vel), 8.f);
            const float heading = headingDegrees(p.vel);
            if (p.triangle) {
                const sf::Vector2f points[3] = {{len, 0.f}, {0.f, -0.45f * p.size}, {0.f, 0.45f * p.size}};
                appendShape(vertices, points, 3, at, heading, {0.f, 0.f}, p.color);
            } else {
                const float thick = 0.6f * p.size;
                const sf::Vector2f points[4] = {{0.f, 0.f}, {len, 0.f}, {len, thick}, {0.f, thick}};
                appendShape(vertices, points, 4, at, heading, {0.f, thick / 2.f}, p.color);
            }
        } else if (p.triangle) {
            const sf::Vector2f points[3] = {
                {0.f, -p.size}, {-0.9f * p.size, 0.7f * p.size}, {0.9f * p.size, 0.7f * p.size}};
            appendShape(vertices, points, 3, at, p.rotation, {0.f, 0.f}, p.color);
        } else {
            const sf::Vector2f points[4] = {{0.f, 0.f}, {p.size, 0.f}, {p.size, p.size}, {0.f, p.size}};
            appendShape(vertices, points, 4, at, p.rotation, {p.size / 2.f, p.size / 2.f}, p.color);
        }
    }
    if (!vertices.empty())
        target.draw(vertices.data(), vertices.size(), sf::Triangles);
}

void ParticleSystem::emit(sf::Vector2f pos, sf::Vector2f vel, sf::Color color, float life, float size,
                          float gravity, bool streak) {
    const float rotation = unit() * 360.f;
    const float spin = unit() * 840.f - 420.f;
    const int shape = std::rand();
    // A lifeless particle would only flash for a frame and its fade would
    // divide by zero: it is left out, after its numbers were drawn so that
    // the sequence stays the same for whatever follows.
    if (!(life > 0.f))
        return;
    Particle p;
    p.pos = pos;
    p.vel = vel;
    p.color = color;
    p.life = life;
    p.maxLife = life;
    p.size = size;
    p.gravity = gravity;
    p.rotation = rotation;
    p.spin = spin;
    p.streak = streak;
    p.triangle = (shape & 1) == 1;
    particles.push_back(p);
}

// effects

void ParticleSystem::shockwaveRing(sf::Vector2f pos) {
    for (int i = 0; i < 36; ++i) {
        const float a = static_cast<float>(i) / 36.f * kTwoPi;
        const float speed = 90.f + 50.f * unit();
        const float size = 1.5f + unit();
        const float life = 0.2f + 0.25f * unit();
        emit(pos, {std::cos(a) * speed, std::sin(a) * speed}, sf::Color(255, 255, 200, 220), life, size, 0.f,
             true);
    }
}

void ParticleSystem::thruster(sf::Vector2f pos, sf::Vector2f dir) {
    for (int i = 0; i < 4; ++i) {
        const float size = 1.f + 1.5f * unit();
        const float life = 0.1f + 0.2f * unit();
        const sf::Color c = vary(sf::Color(255, 140, 40), 40);
        const float xSpeed = 40.f + 50.f * unit();
        const float xJitter = -20.f + 40.f * unit();
        const float ySpeed = 40.f + 50.f * unit();
        const float yJitter = -20.f + 40.f * unit();
        emit(pos, {-dir.x * xSpeed + xJitter, -dir.y * ySpeed + yJitter}, c, life, size, 0.f, true);
    }
}

void ParticleSystem::burst(sf::Vector2f pos, int count, sf::Color color) {
    for (int i = 0; i < count; ++i)
        spark(*this, pos, color);
}

void ParticleSystem::alienPop(sf::Vector2f pos) {
    for (int i = 0; i < 28; ++i)
        spark(*this, pos, sf::Color(80, 255, 120));
    for (int i = 0; i < 18; ++i)
        spark(*this, pos, sf::Color(200, 255, 80));
    for (int i = 0; i < 8; ++i) {
        const float vx = -40.f + 80.f * unit();
        const float vy = -80.f + 60.f * unit();
        emit(pos, {vx, vy}, sf::Color(40, 255, 180), 0.5f, 2.f, 60.f, true);
    }
}

void ParticleSystem::confetti(sf::Vector2f pos, int count) {
    for (int i = 0; i < count; ++i)
        confettiPiece(*this, pos);
}

void ParticleSystem::megaBoom(sf::Vector2f pos) {
    shockwaveRing(pos);
    for (int i = 0; i < 70; ++i)
        spark(*this, pos, sf::Color(255, 160, 40));
    for (int i = 0; i < 50; ++i)
        spark(*this, pos, sf::Color(255, 60, 30));
    for (int i = 0; i < 40; ++i)
        spark(*this, pos, sf::Color(255, 255, 120));
    for (int i = 0; i < 25; ++i)
        smokePuff(*this, pos);
    for (int i = 0; i < 28; ++i)
        confettiPiece(*this, pos);
}

void ParticleSystem::playerKaboom(sf::Vector2f pos) {
    megaBoom(pos);
    const float dx = -8.f + 16.f * unit();
    const float dy = -8.f + 16.f * unit();
    megaBoom(pos + sf::Vector2f(dx, dy));
    for (int i = 0; i < 90; ++i)
        spark(*this, pos, sf::Color(100, 220, 255));
    for (int i = 0; i < 60; ++i)
        confettiPiece(*this, pos);
    shockwaveRing(pos);
}

void ParticleSystem::rockSmash(sf::Vector2f pos) {
    for (int i = 0; i < 35; ++i)
        spark(*this, pos, sf::Color(160, 140, 110));
    for (int i = 0; i < 20; ++i)
        spark(*this, pos, sf::Color(255, 200, 100));
    for (int i = 0; i < 12; ++i)
        rockChunk(*this, pos);
}

void ParticleSystem::sparkleTrail(sf::Vector2f pos) {
    const sf::Color c = vary(sf::Color(255, 230, 120), 40);
    const float vx = -15.f + 30.f * unit();
    const float vy = -15.f + 30.f * unit();
    emit(pos, {vx, vy}, c, 0.35f, 1.5f, 0.f, false);
}
