// Moon Drop's drawing, back to front: the sky (carried on to the bottom edge,
// so that no pixel of an older frame shows in a deep valley), the haze, the
// stars, the sun, the wind streaks, the dust, the ground and its rim, the
// surface rocks, the landing base, the falling rocks, the shots, the ship,
// the particles and the HUD. It only reads the mode and draws no random
// numbers. The shapes go out through one DrawBatch as the same triangles the
// single shapes would make, so a frame costs a few draw calls.
#include "minigames/LunaLanderMode.h"

#include "actors/VectorMath.h"
#include "minigames/MinigameFrame.h"
#include "services/DrawBatch.h"
#include "services/OrganicArt.h"
#include "services/PadInput.h"
#include "services/Playfield.h"
#include "services/VectorFont.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Planet = LunaLanderMode::Planet;

// Full alpha, so withAlpha(kWhite, 80) sets the pulse light's faint edge and toward can use it as
// a target for lightening a colour.
const sf::Color kWhite(255, 255, 255);

// Replaces the alpha rather than scaling it. The clamp comes before the narrowing cast, since 256
// cast straight to Uint8 would wrap to 0 and make the shape vanish instead of staying opaque.
sf::Color withAlpha(sf::Color c, int alpha) {
    c.a = static_cast<sf::Uint8>(std::min(std::max(alpha, 0), 255));
    return c;
}

// Each of red, green and blue moved the share t of the way from a to b, cut
// toward zero; the alpha is a's.
sf::Color toward(sf::Color a, sf::Color b, float t) {
    // The difference is taken in float because it may be negative. From 100 to 255 with t = 0.25
    // gives 138.75, stored as 138. t must lie in 0..1, or the result can leave the byte range;
    // callers pass constants or a clamped share.
    const auto channel = [t](sf::Uint8 from, sf::Uint8 to) {
        const float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
        return static_cast<sf::Uint8>(static_cast<int>(v));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), a.a};
}

float clamp01(float v) {
    return std::min(std::max(v, 0.f), 1.f);
}

// A gradient blob (OrganicArt::drawGradBlob) into the batch.
void blob(DrawBatch& batch, sf::Vector2f centre, float rx, float ry, int segments, sf::Color core,
          sf::Color edgeA, sf::Color edgeB, float rotationDeg, float wobble) {
    batch.vertices(
        OrganicArt::gradBlobFan(centre, rx, ry, segments, core, edgeA, edgeB, rotationDeg, wobble));
}

// A gradient polygon (OrganicArt::drawGradPoly) into the batch, unturned.
void poly(DrawBatch& batch, const std::vector<sf::Vector2f>& points, sf::Vector2f at, sf::Color centre,
          sf::Color point) {
    batch.vertices(OrganicArt::gradPolyFan(points, at, 0.f, centre, point));
}

