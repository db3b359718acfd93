// Kart Cup's view: the ground stretched toward the horizon behind the
// player's kart with the track objects and rivals projected onto it, the
// minimap and the HUD. Drawing changes no race state.
#include "minigames/KartMode.h"

#include "actors/VectorMath.h"
#include "minigames/MinigameFrame.h"
#include "services/OrganicArt.h"
#include "services/PadInput.h"
#include "services/Playfield.h"
#include "services/VectorFont.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace {

// Depth is measured from the camera, which stands 26 units behind the player's kart. This limit
// keeps the division by depth in projectWorld away from zero and from points behind the camera.
const float kNearDepth = 6.f;      // units: nearer points are never drawn
// Ties objects and ground together: projectWorld puts depth d at 144 + 8400 / d, and the ground
// loop inverts that as d = 8400 / n. Both must use this one constant, or karts and coins would
// slide over the road.
const float kGroundScale = 8400.f; // screen rows below the horizon times the depth
// Used in both directions, like kGroundScale: objects multiply their lateral offset by 200 /
// depth, and ground samples multiply their pixel offset by depth / 200.
const float kSpriteScale = 200.f;  // screen px per unit of lateral offset at depth 1

// The ground: screen rows 146 to 360 each sample a band between y = row - 1
// and row, every second screen column from 0 to 640.
const int kGroundFirstRow = 146;
// Rows 146 to 360 inclusive, 360 - 146 + 1 = 215. Together with the first row this fixes the
// smallest sampled depth, since the last row has n = 215 and so lies about 39 units from the
// camera.
const int kGroundRows = 215;
// Columns 0, 2, 4 to 640, which is 640 / 2 + 1 = 321 samples.
const int kGroundColumns = 321;
const float kSkyBottom = 145.f; // the sky covers the row next to the horizon too
const sf::Color kFogColor(175, 205, 240);

const sf::Color kHudText(20, 30, 40);

// The sum is made in int and capped before narrowing: 230 + 40 gives 255, where byte arithmetic
// would wrap to 14 and turn a bright edge dark.
sf::Uint8 lighten(sf::Uint8 channel, int by) {
    return static_cast<sf::Uint8>(std::min(static_cast<int>(channel) + by, 255));
}

// A rectangle of size w x h centred at c, turned by rotation degrees.
sf::RectangleShape rectAt(sf::Vector2f c, float w, float h, float rotation, sf::Color fill) {
    // The origin moves to the middle before placing, so position and rotation both refer to the
    // centre c; with the default corner origin the bar would swing around its corner.
    sf::RectangleShape shape({w, h});
    shape.setOrigin(w / 2.f, h / 2.f);
    shape.setPosition(c);
    shape.setRotation(rotation);
    shape.setFillColor(fill);
    return shape;
}

// A polygon of points (each times scale) around c.
template <std::size_t N>
sf::ConvexShape polygonAt(sf::Vector2f c, const std::array<sf::Vector2f, N>& points, float scale) {
    // The local origin stays at (0, 0), so c is the pivot as well: a later setRotation turns the
    // polygon about c, not about the middle of its points. N comes from the array, so point count
    // and table cannot disagree.
    sf::ConvexShape shape(N);
    for (std::size_t i = 0; i < N; ++i)
        shape.setPoint(i, points[i] * scale);
    shape.setPosition(c);
    return shape;
}

// Points in all these tables are fractions of the sprite size, y downward, listed in order around
// the outline. The first entry names its type because a bare brace pair there would be taken as
// the initializer of the array's inner storage.
const std::array<sf::Vector2f, 6> kBodyPoints = {sf::Vector2f(-0.58f, 0.1f),
                                                 {-0.4f, -0.15f},
                                                 {0.4f, -0.15f},
                                                 {0.58f, 0.1f},
                                                 {0.5f, 0.55f},
                                                 {-0.5f, 0.55f}};
const std::array<sf::Vector2f, 3> kExhaustPoints = {
    sf::Vector2f(-0.15f, 0.55f), {0.15f, 0.55f}, {0.f, 0.95f}};
const std::array<sf::Vector2f, 4> kPeelPoints = {
    sf::Vector2f(-0.35f, 0.f), {0.f, -0.45f}, {0.35f, 0.f}, {0.f, 0.25f}};
const std::array<sf::Vector2f, 6> kBoltPoints = {sf::Vector2f(-0.1f, -0.45f),
                                                 {0.2f, -0.45f},
                                                 {0.f, -0.05f},
                                                 {0.25f, -0.05f},
                                                 {-0.15f, 0.45f},
                                                 {-0.05f, 0.05f}};
