// Pond of Life's drawing: the water, light, plants, bubbles and motes, the
// organisms in depth order, the player's organism, the vignette, the
// particles and the HUD. Drawing only reads the mode. Every fan, band and
// circle goes into the frame's DrawBatch as the triangles its own draw would
// make, so the picture is that of the pieces drawn one by one.
#include "minigames/EvolutionMode.h"

#include "actors/VectorMath.h"
#include "minigames/MinigameFrame.h"
#include "services/DrawBatch.h"
#include "services/OrganicArt.h"
#include "services/PadInput.h"
#include "services/Playfield.h"
#include "services/VectorFont.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Kind = EvolutionMode::Kind;
using Organism = EvolutionMode::Organism;

const float kTwoPi = 2.f * kPi;
const float kDegPerRad = 180.f / kPi;

// a + (b - a) t per channel, alpha included, each cut to a whole number.
sf::Uint8 mixChannel(sf::Uint8 a, sf::Uint8 b, float t) {
    // The product is cut towards zero, not rounded: from 180 to 255 by 0.15 gives 191.25, stored
    // as 191. Keep t in 0..1, since outside that range the result can leave 0..255 and no longer
    // fit a channel.
    return static_cast<sf::Uint8>(
        static_cast<int>(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t));
}

sf::Color lerp(sf::Color a, sf::Color b, float t) {
    return {mixChannel(a.r, b.r, t), mixChannel(a.g, b.g, t), mixChannel(a.b, b.b, t),
            mixChannel(a.a, b.a, t)};
}

sf::Color withAlpha(sf::Color c, sf::Uint8 alpha) {
    c.a = alpha;
    return c;
}

// Angles are in radians. Because y grows downwards here, a positive angle turns clockwise on
// screen.
sf::Vector2f along(float angle, float length) {
    return {length * std::cos(angle), length * std::sin(angle)};
}

// A wobbly fan: the centre in its colour, then n + 1 rim points at
// phi + k/n 2 pi (k = 0..n), at (a cos, b sin) x (1 + w sin(n/4 theta + 3 phi)),
// blending from rimA to rimB by 0.5 + 0.5 sin 2 theta.
void wobblyFan(DrawBatch& batch, sf::Vector2f centre, float a, float b, int n, sf::Color core, sf::Color rimA,
               sf::Color rimB, float phiDeg, float wobble) {
    // phiDeg is in degrees while the organisms' angles are in radians, so callers passing a
    // heading convert it with kDegPerRad first.
    batch.gradBlob(centre, a, b, n, core, rimA, rimB, phiDeg, wobble);
}

void eye(DrawBatch& batch, sf::Vector2f centre, float radius, sf::Color glint) {
    for (const OrganicArt::EyeDisc& disc : OrganicArt::eyeDiscs(centre, radius, glint))
        batch.circle(disc.centre, disc.radius, disc.fill);
}

const sf::Color kVignette(2, 8, 6);
const float kVignetteDepth = 48.f; // px

} // namespace

// ---------------------------------------------------------------------------
// the frame