// The corners (±halfW, ±halfH), clockwise from the top left.
std::vector<sf::Vector2f> box(float halfW, float halfH) {
    return {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
}

// A quad of four corners in order, each with its colour: the triangles
// (0, 1, 2) and (0, 2, 3).
void quad(DrawBatch& batch, const sf::Vertex (&corners)[4]) {
    sf::VertexArray fan(sf::TriangleFan, 4);
    for (std::size_t i = 0; i < 4; ++i)
        fan[i] = corners[i];
    batch.vertices(fan);
}

// A HUD rectangle with its top-left corner at `at`; outlined (1 px, outward)
// when `outline` has any alpha.
void hudRect(DrawBatch& batch, sf::Vector2f at, sf::Vector2f size, sf::Color fill,
             sf::Color outline = sf::Color::Transparent) {
    sf::RectangleShape r(size);
    r.setPosition(at);
    r.setFillColor(fill);
    // The outline lies outside the given size, so an outlined 90 x 8 gauge covers 92 x 10 pixels
    // while its bar still lines up with the inner rectangle.
    if (outline.a > 0) {
        r.setOutlineThickness(1.f);
        r.setOutlineColor(outline);
    }
    batch.shape(r);
}

// kSuns fills this by position, so the fields must keep their order: swapping two of the same type
// would still compile but mix up radii, angle and wobble.
struct Sun {
    sf::Vector2f centre;
    float rx, ry;
    int segments;
    float rotation; // degrees
    float wobble;
    sf::Color core, edgeA, edgeB;
};

// By planet: the sun and the haze's alpha at the horizon.
const Sun kSuns[3] = {
    {{499.2f, 48.f},
     34.f,
     34.f,
     10,
     0.f,
     0.05f,
     {255, 240, 180, 90},
     {255, 200, 80, 20},
     {255, 255, 220, 40}},
    {{128.f, 60.f}, 50.f, 28.f, 12, 12.f, 0.08f, {255, 140, 70, 50}, {180, 60, 30, 10}, {255, 180, 100, 30}},
    {{544.f, 40.f},
     22.f,
     22.f,
     10,
     0.f,
     0.04f,
     {230, 235, 255, 70},
     {120, 140, 200, 10},
     {255, 255, 255, 40}},
};
// Indexed by the planet's enum value, like kSuns: Earthlike, Marslike, Moonlike. A new planet
// needs an entry in both tables, or drawSky reads past their ends.
const int kHazeAlpha[3] = {55, 70, 35};

// The escaped bytes are an em dash in UTF-8, independent of the source file's encoding. The space
// after them ends the last hex escape, which would otherwise take in any hex digits that follow.
const char* const kLandedBanner = "LANDED \xE2\x80\x94 refueling (+1 life)  W to launch";

} // namespace

// Outside a run this returns before touching the target, which keeps whatever it held. Otherwise
// the call order is the depth order: moving a layer earlier puts it behind the ones that follow.
void LunaLanderMode::draw(sf::RenderTarget& target) const {
    if (!active)
        return;
    DrawBatch batch(target);
    drawSky(batch);
    drawGround(batch);
    drawBase(batch);
    drawRocksAndShots(batch);
    drawShip(batch);
    // The last use of this batch. drawHud works on the target with a batch of its own, so a new
    // layer that belongs under the HUD goes above this line.
    particles.draw(batch.direct(), 0.f);
    drawHud(target);
}

