// Side Shooter's drawing: the sky and its stars, the corridor, the pickups,
// the nine enemy figures, the shots, the particles, the ship and the HUD, in
// that order. Drawing only reads the run and draws no random numbers. The sky
// and its stars, the corridor and the enemies go out as a few vertex arrays,
// built from the same triangles and lines the single shapes would make.
#include "minigames/SideShooterMode.h"

#include "actors/ShipGuns.h"
#include "actors/VectorMath.h"
#include "minigames/MinigameFrame.h"
#include "services/DrawBatch.h"
#include "services/OrganicArt.h"
#include "services/PadInput.h"
#include "services/Playfield.h"
#include "services/VectorFont.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace {

using Kind = SideShooterMode::EnemyKind;

// Must equal the width the corridor is built with: drawTerrain divides the scroll by it to get
// segment indices and draws each block this wide, so another value would leave gaps or overlaps.
const float kSegmentWidth = 16.f; // px
const int kWaves = 16;

// Each channel, alpha included, a + (b - a) t cut toward zero, t in [0, 1].
sf::Color lerpColor(sf::Color a, sf::Color b, float t) {
    // Without the clamp a t of 1.5 between channels 0 and 200 would give 300, which wraps round to
    // 44 when narrowed to eight bits.
    t = std::max(0.f, std::min(1.f, t));
    const auto mix = [t](sf::Uint8 x, sf::Uint8 y) {
        // The difference is taken in float so that it can be negative when the channel falls. From
        // 20 toward 255 at t = 0.35 it gives 102.25, stored as 102.
        const float v = static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t;
        return static_cast<sf::Uint8>(static_cast<int>(v));
    };
    return sf::Color(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
}

// Works on its own copy, so the caller's colour keeps its alpha and can be reused for the next
// vertex.
sf::Color withAlpha(sf::Color c, sf::Uint8 a) {
    c.a = a;
    return c;
}

// The four colour variants of the kinds that have them.
struct Palette4 {
    // Indexed by Enemy::palette, which drawEnemy first clamps to 0..3.
    sf::Color c[4];
};

const Palette4 kWeaverLight = {{{90, 255, 170}, {120, 255, 220}, {70, 230, 140}, {160, 255, 190}}};
const Palette4 kWeaverDark = {{{20, 120, 80}, {30, 100, 110}, {40, 140, 70}, {10, 90, 60}}};
const Palette4 kDartLight = {{{255, 70, 90}, {255, 110, 70}, {255, 60, 140}, {240, 90, 60}}};
const Palette4 kDartDark = {{{120, 20, 40}, {140, 40, 20}, {100, 10, 60}, {110, 30, 20}}};
const Palette4 kJelly = {{{120, 220, 255}, {160, 180, 255}, {100, 255, 220}, {180, 160, 255}}};
const Palette4 kSwimmer = {{{80, 200, 180}, {70, 160, 220}, {100, 220, 140}, {60, 180, 200}}};
const Palette4 kBeetle = {{{200, 160, 60}, {180, 100, 50}, {160, 180, 70}, {210, 130, 80}}};
const Palette4 kSpiker = {{{255, 100, 160}, {255, 140, 80}, {200, 80, 255}, {255, 80, 100}}};

// Puts the enemy parts, at offsets from its position, into a batch.
struct Figure {
    // Held by reference: the batch must outlive the figure, and parts added through it directly
    // mix in call order with those added here.
    DrawBatch& batch;
    sf::Vector2f at; // the enemy's position

    // Takes the segment count before the radii, while gradBlobFan wants the radii first; keep the
    // swap in mind when moving a call from one to the other.
    void blob(sf::Vector2f offset, int segments, float rx, float ry, float rotationDeg, float wobble,
              sf::Color core, sf::Color rimA, sf::Color rimB) const {
        batch.vertices(
            OrganicArt::gradBlobFan(at + offset, rx, ry, segments, core, rimA, rimB, rotationDeg, wobble));
    }
    // The points stay relative to the enemy, since its position goes to gradPolyFan separately.
    // Adding the position to them as well would shift the shape twice.
    void poly(const std::vector<sf::Vector2f>& points, sf::Color centre, sf::Color tips,
              float rotationDeg = 0.f) const {
        batch.vertices(OrganicArt::gradPolyFan(points, at, rotationDeg, centre, tips));
    }
    void eye(sf::Vector2f offset, float r, sf::Color glint) const {
        for (const OrganicArt::EyeDisc& disc : OrganicArt::eyeDiscs(at + offset, r, glint))
            batch.circle(disc.centre, disc.radius, disc.fill);
    }
};

} // namespace