const std::array<sf::Vector2f, 3> kHopPoints = {sf::Vector2f(0.f, -0.45f), {0.3f, 0.35f}, {-0.2f, 0.2f}};

} // namespace

// Painted back to front: the view first, then the particles over it, then minimap and HUD, which
// no effect can cover. Without an active run the target is left untouched.
void KartMode::draw(sf::RenderTarget& target) const {
    if (!active)
        return;
    drawMode7(target);
    particles.draw(target, 0.f);
    drawMinimap(target);
    drawHud(target);
}

// Turns the world offset into depth along the heading and lateral distance across it, then divides
// both by perspective. A point 200 units ahead and 40 to the right gets scale 1, sx 360 and, with
// the horizon at 144, sy 186. The caller supplies the heading's cosine and sine, so one pair
// serves a whole frame.
bool KartMode::projectWorld(sf::Vector2f point, float camX, float camY, float cosH, float sinH, float horizon,
                            float& sx, float& sy, float& scale) const {
    const sf::Vector2f d(point.x - camX, point.y - camY);
    const float depth = d.x * cosH + d.y * sinH;
    const float lateral = d.y * cosH - d.x * sinH; // positive to the driver's right
    // Written as a negated comparison so that a NaN depth is rejected too. The three outputs are
    // not written on this path, so a caller may use them only after a true result.
    if (!(depth >= kNearDepth))
        return false;
    scale = kSpriteScale / depth;
    sx = 320.f + lateral * scale;
    sy = horizon + kGroundScale / depth;
    // The margins beyond the 640 pixel width let a sprite whose centre is just off screen still
    // show its edge. With the horizon at 144, sy <= 400 needs a depth of at least 8400 / 256,
    // about 32.8 units, so in practice this cuts near objects off before kNearDepth does.
    return horizon - 4.f <= sy && sy <= 400.f && -60.f <= sx && sx <= 700.f;
}