// Sky, haze, stars, sun, wind streaks and dust.
void LunaLanderMode::drawSky(DrawBatch& batch) const {
    const int p = static_cast<int>(planet);
    // The gradient down to 20 px below the pad, then its bottom colour on to
    // the bottom edge (terrain reaches 352, so a deep valley shows sky, not
    // an older frame). The sky is opaque: it goes out without blending, the
    // same pixels for less work in the largest fill of the frame.
    const float horizon = padY + 20.f;
    const sf::Vector2f tl(0.f, 0.f), tr(kFieldW, 0.f), hl(0.f, horizon), hr(kFieldW, horizon);
    const sf::Vector2f bl(0.f, kFieldH), br(kFieldW, kFieldH);
    // The first two triangles are the gradient and the last two the flat band, meeting at hl and
    // hr in the same colour, so no seam shows. Corners at equal height share a colour, which keeps
    // the diagonals invisible.
    const sf::Vertex sky[12] = {{tl, skyTopColor},    {tr, skyTopColor},    {hr, skyBottomColor},
                                {tl, skyTopColor},    {hr, skyBottomColor}, {hl, skyBottomColor},
                                {hl, skyBottomColor}, {hr, skyBottomColor}, {br, skyBottomColor},
                                {hl, skyBottomColor}, {br, skyBottomColor}, {bl, skyBottomColor}};
    batch.opaqueTriangles(sky, 12);

    // The clear end of the haze keeps the sky's red, green and blue, so only the alpha changes on
    // the way down. A transparent black here would darken the middle of the fade.
    const sf::Color hazeTop = withAlpha(skyBottomColor, 0);
    const sf::Color hazeBottom = withAlpha(skyBottomColor, kHazeAlpha[p]);
    // Reaches from 70 px above the pad height to 4 px below it: y 230 to 304 for a pad at 300. The
    // ground, drawn later, covers what lies under the terrain.
    batch.gradientQuad({0.f, padY - 70.f}, {kFieldW, 74.f}, hazeTop, hazeTop, hazeBottom, hazeBottom);

    const bool earth = planet == Planet::Earthlike;
    const float starRadius = earth ? 1.1f : 1.35f;
    for (const Star& star : stars) {
        // The wave runs from 0.1 to 1, so a star dims without going out, once in about 2 s. With
        // the sine at 0 and brightness 0.8, a is 0.44: alpha 39 in the Earthlike sky, 96 in the
        // others.
        const float a = clamp01((0.55f + 0.45f * std::sin(3.2f * animTime + star.phase)) * star.brightness);
        const sf::Color c =
            earth ? sf::Color(255, 255, 255, static_cast<sf::Uint8>(static_cast<int>(90.f * a)))
                  : sf::Color(240, 245, 255, static_cast<sf::Uint8>(static_cast<int>(220.f * a)));
        batch.circle({star.x, star.y}, starRadius, c);
    }

    const Sun& sun = kSuns[p];
    blob(batch, sun.centre, sun.rx, sun.ry, sun.segments, sun.core, sun.edgeA, sun.edgeB, sun.rotation,
         sun.wobble);

    // Streaks grow in number, length and opacity with the wind, whatever its direction. Just above
    // the threshold of 6 there are 2; at a strength of 40 there are 14, each 32 px long with alpha
    // 70. The alpha stops growing at a strength of 110.
    const float strength = std::abs(wind);
    if (strength > 6.f) {
        const int n = static_cast<int>(0.35f * strength);
        const float side = wind < 0.f ? -1.f : 1.f;
        const float length = 10.f + 0.55f * strength;
        const sf::Color c(220, 210, 190,
                          static_cast<sf::Uint8>(static_cast<int>(std::min(30.f + strength, 140.f))));
        for (int j = 0; j < n; ++j) {
            const float fj = static_cast<float>(j);
            // No streak is stored: its place follows from j, the wind and animTime. Streaks start
            // 37 px apart, sink at 18 px/s and wrap 30 px above the pad height, so padY must stay
            // above 30 for a usable divisor. With padY 300 and animTime 0, streak 7 wraps from 299
            // to 29.
            const float y = std::fmod(40.f + 37.f * fj + 18.f * animTime, padY - 30.f);
            float x = std::fmod(1280.f + 53.f * fj + 1.8f * wind * animTime, kFieldW);
            // fmod keeps the sign of its first argument. The 1280 holds the sum positive at first,
            // but a long run of left wind outweighs it: at wind -40 streak 0 turns negative after
            // about 18 s, and a remainder of -10 has to become kFieldW - 10.
            if (x < 0.f)
                x += kFieldW;
            batch.thickLine({x, y}, {x + side * length, y + 1.f}, c, 1.f);
        }
    }

    for (const DustMote& mote : dust)
        batch.circle({mote.x, mote.y}, mote.radius, withAlpha(groundColor, static_cast<int>(mote.alpha)));
}

