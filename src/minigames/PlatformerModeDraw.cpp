// Platform Leap's drawing: the parallax background, the tiles and the castle,
// scenery, traps, pickups, mobs, shots, the missile rain, the crash effects,
// the runner and the HUD. Drawing only reads the mode and draws no random
// numbers. The sky, the motes, the hills and the tiles go out as a few
// vertex arrays each, built from the same triangles the single shapes
// would make.
#include "minigames/PlatformerMode.h"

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

using TileId = PlatformerMode::TileId;

const int kCirclePoints = 30;
const float kTileDrawn = 15.5f; // px of a tile's 16 that are drawn; the rest is a seam
const float kCullMargin = 40.f; // px beyond the screen edges where a pickup or shot is still drawn

// Clamped before the cast, because converting a float outside 0 to 255 to a Uint8 is undefined. A
// mote alpha of 300 ends as 255, and a fraction is cut off.
sf::Color withAlpha(sf::Color c, float a) {
    c.a = static_cast<sf::Uint8>(std::max(0.f, std::min(255.f, a)));
    return c;
}

// The points are offsets from at and must run in order round a convex outline, since SFML fills a
// ConvexShape as a triangle fan.
sf::ConvexShape polygon(std::initializer_list<sf::Vector2f> points, sf::Vector2f at, sf::Color fill) {
    sf::ConvexShape shape(points.size());
    std::size_t i = 0;
    for (const sf::Vector2f& p : points)
        shape.setPoint(i++, p);
    shape.setPosition(at);
    shape.setFillColor(fill);
    return shape;
}

sf::RectangleShape rectAt(sf::Vector2f topLeft, sf::Vector2f size, sf::Color fill) {
    sf::RectangleShape r(size);
    r.setPosition(topLeft);
    r.setFillColor(fill);
    return r;
}

// Takes the shape by value and hands the copy back, so it can wrap a temporary inside a draw call.
// SFML grows a positive outline outwards: a 15.5 px block with a 0.5 px outline covers 16.5 px and
// fills the seam to its neighbours.
template <class S> S outlined(S shape, float thickness, sf::Color color) {
    shape.setOutlineThickness(thickness);
    shape.setOutlineColor(color);
    return shape;
}

// Remainder of v divided by m, in [0, m).
float wrapInto(float v, float m) {
    // fmod keeps the sign of v, so -10 against 640 gives -10 and needs one m added to become 630.
    float r = std::fmod(v, m);
    if (r < 0.f)
        r += m;
    // A tiny negative remainder plus m can round to exactly m, which would break the half-open
    // range.
    if (r >= m)
        r -= m;
    return r;
}

bool onScreen(float screenX) {
    return screenX >= -kCullMargin && screenX <= kFieldW + kCullMargin;
}

// One row of hills. factor is the share of the camera's movement the row follows, base the radius
// before the per-hill variation and y0 the height the circles hang from; first colours the outer
// circle, second the inner one.
struct HillLayer {
    int count;
    float spacing, factor, base, y0;
    sf::Color first, second;
};

// Kept back to front, because the rows are painted in this order. The factor rises with nearness:
// 100 px of camera travel shifts the rows by 12, 28 and 48 px.
const HillLayer kHills[3] = {
    {7, 166.23376f, 0.12f, 70.f, 280.8f, {70, 100, 160, 70}, {50, 70, 130, 110}},
    {6, 193.93938f, 0.28f, 58.f, 302.4f, {70, 160, 100, 90}, {40, 120, 80, 130}},
    {5, 232.72728f, 0.48f, 46.f, 324.f, {90, 190, 100, 100}, {50, 150, 70, 150}},
};