// Paints sky, hills, ground, coins, boxes, thrown items, rivals, the player's kart and the flash
// in that order, each over the last. Only the rivals are sorted by depth; the other objects are
// layered by kind and by their order in the list.
void KartMode::drawMode7(sf::RenderTarget& target) const {
    if (playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= karts.size())
        return;
    const Kart& player = karts[static_cast<std::size_t>(playerIndex)];
    const sf::Vector2f f = headingVector(player.heading);
    // The player's kart is at depth 26 from here. All projections below share this camera and
    // heading, so objects and ground agree within the frame.
    const sf::Vector2f cam = player.pos - kCameraBack * f;
    const float cosH = f.x;
    const float sinH = f.y;

    // Sky.
    const bool flash = flashTimer > 0.f;
    // While flashTimer runs, the sky itself turns pale yellow at full strength; the translucent
    // wash at the end of this function is what fades.
    const sf::Color skyTop = flash ? sf::Color(255, 255, 220) : sf::Color(50, 140, 220);
    const sf::Color skyBottom = flash ? sf::Color(255, 255, 180) : sf::Color(180, 220, 255);
    sf::VertexArray sky(sf::TriangleStrip, 4);
    sky[0] = sf::Vertex({0.f, 0.f}, skyTop);
    sky[1] = sf::Vertex({kFieldW, 0.f}, skyTop);
    sky[2] = sf::Vertex({0.f, kSkyBottom}, skyBottom);
    sky[3] = sf::Vertex({kFieldW, kSkyBottom}, skyBottom);
    target.draw(sky);

    // Hills scrolling with the kart's world x; the ground covers their feet.
    for (int i = 0; i < 8; ++i) {
        sf::CircleShape hill(36.f + 5.f * static_cast<float>(i), 30);
        hill.setFillColor({50, 120, 70, 100});
        // The position is the circle's upper left corner, so the hills peak at y 118 and show 27
        // pixels above the ground's edge at 145. The shift is slight: crossing a 1200 unit wide
        // track moves them 18 pixels. fmod keeps the sign of its first argument, so hill 0 can
        // start left of -40.
        hill.setPosition(std::fmod(88.f * static_cast<float>(i) - 0.015f * player.pos.x, 720.f) - 40.f,
                         118.f);
        target.draw(hill);
    }

    // Ground: every row sampled from the ground image (grass pattern beyond
    // the grid), fogged toward the horizon, into one picture of 321 x 215
    // samples. Drawn smoothed over x = -1 to 641, each sample lands on its
    // even screen column and the odd columns between blend their two
    // neighbours, as a strip through the samples would.
    groundRows.resize(static_cast<std::size_t>(kGroundColumns * kGroundRows * 4));
    const sf::Uint8* image = groundImage.getPixelsPtr();
    const int imageW = static_cast<int>(groundImage.getSize().x);
    // Limits reads to cells that both the grid and the image have. With no pixels both limits are
    // 0, and every sample falls through to the grass pattern instead of reading a null pointer.
    const int readW = image ? std::min(gridWidth, imageW) : 0;
    const int readH = image ? std::min(gridHeight, static_cast<int>(groundImage.getSize().y)) : 0;
    // The heading turned a quarter towards +y, which is the driver's right because y grows
    // downward. projectWorld's lateral is the offset measured along this same vector.
    const sf::Vector2f right(-sinH, cosH);
    for (int row = 0; row < kGroundRows; ++row) {
        const int j = kGroundFirstRow + row;
        // Starts at 1 for row 146, so the division below never meets zero. That row samples 8400
        // units away, the next one 4200, and the last (n = 215) about 39.
        const int n = (j - 1) - static_cast<int>(kHorizon);
        const float dist = kGroundScale / static_cast<float>(n);
        // Squaring makes the fog thin out quickly towards the viewer: about 0.54 at n = 1, 0.14 at
        // n = 108 and practically none at the bottom row.
        const float near = 1.f - static_cast<float>(n) / 216.f;
        const float fog = near * near * 0.55f;
        const float keep = 1.f - fog;
        const float fogR = static_cast<float>(kFogColor.r) * fog;
        const float fogG = static_cast<float>(kFogColor.g) * fog;
        const float fogB = static_cast<float>(kFogColor.b) * fog;
        const sf::Vector2f ahead = cam + dist * f;
        sf::Uint8* out = groundRows.data() + static_cast<std::size_t>(row * kGroundColumns * 4);
        for (int col = 0; col < kGroundColumns; ++col) {
            // The inverse of projectWorld's sx for screen column 2 * col. Column 160 is screen x
            // 320 and gives 0, straight ahead; column 0 at distance 200 gives 320 units to the
            // left.
            const float lateral = static_cast<float>(2 * col - 320) * dist / kSpriteScale;
            const sf::Vector2f w = ahead + lateral * right;
            // Floor, not a cast: a cast would round -0.5 up to 0 and repeat the first cell just
            // outside the grid's left and upper edges.
            const float fx = std::floor(w.x / cellSize);
            const float fy = std::floor(w.y / cellSize);
            int r;
            int g;
            int b;
            // The bounds are checked on the floats before they become an index, so large or
            // negative coordinates never reach the pixel array.
            if (fx >= 0.f && fy >= 0.f && fx < static_cast<float>(readW) && fy < static_cast<float>(readH)) {
                // The row stride is the image's own width, not readW, which may be smaller. The
                // factor 4 steps over RGBA pixels.
                const std::size_t at = (static_cast<std::size_t>(fy) * static_cast<std::size_t>(imageW) +
                                        static_cast<std::size_t>(fx)) *
                                       4;
                r = image[at];
                g = image[at + 1];
                b = image[at + 2];
            } else {
                const int cx = static_cast<int>(fx);
                const int cy = static_cast<int>(fy);
                // The mask keeps v within 0 to 31 for negative cells as well. Cell (-1, 0) gives
                // -13 & 31 = 19, hence the colour (41, 99, 38). The pattern depends only on the
                // cell, so the outer grass stays fixed to the world while the kart moves.
                const int v = ((13 * cx) ^ (7 * cy)) & 31;
                r = 22 + v;
                g = 90 + v / 2;
                b = 32 + v / 3;
            }
            // keep and fog add up to 1, so the blend stays between the two colours and fits a byte
            // without clamping.
            out[0] = static_cast<sf::Uint8>(static_cast<float>(r) * keep + fogR);
            out[1] = static_cast<sf::Uint8>(static_cast<float>(g) * keep + fogG);
            out[2] = static_cast<sf::Uint8>(static_cast<float>(b) * keep + fogB);
            out[3] = 255;
            out += 4;
        }
    }
    const sf::Vector2u rowsSize(kGroundColumns, kGroundRows);
    // Created once and then reused, since creating a texture every frame would be costly. If
    // creation fails the size still differs, so the ground is skipped this frame and creation is
    // tried again at the next draw.
    if (groundRowsTexture.getSize() != rowsSize && groundRowsTexture.create(rowsSize.x, rowsSize.y))
        groundRowsTexture.setSmooth(true);
    if (groundRowsTexture.getSize() == rowsSize) {
        // update reads a full texture's worth of bytes from the pointer, so it may run only once
        // the size check has shown that texture and groundRows match.
        groundRowsTexture.update(groundRows.data());
        const float top = static_cast<float>(kGroundFirstRow - 1);
        const float w = static_cast<float>(kGroundColumns);
        const float h = static_cast<float>(kGroundRows);
        sf::VertexArray ground(sf::TriangleStrip, 4);
        // From -1 to 641 is 642 pixels for 321 samples, 2 pixels each, so the centre of sample i
        // falls on x = 2i. A quad from 0 to 640 would shift the road against the objects projected
        // onto it.
        ground[0] = sf::Vertex({-1.f, top}, {0.f, 0.f});
        ground[1] = sf::Vertex({kFieldW + 1.f, top}, {w, 0.f});
        ground[2] = sf::Vertex({-1.f, kFieldH}, {0.f, h});
        ground[3] = sf::Vertex({kFieldW + 1.f, kFieldH}, {w, h});
        target.draw(ground, sf::RenderStates(&groundRowsTexture));
    }

    float sx = 0.f;
    float sy = 0.f;
    float scale = 0.f;

    // Coins, spinning about their upright axis.
    for (const TrackCoin& coin : trackCoins) {
        if (!coin.active || !projectWorld(coin.pos, cam.x, cam.y, cosH, sinH, kHorizon, sx, sy, scale))
            continue;
        // The clamp keeps distant coins visible and near ones small: the radius is 5 at depth 200,
        // stays at 9 from depth 111 inward and at 2 from depth 500 outward.
        const float r = std::clamp(5.f * scale, 2.f, 9.f);
        sf::CircleShape shape = OrganicArt::centredCircle({sx, sy - 0.3f * r}, r, sf::Color(255, 210, 50));
        // The width swings between 55 and 100 percent, so a coin turned edge-on never vanishes.
        // The absolute value makes front and back look alike.
        shape.setScale(std::fabs(std::cos(coin.phase)) * 0.45f + 0.55f, 1.f);
        shape.setOutlineThickness(1.f);
        shape.setOutlineColor({160, 110, 20});
        target.draw(shape);
    }

    // Item boxes; a taken one stays in grey until the boxes come back.
    for (const ItemBox& box : itemBoxes) {
        if (!projectWorld(box.pos, cam.x, cam.y, cosH, sinH, kHorizon, sx, sy, scale))
            continue;
        const float b = std::clamp(10.f * scale, 4.f, 18.f);
        const float bob = box.active ? std::sin(box.phase) * b * 0.08f : 0.f;
        const float side = 1.15f * b;
        sf::RectangleShape shape({side, side});
        // The origin is the middle of the bottom edge, so the box stands on its projected ground
        // point at every size.
        shape.setOrigin(side / 2.f, side);
        shape.setPosition(sx, sy - bob);
        shape.setOutlineThickness(1.5f);
        shape.setFillColor(box.active ? sf::Color(255, 200, 40) : sf::Color(120, 120, 130));
        shape.setOutlineColor(box.active ? sf::Color(180, 120, 20) : sf::Color(70, 70, 80));
        target.draw(shape);
        if (box.active)
            VectorFont::draw(target, "?", {sx - 0.2f * b, sy - 0.95f * b - bob}, std::max(0.7f * b, 8.f),
                             {40, 30, 10});
    }

    for (const WorldItem& item : worldItems) {
        if (!item.active || !projectWorld(item.pos, cam.x, cam.y, cosH, sinH, kHorizon, sx, sy, scale))
            continue;
        const float k = std::clamp(8.f * scale, 3.f, 16.f);
        drawWorldItemSprite(target, item, {sx, sy - 0.3f * k}, k);
    }

    // Rival karts, farthest first.
    struct DrawKart {
        int kartIndex = 0;
        float depth = 0.f;
    };
    std::array<DrawKart, kKartCount> rivals{};
    std::size_t rivalCount = 0;
    // The player is left out because that kart is drawn separately below. The second loop
    // condition protects the fixed array should the list ever hold more karts than expected.
    for (std::size_t i = 0; i < karts.size() && rivalCount < rivals.size(); ++i) {
        if (static_cast<int>(i) == playerIndex)
            continue;
        const sf::Vector2f d = karts[i].pos - cam;
        const float depth = d.x * cosH + d.y * sinH;
        if (depth >= kNearDepth)
            rivals[rivalCount++] = DrawKart{static_cast<int>(i), depth};
    }
    // Sorts only the filled front of the array; the rest are default entries. Farther karts are
    // painted first so nearer ones cover them, and equal depths keep kart order, so two level
    // karts do not flicker.
    std::stable_sort(rivals.begin(), rivals.begin() + static_cast<std::ptrdiff_t>(rivalCount),
                     [](const DrawKart& a, const DrawKart& b) { return a.depth > b.depth; });
    for (std::size_t i = 0; i < rivalCount; ++i) {
        const Kart& rival = karts[static_cast<std::size_t>(rivals[i].kartIndex)];
        if (!projectWorld(rival.pos, cam.x, cam.y, cosH, sinH, kHorizon, sx, sy, scale))
            continue;
        const float size = std::clamp(16.f * scale, 5.f, 36.f);
        // Reduces the heading difference to -180 to 180 degrees, since headings of one direction
        // can differ by whole turns. Headings 0.1 and 6.2 radians give -349.5, which becomes 10.5,
        // a slight turn to the right.
        float rel = std::fmod((rival.heading - player.heading) * 180.f / kPi, 360.f);
        if (rel > 180.f)
            rel -= 360.f;
        if (rel < -180.f)
            rel += 360.f;
        drawKartSprite(target, rival, {sx, sy - 0.2f * size}, size, rel);
    }

    // The player's kart is not projected: its depth of 26 would put it at y 467, below the visible
    // field. It stands at a fixed point instead, and a spin-out shows as a sway of up to 25 pixels
    // to either side.
    const float playerX = kPlayerScreenX + (player.spinning ? 25.f * std::sin(20.f * player.animTime) : 0.f);
    drawKartSprite(target, player, {playerX, kPlayerScreenY}, 28.f, 0.f);

    if (flash) {
        sf::RectangleShape wash({kFieldW, kFieldH});
        // Opacity falls with the remaining time, 60 at half a second left. The clamp comes before
        // the cast because a timer above about 2.1 s would exceed a byte.
        wash.setFillColor(
            {255, 255, 220, static_cast<sf::Uint8>(std::clamp(120.f * flashTimer, 0.f, 255.f))});
        target.draw(wash);
    }
}