// The lit ground strip, its rim and the surface rocks.
void LunaLanderMode::drawGround(DrawBatch& batch) const {
    // Each sample gives two vertices, the even one on the terrain and the odd one straight below
    // on the bottom edge. The strip needs this alternation to fill the ground without gaps.
    sf::VertexArray strip(sf::TriangleStrip, 2 * kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const float x = sampleX(i);
        const float h = terrain[static_cast<std::size_t>(i)];
        // Higher ground, meaning smaller y, is lighter. A height of 250 or above gives 1, the full
        // ground colour; y 310 gives 0.675 and y 352 about 0.45, so valleys darken without
        // reaching the dark colour.
        const float s = clamp01((1.f - (h - 250.f) / 120.f) * 0.65f + 0.35f);
        strip[static_cast<std::size_t>(2 * i)] = sf::Vertex({x, h}, toward(groundDarkColor, groundColor, s));
        strip[static_cast<std::size_t>(2 * i + 1)] = sf::Vertex({x, kFieldH}, groundDarkColor);
    }
    // Must come before the rim and the surface rocks, since the strip would cover their lower
    // parts.
    batch.direct().draw(strip);

    const sf::Color rim = withAlpha(toward(groundColor, kWhite, 0.25f), 160);
    // Each segment reads sample i + 1 as well, so the loop stops one short: 96 samples make 95
    // segments.
    for (int i = 0; i + 1 < kSamples; ++i) {
        batch.thickLine({sampleX(i), terrain[static_cast<std::size_t>(i)]},
                        {sampleX(i + 1), terrain[static_cast<std::size_t>(i + 1)]}, rim, 1.2f);
    }

    const sf::Color mid = toward(groundColor, groundDarkColor, 0.5f);
    const sf::Color shade = toward(groundColor, sf::Color(40, 35, 30), 0.35f);
    const sf::Color spireTip = toward(groundColor, accentColor, 0.15f);
    for (const SurfaceRock& rock : surfaceRocks) {
        const float w = rock.width;
        const float h = rock.height;
        switch (rock.kind) {
        case 0:
            // The centre sits 0.35 h above the ground but the blob reaches 0.55 h down, so it
            // sinks about 0.2 h into the terrain, 2 px for a rock 10 px high, and does not seem to
            // float on a slope. Turning it by 3 x gives neighbours different outlines with nothing
            // extra stored.
            blob(batch, {rock.x, rock.y - 0.35f * h}, 0.55f * w, 0.55f * h, 16, shade, groundDarkColor, mid,
                 3.f * rock.x, 0.16f);
            break;
        case 1:
            blob(batch, {rock.x, rock.y - 1.f}, 0.7f * w, 0.55f * h, 12, withAlpha(groundDarkColor, 200),
                 sf::Color(20, 18, 16, 180), withAlpha(groundDarkColor, 120), 0.f, 0.08f);
            break;
        // The spire's points are relative to its base, with the tip at -h because y grows
        // downward. Being the default, this also draws any kind other than 0 and 1.
        default:
            poly(batch, {{-0.3f * w, 0.f}, {0.f, -h}, {0.3f * w, 0.f}}, {rock.x, rock.y}, spireTip,
                 groundDarkColor);
            break;
        }
    }
}

