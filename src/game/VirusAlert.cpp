/*
 * Plays a timed sequence that ends on one of several portals picked at random: an alert, glitches,
 * then a mock desktop window where a cursor glides to an icon and clicks it. begin() deals the
 * icons and settles the choice at once, so the animation only reveals it. update() moves the phase
 * from 0 to 5 and keeps the cursor, fade and click state that the const draw() reads. The picture
 * stays up after finished is set, until dismiss() clears active.
 */
#include "game/VirusAlert.h"

#include "actors/PowerUp.h"
#include "services/Playfield.h"
#include "services/VectorFont.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The icon names of the seven portals, in the order of kPortals.
const char* const kIconNames[kPortalCount] = {"platform", "sideshoot", "kartcup", "evolve",
                                              "moon",     "command",   "pyramid"};

// Phase lengths, s.
const float kRedAlert = 1.35f;
// With the red alert, the five timed phases add up to 1.35 + 0.9 + 0.55 + 1.15 + 0.85 = 4.8 s. The
// window fade is shorter than its phase, leaving the full window still for 0.2 s before the cursor
// moves.
const float kGlitch = 0.9f;
const float kWindow = 0.55f;
const float kWindowFade = 0.35f;
const float kGlideTime = 1.15f;
const float kClick = 0.85f;
// The number of marks passed is the click stage, so odd stages mean the button is down.
const float kClickMarks[3] = {0.12f, 0.32f, 0.55f}; // button down, up, down again

// Centred under the window, whose lower edge is at y 285, so the cursor enters from below.
const sf::Vector2f kCursorStart(320.f, 306.f);
// Shared by the glide target and the emblem drawing, so the cursor's tip lands on the emblem's
// centre; 18 is half the tile's 36 px width.
const sf::Vector2f kEmblemCentre(18.f, 16.f); // from an icon's corner

// The 12 must match the number of characters in the pool; a larger value could pick the string's
// terminating zero.
char randGlyph() {
    static const char pool[] = "X$#@%&*!01Zq";
    const int r = std::rand() % 12;
    return pool[r];
}

void fillRect(sf::RenderTarget& target, sf::Vector2f pos, sf::Vector2f size, sf::Color color) {
    sf::RectangleShape rect(size);
    rect.setPosition(pos);
    rect.setFillColor(color);
    target.draw(rect);
}

// One axis-aligned rectangle as two triangles, for drawing many in one call.
void appendRect(sf::VertexArray& triangles, sf::Vector2f pos, sf::Vector2f size, sf::Color color) {
    // Corners run clockwise from the top left, and both triangles share the diagonal a-c.
    // sf::Triangles takes vertices in threes, hence six per rectangle.
    const sf::Vector2f a = pos;
    const sf::Vector2f b(pos.x + size.x, pos.y);
    const sf::Vector2f c = pos + size;
    const sf::Vector2f d(pos.x, pos.y + size.y);
    for (const sf::Vector2f& p : {a, b, c, a, c, d})
        triangles.append(sf::Vertex(p, color));
}

// Drops the fraction. Callers must stay within 0 to 255, since the narrowing would wrap 256 to 0.
sf::Uint8 alphaOf(float a) {
    return static_cast<sf::Uint8>(static_cast<int>(a));
}

} // namespace

// Resets all the playback state, so a new run may start whatever the last one left behind. The
// desktop must be built before the pick, which reads its type and position from icons.
void VirusAlert::begin() {
    active = true;
    finished = false;
    cursor = kCursorStart;
    glideFrom = kCursorStart;
    phase = 0;
    phaseTime = 0.f;
    totalTime = 0.f;
    glide = 0.f;
    clickStage = 0;
    windowAlpha = 0.f;
    buildDesktop();
    // An index into the shuffled icons, that is a screen slot and not a portal number. Slot 5 sits
    // at (226, 176), which puts the glide target at (244, 192).
    const int k = std::rand() % 7;
    chosenIndex = k;
    chosenType = icons[static_cast<std::size_t>(k)].type;
    glideTo = icons[static_cast<std::size_t>(k)].pos + kEmblemCentre;
}