void EvolutionMode::draw(sf::RenderTarget& target) const {
    if (!active)
        return;
    DrawBatch batch(target);
    appendPond(batch);

    // Depth order: lower organisms overlap higher ones.
    std::vector<std::size_t> order;
    // The size includes eaten organisms, so it is an upper bound and the list never reallocates
    // while filling. Indices are sorted instead of organisms because drawing must leave the mode
    // unchanged.
    order.reserve(organisms.size());
    for (std::size_t i = 0; i < organisms.size(); ++i) {
        if (organisms[i].alive)
            order.push_back(i);
    }
    // A stable sort keeps organisms at the same height in list order, so which of the two overlaps
    // the other stays fixed while they are level.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return organisms[a].pos.y < organisms[b].pos.y; });
    for (const std::size_t i : order) {
        const Organism& o = organisms[i];
        float threat = 0.f;
        // The 5 % margin either side leaves a neutral band. With a player radius of 10, a radius
        // below 9.5 is prey, above 10.5 is danger, and anything between keeps its plain rim.
        if (o.radius < 0.95f * playerRadius)
            threat = -1.f;
        else if (o.radius > 1.05f * playerRadius)
            threat = 1.f;
        appendOrganism(batch, o, false, threat);
        // A dashing chaser gets a translucent red streak from its centre to 1.6 radii ahead: 16 px
        // for a radius of 10, so about 6 px show beyond a round body. It is appended right after
        // its owner, so organisms lower in the pond still cover it.
        if (o.behaviour == Behaviour::Chase && o.dashTimer > 0.f)
            batch.thickLine(o.pos, o.pos + along(o.heading, 1.6f * o.radius), sf::Color(255, 80, 60, 100),
                            1.2f);
    }

    // A 5 Hz blink during grace: hidden while the tenths left are even.
    const bool hidden = graceTimer > 0.f && (static_cast<int>(10.f * graceTimer) & 1) == 0;
    // With 2.15 s left the tenths are 21, so the player shows; with 2.05 s they are 20 and it is
    // hidden. At zero grace the first test fails and it stays visible. Being appended after the
    // sorted organisms, the player lies over them all, whatever its height.
    if (!hidden)
        appendOrganism(batch, playerOrganism(), true, 0.f);

    // The vignette: darkest at the edges, clear 48 px inside.
    const sf::Color dark = withAlpha(kVignette, 140);
    // The same colour at alpha 0, so across a strip only the opacity changes and the tint does not
    // shift.
    const sf::Color clear = withAlpha(kVignette, 0);
    const float d = kVignetteDepth;
    // Corner colours run top left, top right, bottom right, bottom left. The four strips overlap
    // in the corners of the field, which therefore come out darker than the edges.
    batch.gradientQuad({0.f, 0.f}, {d, kFieldH}, dark, clear, clear, dark);
    batch.gradientQuad({kFieldW - d, 0.f}, {d, kFieldH}, clear, dark, dark, clear);
    batch.gradientQuad({0.f, 0.f}, {kFieldW, d}, dark, dark, clear, clear);
    batch.gradientQuad({0.f, kFieldH - d}, {kFieldW, d}, clear, clear, dark, dark);

    // Particles and text draw themselves onto a render target, so they go through direct() instead
    // of being appended. They come after the vignette and are not darkened by it.
    sf::RenderTarget& direct = batch.direct();
    particles.draw(direct, 0.f);
    VectorFont::draw(direct, statusLine(), MinigameFrame::kStatusPos, 10.f, sf::Color(180, 220, 190));
    // Zero still counts as celebrating; a negative timer means none. The banner takes the place of
    // the control hint.
    if (winTimer >= 0.f) {
        VectorFont::drawCentered(direct, "APEX ORGANISM", 140.f, 18.f, sf::Color(200, 255, 160), kFieldW);
    } else {
        VectorFont::draw(direct,
                         Pad::labels("WASD swim  engulf smaller life  flee the red-eyed  Esc bail",
                                     "Stick swim  engulf smaller life  flee the red-eyed  B bail"),
                         MinigameFrame::kHintPos, 8.f, sf::Color(120, 160, 140));
    }
}

std::string EvolutionMode::statusLine() const {
    // Both radii are cut to whole numbers, so a radius of 27.9 reads 27/28 and the display does
    // not show the target as reached too early.
    return "POND  Mass " + std::to_string(static_cast<int>(playerRadius)) + "/" +
           std::to_string(static_cast<int>(targetRadius)) + "  Lives " + std::to_string(lives) + "  Score+" +
           std::to_string(score);
}

// Dresses the player up as an ordinary organism so that appendOrganism can draw it with the same
// code as the others. Fields not set here keep the defaults of Organism.
EvolutionMode::Organism EvolutionMode::playerOrganism() const {
    Organism o;
    o.pos = playerPos;
    o.vel = playerVel;
    o.radius = playerRadius;
    // Below 18 px the player is a single-bodied Swimmer; from 18 px on it is a Colony that starts
    // with 3 lobes and gains one per 4 px. At 22 px it has 4, and at 28 px 3 + int(2.5) = 5.
    if (playerRadius < 18.f) {
        o.kind = Kind::Swimmer;
        o.lobeCount = 1;
    } else {
        o.kind = Kind::Colony;
        o.lobeCount = 3 + static_cast<int>((playerRadius - 18.f) * 0.25f);
    }
    o.behaviour = Behaviour::Chase;
    o.swimPhase = playerPhase;
    o.pulsePhase = 1.3f * playerPhase;
    // Below a combined speed of 4 px/s the heading rests at 0, facing right, so a nearly still
    // body does not twitch with tiny velocity changes. A velocity of (3, 2) sums to 5 and gives
    // about 0.59 rad; (1, 2) sums to 3 and gives 0.
    o.heading =
        std::fabs(playerVel.x) + std::fabs(playerVel.y) > 4.f ? std::atan2(playerVel.y, playerVel.x) : 0.f;
    o.limbCount = playerLimbCount;
    o.seed = 1;
    o.bodyColor = {160, 230, 200};
    o.rimColor = {40, 90, 80};
    return o;
}