// Mound, deck, chevrons, pods, hut, mast, beacon, pulse light and label.
void LunaLanderMode::drawBase(DrawBatch& batch) const {
    const float x = padX;
    const float w = padWidth;
    const float y = padY;
    const sf::Color moundTop = withAlpha(groundDarkColor, 0);
    const sf::Color moundFoot = withAlpha(groundDarkColor, 180);
    // Clear at pad height and darkest 16 px below, so the mound blends into the ground under the
    // deck. For a pad 64 px wide it narrows from about 90 to 70 px.
    quad(batch, {{{x - 0.7f * w, y}, moundTop},
                 {{x + 0.7f * w, y}, moundTop},
                 {{x + 0.55f * w, y + 16.f}, moundFoot},
                 {{x - 0.55f * w, y + 16.f}, moundFoot}});

    // Drawn after the mound to cover its upper edge. The deck spans y - 7 to y + 1, as wide as the
    // pad that overPad tests, so the picture shows the true landing width.
    poly(batch, box(w / 2.f, 4.f), {x, y - 3.f}, toward(accentColor, sf::Color(40, 50, 60), 0.4f),
         sf::Color(55, 70, 80));

    const sf::Color chevron = withAlpha(accentColor, 200);
    // Five V shapes pointing down, spaced by a share of the pad width so that they follow it. On a
    // 64 px pad they stand 11.5 px apart and the outermost arms end 27 px from the centre, inside
    // the deck's 32.
    for (int m = -2; m <= 2; ++m) {
        const float cx = x + 0.18f * w * static_cast<float>(m);
        batch.thickLine({cx - 4.f, y - 5.f}, {cx, y - 1.f}, chevron, 1.4f);
        batch.thickLine({cx + 4.f, y - 5.f}, {cx, y - 1.f}, chevron, 1.4f);
    }

    // The pods stand beyond the deck's ends: for a 64 px pad their centres are 45.2 px out and
    // their inner sides about 38, clear of the landing width.
    for (const float podX : {x - 0.55f * w - 10.f, x + 0.55f * w + 10.f}) {
        blob(batch, {podX, y - 14.f}, 7.f, 12.f, 10, sf::Color(90, 110, 130), sf::Color(40, 50, 60),
             accentColor, 0.f, 0.06f);
    }

    // Hut, mast and beacon share this x and stack by height: the roof at y - 25 is the mast's
    // foot, and the mast's top at y - 38 is the beacon's centre. Moving one means moving the
    // others.
    const float hutX = x - 0.15f * w;
    poly(batch, box(11.f, 7.f), {hutX, y - 18.f}, sf::Color(140, 180, 200), sf::Color(70, 85, 100));
    batch.thickLine({hutX, y - 25.f}, {hutX, y - 38.f}, sf::Color(180, 200, 220), 1.2f);
    blob(batch, {hutX, y - 38.f}, 2.2f, 2.2f, 10, sf::Color(255, 255, 200), sf::Color(40, 80, 100),
         accentColor, 0.f, 0.1f);

    // Swings between 0 and 1 about every 1.26 s and drives size and brightness together: radius 3
    // to 4, alpha 180 to 250.
    const float p = 0.5f + 0.5f * std::sin(5.f * animTime);
    blob(batch, {x + 0.28f * w, y - 22.f}, 3.f + p, 3.f + p, 10,
         withAlpha(accentColor, static_cast<int>(180.f + 70.f * p)), withAlpha(accentColor, 40),
         withAlpha(kWhite, 80), 0.f, 0.12f);

    VectorFont::draw(batch.direct(), "BASE", {x - 14.f, y - 48.f}, 8.f, withAlpha(accentColor, 220));
}

void LunaLanderMode::drawRocksAndShots(DrawBatch& batch) const {
    for (const FallingRock& rock : rocks) {
        // A rock that died this frame stays in the vector until the next rock step, so it has to
        // be skipped here.
        if (!rock.alive)
            continue;
        const float r = rock.radius;
        const float a = rock.angle;
        const int s = rock.seed;
        // The seed picks the shape, so a rock looks the same in every frame without random draws
        // here. Seed 100 gives 100 % 3 = 1, hence 20 segments, and (100 / 8) % 5 = 2, hence a
        // wobble of 0.20. This relies on the seed not being negative, as rand() ensures.
        blob(batch, rock.pos, r, 0.9f * r, 16 + 4 * (s % 3), sf::Color(145, 130, 110), sf::Color(55, 48, 40),
             sf::Color(100, 90, 75), a, 0.12f + 0.04f * static_cast<float>((s / 8) % 5));
        // Two craters, 1.7 radians apart, start at an angle taken from the seed and circle at a
        // fifth of the rock's spin. Their centres lie at most 0.35 r out and they are about 0.22 r
        // wide, so they stay well within the rock.
        for (int k = 0; k < 2; ++k) {
            const float c =
                radiansOf(static_cast<float>(s % 360)) + 1.7f * static_cast<float>(k) + 0.2f * radiansOf(a);
            blob(batch, rock.pos + sf::Vector2f(0.35f * r * std::cos(c), 0.3f * r * std::sin(c)), 0.22f * r,
                 0.18f * r, 12, sf::Color(60, 55, 48), sf::Color(30, 28, 24), sf::Color(70, 65, 55), 0.5f * a,
                 0.08f);
        }
        // The highlight ignores the rock's angle and stays at the upper left, as light from a
        // fixed direction would. It comes last so that a crater passing there does not hide it.
        blob(batch, rock.pos + sf::Vector2f(-0.25f * r, -0.28f * r), 0.2f * r, 0.14f * r, 10,
             sf::Color(200, 190, 170, 140), sf::Color(140, 130, 110, 40), sf::Color(220, 210, 190, 80), 0.f,
             0.05f);
    }

    for (const Shot& shot : shots) {
        if (!shot.alive)
            continue;
        blob(batch, shot.pos, 2.4f, 3.6f, 10, sf::Color(255, 255, 200), sf::Color(255, 80, 40),
             sf::Color(255, 160, 40), 0.f, 0.15f);
        // The tail covers the last 0.02 s of flight, so it points back along the path and
        // lengthens with speed: 6 px at 300 px/s.
        batch.thickLine(shot.pos, shot.pos - 0.02f * shot.vel, sf::Color(255, 220, 120, 160), 1.5f);
    }
}

