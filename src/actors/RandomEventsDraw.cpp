// The twenty visitors' figures, composed every frame from the OrganicArt
// shapes. Every point is an offset from the visitor's position; c is its
// clock in seconds; s its facing (+1 while its x speed is 0 or more), which
// only the dog and the mailman turn with.
#include "actors/RandomEvents.h"

#include "services/OrganicArt.h"

#include <cmath>

namespace {

using Color = sf::Color;
using V = sf::Vector2f;

// Draws OrganicArt shapes at offsets from one figure's position.
struct Figure {
    // Held by reference, so a Figure is only good while the render target exists; drawActor builds
    // one on its stack for a single visitor and drops it on return.
    sf::RenderTarget& target;
    V at; // the visitor's position

    // Adds the visitor's position to the offset, so the draw functions below work in coordinates
    // where (0, 0) is the visitor and negative y is up. Rotation and wobble pass through
    // unchanged.
    void blob(V centre, float rx, float ry, int segments, Color core, Color rimA, Color rimB, float rotation,
              float wobble) const {
        OrganicArt::drawGradBlob(target, at + centre, rx, ry, segments, core, rimA, rimB, rotation, wobble);
    }
    // The points stay relative to the figure and the position travels separately, so one point
    // list can be drawn again at another offset and angle, as drawSock does for its second image.
    void poly(const std::vector<V>& points, V offset, float rotation, Color centre, Color point) const {
        OrganicArt::drawGradPoly(target, points, at + offset, rotation, centre, point);
    }
    void poly(const std::vector<V>& points, float rotation, Color centre, Color point) const {
        poly(points, {0.f, 0.f}, rotation, centre, point);
    }
    void panel(V centre, float width, float height, float rotation, Color corner, Color middle) const {
        OrganicArt::drawTechPanel(target, at + centre, width, height, rotation, corner, middle);
    }
    // Thickness comes before colour here but after it in OrganicArt::drawLine, so the two are
    // swapped on the way through.
    void line(V from, V to, float thickness, Color color) const {
        OrganicArt::drawLine(target, at + from, at + to, color, thickness);
    }
    void eye(V centre, float radius, Color glint) const {
        OrganicArt::drawEye(target, at + centre, radius, glint);
    }
    // A pair of eyes at (-dx, y) and (dx, y).
    void eyes(float dx, float y, float radius, Color glint) const {
        eye({-dx, y}, radius, glint);
        eye({dx, y}, radius, glint);
    }
    // The round skin-coloured head the mailman and the tourist share.
    void personHead() const {
        // Centred 15 px above the visitor's position to sit on top of the body panel, which both
        // callers draw first. Each caller adds its own eye at y = -15.5.
        blob({0.f, -15.f}, 3.8f, 3.8f, 10, Color(255, 210, 180), Color(200, 150, 120), Color(240, 190, 160),
             0.f, 0.04f);
    }
};

// The x offsets of head, eye and tail are multiplied by s, which mirrors them when the dog runs
// left; the body, visor panel and legs are not mirrored. t is the leg swing in px. The body's
// wobble moves between 0.04 and 0.20.
void drawDog(const Figure& f, float c, float s, float t, bool carrying) {
    f.blob({0.f, 0.f}, 7.f, 5.5f, 20, Color(210, 170, 120), Color(120, 80, 45), Color(160, 110, 70), 8.f * c,
           0.12f + 0.08f * std::sin(5.f * c));
    f.blob({8.f * s, -3.f}, 4.5f, 4.f, 12, Color(220, 180, 130), Color(130, 90, 50), Color(170, 120, 80), 0.f,
           0.1f);
    f.eye({9.2f * s, -3.5f}, 1.4f, Color(255, 220, 100));
    // The hips stay at x = -3 and 3 while the feet swing in opposite directions: t = 2 puts them
    // at -1 and 1, t = -2 at -5 and 5.
    f.line({-3.f, 4.f}, {-3.f + t, 10.f}, 2.2f, Color(140, 100, 60));
    f.line({3.f, 4.f}, {3.f - t, 10.f}, 2.2f, Color(140, 100, 60));
    // The tail takes the sign opposite to the head's, so it trails behind, and its tip rises and
    // falls with the same swing t as the legs.
    f.line({-6.f * s, 0.f}, {-12.f * s, -4.f + t}, 2.f, Color(160, 120, 70));
    f.panel({0.f, -1.f}, 5.f, 2.f, 0.f, Color(90, 110, 140), Color(180, 230, 255));
    // The rock taken from the field is already marked dead there, so this blob above the back is
    // what shows the load. It comes last and lies over the body.
    if (carrying)
        f.blob({0.f, -11.f}, 5.5f, 4.5f, 16, Color(130, 120, 105), Color(70, 65, 55), Color(90, 85, 75),
               20.f * c, 0.15f);
}

// Both cats share one figure: the flag picks the palette and adds the laser dot with its beam.
void drawCat(const Figure& f, float c, bool laser) {
    const Color k = laser ? Color(255, 190, 90) : Color(140, 140, 150);
    const Color d = laser ? Color(200, 100, 40) : Color(60, 60, 70);
    const Color m = laser ? Color(227, 145, 65) : Color(100, 100, 110); // channel-wise midpoint of k and d
    const Color glint = laser ? Color(255, 80, 80) : Color(120, 255, 160);
    f.blob({0.f, 0.f}, 6.5f, 5.5f, 16, k, d, m, 0.f, 0.1f + 0.08f * std::sin(5.f * c));
    // The two ears are mirror images that overlap between x = -1.5 and 1.5. They follow the body
    // so that their bases cover its upper edge, and the eyes follow them.
    f.poly({{-3.5f, -3.f}, {-1.f, -10.f}, {1.5f, -3.f}}, 0.f, k, d);
    f.poly({{3.5f, -3.f}, {1.f, -10.f}, {-1.5f, -3.f}}, 0.f, k, d);
    f.eyes(1.8f, -1.f, 1.3f, glint);
    if (laser) {
        // The dot wanders inside a box of 18 by 14 px around the cat. The rates 3 and 4.2 stand as
        // 5 to 7, so the path does not close until about 10.5 s have passed. At c = 0 the dot is
        // at (18, 0).
        const V dot(18.f * std::cos(3.f * c), 14.f * std::sin(4.2f * c));
        f.blob(dot, 2.2f, 2.2f, 10, Color(255, 80, 80), Color(255, 40, 40, 180), Color(255, 200, 200, 100),
               0.f, 0.2f);
        f.line({0.f, 0.f}, dot, 1.f, Color(255, 60, 60, 90));
    }
}

void drawMum(const Figure& f, float c) {
    // The points run from y = 0 to 14 and the offset lifts them by 14, so the hem lies at the
    // visitor's position and the rest of the figure stands above it.
    f.poly({{-6.f, 0.f}, {6.f, 0.f}, {5.f, 14.f}, {-5.f, 14.f}}, {0.f, -14.f}, 0.f, Color(255, 120, 170),
           Color(160, 40, 90));
    f.blob({0.f, -17.f}, 4.5f, 4.5f, 12, Color(255, 220, 190), Color(220, 170, 140), Color(255, 200, 170),
           0.f, 0.05f);
    f.eyes(1.5f, -18.f, 1.1f, Color(255, 100, 140));
    // The sine swings the angle between -40 and 40, with a full swing about every 0.79 s.
    f.panel({8.f, -8.f}, 14.f, 3.5f, 40.f * std::sin(8.f * c), Color(160, 120, 70), Color(230, 200, 140));
}

void drawCheese(const Figure& f, float c) {
    // Only the wedge turns with the clock; the hole and the eyes keep fixed offsets near the
    // centre, so the face stays upright while the corners go round.
    f.poly({{0.f, -9.f}, {9.f, 7.f}, {-9.f, 7.f}}, 40.f * c, Color(255, 230, 120), Color(200, 140, 40));
    f.blob({-2.f, 1.f}, 1.8f, 1.4f, 10, Color(180, 120, 40), Color(140, 90, 30), Color(160, 100, 35), 0.f,
           0.05f);
    f.eyes(2.5f, -1.f, 1.3f, Color(255, 255, 100));
}

void drawGhost(const Figure& f, float c) {
    // The alpha values below 255 let the background show through the body and the spout, while the
    // eyes are given an opaque colour.
    f.blob({0.f, 0.f}, 8.f, 7.f, 16, Color(200, 230, 255, 170), Color(100, 140, 200, 100),
           Color(180, 210, 255, 140), 15.f * c, 0.18f);
    // The spout starts at x = 5, inside the body's 8 px radius, so no gap opens between the two as
    // the body's edge wobbles.
    f.poly({{5.f, -1.f}, {12.f, -4.f}, {11.f, 1.f}, {5.f, 2.f}}, 0.f, Color(180, 210, 255, 160),
           Color(120, 160, 220, 120));
    f.eyes(2.f, -1.f, 1.2f, Color(180, 255, 255));
}

void drawBee(const Figure& f, float c) {
    const bool dark = (static_cast<int>(12.f * c) & 1) == 1; // flashes every 1/12 s
    // Only the first two colours switch with the flash; the pink one stays. At c = 0.10 the
    // product 1.2 truncates to 1, which is odd and dark; at c = 0.20 it gives 2, which is bright.
    f.blob({0.f, 0.f}, 4.5f, 3.5f, 12, dark ? Color(40, 40, 40) : Color(255, 240, 80),
           dark ? Color(20, 20, 20) : Color(200, 160, 20), Color(255, 100, 200), 60.f * c, 0.15f);
    f.poly({{-1.f, -2.f}, {-7.f, -6.f}, {-2.f, 1.f}}, 0.f, Color(180, 255, 255, 140),
           Color(80, 180, 255, 60));
    f.poly({{1.f, -2.f}, {7.f, -6.f}, {2.f, 1.f}}, 0.f, Color(180, 255, 255, 140), Color(80, 180, 255, 60));
    f.eye({1.5f, -0.5f}, 1.f, Color(255, 80, 200));
}

// Takes neither clock nor facing: the shapes get the same offsets and angles in every frame, and
// the beak points right whichever way the duck drifts.
void drawDuck(const Figure& f) {
    f.blob({0.f, 0.f}, 6.f, 5.f, 12, Color(255, 235, 90), Color(220, 160, 40), Color(255, 200, 60), 0.f,
           0.08f);
    f.blob({0.f, -5.f}, 3.5f, 3.2f, 10, Color(255, 240, 120), Color(230, 180, 50), Color(255, 210, 80), 0.f,
           0.05f);
    f.poly({{4.f, -1.f}, {9.f, 0.f}, {4.f, 2.f}}, 0.f, Color(255, 160, 60), Color(200, 100, 30));
    f.eye({1.f, -5.5f}, 1.1f, Color(255, 255, 255));
}

void drawMailman(const Figure& f, float c, float s) {
    f.panel({0.f, -6.f}, 9.f, 13.f, 0.f, Color(40, 55, 110), Color(90, 130, 200));
    f.personHead();
    // The bag and the dark opening inside it share one centre, which moves to the side he is
    // heading for. The opening turns four times as fast as the bag and must be drawn after it to
    // be seen.
    f.blob({7.f * s, -8.f}, 4.5f, 3.5f, 12, Color(120, 70, 40), Color(70, 40, 20), Color(90, 55, 30),
           10.f * c, 0.1f);
    f.blob({7.f * s, -8.f}, 1.8f, 1.8f, 10, Color(40, 0, 80), Color(120, 40, 200), Color(20, 0, 40), 40.f * c,
           0.25f);
    f.eye({-1.2f, -15.5f}, 1.f, Color(100, 200, 255));
}

void drawToaster(const Figure& f, float c) {
    f.panel({0.f, 0.f}, 14.f, 9.f, 0.f, Color(120, 125, 140), Color(210, 215, 230));
    f.line({-4.f, -2.f}, {-4.f, 2.f}, 1.5f, Color(255, 120, 40));
    f.line({4.f, -2.f}, {4.f, 2.f}, 1.5f, Color(255, 120, 40));
    // fabs folds the sine into hops, so the toast moves between y = -7 and y = -10 and lands every
    // 0.52 s or so. Without it the toast would sink into the casing for half of each cycle.
    f.blob({0.f, -7.f - 3.f * std::fabs(std::sin(6.f * c))}, 3.f, 2.f, 10, Color(220, 160, 80),
           Color(160, 90, 30), Color(200, 120, 50), 0.f, 0.1f);
    f.eyes(3.5f, -1.f, 1.2f, Color(255, 60, 40));
}

void drawBalloonUncle(const Figure& f, float c) {
    f.blob({0.f, 0.f}, 4.f, 4.f, 10, Color(255, 210, 180), Color(220, 160, 130), Color(255, 200, 170), 0.f,
           0.05f);
    f.eye({-1.2f, -0.5f}, 1.f, Color(100, 200, 255));
    // Each rim is its balloon's colour moved 35 % toward (40, 40, 60).
    const Color balloon[3] = {{255, 70, 90}, {255, 230, 60}, {60, 220, 255}};
    const Color rim[3] = {{179, 59, 79}, {179, 163, 60}, {53, 157, 186}};
    for (int i = 0; i < 3; ++i) {
        const float fi = static_cast<float>(i);
        // The balloons hang at x = -7, 0 and 7. Adding fi to the sine's angle sets their bobbing
        // out of step: at c = 0 the first is at y = -15 and the second at about -12.9.
        const V p(-7.f + 7.f * fi, -15.f + 2.5f * std::sin(3.f * c + fi));
        f.blob(p, 5.f, 6.f, 12, balloon[i], rim[i], balloon[i], 20.f * c + 30.f * fi, 0.12f);
        // The string begins 5 px below the balloon's centre, within its 6 px radius, so the two
        // stay joined while the balloon bobs. All three strings meet at the visitor's position.
        f.line(p + V(0.f, 5.f), {0.f, 0.f}, 1.f, Color(200, 200, 210, 180));
    }
}

// The visitor's position is the first segment; the body reaches from there to the right, whatever
// the direction of travel. t is the wriggle in px at the far end.
void drawWorm(const Figure& f, float c, float t) {
    for (int i = 0; i < 7; ++i) {
        const float fi = static_cast<float>(i);
        // The sideways wave runs along the body by one radian per segment. The height grows from 0
        // at the first segment to t at the seventh, so with t = 6 the fourth (i = 3) is at y = 3.
        // The radii shrink from 3.6 by 3.2 to 2.6 by 2.7.
        f.blob({4.2f * fi + 4.f * std::sin(6.f * c + fi), (fi / 6.f) * t}, 3.6f - fi / 6.f, 3.2f - fi / 12.f,
               12, Color(255, 210, 140), Color(200, 120, 60), Color(255, 180, 100), 30.f * c + 20.f * fi,
               0.14f);
    }
    // Uses the same height t as the last segment, so the eye rises and falls with it, while its x
    // stays at 26 as the segment sways between 21.2 and 29.2.
    f.eye({26.f, t}, 1.4f, Color(255, 255, 100));
}

void drawPoliceBox(const Figure& f, float c) {
    f.panel({0.f, 0.f}, 12.f, 18.f, 0.f, Color(30, 45, 120), Color(70, 100, 200));
    // Shifts the sine from -1..1 to 0..1 before scaling, so the alpha stays within 0..180 and fits
    // the byte it is cast to. A sine of 0 gives 90. The lamp pulses about three times a second,
    // and only its core colour fades.
    const int lamp = static_cast<int>((0.5f * std::sin(20.f * c) + 0.5f) * 180.f);
    f.blob({0.f, -10.f}, 3.f, 1.5f, 10, Color(255, 255, 200, static_cast<sf::Uint8>(lamp)),
           Color(80, 160, 255), Color(255, 80, 80), 0.f, 0.2f);
    f.panel({-3.f, -2.f}, 3.f, 3.f, 0.f, Color(20, 40, 80), Color(160, 220, 255));
    f.panel({3.f, -2.f}, 3.f, 3.f, 0.f, Color(20, 40, 80), Color(160, 220, 255));
}

void drawParrot(const Figure& f, float c) {
    // The body blob turns with the clock, but wing, beak, patch and eye have fixed offsets and
    // angles, so the bird itself does not appear to spin.
    f.blob({0.f, 0.f}, 6.f, 5.f, 16, Color(60, 210, 100), Color(20, 100, 50), Color(40, 160, 80), 25.f * c,
           0.12f);
    f.poly({{-2.f, -1.f}, {-8.f, -5.f}, {-1.f, 2.f}}, 0.f, Color(40, 180, 90, 160), Color(20, 100, 50, 80));
    f.poly({{3.f, -1.f}, {9.f, 0.f}, {3.f, 2.f}}, 0.f, Color(255, 160, 50), Color(200, 90, 20));
    f.panel({-1.5f, -1.f}, 3.f, 2.f, -10.f, Color(20, 20, 30), Color(60, 60, 70));
    f.eye({1.8f, -1.f}, 1.3f, Color(255, 80, 80));
}

void drawSock(const Figure& f, float c) {
    // One outline serves both the sock and its second image, so a change to the shape reaches
    // both.
    const std::vector<V> sock = {{-3.f, -6.f}, {3.f, -6.f}, {3.5f, 4.f}, {1.f, 7.f}, {-3.5f, 4.f}};
    f.poly(sock, 90.f * c, Color(180, 120, 220), Color(80, 40, 120));
    // The sine is positive for half of each 0.45 s cycle, so the translucent second image, shifted
    // and turned 20 further, blinks on for about 0.22 s and off for as long.
    if (std::sin(14.f * c) > 0.f)
        f.poly(sock, {4.f, -2.f}, 90.f * c + 20.f, Color(120, 200, 255, 120), Color(40, 80, 160, 80));
    f.blob({0.f, 0.f}, 1.5f, 1.5f, 10, Color(255, 255, 200), Color(100, 255, 200), Color(200, 100, 255),
           80.f * c, 0.3f);
}

void drawCoffeeStorm(const Figure& f, float c) {
    f.blob({0.f, 0.f}, 10.f, 4.f, 12, Color(80, 45, 20, 100), Color(40, 20, 10, 40), Color(120, 70, 30, 80),
           0.f, 0.2f);
    // The drops fall at 70 px/s and start again at the cloud every 22 px.
    for (int i = 0; i < 6; ++i) {
        const float fi = static_cast<float>(i);
        // fmod wraps the fall into 0..22 px, given a clock that is not negative. The 13 px step
        // between drops keeps them from falling in one row: at c = 0.2 the second drop has 14 + 13
        // = 27, which wraps to y = 5.
        f.blob({-9.f + 3.5f * fi, std::fmod(70.f * c + 13.f * fi, 22.f)}, 2.f, 2.8f, 10, Color(120, 70, 30),
               Color(60, 30, 10), Color(90, 50, 20), 0.f, 0.1f);
    }
}

void drawNewspaper(const Figure& f, float c) {
    // The sheet rocks up to 25 either way, once in about 1.6 s. It has to come before the two
    // lines of print, which lie on top of it.
    f.panel({0.f, 0.f}, 12.f, 8.f, 25.f * std::sin(4.f * c), Color(200, 200, 190), Color(245, 245, 235));
    f.line({-4.f, -1.f}, {4.f, -1.f}, 1.f, Color(60, 60, 70, 160));
    f.line({-4.f, 1.5f}, {3.f, 1.5f}, 1.f, Color(60, 60, 70, 120));
}

void drawHamster(const Figure& f, float c) {
    f.blob({0.f, 0.f}, 5.5f, 5.f, 16, Color(220, 170, 120), Color(140, 90, 50), Color(180, 130, 80), 0.f,
           0.1f);
    // The hat's brim at y = -3 lies above the eyes, which reach up to about -2.2, so it covers the
    // top of the head and leaves them free. The glowing orb sits on the tip at (0, -12).
    f.poly({{-4.f, -3.f}, {0.f, -12.f}, {4.f, -3.f}}, 0.f, Color(140, 70, 220), Color(60, 20, 100));
    f.blob({0.f, -12.f}, 2.f, 2.f, 10, Color(255, 255, 180), Color(180, 100, 255), Color(100, 255, 255),
           50.f * c, 0.3f);
    f.eyes(1.5f, -1.f, 1.2f, Color(200, 120, 255));
}

void drawBanana(const Figure& f, float c) {
    // One angle is shared by the fruit and the microphone's handle, so both tilt together by up to
    // 15 either way.
    const float sway = 15.f * std::sin(5.f * c);
    f.poly({{-3.f, -8.f}, {3.f, -7.f}, {4.f, 6.f}, {0.f, 9.f}, {-4.f, 5.f}}, sway, Color(255, 240, 90),
           Color(200, 160, 30));
    f.panel({6.f, 0.f}, 2.5f, 8.f, sway, Color(80, 80, 90), Color(200, 200, 220));
    f.blob({6.f, -5.f}, 2.5f, 2.5f, 10, Color(255, 80, 120), Color(160, 40, 80), Color(255, 120, 160),
           30.f * c, 0.15f);
    f.eye({-1.f, -3.f}, 1.1f, Color(255, 255, 255));
}

void drawTourist(const Figure& f, float c) {
    f.panel({0.f, -6.f}, 8.f, 12.f, 0.f, Color(50, 120, 180), Color(100, 190, 255));
    f.personHead();
    // The map is drawn over the body's right edge and sways by up to 12; the route line comes
    // after it so that it shows on the paper.
    f.panel({8.f, -10.f}, 9.f, 7.f, 12.f * std::sin(3.f * c), Color(200, 190, 140), Color(250, 245, 210));
    f.line({5.f, -10.f}, {11.f, -8.f}, 1.f, Color(40, 160, 80, 160));
    f.eye({-1.2f, -15.5f}, 1.f, Color(80, 200, 255));
}

} // namespace