// One mob where its pos says (already in screen x).
void appendMob(DrawBatch& batch, const PlatformerMode::Mob& mob) {
    // pos is at the mob's feet, and the body centre lies 6 px higher. The hit tests in the hazards
    // code use the same lift, so a change here must be made there too.
    const sf::Vector2f b(mob.pos.x, mob.pos.y - 6.f);
    // origin is the point of the box that lands on at. Kind 3 uses its bottom centre and so stands
    // on the feet, while the other boxes are centred on the body.
    const auto box = [&](sf::Vector2f size, sf::Vector2f origin, sf::Vector2f at, sf::Color c) {
        sf::RectangleShape r(size);
        r.setOrigin(origin);
        r.setPosition(at);
        r.setFillColor(c);
        batch.shape(r);
    };
    // The kind only selects a look here; a kind without a case of its own gets the default round
    // body with an eye.
    switch (mob.kind) {
    case 1:
    case 2:
        batch.shape(OrganicArt::centredCircle(b, 4.5f, sf::Color(240, 200, 120)));
        break;
    case 3:
        box({9.f, 12.f}, {4.5f, 12.f}, mob.pos, sf::Color(200, 80, 120));
        break;
    case 7:
        batch.shape(OrganicArt::centredCircle(b, 5.f, sf::Color(255, 220, 50)));
        break;
    case 9:
        box({11.f, 7.f}, {5.5f, 3.5f}, b, sf::Color(160, 160, 170));
        break;
    case 12:
        box({9.f, 14.f}, {4.5f, 7.f}, b, sf::Color(30, 50, 140));
        break;
    default: {
        batch.shape(OrganicArt::centredCircle(b, 4.f, sf::Color(180, 120, 220)));
        sf::CircleShape eye(1.f, kCirclePoints);
        // A CircleShape is placed by the top-left of its bounding box, so this eye of radius 1 is
        // centred 0.5 px left of the body centre.
        eye.setPosition(b.x - 1.5f, b.y - 1.f);
        eye.setFillColor(sf::Color::White);
        batch.shape(eye);
        break;
    }
    }
}

} // namespace

// The call order is the layering: whatever is drawn later covers what came before. World x becomes
// screen x by subtracting cameraX, and the lists keep their world positions because only copies
// are shifted.
void PlatformerMode::draw(sf::RenderTarget& target) const {
    if (!active)
        return;
    drawWorld(target);
    drawTraps(target);

    // Pickups and shots far off the screen are skipped: they would draw no pixel.
    for (const PlatPickup& p : pickups) {
        const float sx = p.pos.x - cameraX;
        if (!p.alive || !onScreen(sx))
            continue;
        // The bob of 2 px exists only in the drawn copy; collecting tests the unshifted p.pos.
        // spin grows by 5 radians a second in updatePickups, so one bob takes about 1.26 seconds.
        const PowerPickup shown{p.type, {sx, p.pos.y + 2.f * std::sin(p.spin)}, p.spin, 12.f, true};
        shown.draw(target);
    }
    {
        // The batch is confined to this block so that it ends before the shots draw straight to
        // the target.
        DrawBatch batch(target);
        for (const Mob& m : mobs) {
            if (!m.alive)
                continue;
            // appendMob expects screen x, hence the shifted copy; the mob itself must stay in
            // world coordinates for the next update.
            Mob shown = m;
            shown.pos.x -= cameraX;
            appendMob(batch, shown);
        }
    }
    for (const Bullet& b : bullets) {
        if (!b.alive || !onScreen(b.pos.x - cameraX))
            continue;
        Bullet shown = b;
        shown.pos.x -= cameraX;
        shown.draw(target);
    }
    {
        DrawBatch batch(target);
        for (const RainMissile& m : missiles) {
            if (!m.alive)
                continue;
            const sf::Vector2f at(m.pos.x - cameraX, m.pos.y);
            // In flight the trail is a vertical line from just above the screen to the missile,
            // whatever its slant. After the hit, the ring shows m.radius, the value updateMissiles
            // grows and uses for its kill range.
            if (!m.exploded) {
                batch.line({at.x, -4.f}, sf::Color(80, 60, 40), at, sf::Color(255, 120, 60));
                batch.shape(OrganicArt::centredCircle(at, 2.f, sf::Color(255, 220, 140)));
            } else {
                batch.shape(outlined(OrganicArt::centredCircle(at, m.radius, sf::Color(255, 180, 60, 70)),
                                     2.f, sf::Color(255, 240, 120, 200)));
            }
        }
    }
    drawCrashFx(target);
    particles.draw(target, cameraX);
    drawPlayer(target);
    // The second decor pass comes after the runner, so foreground plants cover him; the first pass
    // in drawWorld lies behind the tiles.
    drawDecor(target, true);
    drawHud(target);
}