// ---------------------------------------------------------------------------
// the pond

void EvolutionMode::drawPond(sf::RenderTarget& target) const {
    // This and the two wrappers below use a batch of their own for a single piece. The frame calls
    // the append functions directly instead, so that all its pieces share one batch and keep their
    // order.
    DrawBatch batch(target);
    appendPond(batch);
}

void EvolutionMode::drawPlant(sf::RenderTarget& target, const PlantStrand& strand) const {
    DrawBatch batch(target);
    appendPlant(batch, strand);
}

void EvolutionMode::drawOrganism(sf::RenderTarget& target, const Organism& o, bool isPlayer,
                                 float threat) const {
    DrawBatch batch(target);
    appendOrganism(batch, o, isPlayer, threat);
}

void EvolutionMode::appendPond(DrawBatch& batch) const {
    // Water: the upper colour drifts slowly between two greens. Opaque, it
    // hides whatever was on the target.
    const float m = 0.5f + 0.5f * std::sin(0.15f * clock);
    // m swings between 0 and 1 about once in 42 s. At clock 0 it is 0.5, which gives the colour
    // (24, 48, 44).
    const sf::Color surface = lerp({18, 42, 48}, {30, 55, 40}, m);
    const sf::Color deep(10, 28, 32);
    const float mid = 198.f;
    // The upper quad ends in the colour the lower one starts with, so no seam shows at 198 px. Its
    // top right corner is a fifth of the way to a lighter green, which keeps the surface from
    // looking flat.
    batch.opaqueGradientQuad({0.f, 0.f}, {kFieldW, mid}, surface, lerp(surface, {40, 60, 50}, 0.2f), deep,
                             deep);
    batch.opaqueGradientQuad({0.f, mid}, {kFieldW, kFieldH - mid}, deep, deep, {6, 14, 12}, {6, 14, 12});

    // The surface band: a strip of 12 columns, as its triangles.
    sf::VertexArray band(sf::Triangles);
    sf::Vertex previousTop;
    sf::Vertex previousBottom;
    // Dividing by 11 puts the twelfth column exactly on the right edge. The lower edge ripples
    // between 11 and 17 px and is fully transparent, so the band fades into the water.
    for (int i = 0; i <= 11; ++i) {
        const float x = static_cast<float>(i) * kFieldW / 11.f;
        const sf::Vertex top({x, 0.f}, sf::Color(60, 90, 50, 40));
        const sf::Vertex bottom({x, 14.f + 3.f * std::sin(0.8f * clock + 0.04f * x)},
                                sf::Color(40, 70, 40, 0));
        // The first column has no neighbour to join. The later ones each close a panel of two
        // triangles with the column before, 11 panels and 66 vertices in all.
        if (i > 0) {
            for (const sf::Vertex& v : {previousTop, previousBottom, top, previousBottom, top, bottom})
                band.append(v);
        }
        previousTop = top;
        previousBottom = bottom;
    }
    batch.vertices(band);

    // Light shafts drifting right at 6 px/s and wrapping.
    sf::VertexArray shafts(sf::Triangles);
    for (int i = 0; i < 5; ++i) {
        // At clock 0 the shafts start at 60, 180, 300, 420 and 540 px. The remainder keeps s from
        // -20 to just below 660, so the rightmost one is the first to jump back to the left, after
        // 20 s.
        const float s = std::fmod(120.f * static_cast<float>(i) + 80.f + 6.f * clock, 680.f) - 20.f;
        const sf::Vertex corners[4] = {{{s, 0.f}, {120, 180, 140, 18}},
                                       {{s + 30.f, 0.f}, {120, 180, 140, 0}},
                                       {{s + 70.f, kFieldH}, {80, 140, 100, 0}},
                                       {{s - 20.f, kFieldH}, {80, 140, 100, 12}}};
        // Two triangles sharing the diagonal from corner 0 to corner 2 make up the slanted quad.
        for (const int k : {0, 1, 2, 0, 2, 3})
            shafts.append(corners[k]);
    }
    batch.vertices(shafts);

    // Motes, plants and bubbles are appended in that order, so later ones lie over earlier ones.
    // The organisms follow in draw() and cover them all.
    for (const Mote& mote : motes) {
        wobblyFan(batch, mote.pos, mote.size, 0.8f * mote.size, 10, mote.color, withAlpha(mote.color, 20),
                  withAlpha(mote.color, 40), 20.f * mote.phase, 0.15f);
    }

    for (const PlantStrand& strand : plants)
        appendPlant(batch, strand);

    for (const Bubble& b : bubbles)
        batch.outlinedCircle({b.x, b.y}, b.radius, {180, 220, 200, 30}, 1.f, {220, 255, 240, 90}, 30);
}