// Later calls paint over earlier ones, so the order of the calls is the depth order: rock hides
// stars, shots and particles lie above the enemies, and the HUD covers everything.
void SideShooterMode::draw(sf::RenderTarget& target) const {
    if (!active)
        return;
    drawBackground(target);
    drawTerrain(target);
    for (const PowerPickup& p : pickups)
        p.draw(target); // a dead one draws nothing
    {
        // One batch takes all the living enemies, and its scope closes before the shots are drawn,
        // so nothing of the enemies is left waiting in it by then.
        DrawBatch batch(target);
        for (const Enemy& e : enemies) {
            if (e.alive)
                drawEnemy(e, batch);
        }
    }
    for (const Bullet& b : bullets)
        b.draw(target);
    particles.draw(target, 0.f);
    drawPlayer(target);
    drawHud(target);
}

void SideShooterMode::drawBackground(sf::RenderTarget& target) const {
    // The sky is opaque and covers the field, so it replaces what was there
    // without blending: the same pixels for less work.
    sf::VertexArray sky(sf::TriangleFan, 4);
    // The corners go round the field from the top left, as a fan needs; swapping two would fold
    // the quad. The four colours blend across it.
    sky[0] = sf::Vertex({0.f, 0.f}, sf::Color(8, 10, 28));
    sky[1] = sf::Vertex({kFieldW, 0.f}, sf::Color(12, 16, 40));
    sky[2] = sf::Vertex({kFieldW, kFieldH}, sf::Color(20, 8, 30));
    sky[3] = sf::Vertex({0.f, kFieldH}, sf::Color(14, 6, 24));
    target.draw(sky, sf::BlendNone);

    DrawBatch batch(target);

    for (const Star& s : stars) {
        // The fixed set of stars is wrapped round the field for endless scrolling. fmod keeps the
        // sign of its first argument, so one added width is enough. On a field 640 px wide, 100 -
        // 2000 * 0.6 = -1100 leaves -460, which becomes 180.
        float x = std::fmod(s.x - scrollX * s.parallax, kFieldW);
        if (x < 0.f)
            x += kFieldW;
        // The sine is squeezed into t = 0.4 to 1, so a star never goes out entirely. Alpha then
        // runs from 144 to 240, within eight bits, and the radius shrinks with the same t.
        const float t = 0.4f + 0.6f * (0.5f + 0.5f * std::sin(3.f * clock + s.twinklePhase));
        const sf::Uint8 alpha = static_cast<sf::Uint8>(static_cast<int>(80.f + 160.f * t));
        batch.circle({x, s.y}, t * s.size, sf::Color(200, 220, 255, alpha));
    }
}

// The blocks of every visible segment, then their rims: no rim reaches into
// a block of its neighbours, so the picture is that of drawing each segment
// whole in turn.
void SideShooterMode::drawTerrain(sf::RenderTarget& target) const {
    // One segment of margin on the left, clamped because segment -1 doesn't exist. At scrollX =
    // 100, 6.25 cuts to 6, the leftmost one showing (screen x -4 to 12), and drawing starts at 5.
    const int first = std::max(0, static_cast<int>(scrollX / kSegmentWidth) - 1);
    // Exclusive, and capped at segmentCount so that the loop never indexes past the corridor made
    // so far. The + 2 takes in the segment at the right edge and one more.
    const int end = std::min(segmentCount, static_cast<int>((kFieldW + scrollX) / kSegmentWidth) + 2);
    const sf::Color rimA(180, 140, 80);
    const sf::Color rimB(160, 120, 70);
    DrawBatch blocks(target);
    DrawBatch rims(target);
    for (int i = first; i < end; ++i) {
        const WallSeg& seg = segments[static_cast<std::size_t>(i)];
        const float sx = seg.x - scrollX;
        const float top = seg.ceiling;
        // seg.floor is a thickness measured up from the bottom edge, not a y, so the floor's
        // surface lies at the field height less that value.
        const float bottom = kFieldH - seg.floor;
        blocks.gradientQuad({sx, 0.f}, {kSegmentWidth, top}, sf::Color(60, 50, 80), sf::Color(50, 40, 70),
                            sf::Color(100, 70, 50), sf::Color(120, 85, 55));
        blocks.gradientQuad({sx, bottom}, {kSegmentWidth, seg.floor}, sf::Color(120, 85, 55),
                            sf::Color(100, 70, 50), sf::Color(40, 30, 50), sf::Color(50, 40, 60));
        // Only the level edges facing the corridor get a rim. Where neighbouring segments differ
        // in height, the upright step between them has no line.
        rims.line({sx, top}, rimA, {sx + kSegmentWidth, top}, rimB);
        rims.line({sx, bottom}, rimA, {sx + kSegmentWidth, bottom}, rimB);
    }
    // The explicit order puts the rims on top of the rock. Leaving it to the end of the function
    // would reverse it, because C++ destroys locals in the opposite order to their declaration.
    blocks.flush();
    rims.flush();
}