// The ship blinks at 5 Hz while shielded: hidden while int(10 x timer) is
// even.
void LunaLanderMode::drawShip(DrawBatch& batch) const {
    // At 1.2 s left the product is 12 and the ship is hidden; at 1.15 s it is 11 and the ship
    // shows. The test for a timer above 0 is essential: an expired timer gives 0, which is even,
    // and the ship would stay invisible.
    if (invulnerableTimer > 0.f && (static_cast<int>(10.f * invulnerableTimer) & 1) == 0)
        return;
    const float x = shipPos.x;
    const float y = shipPos.y;
    if (thrusting) {
        const sf::Vector2f d = thrustDir;
        // The flame sits 8 px from the centre on the side opposite the thrust: thrust up, (0, -1),
        // puts it below the ship. It is drawn before the legs and hull, which cover its root.
        const sf::Vector2f flame = shipPos - 8.f * d;
        const float f = 0.85f + 0.15f * std::sin(40.f * animTime);
        // The quarter turn is there because the outer flame's long axis is its own y (14 against
        // 10), not x. The two inner blobs are left unturned.
        const float angle = headingDegrees(d) + 90.f;
        blob(batch, flame, 10.f * f, 14.f * f, 12, sf::Color(255, 240, 160, 90), sf::Color(255, 80, 20, 0),
             sf::Color(255, 160, 40, 50), angle, 0.35f);
        blob(batch, flame, 5.f * f, 8.f * f, 10, sf::Color(255, 255, 220, 200), sf::Color(255, 140, 40, 60),
             sf::Color(255, 200, 80, 120), 0.f, 0.25f);
        blob(batch, flame - 4.f * d, 2.5f, 3.5f, 10, kWhite, sf::Color(255, 200, 80), sf::Color(255, 120, 40),
             0.f, 0.2f);
    }
    const sf::Color leg(160, 180, 200);
    // The feet reach y + 10, 3 px below the y + 7 that counts as the ship's bottom, so a ship
    // resting on the ground shows them slightly sunk in.
    batch.thickLine({x - 3.f, y + 4.f}, {x - 8.f, y + 10.f}, leg, 1.5f);
    batch.thickLine({x + 3.f, y + 4.f}, {x + 8.f, y + 10.f}, leg, 1.5f);
    for (const float footX : {x - 8.f, x + 8.f}) {
        blob(batch, {footX, y + 10.f}, 1.8f, 1.2f, 10, sf::Color(200, 210, 220), sf::Color(80, 90, 100),
             sf::Color(160, 170, 180), 0.f, 0.05f);
    }
    poly(batch, {{0.f, -10.f}, {-7.f, 6.f}, {-3.f, 8.f}, {3.f, 8.f}, {7.f, 6.f}}, shipPos,
         sf::Color(210, 230, 255), sf::Color(70, 100, 140));
    blob(batch, {x, y - 2.f}, 3.2f, 3.8f, 10, sf::Color(160, 210, 255, 180), sf::Color(40, 80, 140, 80),
         sf::Color(200, 230, 255, 140), 0.f, 0.06f);
    poly(batch, box(3.f, 1.5f), {x, y + 3.f}, accentColor, sf::Color(60, 80, 100));
}