// The seven icons in a shuffled order: four in a first row at y 106, three
// in a second at y 176, 90 px apart from x 136.
void VirusAlert::buildDesktop() {
    icons.clear();
    int order[kPortalCount] = {0, 1, 2, 3, 4, 5, 6};
    // Fisher-Yates shuffle: each place from the last down swaps with one at or before it, so every
    // portal keeps exactly one icon.
    for (int i = kPortalCount - 1; i >= 1; --i) {
        const int j = std::rand() % (i + 1);
        std::swap(order[i], order[j]);
    }
    for (int s = 0; s < kPortalCount; ++s) {
        // The same r selects type, name and colour, which keeps the three matched after the
        // shuffle.
        const int r = order[s];
        DesktopIcon icon;
        icon.type = kPortals[r];
        icon.label = garbleName(kIconNames[r]);
        icon.pos =
            sf::Vector2f(static_cast<float>(136 + 90 * (s % 4)), static_cast<float>(106 + 70 * (s / 4)));
        icon.color = powerColor(kPortals[r]);
        icons.push_back(icon);
    }
}

// Each character is garbled one time in three: a, e, i, o, s (either case)
// become 4, 3, 1, 0, 5; any other character becomes a glyph of the pool on an
// even draw. Then an extension, and on an even draw a glyph in front.
std::string VirusAlert::garbleName(const char* name) {
    // Works in place on a copy of the name. If only the two o's of "moon" are drawn, it gives
    // "m00n" before the extension is added.
    static const char* const ext[6] = {".exe", ".dll", ".scr", ".bat", ".com", ".vbs"};
    std::string result(name);
    for (char& ch : result) {
        const int pick = std::rand() % 3;
        if (pick != 0)
            continue;
        switch (ch) {
        case 'A':
        case 'a':
            ch = '4';
            break;
        case 'E':
        case 'e':
            ch = '3';
            break;
        case 'I':
        case 'i':
            ch = '1';
            break;
        case 'O':
        case 'o':
            ch = '0';
            break;
        case 'S':
        case 's':
            ch = '5';
            break;
        default: {
            // A second draw halves the one in three, so such a character changes in about one case
            // in six.
            const int coin = std::rand();
            if ((coin & 1) == 0)
                ch = randGlyph();
            break;
        }
        }
    }
    // Added after the loop, so the extension itself is never garbled.
    const int e = std::rand() % 6;
    result += ext[e];
    const int front = std::rand();
    if ((front & 1) == 0) {
        const char glyph = randGlyph();
        result.insert(result.begin(), glyph);
    }
    return result;
}

// Advances at most one phase per call. Time beyond a phase's end is dropped, so a 3 s step in
// phase 0 only reaches the start of phase 1.
void VirusAlert::update(float dt) {
    if (!active || finished)
        return;
    // Written as a negated comparison because every ordered comparison with NaN is false; a plain
    // dt < 0 test would let NaN into both clocks for good.
    if (!(dt > 0.f))
        dt = 0.f; // NaN or negative
    phaseTime += dt;
    totalTime += dt;
    // Remembered so that the phase clock is reset in one place below, after the case has finished
    // using it.
    const int from = phase;
    switch (phase) {
    case 0:
        if (phaseTime >= kRedAlert)
            phase = 1;
        break;
    case 1:
        if (phaseTime >= kGlitch)
            phase = 2;
        break;
    case 2:
        windowAlpha = std::min(phaseTime / kWindowFade, 1.f);
        if (phaseTime >= kWindow) {
            glide = 0.f;
            glideFrom = cursor;
            phase = 3;
        }
        break;
    case 3: {
        windowAlpha = 1.f;
        const float e = std::min(phaseTime / kGlideTime, 1.f);
        glide = e;
        // Smoothstep easing: slow at both ends, with e = 0.25 giving about 0.16 and e = 0.5 giving
        // 0.5.
        const float f = e * e * (3.f - 2.f * e);
        cursor.y = glideFrom.y + (glideTo.y - glideFrom.y) * f;
        // A sideways wobble of 3 px that fades as the cursor arrives.
        cursor.x = glideFrom.x + (glideTo.x - glideFrom.x) * f + 3.f * (1.f - e) * std::sin(14.f * phaseTime);
        if (e >= 1.f) {
            // Lands exactly on the target, free of rounding left by the interpolation.
            cursor = glideTo;
            clickStage = 0;
            phase = 4;
        }
        break;
    }
    case 4:
        windowAlpha = 1.f;
        cursor = glideTo;
        // Recounted from zero each frame, so a long frame cannot skip a stage: at 0.4 s two marks
        // have passed, giving stage 2, button up.
        clickStage = 0;
        for (const float mark : kClickMarks)
            clickStage += phaseTime > mark ? 1 : 0;
        if (phaseTime >= kClick) {
            // From here update() returns early, which freezes the last picture with the button
            // down and the chosen icon lit.
            finished = true;
            phase = 5;
        }
        break;
    default:
        break;
    }
    if (phase != from)
        phaseTime = 0.f;
}