// The early return on a blink hides flame, shield and drone along with the hull. With the timer at
// 0.95 s, 11.4 cuts to 11, odd, and the ship shows; at 1.0 s it is 12, even, and it doesn't.
void SideShooterMode::drawPlayer(sf::RenderTarget& target) const {
    // Invisible on every other twelfth of a second while invulnerable.
    if (invulnerable && (static_cast<int>(12.f * invulnerableTimer) & 1) == 0)
        return;
    const float r = playerRadius;

    sf::ConvexShape hull(3);
    // The points are offsets from playerPos, the same centre the enemies' touch test uses. The
    // nose reaches 3 px beyond playerRadius, so it can overlap an enemy slightly more than the
    // circle suggests.
    hull.setPoint(0, {r + 3.f, 0.f});
    hull.setPoint(1, {-r, -0.75f * r});
    hull.setPoint(2, {-r, 0.75f * r});
    hull.setPosition(playerPos);
    hull.setFillColor(arsenal.speedTime > 0.f ? sf::Color(255, 255, 160) : sf::Color(180, 230, 200));
    hull.setOutlineThickness(1.f);
    hull.setOutlineColor(sf::Color(80, 160, 120));
    target.draw(hull);

    sf::ConvexShape flame(3);
    flame.setPoint(0, {-r - 1.f, 0.f});
    // The two rear corners move between 4 and 8 px behind the tail. Their different rates, 30 and
    // 28 radians a second, keep them from moving in step, which makes the flame flicker unevenly.
    flame.setPoint(1, {-r - 6.f - 2.f * std::sin(30.f * clock), -2.5f});
    flame.setPoint(2, {-r - 6.f - 2.f * std::cos(28.f * clock), 2.5f});
    flame.setPosition(playerPos);
    flame.setFillColor(sf::Color(255, 140, 50, 220));
    target.draw(flame);

    if (arsenal.shieldTime > 0.f) {
        // The low fill alpha of 40 lets the ship show through, as the shield is drawn over it. A
        // positive outline grows outward, so the ring spans r + 5 to r + 6.5.
        sf::CircleShape shield = OrganicArt::centredCircle(playerPos, r + 5.f, sf::Color(160, 100, 255, 40));
        shield.setOutlineThickness(1.5f);
        shield.setOutlineColor(sf::Color(200, 160, 255, 200));
        target.draw(shield);
    }
    if (arsenal.droneTime > 0.f)
        target.draw(OrganicArt::centredCircle(ShipGuns::dronePosition(playerPos, arsenal), 3.f,
                                              sf::Color(255, 180, 255)));
}

// For drawing a single enemy without a batch at hand. draw() calls the other overload instead, so
// that all enemies share one batch.
void SideShooterMode::drawEnemy(const Enemy& enemy, sf::RenderTarget& target) const {
    DrawBatch batch(target);
    drawEnemy(enemy, batch);
}