void PlatformerMode::drawWorld(sf::RenderTarget& target) const {
    drawBackground(target);
    drawDecor(target, false);
    {
        // Tiles of the visible columns, one more on the left and two on the right.
        DrawBatch quads(target);
        sf::VertexArray mortar(sf::Lines);
        // The clamps keep the loop inside the grid at both ends of the level. With cameraX at 100
        // and 16 px tiles, 100 / 16 cuts to 6 and the loop starts at column 5. endCol is
        // exclusive, so its + 2 draws one column past the one at the right edge.
        const int firstCol = std::max(0, static_cast<int>(cameraX / kTile) - 1);
        const int endCol = std::min(gridWidth, static_cast<int>((cameraX + kFieldW) / kTile) + 2);
        const sf::Vector2f cell(kTileDrawn, kTileDrawn);
        for (int r = 0; r < gridHeight; ++r) {
            for (int c = firstCol; c < endCol; ++c) {
                const sf::Vector2f at(kTile * static_cast<float>(c) - cameraX, kTile * static_cast<float>(r));
                switch (tileAt(c, r)) {
                case TileId::Ground:
                    quads.gradientQuad(at, cell, {230, 190, 100}, {220, 175, 90}, {160, 110, 50},
                                       {150, 100, 45});
                    break;
                case TileId::Platform:
                    quads.gradientQuad(at, cell, {230, 110, 40}, {210, 90, 30}, {140, 50, 15}, {120, 40, 10});
                    break;
                case TileId::Block:
                    quads.shape(
                        outlined(rectAt(at, cell, sf::Color(40, 180, 60)), 0.5f, sf::Color(20, 100, 30)));
                    break;
                case TileId::Castle: {
                    quads.gradientQuad(at, cell, {130, 125, 140}, {110, 105, 120}, {70, 68, 80},
                                       {85, 80, 95});
                    // The mortar lines of one tile lie on its own face only, so
                    // they can all go after the faces.
                    const sf::Color h(50, 48, 55, 160);
                    const sf::Color v(50, 48, 55, 120);
                    mortar.append({{at.x + 0.5f, at.y + 8.f}, h});
                    mortar.append({{at.x + 15.f, at.y + 8.f}, h});
                    mortar.append({{at.x + 8.f, at.y + 0.5f}, v});
                    mortar.append({{at.x + 8.f, at.y + 15.f}, v});
                    break;
                }
                default:
                    break;
                }
            }
        }
        // The faces must be out before the mortar is drawn, otherwise they would cover the lines
        // collected for them.
        quads.flush();
        if (mortar.getVertexCount() > 0)
            target.draw(mortar);
    }
    // The door, windows and flags go on after the tiles because they are painted over the castle's
    // brickwork.
    drawCastle(target);
}

void PlatformerMode::drawBackground(sf::RenderTarget& target) const {
    // The castle and the decor use the same sum as their clock, so twinkle, flags and sway run on
    // one time base.
    const float t = playTime + phaseTimer;
    DrawBatch batch(target);

    const sf::Color band1(70, 120, 210);
    const sf::Color band2(140, 190, 245);
    // The sky is opaque: it goes out unblended and hides whatever was there.
    batch.opaqueGradientQuad({0.f, 0.f}, {kFieldW, 162.f}, {28, 36, 92}, {40, 50, 120}, band1, band1);
    // Neighbouring bands share their edge colour, and 162 + 97.2 is where the next one starts at
    // 259.2, so the sky shows no step. Move one edge and the adjoining band must follow.
    batch.opaqueGradientQuad({0.f, 162.f}, {kFieldW, 97.2f}, band1, band1, band2, band2);
    batch.opaqueGradientQuad({0.f, 259.2f}, {kFieldW, kFieldH - 259.2f}, band2, band2, {255, 200, 140},
                             {255, 190, 120});

    // The sun follows only a twentieth of the camera: 1000 px of running moves it 50 px left. It
    // is not wrapped, so its 38 px glow has left the screen for good once cameraX passes about
    // 10744.
    const sf::Vector2f sun(499.2f - 0.05f * cameraX, 79.2f);
    batch.shape(OrganicArt::centredCircle(sun, 38.f, sf::Color(255, 240, 180, 60)));
    batch.shape(OrganicArt::centredCircle(sun, 18.f, sf::Color(255, 250, 210, 160)));

    for (const Mote& m : motes) {
        // Wrapping at the field width lets a fixed set of motes fill the sky for a level of
        // whatever length.
        const float px = wrapInto(m.pos.x - cameraX * m.parallax, kFieldW);
        // The glow swings between 0.35 and 1, so a mote dims but does not go out. It drives both
        // the alpha and the size below.
        const float g = 0.35f + 0.65f * (0.5f + 0.5f * std::sin(t * m.twinkleSpeed + m.phase));
        // A mote with parallax 0.6 at full glow gets 200 * 1 * 1 + 40 = 240. Larger sums can pass
        // 255 and rely on the clamp in withAlpha.
        const int a = static_cast<int>(200.f * g * (m.parallax + 0.4f)) + 40;
        batch.shape(OrganicArt::centredCircle({px, m.pos.y}, (0.7f + 0.3f * g) * m.size,
                                              withAlpha({255, 255, 240}, static_cast<float>(a))));
        // Only the faster motes sparkle, and only near the top of their twinkle; the cross has
        // half the mote's alpha.
        if (m.parallax > 0.3f && g > 0.7f) {
            const sf::Color c = withAlpha(sf::Color::White, static_cast<float>(a / 2));
            const float half = 1.8f * m.size;
            batch.line({px - half, m.pos.y}, c, {px + half, m.pos.y}, c);
            batch.line({px, m.pos.y - half}, c, {px, m.pos.y + half}, c);
        }
    }

    // Hills, back to front; each circle is placed by its top-left corner.
    for (const HillLayer& layer : kHills) {
        for (int i = 0; i < layer.count; ++i) {
            const float fi = static_cast<float>(i);
            // The 37 px per hill add to the spacing, so the hills of the first row start about 203
            // px apart before wrapping.
            const float m = layer.spacing * fi - layer.factor * cameraX + 37.f * fi;
            // The radius cycles through 0.7, 0.85 and 1 times base; for the first row that is 49,
            // 59.5 and 70 px.
            const float r = layer.base * (0.7f + 0.15f * static_cast<float>(i % 3));
            const float x = wrapInto(m, 2.f * r + kFieldW);
            sf::CircleShape outer(r, kCirclePoints);
            outer.setPosition(x - r, layer.y0 - 0.35f * r);
            outer.setFillColor(layer.first);
            batch.shape(outer);
            sf::CircleShape inner(0.72f * r, kCirclePoints);
            // This puts the inner circle's centre 0.1 r left of and 0.08 r above the outer one's.
            // With a radius of 0.72 r it stays wholly inside, leaving a rim of the first colour.
            inner.setPosition(x - r + 0.18f * r, layer.y0 - 0.15f * r);
            inner.setFillColor(layer.second);
            batch.shape(inner);
        }
    }
}