// Every part is placed relative to p and scaled by s, so the hop, the shrinking and the tilt each
// need to be applied only once. Parts overlap in drawing order: wheels, body, edge and light bars,
// head, flame.
void KartMode::drawKartSprite(sf::RenderTarget& target, const Kart& kart, sf::Vector2f screen, float size,
                              float relHeadingDeg) const {
    float s = size;
    // The two shrink factors multiply: a kart both slowed and flattened is drawn at about 19
    // percent of its size.
    if (kart.stormTimer > 0.f)
        s *= 0.55f;
    if (kart.squashTimer > 0.f)
        s *= 0.35f;
    const sf::Uint8 alpha = kart.recoverTimer > 0.f ? 170 : 255;

    sf::Color body = kart.color;
    // Later choices win: the aura's cycling colour replaces the spin-out orange, which replaces
    // the kart's own colour. The sine keeps each channel within 105 to 255, so the casts cannot
    // wrap.
    if (kart.spinning)
        body = {255, 170, 70};
    if (kart.auraTimer > 0.f) {
        const float t = kart.animTime;
        body = sf::Color(static_cast<sf::Uint8>(180.f + 75.f * std::sin(10.f * t)),
                         static_cast<sf::Uint8>(180.f + 75.f * std::sin(10.f * t + 2.f)),
                         static_cast<sf::Uint8>(180.f + 75.f * std::sin(10.f * t + 4.f)));
    }
    // Set after the colour choices, because each of those assignments brings its own full opacity.
    body.a = alpha;

    sf::Vector2f p = screen;
    p.y -= 0.55f * s * kart.hopHeight;

    // The picture leans by a quarter of the relative heading and stops at 10 degrees, so a rival
    // seen sideways or from the front is still drawn as a rear view.
    float tilt = 0.25f * std::clamp(relHeadingDeg, -40.f, 40.f);
    if (kart.drifting)
        tilt += relHeadingDeg > 0.f ? 8.f : -8.f;
    const float tr = tilt * kPi / 180.f;
    const float ct = std::cos(tr);
    const float st = std::sin(tr);
    // The offset (u, v) turned by the tilt about p.
    const auto turned = [&](float u, float v) { return p + sf::Vector2f(u * ct - v * st, u * st + v * ct); };

    // Wheels with their spokes.
    const float spin = (0.08f * kart.speed + 4.f) * kart.animTime;
    // Both wheels' spokes are collected here and drawn in one call after the loop, on top of the
    // wheels but below the body.
    sf::VertexArray spokes(sf::Lines);
    for (const float side : {-0.5f, 0.5f}) {
        const sf::Vector2f c = turned(side * s, 0.42f * s);
        sf::CircleShape wheel = OrganicArt::centredCircle(c, 0.3f * s, sf::Color(22, 22, 28, alpha));
        wheel.setScale(0.55f, 1.f);
        wheel.setOutlineThickness(std::max(1.f, 0.04f * s));
        wheel.setOutlineColor({10, 10, 14, alpha});
        target.draw(wheel);
        for (int i = 0; i < 3; ++i) {
            const float a = static_cast<float>(i) * kPi / 3.f + spin;
            spokes.append(sf::Vertex(c, {90, 90, 100, alpha}));
            // The offsets 0.12 and 0.22 follow the wheel's 0.55 horizontal squash, so the spoke
            // ends trace the same narrow ellipse.
            spokes.append(sf::Vertex(c + sf::Vector2f(0.12f * s * std::cos(a), 0.22f * s * std::sin(a)),
                                     {60, 60, 70, alpha}));
        }
    }
    target.draw(spokes);

    sf::ConvexShape shell = polygonAt(p, kBodyPoints, s);
    shell.setRotation(tilt);
    shell.setFillColor(body);
    shell.setOutlineThickness(std::max(1.f, 0.05f * s));
    shell.setOutlineColor({20, 20, 30, alpha});
    target.draw(shell);

    target.draw(rectAt(turned(0.f, -0.05f * s), 0.9f * s, 0.1f * s, tilt,
                       {lighten(body.r, 40), lighten(body.g, 40), lighten(body.b, 40), alpha}));
    // The bar is bright red below the speed threshold and dark above it. It depends on speed
    // alone, so a kart at rest shows it bright as well.
    target.draw(rectAt(turned(0.f, 0.35f * s), s, 0.12f * s, tilt,
                       kart.speed < 40.5f ? sf::Color(255, 40, 40, alpha) : sf::Color(180, 30, 30, alpha)));

    sf::CircleShape head =
        OrganicArt::centredCircle(turned(0.f, -0.35f * s), 0.18f * s, sf::Color(255, 220, 180, alpha));
    head.setOutlineThickness(1.f);
    head.setOutlineColor({30, 30, 40, alpha});
    target.draw(head);

    if (kart.boostTimer > 0.f || kart.auraTimer > 0.f) {
        sf::ConvexShape flame = polygonAt(p, kExhaustPoints, s);
        flame.setRotation(tilt);
        flame.setFillColor({255, 160, 40, 200});
        target.draw(flame);
    }
}