// Parts are added back to front, so an eye comes last and lies on top. The figures face left, the
// way they fly: heads and eyes sit at negative x, tails and exhaust at positive x. All movement
// here comes from age and phaseOffset, so drawing changes no state.
void SideShooterMode::drawEnemy(const Enemy& enemy, DrawBatch& batch) const {
    const Figure fig{batch, enemy.pos};
    // Guards the four-entry colour tables against an index outside them.
    const int p = std::max(0, std::min(3, enemy.palette));
    const float age = enemy.age;
    const float ph = enemy.phaseOffset;
    // Runs between 0 and 1 about every 1.26 s; phaseOffset keeps enemies of one wave from pulsing
    // together.
    const float pulse = 0.5f + 0.5f * std::sin(5.f * age + ph);

    switch (enemy.kind) {
    case Kind::Weaver: {
        const sf::Color dark = kWeaverDark.c[p];
        // The variant changes the outline as well as the colour: palettes 0 to 3 give 20, 24, 28
        // and 20 segments.
        fig.blob({0.f, 0.f}, 4 * (5 + p % 3), 7.5f, 6.f, 80.f * age, 0.18f + 0.08f * pulse, kWeaverLight.c[p],
                 dark, lerpColor(dark, sf::Color(255, 255, 180), 0.35f));
        fig.eye({-1.5f, 0.f}, 2.2f, sf::Color(180, 255, 220));
        break;
    }
    case Kind::Dart: {
        const sf::Color light = kDartLight.c[p];
        const sf::Color dark = kDartDark.c[p];
        fig.poly({{-10.f, 0.f}, {7.f, -4.5f}, {4.f, 0.f}, {7.f, 4.5f}}, light, dark);
        const sf::Color fin = lerpColor(light, sf::Color(255, 200, 100), 0.4f);
        fig.poly({{1.f, -1.f}, {8.f, -7.f}, {5.f, -2.f}}, fin, dark);
        fig.poly({{1.f, 1.f}, {8.f, 7.f}, {5.f, 2.f}}, fin, dark);
        // The flame's length varies between 12 and 15 px from the centre with the pulse.
        const float tail = 12.f + 3.f * pulse;
        sf::VertexArray exhaust(sf::Triangles, 3);
        // Raw vertices go straight into the batch, so unlike the points of poly they need
        // enemy.pos added. The two far corners have alpha 0, which fades the flame out along its
        // length.
        exhaust[0] = sf::Vertex(enemy.pos + sf::Vector2f(7.f, 0.f), sf::Color(255, 220, 120, 200));
        exhaust[1] = sf::Vertex(enemy.pos + sf::Vector2f(tail, -2.5f), sf::Color(255, 80, 40, 0));
        exhaust[2] = sf::Vertex(enemy.pos + sf::Vector2f(tail, 2.5f), sf::Color(255, 80, 40, 0));
        batch.vertices(exhaust);
        fig.eye({-3.f, 0.f}, 1.8f, sf::Color(255, 180, 120));
        break;
    }
    case Kind::Chaser: {
        // The body tilts with its vertical speed. updateEnemies keeps that within 140 px/s either
        // way, so the tilt stays within 11.2 degrees; the feelers and the eye don't turn with it.
        fig.poly({{0.f, -8.f}, {8.f, 0.f}, {0.f, 8.f}, {-9.f, 0.f}}, sf::Color(255, 180, 70),
                 sf::Color(160, 60, 20), 0.08f * enemy.vel.y);
        // Added on one side and subtracted on the other, so the feelers open and close as mirror
        // images, their tips 3 to 9 px from the middle line.
        const float f = 3.f * std::sin(10.f * age + ph);
        const sf::Color feelerCentre(255, 140, 40, 200);
        const sf::Color feelerTips(200, 40, 20, 60);
        fig.poly({{-2.f, -2.f}, {-12.f, -6.f - f}, {-6.f, 0.f}}, feelerCentre, feelerTips);
        fig.poly({{-2.f, 2.f}, {-12.f, 6.f + f}, {-6.f, 0.f}}, feelerCentre, feelerTips);
        fig.eye({-2.f, -1.5f}, 1.6f, sf::Color(255, 220, 100));
        break;
    }
    case Kind::Turret: {
        // Points from the mount into the corridor: y grows downward, so +1 for a turret on the
        // ceiling and -1 for one on the floor. One set of offsets then serves both.
        const float d = enemy.ceilingMounted ? 1.f : -1.f;
        fig.blob({0.f, 2.f * d}, 24, 9.f, 5.f, 0.f, 0.12f, sf::Color(160, 150, 170), sf::Color(70, 60, 80),
                 sf::Color(110, 90, 70));
        fig.blob({0.f, 7.f * d}, 16, 5.5f, 5.f, 40.f * age, 0.1f, sf::Color(255, 90, 90),
                 sf::Color(120, 20, 40), sf::Color(255, 160, 80));
        sf::RectangleShape barrel({9.f, 3.f});
        // The origin at the middle of the short side makes the barrel turn about its rear end. It
        // stands square to the wall and doesn't follow the ship, although the shots are aimed at
        // it.
        barrel.setOrigin(0.f, 1.5f);
        barrel.setPosition(enemy.pos + sf::Vector2f(0.f, 7.f * d));
        barrel.setRotation(enemy.ceilingMounted ? 90.f : -90.f);
        barrel.setFillColor(sf::Color(90, 85, 100));
        batch.shape(barrel);
        break;
    }
    case Kind::Brute: {
        // The body only rocks, 8 degrees to each side, while the smaller core above it turns
        // steadily.
        fig.blob({0.f, 0.f}, 28, 14.f, 9.f, 8.f * std::sin(2.f * age), 0.14f, sf::Color(220, 140, 255),
                 sf::Color(80, 20, 140), sf::Color(255, 80, 180));
        fig.blob({-2.f, 0.f}, 12, 6.f, 4.f, 30.f * age, 0.2f + 0.1f * pulse, sf::Color(255, 240, 255),
                 sf::Color(180, 100, 255), sf::Color(255, 160, 220));
        const sf::Color hornCentre(200, 100, 255);
        const sf::Color hornTips(60, 10, 90);
        fig.poly({{4.f, -3.f}, {16.f, -11.f}, {10.f, -2.f}}, hornCentre, hornTips);
        fig.poly({{4.f, 3.f}, {16.f, 11.f}, {10.f, 2.f}}, hornCentre, hornTips);
        fig.eye({-6.f, -2.f}, 2.8f, sf::Color(255, 120, 255));
        fig.eye({-6.f, 2.f}, 2.8f, sf::Color(255, 120, 255));
        break;
    }
    case Kind::Jelly: {
        const sf::Color body = kJelly.c[p];
        // Width is multiplied by s and height divided by it, so the body squeezes without changing
        // its area: at s = 1.15 the radii are about 10.35 and 6.1.
        const float s = 1.f + 0.15f * std::sin(3.f * age + ph);
        fig.blob({0.f, 0.f}, 32, 9.f * s, 7.f / s, 0.f, 0.22f + 0.1f * pulse,
                 lerpColor(body, sf::Color::White, 0.45f), body, sf::Color(40, 60, 120, 180));
        const sf::Uint8 fade[4] = {180, 140, 100, 60};
        for (int k = 0; k < 4; ++k) {
            const float base = 2.2f * static_cast<float>(k) - 3.f;
            // Adding k sets each tentacle one radian ahead of its neighbour, so a ripple runs
            // across the four.
            const float sway = 3.f * std::sin(4.f * age + static_cast<float>(k) + ph);
            sf::VertexArray tentacle(sf::LineStrip, 4);
            for (int m = 0; m < 4; ++m) {
                const float mf = static_cast<float>(m);
                // The sway grows with m: the root at m = 0 stays fixed to the body and the tip
                // swings up to 3.6 px. Alpha falls from 180 to 60 on the way down.
                tentacle[static_cast<std::size_t>(m)] =
                    sf::Vertex(enemy.pos + sf::Vector2f(base + 0.4f * mf * sway, 5.f + 3.5f * mf),
                               withAlpha(body, fade[m]));
            }
            batch.vertices(tentacle);
        }
        fig.eye({-1.f, -1.f}, 2.f, sf::Color(200, 255, 255));
        break;
    }
    case Kind::Swimmer: {
        const sf::Color body = kSwimmer.c[p];
        // Both wing tips use this one span, 8.5 to 13.5 px, so the wings beat symmetrically.
        const float wing = 11.f + 2.5f * std::sin(3.5f * age + ph);
        fig.poly({{-8.f, 0.f}, {2.f, -wing}, {10.f, -2.f}, {10.f, 2.f}, {2.f, wing}},
                 lerpColor(body, sf::Color(230, 255, 240), 0.35f), sf::Color(20, 60, 70));
        fig.poly({{-4.f, 0.f}, {6.f, -2.f}, {6.f, 2.f}}, sf::Color(200, 255, 230, 180),
                 sf::Color(40, 100, 90, 80));
        fig.eye({-3.f, -1.5f}, 1.7f, sf::Color(180, 255, 220));
        break;
    }
    case Kind::Beetle: {
        const sf::Color shell = kBeetle.c[p];
        fig.blob({0.f, 0.f}, 16, 10.f, 7.f, 0.f, 0.06f, lerpColor(shell, sf::Color(255, 230, 160), 0.3f),
                 shell, sf::Color(60, 40, 20));
        const sf::Color groove(80, 50, 20, 160);
        for (int m = 0; m < 3; ++m) {
            const float mf = static_cast<float>(m);
            // Three grooves start at x -4, -0.5 and 3 and lean 1 px to the right going down; all
            // stay inside the 10 by 7 px shell.
            batch.line(enemy.pos + sf::Vector2f(3.5f * mf - 4.f, -5.f), groove,
                       enemy.pos + sf::Vector2f(3.5f * mf - 3.f, 5.f), groove);
        }
        const sf::Color jaw(20, 15, 10);
        const sf::Color jawTips(40, 30, 20);
        fig.poly({{-8.f, -2.f}, {-14.f, -5.f}, {-9.f, 0.f}}, jaw, jawTips);
        fig.poly({{-8.f, 2.f}, {-14.f, 5.f}, {-9.f, 0.f}}, jaw, jawTips);
        fig.eye({-4.f, -2.f}, 1.8f, sf::Color(255, 200, 80));
        fig.eye({-4.f, 2.f}, 1.8f, sf::Color(255, 200, 80));
        break;
    }
    case Kind::Spiker: {
        const sf::Color body = kSpiker.c[p];
        // Degrees. The phase term gives each Spiker its own starting angle, and body and spikes
        // share the result, so they turn as one.
        const float spin = 160.f * age + 40.f * ph;
        fig.blob({0.f, 0.f}, 12, 5.f, 5.f, spin, 0.15f, sf::Color(255, 230, 240), body,
                 sf::Color(80, 20, 60));
        const sf::Color spikeCentre = lerpColor(body, sf::Color(255, 255, 200), 0.4f);
        for (int m = 0; m < 5; ++m) {
            // u points outward and v is square to it, so each spike runs from the centre to an end
            // 5 px wide, 11 px out. The eye added afterwards covers the hub where all five meet.
            const sf::Vector2f u = unitAtDegrees(72.f * static_cast<float>(m) + spin);
            const sf::Vector2f v(-u.y, u.x);
            fig.poly({{0.f, 0.f}, u * 11.f + v * 2.5f, u * 11.f - v * 2.5f}, spikeCentre,
                     sf::Color(60, 10, 40, 200));
        }
        fig.eye({0.f, 0.f}, 2.4f, sf::Color(255, 180, 220));
        break;
    }
    }
}