// The drawn sway has a second, faster ripple that the drag and the grazing
// leave out.
void EvolutionMode::appendPlant(DrawBatch& batch, const PlantStrand& strand) const {
    const float s = strand.rooted ? -1.f : 1.f;
    const float wave = clock * strand.swaySpeed;
    // The strand starts at its unmoving base. With zero segments the loop does not run, so nothing
    // is drawn and the division by the count is not reached.
    sf::Vector2f previous = strand.base;
    for (int i = 1; i <= strand.segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(strand.segments);
        // Both ripples are scaled by t, so the strand stays fixed at its base and swings most at
        // its tip, by up to 1.25 times swayAmp. The 2.8 t term delays the upper parts, which makes
        // the bend travel along the strand. Height does not depend on the sway.
        const sf::Vector2f point(
            strand.base.x + std::sin(wave + strand.swayPhase + 2.8f * t) * strand.swayAmp * t +
                0.25f * strand.swayAmp * t *
                    std::sin(5.f * t + 1.7f * clock * strand.swaySpeed + strand.swayPhase),
            strand.base.y + s * strand.length * t);
        const sf::Color segment = withAlpha(lerp(strand.color, {20, 40, 25}, std::min(1.f, 0.4f * t)), 200);
        // The width tapers from nearly 1.1 times the thickness at the base to 0.7 times at the
        // tip.
        batch.thickLine(previous, point, segment, (1.1f - 0.4f * t) * strand.thickness);
        // Every third point carries a leaf, and the phase shifts where the count starts so that
        // strands differ. With 8 segments and a phase of 1 the sum is i + 11, which puts leaves at
        // points 1, 4 and 7. The clock is left out, so leaves do not hop along the strand.
        if ((i + strand.segments + static_cast<int>(3.f * strand.swayPhase)) % 3 == 0) {
            wobblyFan(batch, point, 2.6f - t, 1.4f, 10, withAlpha(lerp(segment, {120, 180, 80}, 0.4f), 180),
                      {20, 40, 20, 100}, withAlpha(segment, 120), 20.f * clock, 0.2f);
        }
        previous = point;
    }
}

// ---------------------------------------------------------------------------
// organisms