// Leaves chosenIndex and chosenType as they were; only the icons are dropped.
void VirusAlert::dismiss() {
    active = false;
    finished = false;
    icons.clear();
}

// ---------------------------------------------------------------------------
// drawing

void VirusAlert::draw(sf::RenderTarget& target) const {
    if (!active)
        return;

    // Backdrop: a red pulse between alpha 90 and 170 in the alert phase.
    if (phase == 0) {
        // The sine is mapped to 0..1 before scaling, so a sine of 0 gives alpha 130.
        const int a = static_cast<int>((0.5f * std::sin(22.f * totalTime) + 0.5f) * 80.f + 90.f);
        fillRect(target, {0.f, 0.f}, {kFieldW, kFieldH}, sf::Color(40, 0, 0, alphaOf(static_cast<float>(a))));
    } else {
        fillRect(target, {0.f, 0.f}, {kFieldW, kFieldH}, sf::Color(0, 20, 10, 140));
    }

    drawGlitchBars(target, phase == 1 ? 1.f : 0.55f);

    // Scanlines every 3 px, drawn in one batch.
    sf::VertexArray scanlines(sf::Triangles);
    for (int i = 0; i < 120; ++i)
        appendRect(scanlines, {0.f, static_cast<float>(3 * i)}, {kFieldW, 1.f}, sf::Color(0, 0, 0, 40));
    target.draw(scanlines);

    if (phase <= 1) {
        // Swaps the two captions every 0.125 s. It runs on totalTime, so the blink does not
        // restart between phases 0 and 1.
        if ((static_cast<int>(8.f * totalTime) & 1) == 1) {
            VectorFont::drawCentered(target, "V1RU5 4L3RT", 120.f, 28.f, sf::Color(0, 255, 80), kFieldW);
        } else {
            VectorFont::drawCentered(target, "VIRUS ALERT", 120.f, 28.f, sf::Color(255, 40, 40), kFieldW);
            VectorFont::drawCentered(target, "SYSTEM COMPROMISED", 160.f, 12.f, sf::Color(255, 200, 80),
                                     kFieldW);
        }
        VectorFont::drawCentered(target, "do not turn off your spacecraft", 200.f, 9.f,
                                 sf::Color(180, 255, 180), kFieldW);
    } else {
        const float c = windowAlpha;
        // The shadow goes first, shifted 4 px, so that the window covers all but its right and
        // lower edges.
        fillRect(target, {114.f, 59.f}, {426.f, 236.f}, sf::Color(0, 0, 0, alphaOf(160.f * c)));
        sf::RectangleShape window({420.f, 230.f});
        window.setPosition(110.f, 55.f);
        window.setFillColor(sf::Color(32, 36, 48, alphaOf(245.f * c)));
        window.setOutlineThickness(1.5f);
        window.setOutlineColor(sf::Color(120, 140, 180, alphaOf(255.f * c)));
        target.draw(window);
        fillRect(target, {110.f, 55.f}, {420.f, 22.f}, sf::Color(20, 60, 120, alphaOf(255.f * c)));
        VectorFont::draw(target, "C:\\WIN\\Temp\\g4m3_payload\\", {118.f, 60.f}, 8.f,
                         sf::Color(220, 230, 255, alphaOf(255.f * c)));
        // This square and the icons use fixed alphas and take no part in the window's fade.
        fillRect(target, {510.f, 59.f}, {14.f, 14.f}, sf::Color(180, 40, 40, 255));

        // glide is the time fraction before easing; at 0.85 the cursor has already covered about
        // 94% of the way, so the icon lights up just before it arrives.
        const bool chosenLit = phase >= 4 || (phase == 3 && glide > 0.85f);
        for (std::size_t i = 0; i < icons.size(); ++i)
            drawIcon(target, icons[i], chosenLit && static_cast<int>(i) == chosenIndex);
        // Drawn after the icons so that the arrow lies on top of them.
        if (phase >= 3)
            drawCursor(target);
        if (phase >= 4 && chosenIndex >= 0 && static_cast<std::size_t>(chosenIndex) < icons.size()) {
            VectorFont::drawCentered(target, "opening " + icons[static_cast<std::size_t>(chosenIndex)].label,
                                     267.f, 8.f, sf::Color(255, 255, 120, 255), kFieldW);
        }
    }

    VectorFont::draw(target, "ERR 0xV1RU5  mem_dump... injecting payload...", {6.f, 348.f}, 7.f,
                     sf::Color(80, 255, 100, 200));
}