void PlatformerMode::drawCastle(sf::RenderTarget& target) const {
    // A castle column below 1 means there is no castle to draw, so column 0 cannot hold one.
    if (castleCol < 1)
        return;
    const float sx = kTile * static_cast<float>(castleCol) - cameraX;
    // The top of the third row from the bottom is the base line; all heights below are measured
    // upwards from it.
    const float gy = kTile * static_cast<float>(gridHeight - 3);
    // The drawing counts the castle as 192 px wide, twelve tiles, and skips it when that span plus
    // 40 px lies off either side.
    if (sx > 680.f || sx + 192.f < -40.f)
        return;
    const float t = playTime + phaseTimer;
    const sf::Color doorColor(20, 18, 28, 220);
    DrawBatch batch(target);

    // The gateway from the ground in front of the castle, then the door.
    batch.shape(rectAt({sx + 17.f, gy - 31.f}, {64.f, 31.f}, doorColor));
    // The gateway ends at 81, where the door begins. The door is centred on 96, the middle of the
    // 192 px, and the circle of radius 15 matches its 30 px width to give it a round top 45 px
    // above the base line.
    batch.shape(rectAt({sx + 81.f, gy - 31.f}, {30.f, 31.f}, doorColor));
    batch.shape(OrganicArt::centredCircle({sx + 96.f, gy - 30.f}, 15.f, doorColor));

    // Five bars at 84, 89.5, 95, 100.5 and 106 stay within the door's span of 81 to 111.
    for (int i = 0; i < 5; ++i)
        batch.shape(rectAt({sx + 84.f + 5.5f * static_cast<float>(i), gy - 29.6f}, {1.5f, 27.2f},
                           sf::Color(40, 40, 50, 180)));

    const sf::Vector2f windows[4] = {{sx + 56.f, gy - 67.2f},
                                     {sx + 115.2f, gy - 67.2f},
                                     {sx + 21.6f, gy - 104.f},
                                     {sx + 149.6f, gy - 104.f}};
    for (const sf::Vector2f& w : windows) {
        batch.shape(outlined(rectAt(w, {5.f, 7.f}, sf::Color(30, 40, 70)), 0.7f, sf::Color(180, 160, 90)));
        batch.shape(rectAt({w.x + 1.f, w.y + 3.f}, {3.f, 3.f}, sf::Color(255, 200, 80, 90)));
    }

    const float poles[2] = {sx + 19.2f, sx + 163.2f};
    const sf::Color flagColors[2] = {{200, 40, 50}, {240, 200, 50}};
    for (int i = 0; i < 2; ++i) {
        const float px = poles[i];
        batch.shape(rectAt({px, gy - 163.2f}, {1.5f, 25.6f}, sf::Color(60, 50, 40)));
        // The length swings from 9 to 15 px. The pole's x feeds the phase, and 144 px between the
        // poles makes 7.2 radians, so the two flags do not wave in step.
        const float flutter = 12.f + 3.f * std::sin(0.05f * px + 5.f * t);
        batch.shape(
            polygon({{0.f, 0.f}, {flutter, 3.f}, {0.f, 8.f}}, {px + 1.5f, gy - 163.2f}, flagColors[i]));
    }

    // The roofs sit 72 px either side of the middle and come after the poles, so they hide the
    // stretch of pole behind them.
    for (const float rx : {sx + 24.f, sx + 168.f})
        batch.shape(
            outlined(polygon({{0.f, -8.f}, {-9.f, 0.f}, {9.f, 0.f}}, {rx, gy - 144.f}, sf::Color(90, 40, 45)),
                     0.6f, sf::Color(50, 20, 25)));
}