void EvolutionMode::appendOrganism(DrawBatch& batch, const Organism& o, bool isPlayer, float threat) const {
    const float r = o.radius;
    const sf::Vector2f pos = o.pos;
    // The wobble share of the radius, breathing between 0.08 and 0.20.
    const float A = 0.14f + 0.06f * std::sin(o.pulsePhase);
    const float rho = o.heading * kDegPerRad + 12.f * std::sin(o.swimPhase); // degrees
    sf::Color core = lerp(o.bodyColor, {255, 255, 220}, 0.15f + 0.1f * std::sin(o.pulsePhase));
    sf::Color edge = lerp(o.bodyColor, {20, 30, 20}, 0.45f);
    if (!isPlayer) {
        // Only the edge colour takes the tint. The fans below blend the rim between rimColor and
        // edge, so the warning shows in stretches round the outline while the organism's own rim
        // colour stays visible.
        if (threat < 0.f) {
            edge = lerp(edge, {120, 255, 160}, 0.55f); // prey: a green rim
        } else if (threat > 0.f) {
            edge = lerp(edge, {255, 60, 60}, 0.65f); // danger: a red rim, a warm core
            core = lerp(core, {255, 100, 80}, 0.2f);
        }
    }
    // A fan of n points wobbles n/4 times round, so 4 points per limb give one bump per limb: 4
    // limbs make 16 points and 4 bumps. The floor of 10 keeps bodies with few limbs from looking
    // angular.
    const int outline = std::max(10, 4 * o.limbCount); // rim points of a Swimmer or Colony

    switch (o.kind) {
    case Kind::Hunter:
        // Wider than tall whatever the heading; jaw and eyes turn with it.
        wobblyFan(batch, pos, 1.35f * r, 0.55f * r, 12, core, o.rimColor, edge, rho, A);
        wobblyFan(batch, pos + along(o.heading, 0.7f * r), 0.28f * r, 0.18f * r, 10, o.rimColor, {20, 0, 0},
                  {80, 20, 30}, o.heading * kDegPerRad, 0.25f);
        // The eyes sit 0.4 rad, about 23 degrees, either side of the heading. Their 1.4 px minimum
        // holds until the radius passes about 7.8 px, so small hunters keep visible eyes.
        for (const float turn : {0.4f, -0.4f})
            eye(batch, pos + along(o.heading + turn, 0.35f * r), std::max(1.4f, 0.18f * r), {255, 80, 80});
        break;
    case Kind::Colony: {
        wobblyFan(batch, pos, r, 0.9f * r, outline, core, o.rimColor, edge, 0.3f * rho, A);
        // At least one lobe, since the spacing below divides by this count.
        const int lobes = std::max(1, o.lobeCount);
        const sf::Color lobeCore = lerp(core, {200, 160, 200}, 0.2f);
        for (int j = 0; j < lobes; ++j) {
            // Lobes are spread evenly, 90 degrees apart for four, and swimPhase turns the whole
            // ring.
            const float angle = kTwoPi / static_cast<float>(lobes) * static_cast<float>(j) + o.swimPhase;
            const sf::Vector2f at = pos + along(angle, 0.45f * r);
            wobblyFan(batch, at, 0.38f * r, 0.34f * r, 12, lobeCore, o.rimColor, edge, 40.f * angle,
                      A + 0.05f);
            if (r > 6.f)
                eye(batch, at + sf::Vector2f(0.08f * r, -0.05f * r), std::max(1.2f, 0.12f * r),
                    {255, 200, 100});
        }
        break;
    }
    case Kind::Drifter:
        wobblyFan(batch, pos, r, r, 10, core, o.rimColor, edge, rho, 0.7f * A);
        wobblyFan(batch, pos + sf::Vector2f(-0.2f * r, -0.15f * r), 0.35f * r, 0.3f * r, 10,
                  {255, 255, 220, 140}, withAlpha(core, 40), withAlpha(edge, 60), 0.f, 0.1f);
        break;
    case Kind::Swimmer:
    default: {
        wobblyFan(batch, pos, r, 0.92f * r, outline, core, o.rimColor, edge, 0.2f * rho, A);
        const sf::Color nucleus = lerp(o.rimColor, {40, 80, 90}, 0.4f);
        wobblyFan(batch, pos + sf::Vector2f(0.15f * r, -0.1f * r), 0.35f * r, 0.28f * r, 10,
                  withAlpha(nucleus, 160), withAlpha(nucleus, 80), withAlpha(nucleus, 60), 30.f * o.swimPhase,
                  0.12f);
        // Too small a body gets no eye; a player at the default radius of 5 has to grow first.
        if (r > 5.f) {
            eye(batch, pos + sf::Vector2f(-0.15f * r, -0.1f * r), std::max(1.5f, 0.2f * r),
                isPlayer ? sf::Color(120, 255, 200) : sf::Color(255, 220, 100));
        }
        if (isPlayer || o.behaviour == Behaviour::Chase) {
            // The player's mouth follows its velocity directly, because its heading drops to 0 at
            // low speed and the mouth would then point right while it drifts elsewhere.
            const float d = isPlayer ? std::atan2(o.vel.y, o.vel.x) : o.heading;
            wobblyFan(batch, pos + along(d, 0.95f * r), 0.35f * r, 0.22f * r, 10, o.rimColor,
                      withAlpha(o.rimColor, 80), withAlpha(o.rimColor, 100), d * kDegPerRad, 0.3f);
        }
        break;
    }
    }

    // The glint, on every kind.
    wobblyFan(batch, pos + sf::Vector2f(-0.25f * r, -0.3f * r), 0.22f * r, 0.14f * r, 10, {255, 255, 255, 50},
              {200, 255, 220, 10}, {200, 255, 220, 20}, 0.f, 0.05f);
}