void SideShooterMode::drawHud(sf::RenderTarget& target) const {
    std::ostringstream status;
    // wave counts from 0, so 1 is added for display. The cap keeps the text at 16/16 if wave moves
    // past the last one.
    status << "SIDE RUN  Wave " << std::min(wave + 1, kWaves) << "/" << kWaves << "  Lives " << lives
           << "  Score+" << score;
    VectorFont::draw(target, status.str(), MinigameFrame::kStatusPos, 10.f, sf::Color(220, 230, 245));
    const std::string powers = arsenal.hudLine();
    if (!powers.empty())
        VectorFont::draw(target, powers, {6.f, 16.f}, 9.f, sf::Color(180, 255, 200));

    const sf::Color hintColour(200, 210, 220);
    // Intro and Victory put their text in the middle of the field and leave out the small hint
    // line, which every other phase shows.
    switch (phase) {
    case Phase::Intro:
        VectorFont::drawCentered(target, "SIDE SHOOTER", 120.f, 18.f, sf::Color(255, 120, 140), kFieldW);
        VectorFont::drawCentered(
            target, Pad::labels("WASD move   Space/Enter fire   Esc bail", "Stick move   A/RT fire   B bail"),
            150.f, 11.f, hintColour, kFieldW);
        break;
    case Phase::Victory:
        VectorFont::drawCentered(target, "CORRIDOR CLEARED!", 130.f, 18.f, sf::Color(255, 220, 80), kFieldW);
        VectorFont::drawCentered(target, "Returning to space...", 160.f, 11.f, hintColour, kFieldW);
        break;
    default:
        VectorFont::draw(
            target, Pad::labels("WASD move  Space/Enter fire  Esc bail", "Stick move  A/RT fire  B bail"),
            MinigameFrame::kHintPos, 8.f, sf::Color(160, 180, 200));
        break;
    }
}