// Called twice a frame, once for each value of foreground, and each call skips the other half of
// the list. Near pieces are larger, more opaque and sway further: at scale 1 the sway is 2.2 px
// against 1.2 px.
void PlatformerMode::drawDecor(sf::RenderTarget& target, bool foreground) const {
    const float t = playTime + phaseTimer;
    const float k = foreground ? 2.2f : 1.2f;
    const float A = foreground ? 230.f : 160.f;
    DrawBatch batch(target);
    for (const Decor& d : decor) {
        if (d.foreground != foreground)
            continue;
        const float screenX = d.pos.x - cameraX;
        if (screenX < -40.f || screenX > 680.f)
            continue;
        // phase sets each piece's place in the sway, so pieces with different phases do not move
        // together.
        const float swing = std::sin(2.2f * t + d.phase) * k * d.scale;
        const float s = d.scale * (foreground ? 1.15f : 0.9f);
        // The base takes only 15 percent of the swing; the tips below add a larger share, which
        // makes plants bend rather than slide.
        const float x = screenX + 0.15f * swing;
        const float y = d.pos.y;
        switch (d.kind) {
        case 0: {
            const auto puff = [&](float r, sf::Vector2f topLeft, sf::Color c) {
                sf::CircleShape circle(r, kCirclePoints);
                circle.setPosition(topLeft);
                circle.setFillColor(withAlpha(c, A));
                batch.shape(circle);
            };
            puff(6.f * s, {x - 6.f * s, y - 12.f * s}, {30, 120, 50});
            // Only the middle puff takes the full swing on top, so the bush changes shape while
            // its two sides stay nearly still.
            puff(5.f * s, {x - s + swing, y - 14.f * s}, {50, 150, 70});
            puff(4.5f * s, {x + 4.f * s, y - 11.f * s}, {40, 140, 60});
            break;
        }
        case 1:
            for (int i = 0; i < 4; ++i) {
                // The four blades stand at -3.3, -1.1, 1.1 and 3.3 times s from the centre. Their
                // tips lean left and right by turns, and each blade is s px taller than the one
                // before, from 5 s to 8 s.
                const float bx = x + (static_cast<float>(i) - 1.5f) * 2.2f * s;
                const float tipX = bx + 0.4f * swing + ((i & 1) ? 1.f : -1.f);
                batch.line({bx, y}, withAlpha({40, 140, 60}, A),
                           {tipX, y - (5.f + static_cast<float>(i)) * s}, withAlpha({80, 200, 90}, A));
            }
            break;
        case 2:
            batch.shape(
                outlined(polygon({{-5.f * s, 0.f}, {-2.f * s, -6.f * s}, {4.f * s, -4.f * s}, {6.f * s, 0.f}},
                                 {x, y}, withAlpha({110, 105, 100}, A)),
                         0.6f, withAlpha({70, 65, 60}, A)));
            break;
        case 3:
            batch.shape(
                outlined(polygon({{0.f, -10.f * s}, {-3.5f * s, 0.f}, {3.5f * s, 0.f}}, {x + 0.1f * swing, y},
                                 withAlpha({140, 220, 255}, static_cast<float>(static_cast<int>(0.7f * A)))),
                         0.5f, withAlpha({220, 250, 255}, A)));
            break;
        default: {
            // The stem ends at the same point the head is centred on, so the two stay joined
            // however far it sways.
            const sf::Vector2f top(x + swing, y - 14.f * s);
            batch.line({x, y}, withAlpha({60, 100, 50}, A), top, withAlpha({90, 160, 70}, A));
            batch.shape(OrganicArt::centredCircle(top, 1.6f * s, withAlpha({180, 80, 90}, A)));
            break;
        }
        }
    }
}