// Shared by the HUD slot and the items on the track, so a change here alters both. Size is the
// unit for all offsets, not the exact width: a shell's radius is 0.42 of it. None draws nothing.
void KartMode::drawItemIcon(sf::RenderTarget& target, KartItem item, sf::Vector2f centre, float size) const {
    const float s = size;
    switch (item) {
    case KartItem::Peel: {
        sf::ConvexShape shape = polygonAt(centre, kPeelPoints, s);
        shape.setFillColor({255, 220, 60});
        shape.setOutlineThickness(1.f);
        shape.setOutlineColor({180, 140, 20});
        target.draw(shape);
        break;
    }
    case KartItem::Bounce:
    case KartItem::Seeker: {
        const bool bounce = item == KartItem::Bounce;
        sf::CircleShape shape = OrganicArt::centredCircle(
            centre, 0.42f * s, bounce ? sf::Color(60, 200, 80) : sf::Color(230, 50, 50));
        shape.setOutlineThickness(1.5f);
        shape.setOutlineColor(bounce ? sf::Color(20, 100, 40) : sf::Color(120, 20, 20));
        target.draw(shape);
        break;
    }
    case KartItem::Boost: {
        target.draw(
            OrganicArt::centredCircle(centre + sf::Vector2f(0.f, -0.1f * s), 0.4f * s, {240, 60, 60}));
        // The stem's top touches c + (0, -0.05 s).
        target.draw(OrganicArt::centredCircle(centre + sf::Vector2f(0.f, -0.05f * s + 0.2f * s), 0.2f * s,
                                              {245, 230, 200}));
        break;
    }
    case KartItem::Aura: {
        // A circle shape with 5 points is a regular pentagon; its origin must be set to the radius
        // to centre it.
        sf::CircleShape shape(0.4f * s, 5);
        shape.setOrigin(0.4f * s, 0.4f * s);
        shape.setPosition(centre);
        shape.setFillColor({255, 230, 60});
        shape.setOutlineThickness(1.f);
        shape.setOutlineColor({255, 160, 40});
        target.draw(shape);
        break;
    }
    case KartItem::Storm: {
        sf::ConvexShape shape = polygonAt(centre, kBoltPoints, s);
        shape.setFillColor({255, 255, 80});
        target.draw(shape);
        break;
    }
    case KartItem::Hop: {
        sf::ConvexShape shape = polygonAt(centre, kHopPoints, s);
        shape.setFillColor({255, 200, 120});
        target.draw(shape);
        break;
    }
    case KartItem::Coin: {
        sf::CircleShape shape = OrganicArt::centredCircle(centre, 0.38f * s, sf::Color(255, 210, 50));
        shape.setOutlineThickness(1.5f);
        shape.setOutlineColor({180, 130, 20});
        target.draw(shape);
        break;
    }
    case KartItem::None:
    default:
        break;
    }
}