// Picks the figure by id and hands it only the state it uses. It does not look at alive, so the
// caller has to leave out dead visitors.
void RandomEvents::drawActor(const WeirdActor& a, sf::RenderTarget& target) const {
    const Figure f{target, a.pos};
    const float c = a.clock;
    const float s = a.vel.x >= 0.f ? 1.f : -1.f;
    // There is no default case, so an id outside the list draws nothing. A new visitor needs a
    // case here to be seen.
    switch (a.id) {
    case WeirdId::SpaceDog:
        // The meaning of timer and triggered depends on the kind: for the dog they are the leg
        // swing and the carried rock. Only the dog and the worm get the timer, since for other
        // kinds it is a countdown.
        drawDog(f, c, s, a.timer, a.triggered);
        break;
    case WeirdId::GrumpyCat:
        drawCat(f, c, false);
        break;
    case WeirdId::LaserCat:
        drawCat(f, c, true);
        break;
    case WeirdId::SomeonesMum:
        drawMum(f, c);
        break;
    case WeirdId::SentientCheese:
        drawCheese(f, c);
        break;
    case WeirdId::TeapotGhost:
        drawGhost(f, c);
        break;
    case WeirdId::DiscoBee:
        drawBee(f, c);
        break;
    case WeirdId::RubberDuck:
        drawDuck(f);
        break;
    case WeirdId::VoidMailman:
        drawMailman(f, c, s);
        break;
    case WeirdId::AngryToaster:
        drawToaster(f, c);
        break;
    case WeirdId::BalloonUncle:
        drawBalloonUncle(f, c);
        break;
    case WeirdId::PastaWorm:
        drawWorm(f, c, a.timer);
        break;
    case WeirdId::PoliceBox:
        drawPoliceBox(f, c);
        break;
    case WeirdId::SpaceParrot:
        drawParrot(f, c);
        break;
    case WeirdId::QuantumSock:
        drawSock(f, c);
        break;
    case WeirdId::CoffeeStorm:
        drawCoffeeStorm(f, c);
        break;
    case WeirdId::Newspaper:
        drawNewspaper(f, c);
        break;
    case WeirdId::WizardHamster:
        drawHamster(f, c);
        break;
    case WeirdId::KaraokeBanana:
        drawBanana(f, c);
        break;
    case WeirdId::LostTourist:
        drawTourist(f, c);
        break;
    }
}