void PlatformerMode::drawTraps(sf::RenderTarget& target) const {
    DrawBatch batch(target);
    for (const Trap& trap : traps) {
        if (!trap.alive)
            continue;
        const float sx = trap.pos.x - cameraX;
        if (sx < -30.f || sx > 670.f)
            continue;
        if (trap.kind == 1) {
            // One spike for every whole 6 px, with two as the least. A 32 px row gets 5 spikes,
            // each centred in a slot of 6.4 px, which is just their width: they stand at -12.8,
            // -6.4, 0, 6.4 and 12.8 from the middle.
            const int n = std::max(2, static_cast<int>(trap.width / 6.f));
            for (int i = 0; i < n; ++i) {
                const float at = sx - 0.5f * trap.width +
                                 (static_cast<float>(i) + 0.5f) * trap.width / static_cast<float>(n);
                batch.shape(outlined(polygon({{0.f, -9.f}, {-3.2f, 0.f}, {3.2f, 0.f}}, {at, trap.pos.y},
                                             sf::Color(190, 195, 205)),
                                     0.5f, sf::Color(80, 80, 90)));
            }
            continue;
        }
        // The centre lies one radius above pos.y, so the mine rests on that height. updateTraps
        // hits it with a 14 by 12 px box standing on the same line.
        const sf::Vector2f c(sx, trap.pos.y - 5.5f);
        batch.shape(
            outlined(OrganicArt::centredCircle(c, 5.5f, sf::Color(50, 55, 60)), 1.f, sf::Color(20, 20, 25)));
        for (int i = 0; i < 6; ++i) {
            // 1.0471976 is a sixth of a full turn, which spaces the six prongs evenly. The timer,
            // advanced in updateTraps, turns them by 0.4 radians a second, a full turn in nearly
            // 16 seconds.
            const float a = 0.4f * trap.timer + static_cast<float>(i) * 1.0471976f;
            const sf::Vector2f dir(std::cos(a), std::sin(a));
            batch.line(c + dir * 4.f, sf::Color(30, 30, 35), c + dir * 8.f, sf::Color(90, 90, 100));
        }
        // The light pulses about once a second: b runs from 0 to 1, the radius from 1.8 to 2.4 px
        // and the green from 40 to 120.
        const float b = 0.5f + 0.5f * std::sin(6.f * trap.timer);
        batch.shape(OrganicArt::centredCircle(
            c, 1.8f + 0.6f * b, sf::Color(255, static_cast<sf::Uint8>(40 + static_cast<int>(80.f * b)), 40)));
    }
}

// Takes a mob whose x is already a screen position and opens a batch for it alone; draw() shares
// one batch among all mobs by calling appendMob directly.
void PlatformerMode::drawMob(const Mob& mob, sf::RenderTarget& target) {
    DrawBatch batch(target);
    appendMob(batch, mob);
}

void PlatformerMode::drawCrashFx(sf::RenderTarget& target) const {
    DrawBatch batch(target);
    for (const CrashSpark& s : crashSparks) {
        // A spark without a maximum life would divide by zero, so it counts as burnt out and is
        // drawn fully transparent.
        const float f = s.maxLife > 0.f ? std::max(0.f, std::min(1.f, s.life / s.maxLife)) : 0.f;
        batch.shape(
            OrganicArt::centredCircle({s.pos.x - cameraX, s.pos.y}, (0.6f + 0.4f * f) * s.size,
                                      withAlpha(s.color, static_cast<float>(static_cast<int>(220.f * f)))));
    }
    // The blast ring lasts 0.55 seconds from the crash, growing from 8 to 42 px while it fades.
    // Halfway, at 0.275 seconds, the radius is 25 px and the fill alpha 90.
    if (crashed && crashTimer < 0.55f) {
        const float q = std::max(0.f, crashTimer / 0.55f);
        const float fade = 1.f - q;
        const float R = 8.f + 34.f * q;
        const sf::Vector2f at(playerPos.x - cameraX, playerPos.y - 4.f);
        batch.shape(
            outlined(OrganicArt::centredCircle(at, R, withAlpha({255, 160, 40}, std::floor(180.f * fade))),
                     2.f, withAlpha({255, 240, 140}, std::floor(220.f * fade))));
        batch.shape(
            OrganicArt::centredCircle(at, 0.45f * R, withAlpha({255, 255, 200}, std::floor(200.f * fade))));
    }
}