void KartMode::drawWorldItemSprite(sf::RenderTarget& target, const WorldItem& item, sf::Vector2f centre,
                                   float size) const {
    drawItemIcon(target, item.item, centre, size);
}

void KartMode::drawMinimap(sf::RenderTarget& target) const {
    const sf::Vector2f corner(554.f, 8.f);
    const float side = 78.f;
    sf::RectangleShape panel({side, side});
    panel.setPosition(corner);
    panel.setFillColor({12, 28, 18, 190});
    panel.setOutlineThickness(1.f);
    panel.setOutlineColor({200, 220, 255, 180});
    target.draw(panel);

    // Pixels per world unit, taken from the current grid so the whole track fits the panel: 78 /
    // (400 * 3) = 0.065, which maps world (600, 600) to screen (593, 47). The grid size and cell
    // size must not be zero.
    const float kx = side / (static_cast<float>(gridWidth) * cellSize);
    const float ky = side / (static_cast<float>(gridHeight) * cellSize);
    const auto mapPoint = [&](sf::Vector2f world) {
        return corner + sf::Vector2f(kx * world.x, ky * world.y);
    };

    if (waypoints.size() >= 2) {
        // One vertex more than there are waypoints: the last repeats the first and closes the
        // loop, so 48 waypoints need 49 vertices.
        sf::VertexArray track(sf::LineStrip, waypoints.size() + 1);
        for (std::size_t i = 0; i < waypoints.size(); ++i)
            track[i] = sf::Vertex(mapPoint(waypoints[i]), {90, 90, 100});
        track[waypoints.size()] = sf::Vertex(mapPoint(waypoints[0]), {90, 90, 100});
        target.draw(track);
    }

    for (const ItemBox& box : itemBoxes) {
        // Taken boxes vanish from the map, although the main view keeps showing them in grey.
        if (!box.active)
            continue;
        sf::RectangleShape dot({3.f, 3.f});
        dot.setPosition(mapPoint(box.pos) - sf::Vector2f(1.5f, 1.5f));
        dot.setFillColor({255, 200, 40});
        target.draw(dot);
    }

    // Drawn in list order, so where dots overlap the later kart lies on top. The dot keeps the
    // kart's own colour even during a spin-out or aura.
    for (std::size_t i = 0; i < karts.size(); ++i) {
        sf::CircleShape dot = OrganicArt::centredCircle(
            mapPoint(karts[i].pos), static_cast<int>(i) == playerIndex ? 2.6f : 2.f, karts[i].color);
        dot.setOutlineThickness(0.8f);
        dot.setOutlineColor({10, 10, 15});
        target.draw(dot);
    }
}