// Wind gauge, speed gauge, status line, then the landed banner, the orbit
// banner or the control hint.
void LunaLanderMode::drawHud(sf::RenderTarget& target) const {
    {
        // The block ends this batch before the status line and banners are drawn straight to the
        // target.
        DrawBatch batch(target);
        // The gauge is full at a wind of 50 either way; stronger wind stays at the end instead of
        // leaving the frame.
        const float c = std::min(std::max(wind / 50.f, -1.f), 1.f);
        hudRect(batch, {430.f, 6.f}, {90.f, 8.f}, sf::Color(20, 24, 36), sf::Color(100, 140, 180));
        // A left wind moves the start rather than using a negative width. Wind -25 gives c = -0.5:
        // the bar starts at 454 and is 21 px wide, ending on the centre line at 475. At full
        // strength it spans 433 or 517, inside the frame.
        hudRect(batch, {c < 0.f ? 475.f + 42.f * c : 475.f, 6.f}, {42.f * std::abs(c), 8.f},
                sf::Color(180, 200, 255));
        hudRect(batch, {475.f, 5.f}, {1.5f, 10.f}, sf::Color(255, 255, 200));
        std::ostringstream windText;
        windText << "WIND " << static_cast<int>(wind);
        VectorFont::draw(batch.direct(), windText.str(), {430.f, 17.f}, 8.f, sf::Color(160, 190, 220));

        const float v = speed();
        const bool fast = tooFast();
        hudRect(batch, {530.f, 6.f}, {100.f, 8.f}, sf::Color(20, 24, 36),
                fast ? sf::Color(255, 60, 50) : sf::Color(100, 140, 180));
        // 51.2 px/s fills the bar. It can turn red before reaching the mark, because tooFast also
        // checks each axis: falling straight at 25 px/s fills only about 49 px but is over the
        // vertical limit.
        hudRect(batch, {530.f, 6.f}, {100.f * std::min(v / 51.2f, 1.f), 8.f},
                fast ? sf::Color(230, 40, 40) : sf::Color(80, 200, 120));
        // Marks the overall speed limit: 32 / 51.2 of 100 px is 62.5, added to the bar's start at
        // 530. A change to that limit or to the scale must move this mark too.
        hudRect(batch, {592.5f, 4.f}, {1.5f, 12.f}, sf::Color(255, 255, 200));
        std::ostringstream speedText;
        speedText << "SPD " << static_cast<int>(v) << (fast ? " TOO FAST" : "");
        VectorFont::draw(batch.direct(), speedText.str(), {530.f, 17.f}, 8.f,
                         fast ? sf::Color(255, 80, 70) : sf::Color(160, 220, 180));
    }

    std::ostringstream status;
    // The cast to int cuts toward zero, so a tank that ends slightly below empty, say -0.4, reads
    // 0 rather than a negative amount.
    status << "LUNA LANDER  " << planetWord() << "  Fuel " << static_cast<int>(fuel) << "  Lives " << lives
           << "  Score+" << score;
    VectorFont::draw(target, status.str(), MinigameFrame::kStatusPos, 10.f, sf::Color(220, 230, 245));

    // One message at a time. Landed is tested first; a negative orbitTimer means no celebration,
    // so the control hint shows both while descending and while climbing away before orbit.
    if (shipState == ShipState::Landed) {
        VectorFont::drawCentered(target, kLandedBanner, 120.f, 12.f, sf::Color(140, 255, 180), kFieldW);
    } else if (orbitTimer >= 0.f) {
        VectorFont::drawCentered(target, "ORBIT REACHED!", 130.f, 18.f, sf::Color(255, 220, 80), kFieldW);
    } else {
        VectorFont::draw(target,
                         Pad::labels("W/A/S/D thrust  SPACE fire  soft land (green SPD)  Esc bail",
                                     "Stick thrust  A/RT fire  soft land (green SPD)  B bail"),
                         MinigameFrame::kHintPos, 8.f, sf::Color(160, 180, 200));
    }
}