void PlatformerMode::drawPlayer(sf::RenderTarget& target) const {
    // The runner is hidden in every even twelfth of a second left on the timer: at 1.0 the product
    // is 12 and he is hidden, at 0.95 it is 11 and he shows.
    if (phase == Phase::Play && invulnerable && (static_cast<int>(12.f * invulnerableTimer) & 1) == 0)
        return; // the blink's dark half: nothing, shield included

    const float X = playerPos.x - cameraX + 3.f * crashShake * std::sin(55.f * phaseTimer);
    const float Y = playerPos.y;
    // Each sideways offset below is multiplied by this sign, so one set of numbers draws both
    // directions. A new part needs it too.
    const float f = facingRight ? 1.f : -1.f;
    // The progress from wreck, 0, to finished runner, 1. Hull height, limbs and head are all
    // derived from it.
    const float k = transformProgress;
    DrawBatch batch(target);

    // Before the crash there is only the ship, nose down with its flame above. The flame's two
    // tips flicker at different rates, 40 and 37, so they do not move together. The return keeps
    // the runner's parts out of the picture.
    if (phase == Phase::Intro && !crashed) {
        const sf::Vector2f at(X, Y - 6.f);
        batch.shape(outlined(polygon({{0.f, 11.f}, {-7.f, -7.f}, {7.f, -7.f}}, at, sf::Color(200, 240, 220)),
                             1.f, sf::Color(80, 160, 120)));
        batch.shape(polygon({{0.f, -7.f},
                             {-4.f, -17.f - 3.f * std::sin(40.f * phaseTimer)},
                             {4.f, -17.f - 3.f * std::cos(37.f * phaseTimer)}},
                            at, sf::Color(255, 140, 40, 220)));
        return;
    }

    // The hull, and the hip it carries.
    const float hullHeight = (0.8f * k + 0.2f) * (ducking ? 5.f : 8.f);
    float yh = Y - hullHeight;
    const float hullSpan = ducking ? 3.5f : 5.f;
    const float hullLift = ducking ? 3.3f : 4.95f;
    // Taken before the stride lifts yh, so the hull, head and shield stay level while only the
    // hips bob.
    const sf::Vector2f H(X + f, yh - hullLift);
    // The ship has landed by this point, so a short crashTimer means fresh wreckage, shown in
    // burnt colours for 0.8 seconds.
    const bool wreck = phase == Phase::Intro && crashTimer < 0.8f;
    batch.shape(outlined(polygon({{8.f * f, 0.f}, {-5.f * f, -hullSpan}, {-5.f * f, hullSpan}}, H,
                                 wreck ? sf::Color(90, 70, 60) : sf::Color(200, 240, 220)),
                         1.f, wreck ? sf::Color(40, 30, 25) : sf::Color(80, 160, 120)));

    if (k > 0.05f) {
        const sf::Color C =
            withAlpha({35, 35, 45}, static_cast<float>(static_cast<int>(255.f * std::min(1.2f * k, 1.f))));
        // The limbs grow in turn. L brings the legs to full length by k = 0.55, while G starts the
        // arms and head at 0.45 and ends at 1. At k = 0.5 the legs are at 0.91 and the arms at
        // 0.09.
        const float L = std::min(k / 0.55f, 1.f);
        const float G = std::max(0.f, std::min(1.f, (k - 0.45f) / 0.55f));

        // w is the stride from -1 to 1. It stays 0 in the air, at 12 px a second or slower and
        // outside play, which leaves the legs together.
        float w = 0.f;
        if (onGround && std::fabs(playerVel.x) > 12.f && phase == Phase::Play) {
            w = std::sin(runPhase);
            // y grows downwards, so this raises the hips, by up to 0.8 px when the legs pass each
            // other and not at all at full stride.
            yh -= 0.8f * std::fabs(std::cos(runPhase));
        }

        if (G > 0.05f) {
            // The head grows with G but jumps to full size once k passes 0.7, where G is only
            // about 0.45.
            const float e = std::max(G, k > 0.7f ? 1.f : 0.f);
            const sf::Color headColor = withAlpha(C, static_cast<float>(static_cast<int>(255.f * e)));
            const sf::Vector2f head(H.x + 5.5f * f, H.y - hullLift);
            batch.shape(OrganicArt::centredCircle(head, 2.4f * e, headColor));
            batch.thickLine(head, {head.x + 2.5f * e * f, head.y + 0.5f}, headColor, 1.2f);
        }

        const sf::Vector2f P(X, yh);
        const float d = 4.5f * w * f;
        // Only one knee lifts at a time, that of the trailing leg. Facing right with w = 1, the
        // first foot is 4.5 px ahead and the second 4.5 px behind, and u1 = 3 raises K2.
        const float u1 = 3.f * std::max(w, 0.f);
        const float u2 = 3.f * std::max(-w, 0.f);
        // Measured from the bobbing hip down to the ground, so at L = 1 both feet land on Y
        // whatever the bob.
        const float D = Y - yh;
        const sf::Vector2f K1(X + 0.45f * d * L, yh + (0.45f * hullHeight - u2) * L);
        const sf::Vector2f F1(X + d * L, yh + D * L);
        const sf::Vector2f K2(X - 0.45f * d * L, yh + (0.45f * hullHeight - u1) * L);
        const sf::Vector2f F2(X - d * L, yh + D * L);
        batch.thickLine(P, K1, C, 1.8f);
        batch.thickLine(K1, F1, C, 1.8f);
        batch.thickLine(P, K2, C, 1.7f);
        batch.thickLine(K2, F2, C, 1.7f);
        // The feet wait until the legs are nearly full length, at k of about 0.47, since they
        // would stick out from short stumps.
        if (L > 0.85f) {
            batch.thickLine(F1, {F1.x + 3.f * f, F1.y}, C, 1.6f);
            batch.thickLine(F2, {F2.x + 3.f * f, F2.y}, C, 1.6f);
        }

        if (G > 0.05f) {
            const sf::Vector2f S(H.x - 1.5f * f, H.y - 1.f);
            // This arm swings against the first leg: with w = 1 that leg is forward and the hand 3
            // px behind the shoulder. The other arm below has the opposite sign on w and reaches 5
            // px forward.
            const sf::Vector2f E(S.x + (2.f - 5.f * w) * f * G, S.y + (2.f * std::fabs(w) + 3.f) * G);
            const sf::Vector2f elbow((S.x + E.x) / 2.f, (S.y + E.y) / 2.f - 1.5f * G);
            batch.thickLine(S, elbow, C, 1.6f);
            batch.thickLine(elbow, E, C, 1.6f);
            // The other arm is a single thin line at 45 percent of the alpha, so it reads as the
            // one on the far side.
            const sf::Color far =
                withAlpha(C, static_cast<float>(static_cast<int>(0.45f * static_cast<float>(C.a))));
            batch.thickLine({S.x - f, S.y + 0.5f},
                            {S.x + (1.f + 4.f * w) * f * G, S.y + (1.5f * std::fabs(w) + 3.5f) * G}, far,
                            1.3f);
        }
    }

    if (arsenal.shieldTime > 0.f && phase == Phase::Play)
        batch.shape(outlined(OrganicArt::centredCircle(H, 12.f, sf::Color(180, 120, 255, 50)), 1.5f,
                             sf::Color(200, 160, 255, 180)));
}