void KartMode::drawHud(sf::RenderTarget& target) const {
    if (playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= karts.size())
        return;
    const Kart& k = karts[static_cast<std::size_t>(playerIndex)];

    std::ostringstream status;
    // laps counts completed crossings, so the current lap is one more. After the third crossing
    // that would read 4, and the cap holds it at 3/3.
    status << "KART CUP  Lap " << std::min(k.laps + 1, kLapsToFinish) << "/" << kLapsToFinish << "  Place "
           << k.place << "/" << kKartCount << "  Coins " << k.coins << "  Lives " << lives << "  Score+"
           << score;
    VectorFont::draw(target, status.str(), MinigameFrame::kStatusPos, 9.f, kHudText);

    sf::RectangleShape slot({36.f, 36.f});
    slot.setPosition(12.f, 22.f);
    slot.setFillColor({20, 24, 40, 210});
    slot.setOutlineThickness(2.f);
    slot.setOutlineColor({255, 220, 60});
    target.draw(slot);
    // The length 8 is repeated in the index arithmetic below, so adding an item to the roulette
    // means changing both.
    static const std::array<KartItem, 8> cycle = {KartItem::Peel,  KartItem::Bounce, KartItem::Seeker,
                                                  KartItem::Boost, KartItem::Aura,   KartItem::Storm,
                                                  KartItem::Hop,   KartItem::Coin};
    if (k.rouletteActive) {
        const int phase = static_cast<int>(k.roulettePhase);
        // The phase grows by 14 per second, so the slot shows 14 icons a second and repeats after
        // about 0.57 s. Adding 8 before the second modulo keeps the index valid for a negative
        // phase: -1 becomes 7.
        drawItemIcon(target, cycle[static_cast<std::size_t>(((phase % 8) + 8) % 8)], {30.f, 40.f}, 14.f);
    } else if (k.item != KartItem::None) {
        drawItemIcon(target, k.item, {30.f, 40.f}, 14.f);
        VectorFont::draw(target, itemName(k.item), {12.f, 60.f}, 8.f, {40, 40, 50});
    }

    switch (state) {
    case RaceState::Countdown: {
        // Rounding up shows 3 for the whole first second. From 1 s down to just above 0.2 s it
        // shows 1, and then GO! appears while the countdown is still running.
        const int n = std::max(static_cast<int>(std::ceil(countdown)), 1);
        const std::string text = countdown <= 0.2f ? std::string("GO!") : std::to_string(n);
        VectorFont::drawCentered(target, text, 140.f, 28.f, {255, 240, 80}, kFieldW);
        sf::RectangleShape meter({120.f, 8.f});
        meter.setPosition(260.f, 180.f);
        meter.setFillColor({20, 24, 36});
        target.draw(meter);
        const float charge = k.startCharge;
        // At 100 pixels per unit the bar fills the 120 pixel meter at a charge of 1.2. The charge
        // can reach 1.4, so the clamp stops the bar from running past the meter.
        sf::RectangleShape bar({100.f * std::clamp(charge, 0.f, 1.2f), 8.f});
        bar.setPosition(260.f, 180.f);
        if (charge <= 0.55f)
            bar.setFillColor({255, 200, 80});
        else if (charge < 1.05f)
            bar.setFillColor({80, 255, 120});
        else
            bar.setFillColor({255, 60, 60});
        target.draw(bar);
        VectorFont::drawCentered(target, "HOLD W TO REV", 192.f, 10.f, {30, 40, 50}, kFieldW);
        break;
    }
    case RaceState::Racing:
        // A spin-out takes precedence over the recovery text, and the control hints appear only
        // when neither applies.
        if (k.spinning) {
            VectorFont::drawCentered(target, "SPINOUT!", 100.f, 16.f, {255, 160, 60}, kFieldW);
        } else if (k.recoverTimer > 0.f) {
            VectorFont::drawCentered(target, "RECOVERING...", 100.f, 14.f, {200, 200, 220}, kFieldW);
        } else {
            VectorFont::draw(
                target,
                Pad::labels("A/D steer  W gas  S brake/drop  Shift hop/slide  Space item  Esc bail",
                            "Stick steer  A/RT gas  B brake  LB hop  X/RB item  Start bail"),
                MinigameFrame::kHintPos, 8.f, kHudText);
        }
        break;
    case RaceState::Result:
        if (k.place == 1) {
            VectorFont::drawCentered(target, "YOU WIN!", 120.f, 22.f, {255, 220, 60}, kFieldW);
        } else {
            VectorFont::drawCentered(target, "RACE LOST", 120.f, 20.f, {255, 100, 100}, kFieldW);
            std::ostringstream lost;
            // Shows lives minus one, so 3 lives read as 2 attempts left; the maximum prevents a
            // negative number. The escapes are the UTF-8 bytes of a dash, and the space after them
            // ends the last escape.
            lost << "Place " << k.place << " \xE2\x80\x94 attempts left " << std::max(lives - 1, 0);
            VectorFont::drawCentered(target, lost.str(), 150.f, 12.f, {40, 40, 50}, kFieldW);
        }
        break;
    }
}