// Positions depend on totalTime alone, so drawing needs no stored state. Intensity sets count and
// opacity: 1 gives 16 bars, 0.55 gives 11.
void VirusAlert::drawGlitchBars(sf::RenderTarget& target, float intensity) const {
    const float g = intensity;
    const int n = static_cast<int>(10.f * g) + 6;
    const sf::Color green(0, 255, 70, alphaOf(80.f * g + 40.f));
    const sf::Color pink(255, 0, 80, alphaOf(60.f * g + 30.f));
    // Bars, then slabs, in one batch (drawn in this order).
    sf::VertexArray rects(sf::Triangles);
    for (int i = 0; i < n; ++i) {
        const float fi = static_cast<float>(i);
        // Each bar falls 17 px/s faster than the one before, starting at 40 px/s, and wraps to the
        // top at kFieldH.
        const float y = std::fmod((17.f * fi + 40.f) * totalTime + 47.f * fi, kFieldH);
        appendRect(rects, {0.f, y}, {kFieldW, static_cast<float>(i % 5 + 2)}, i % 3 == 0 ? green : pink);
    }
    for (int i = 0; i < 4; ++i) {
        const float fi = static_cast<float>(i);
        // Wrapping at 416 keeps the 224 px slab's right edge below x 640.
        const float x = std::fmod(120.f * totalTime + 90.f * fi, 416.f);
        // The outer fmod turns a peak of exactly 1 into 0, so y stays below kFieldH.
        const float y = kFieldH * std::fmod(0.5f * std::sin(9.f * totalTime + fi) + 0.5f, 1.f);
        appendRect(rects, {x, y}, {224.f, 8.f}, sf::Color(255, 0, 255, 35));
    }
    target.draw(rects);
}

void VirusAlert::drawIcon(sf::RenderTarget& target, const DesktopIcon& icon, bool highlighted) const {
    sf::RectangleShape tile({36.f, 40.f});
    tile.setPosition(icon.pos);
    tile.setFillColor(sf::Color(30, 32, 40, 230));
    tile.setOutlineThickness(highlighted ? 2.f : 1.f);
    tile.setOutlineColor(highlighted ? sf::Color(255, 255, 120) : sf::Color(160, 170, 190));
    target.draw(tile);

    // Five points make the circle a pentagon. Its origin is moved to its centre, as setPosition
    // would otherwise place the top-left corner of its bounds.
    sf::CircleShape emblem(11.f, 5);
    emblem.setOrigin(11.f, 11.f);
    emblem.setPosition(icon.pos + kEmblemCentre);
    emblem.setFillColor(icon.color);
    emblem.setOutlineThickness(1.f);
    emblem.setOutlineColor(sf::Color::White);
    target.draw(emblem);

    VectorFont::draw(target, icon.label, icon.pos + sf::Vector2f(-4.f, 42.f), 6.f,
                     highlighted ? sf::Color(255, 255, 180) : sf::Color(200, 210, 220));
}

// The arrow is concave (its tail notch), so it is filled as a fan from its
// tip, which sees every corner in order, and outlined with a closed line.
void VirusAlert::drawCursor(sf::RenderTarget& target) const {
    // The tip is the local origin, so it sits exactly on the cursor position and stays there when
    // the arrow shrinks.
    static const sf::Vector2f arrow[7] = {{0.f, 0.f},   {0.f, 16.f}, {4.f, 12.f}, {8.f, 20.f},
                                          {10.f, 19.f}, {6.f, 11.f}, {12.f, 11.f}};
    sf::Transform transform;
    // Translate must come before scale: SFML then scales the points first and moves them after.
    // The other way round, the cursor position would shrink too.
    transform.translate(cursor);
    if (clickStage == 1 || clickStage == 3)
        transform.scale(0.85f, 0.85f); // button down
    const sf::RenderStates states(transform);

    sf::VertexArray fill(sf::TriangleFan);
    for (const sf::Vector2f& p : arrow)
        fill.append(sf::Vertex(p, sf::Color::White));
    target.draw(fill, states);

    sf::VertexArray outline(sf::LineStrip);
    for (const sf::Vector2f& p : arrow)
        outline.append(sf::Vertex(p, sf::Color::Black));
    // A line strip does not close itself, so the first corner is repeated.
    outline.append(sf::Vertex(arrow[0], sf::Color::Black));
    target.draw(outline, states);
}