void PlatformerMode::drawHud(sf::RenderTarget& target) const {
    std::ostringstream status;
    status << "WORLD RUN  Lives " << lives << "  Score+" << score;
    VectorFont::draw(target, status.str(), MinigameFrame::kStatusPos, 10.f, sf::Color(20, 30, 50));

    const std::string powers = arsenal.hudLine();
    if (!powers.empty())
        VectorFont::draw(target, powers, {6.f, 16.f}, 9.f, sf::Color(40, 40, 20));

    // The warning blinks in quarter seconds from 22 to 25 seconds, then stays on. The 25 is also
    // the start time in updateMissiles, so both must change together.
    if (phase == Phase::Play && playTime >= 22.f) {
        const sf::Color warning(180, 30, 30);
        if (playTime >= 25.f)
            VectorFont::drawCentered(target, "MISSILE RAIN", 34.f, 12.f, warning, kFieldW);
        else if ((static_cast<int>(4.f * playTime) & 1) == 0)
            VectorFont::drawCentered(target, "MISSILES INCOMING", 34.f, 12.f, warning, kFieldW);
    }

    const sf::Color ink(30, 30, 40);
    switch (phase) {
    case Phase::Intro: {
        // Tested in the order the intro runs: the fall, then the transformation, then ready once
        // its progress reaches 1.
        const char* text = !crashed ? "INCOMING..." : transformProgress < 1.f ? "TRANSFORMING..." : "READY";
        VectorFont::drawCentered(target, text, 50.f, 14.f, ink, kFieldW);
        break;
    }
    case Phase::Victory:
        VectorFont::drawCentered(target, "ZONE CLEAR!", 80.f, 18.f, sf::Color(255, 220, 60), kFieldW);
        VectorFont::drawCentered(target, "Returning to space...", 110.f, 11.f, ink, kFieldW);
        break;
    case Phase::Play:
        VectorFont::draw(target,
                         Pad::labels("A left  S duck  D right  Space jump/double  Enter fire  Esc bail",
                                     "Stick move  A jump/double  X/RB fire  B bail"),
                         MinigameFrame::kHintPos, 8.f, sf::Color(20, 30, 50));
        break;
    }
}
