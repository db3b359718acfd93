/*
 * Checks what PlatformerMode::draw puts on the screen, both as text and as pixels. The tests set
 * the mode's fields by hand after begin or startPlayOnFlatWorld and then draw without an update
 * between, so a picture depends on those fields and not on elapsed time. Text is caught by a
 * recorder hooked into VectorFont, and pixels are read back from a rendered 640 x 360 image. The
 * last two tests compare batched drawing with the same pieces drawn one at a time, and they demand
 * equal pixels.
 */
#include "minigames/PlatformerMode.h"

#include "PlatformerKit.h"
#include "services/DrawBatch.h"
#include "services/VectorFont.h"
#include "support/RenderImage.h"
#include "support/TextRecords.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Phase = PlatformerMode::Phase;
using Record = VectorFont::DrawRecord;

// The background that picture() draws over. A pixel that still has this colour afterwards was left
// untouched by the draw, which the inactive and whole-frame tests rely on.
const sf::Color kMagenta(255, 0, 255);
const char* const kKeyboardHint = "A left  S duck  D right  Space jump/double  Enter fire  Esc bail";
const char* const kPadHint = "Stick move  A jump/double  X/RB fire  B bail";

// The helpers take the mode by const reference, so one state can be drawn several times and the
// results compared.
class PlatformerDraw : public PlatformerPadTest {
protected:
    // What the font drew in one draw of m (into a small texture).
    static std::vector<Record> texts(const PlatformerMode& m) {
        // The font is given the address of this local vector, so the recorder is set back to null
        // before the return. Left in place, it would point at a vector whose life has ended.
        std::vector<Record> records;
        VectorFont::setRecorder(&records);
        // The image is thrown away. The records are what counts here, so a tiny target is enough.
        static_cast<void>(renderImage(64, 36, [&](sf::RenderTarget& t) { m.draw(t); }));
        VectorFont::setRecorder(nullptr);
        return records;
    }
    // The wording alone, in drawing order, for tests that don't care about position, size or
    // colour.
    static std::vector<std::string> lines(const PlatformerMode& m) {
        std::vector<std::string> out;
        for (const Record& r : texts(m))
            out.push_back(r.text);
        return out;
    }
    // Inside the fixture this name hides the kit's free picture(), which returns tile rows. The
    // image has the full 640 x 360 size, so a world x appears at pixel x minus cameraX.
    static sf::Image picture(const PlatformerMode& m, sf::Color background = kMagenta) {
        return renderImage(
            640, 360, [&](sf::RenderTarget& t) { m.draw(t); }, background);
    }
};

// Compares red, green and blue and ignores alpha. The channels are widened to int before the
// subtraction, so a negative difference doesn't wrap. The tolerance is inclusive: with 2, a wanted
// 28 accepts 26 to 30.
bool near(sf::Color a, sf::Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

} // namespace

// The order of the records matters as well as their content: the status line first, then the
// powers if one is running, and the hint last.
TEST_F(PlatformerDraw, StatusPowersAndHintInPlay) {
    PlatformerMode m;
    startPlayOnFlatWorld(m);
    m.lives = 4;
    m.score = 1234;
    std::vector<Record> r = texts(m);
    // An ASSERT, because the indexing below would read past the end of a shorter list.
    ASSERT_EQ(r.size(), 2u);
    expectRecord(r[0], "WORLD RUN  Lives 4  Score+1234", {6.f, 4.f}, 10.f, sf::Color(20, 30, 50));
    expectRecord(r[1], kKeyboardHint, {6.f, 346.f}, 8.f, sf::Color(20, 30, 50));

    // Remaining times appear as whole seconds and are not cut down: 5.6 reads 6 and 0.6 reads 1.
    // The extra line moves the hint from index 1 to index 2.
    m.arsenal.speedTime = 5.6f;
    m.arsenal.beamTime = 0.6f;
    r = texts(m);
    ASSERT_EQ(r.size(), 3u);
    expectRecord(r[1], "SPD:6 BM:1", {6.f, 16.f}, 9.f, sf::Color(40, 40, 20));

    // Plugging in only changes the rig's device state. No frame() runs here, so Pad::update has to
    // be called by hand before the hint can change.
    plugPad();
    Pad::update();
    r = texts(m);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2].text, kPadHint);

    // Unplugged mid-run: the keyboard wording again.
    pad.joysticks[0].connected = false;
    Pad::update();
    EXPECT_EQ(texts(m).back().text, kKeyboardHint);
}

TEST_F(PlatformerDraw, TheMissileWarningBlinksFromTwentyTwoAndStaysFromTwentyFive) {
    struct Case {
        float playTime;
        const char* warning; // nullptr: none this frame
    };
    // The whole part of 4 t decides the blinking: even shows the text, odd hides it. The last row
    // gives 4 t = 241.2, an odd quarter, and the text is still expected, so it has stopped
    // blinking by then.
    const Case cases[] = {
        {21.9f, nullptr},
        {22.1f, "MISSILES INCOMING"}, // 4 t = 88.4: even quarter
        {22.3f, nullptr},             // 89.2: odd
        {24.9f, nullptr},             // 99.6
        {24.6f, "MISSILES INCOMING"}, // 98.4
        {25.f, "MISSILE RAIN"},
        {60.3f, "MISSILE RAIN"},
    };
    for (const Case& c : cases) {
        PlatformerMode m;
        startPlayOnFlatWorld(m);
        m.playTime = c.playTime;
        const std::vector<Record> r = texts(m);
        // Without a warning just the status line and the hint are left, so the count alone proves
        // that it is absent.
        if (!c.warning) {
            EXPECT_EQ(r.size(), 2u) << c.playTime;
            continue;
        }
        ASSERT_EQ(r.size(), 3u) << c.playTime;
        // No power is running, so the warning takes index 1, between the status line and the hint.
        expectRecord(r[1], c.warning, centred(c.warning, 34.f, 12.f), 12.f, sf::Color(180, 30, 30));
        EXPECT_EQ(r[2].text, kKeyboardHint) << "the hint stays below";
    }
    // Only in Play.
    PlatformerMode v;
    startPlayOnFlatWorld(v);
    // In Play this time would show the rain text. Searching for the word the two warnings share
    // rules out both.
    v.playTime = 30.f;
    v.phase = Phase::Victory;
    for (const std::string& line : lines(v)) {
        EXPECT_EQ(line.find("MISSILE"), std::string::npos);
    }
}

TEST_F(PlatformerDraw, IntroAndVictoryTextsTakeTheHintsPlace) {
    // Seeded before begin, so whatever begin draws from std::rand is the same on each run.
    std::srand(6);
    PlatformerMode m;
    m.begin(3);
    const sf::Color ink(30, 30, 40);
    std::vector<Record> r = texts(m);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].text, "WORLD RUN  Lives 3  Score+0");
    expectRecord(r[1], "INCOMING...", centred("INCOMING...", 50.f, 14.f), 14.f, ink);

    // The intro is stepped through by its fields: before the crash, after it with the change half
    // done, and with the change complete.
    m.crashed = true;
    m.transformProgress = 0.5f;
    EXPECT_EQ(lines(m), (std::vector<std::string>{"WORLD RUN  Lives 3  Score+0", "TRANSFORMING..."}));
    m.transformProgress = 1.f;
    EXPECT_EQ(lines(m), (std::vector<std::string>{"WORLD RUN  Lives 3  Score+0", "READY"}));

    // The crash and transform fields keep their finished values, yet READY has to go: the phase
    // decides which texts appear.
    m.phase = Phase::Victory;
    r = texts(m);
    ASSERT_EQ(r.size(), 3u);
    expectRecord(r[1], "ZONE CLEAR!", centred("ZONE CLEAR!", 80.f, 18.f), 18.f, sf::Color(255, 220, 60));
    expectRecord(r[2], "Returning to space...", centred("Returning to space...", 110.f, 11.f), 11.f, ink);
}

// Two ways to be inactive: a mode that was never begun, and one dismissed after begin. Neither may
// touch the target.
TEST_F(PlatformerDraw, NothingAtAllWhileNotActive) {
    PlatformerMode m;
    const sf::Image parked = picture(m);
    std::srand(2);
    m.begin(3);
    m.dismiss();
    const sf::Image dismissed = picture(m);
    for (const sf::Image* image : {&parked, &dismissed})
        for (unsigned y = 0; y < 360; y += 5)
            for (unsigned x = 0; x < 640; x += 5) {
                // Every fifth pixel both ways gives 128 x 72 samples per image, and the first one
                // that isn't background ends the test.
                ASSERT_EQ(image->getPixel(x, y), kMagenta) << x << "," << y;
            }
    EXPECT_TRUE(texts(m).empty());
}

TEST_F(PlatformerDraw, SkyGroundAndTheGatewayToTheDoor) {
    std::srand(9);
    PlatformerMode m;
    m.begin(3);
    // Anything that could lie over a sampled pixel is removed, so the samples show sky, ground and
    // castle.
    m.motes.clear();
    m.decor.clear();
    m.mobs.clear();
    m.pickups.clear();
    m.traps.clear();
    m.phase = Phase::Play;
    m.invulnerable = false;
    // The camera puts the castle's ground cell at screen x 300.
    m.cameraX = 16.f * static_cast<float>(m.castleCol) - 300.f;
    // Puts the runner at screen x 100, well left of the castle samples at 308 to 340.
    m.playerPos = {m.cameraX + 100.f, 304.f};
    const sf::Image image = picture(m);

    // The two corners differ by more than the tolerance, so a flat sky or one mirrored left to
    // right would fail.
    EXPECT_TRUE(near(image.getPixel(0, 0), sf::Color(28, 36, 92), 2)) << "the sky's top-left corner";
    EXPECT_TRUE(near(image.getPixel(639, 0), sf::Color(40, 50, 120), 2)) << "and its top-right one";

    // The middle of the ground tile under the castle's ground cell (screen x
    // 300 to 315.5, y 320 to 335.5): between the ground's corner colours.
    const sf::Color ground = image.getPixel(308, 328);
    EXPECT_TRUE(ground.r >= 150 && ground.r <= 230 && ground.g >= 100 && ground.g <= 190 && ground.b >= 45 &&
                ground.b <= 100)
        << int(ground.r) << "," << int(ground.g) << "," << int(ground.b);

    // The gateway (screen x 317 to 381, 273 to 304) is the door's near black,
    // under the castle's grey wall.
    const sf::Color gateway = image.getPixel(340, 290);
    // The sum of the channels tests darkness whatever the tint.
    EXPECT_LT(gateway.r + gateway.g + gateway.b, 150)
        << int(gateway.r) << "," << int(gateway.g) << "," << int(gateway.b);
    const sf::Color wall = image.getPixel(337, 261);
    // Grey here means a medium red with blue close to it. A sky colour such as (40, 50, 120) fails
    // both parts.
    EXPECT_TRUE(wall.r >= 70 && wall.r <= 130 && std::abs(wall.r - wall.b) <= 20)
        << int(wall.r) << "," << int(wall.b);
}

TEST_F(PlatformerDraw, TheRunnerBlinksWhileInvulnerableInPlayOnly) {
    PlatformerMode m;
    startPlayOnFlatWorld(m, 300.f);
    m.motes.clear();
    m.invulnerable = true;
    m.arsenal.shieldTime = 5.f;
    // The whole part of 12 t picks the half of the blink: 11 is drawn, 10 is hidden. The timer is
    // the one field that changes between the two pictures, so a pixel that differs comes from the
    // blink.
    m.invulnerableTimer = 0.95f; // 12 t = 11.4: drawn
    const sf::Image shown = picture(m);
    m.invulnerableTimer = 0.9f; // 10.8: the dark half
    const sf::Image hidden = picture(m);

    // The two differ only around the runner (its shield reaches 12 px from
    // the hull): the runner, hull and shield are all gone.
    int differing = 0;
    for (unsigned y = 0; y < 360; ++y) {
        for (unsigned x = 0; x < 640; ++x) {
            if (shown.getPixel(x, y) == hidden.getPixel(x, y))
                continue;
            ++differing;
            // The allowed box is x 284 to 316 and y 276 to 306. A difference outside it would mean
            // that the blink also hides something else.
            ASSERT_TRUE(x >= 300 - 16 && x <= 300 + 16 && y >= 304 - 28 && y <= 304 + 2) << x << "," << y;
        }
    }
    // Guards against an empty pass: if the runner were missing from both pictures, no pixel would
    // differ and the loop would have nothing to object to.
    EXPECT_GT(differing, 100);
    const sf::Color hull = shown.getPixel(305, 291); // between the arms and the tip
    EXPECT_TRUE(near(hull, sf::Color(200, 240, 220), 60))
        << int(hull.r) << "," << int(hull.g) << "," << int(hull.b);

    // In the intro the same timer does not blink.
    m.phase = Phase::Intro;
    // The timer still has the value that hid the runner in Play. Just the area around the runner
    // is compared, because the intro also swaps the hint at y 346 for a text near y 50.
    const sf::Image intro = picture(m);
    int introDiffering = 0;
    for (unsigned y = 270; y < 310; ++y)
        for (unsigned x = 280; x < 320; ++x)
            introDiffering += intro.getPixel(x, y) != hidden.getPixel(x, y);
    EXPECT_GT(introDiffering, 20);
}

TEST_F(PlatformerDraw, TheFallingShipAndTheWreck) {
    std::srand(14);
    PlatformerMode m;
    m.begin(3);
    m.motes.clear();
    // The ship is still in its fall, since begin leaves crashed unset. Its x stays as begin set
    // it, and the samples at x 40 and 41 depend on that.
    m.playerPos.y = 150.f;
    const sf::Image falling = picture(m);
    EXPECT_TRUE(near(falling.getPixel(40, 146), sf::Color(200, 240, 220), 40)) << "the ship's hull";

    // Just after the impact the hull is the wreck's brown.
    m.crashed = true;
    m.crashTimer = 0.6f; // past the shock ring
    m.playerPos.y = 304.f;
    // Sparks and particles are cleared so that none can cover the sampled hull pixel.
    m.crashSparks.clear();
    m.particles.clear();
    const sf::Image wreck = picture(m);
    const sf::Color hull = wreck.getPixel(41, 297);
    EXPECT_TRUE(near(hull, sf::Color(90, 70, 60), 30))
        << int(hull.r) << "," << int(hull.g) << "," << int(hull.b);
}

namespace {

sf::CircleShape centredCircle(sf::Vector2f p, float r, sf::Color fill) {
    // Thirty points is also SFML's default. The count matters for an exact comparison, because a
    // polygon with another count covers slightly different edge pixels.
    sf::CircleShape c(r, 30);
    c.setOrigin(r, r);
    c.setPosition(p);
    c.setFillColor(fill);
    return c;
}

// Mobs and traps drawn one SFML shape each, straight from their looks: the
// reference the batched drawing must match.
void drawMobOneShapeEach(const PlatformerMode::Mob& mob, sf::RenderTarget& t) {
    // A mob's position is at its feet and most looks are centred 6 px above. It is used as a
    // screen position, with no camera subtracted.
    const sf::Vector2f b(mob.pos.x, mob.pos.y - 6.f);
    const auto box = [&](sf::Vector2f size, sf::Vector2f origin, sf::Vector2f at, sf::Color c) {
        sf::RectangleShape r(size);
        r.setOrigin(origin);
        r.setPosition(at);
        r.setFillColor(c);
        t.draw(r);
    };
    switch (mob.kind) {
    case 1:
    case 2:
        t.draw(centredCircle(b, 4.5f, {240, 200, 120}));
        break;
    case 3:
        // Anchored at the feet by its bottom edge, unlike the other boxes, which are centred on b.
        box({9.f, 12.f}, {4.5f, 12.f}, mob.pos, {200, 80, 120});
        break;
    case 7:
        t.draw(centredCircle(b, 5.f, {255, 220, 50}));
        break;
    case 9:
        box({11.f, 7.f}, {5.5f, 3.5f}, b, {160, 160, 170});
        break;
    case 12:
        box({9.f, 14.f}, {4.5f, 7.f}, b, {30, 50, 140});
        break;
    default: {
        // Kinds without a look of their own share this one. The eye has no origin set, so its
        // position is the top-left of its 2 px square, and it keeps SFML's white default fill.
        t.draw(centredCircle(b, 4.f, {180, 120, 220}));
        sf::CircleShape eye(1.f, 30);
        eye.setPosition(b.x - 1.5f, b.y - 1.f);
        t.draw(eye);
    }
    }
}

void drawTrapsOneShapeEach(const PlatformerMode& m, sf::RenderTarget& t) {
    for (const PlatformerMode::Trap& trap : m.traps) {
        const float sx = trap.pos.x - m.cameraX;
        if (trap.kind == 1) {
            // One spike per 6 px of width, rounded down: 32 gives 5, 48 gives 8 and 64 gives 10.
            // The minimum of 2 also keeps n from being zero in the division below.
            const int n = std::max(2, static_cast<int>(trap.width / 6.f));
            for (int i = 0; i < n; ++i) {
                sf::ConvexShape spike(3);
                spike.setPoint(0, {0.f, -9.f});
                spike.setPoint(1, {-3.2f, 0.f});
                spike.setPoint(2, {3.2f, 0.f});
                // The spikes are centred in n equal slots. For width 32 a slot is 6.4 px, just the
                // width of a spike, so neighbours touch; for width 48 it is 6 px and they overlap
                // a little, which makes the drawing order visible.
                spike.setPosition(sx - 0.5f * trap.width +
                                      (static_cast<float>(i) + 0.5f) * trap.width / static_cast<float>(n),
                                  trap.pos.y);
                spike.setFillColor({190, 195, 205});
                spike.setOutlineThickness(0.5f);
                spike.setOutlineColor({80, 80, 90});
                t.draw(spike);
            }
            continue;
        }
        // Raised by the shell's radius, so that the shell rests on the trap's y.
        const sf::Vector2f c(sx, trap.pos.y - 5.5f);
        sf::CircleShape shell = centredCircle(c, 5.5f, {50, 55, 60});
        shell.setOutlineThickness(1.f);
        shell.setOutlineColor({20, 20, 25});
        t.draw(shell);
        for (int i = 0; i < 6; ++i) {
            // Six spokes 60 degrees apart (1.0471976 is a third of pi), turning with the timer.
            // They run from 4 to 8 px, so they must come after the shell of radius 5.5, which
            // would cover their inner part.
            const float a = 0.4f * trap.timer + static_cast<float>(i) * 1.0471976f;
            const sf::Vector2f dir(std::cos(a), std::sin(a));
            const sf::Vertex line[2] = {{c + dir * 4.f, sf::Color(30, 30, 35)},
                                        {c + dir * 8.f, sf::Color(90, 90, 100)}};
            t.draw(line, 2, sf::Lines);
        }
        // A pulse between 0 and 1. The core's radius goes from 1.8 to 2.4 and its green from 40 to
        // 120; at timer 0 the pulse is 0.5, giving 2.1 and 80.
        const float b = 0.5f + 0.5f * std::sin(6.f * trap.timer);
        t.draw(centredCircle(c, 1.8f + 0.6f * b,
                             sf::Color(255, static_cast<sf::Uint8>(40 + static_cast<int>(80.f * b)), 40)));
    }
}

} // namespace

// The batched drawing makes exactly the pixels of the shapes drawn one by one.
TEST_F(PlatformerDraw, BatchedMobsAndTrapsMatchTheShapesDrawnOneByOne) {
    PlatformerMode m;
    makeWorld(m, 60);
    m.active = true;
    // Twenty kinds cover each special look and the shared one. The fractional steps put the shapes
    // at different places within a pixel, where edge differences would show.
    for (int kind = 0; kind < 20; ++kind)
        m.mobs.push_back(
            {kind,
             {20.f + 30.5f * static_cast<float>(kind), 100.f + 7.25f * static_cast<float>(kind % 5)},
             {},
             true});
    for (int i = 0; i < 6; ++i) {
        PlatformerMode::Trap mine;
        mine.pos = {40.f + 100.3f * static_cast<float>(i), 200.f};
        // Different timers give each mine its own spoke angle and pulse, and the spike rows cycle
        // through widths 32, 48 and 64.
        mine.timer = 0.7f * static_cast<float>(i);
        m.traps.push_back(mine);
        PlatformerMode::Trap spikes;
        spikes.kind = 1;
        spikes.width = 32.f + 16.f * static_cast<float>(i % 3);
        spikes.pos = {60.f + 100.f * static_cast<float>(i), 260.5f};
        m.traps.push_back(spikes);
    }
    const sf::Color background(10, 20, 30);
    // Both images draw the mobs first and then the traps, in list order, so overlapping parts are
    // layered alike.
    const sf::Image want = renderImage(
        640, 360,
        [&](sf::RenderTarget& t) {
            for (const PlatformerMode::Mob& mob : m.mobs)
                drawMobOneShapeEach(mob, t);
            drawTrapsOneShapeEach(m, t);
        },
        background);
    const sf::Image got = renderImage(
        640, 360,
        [&](sf::RenderTarget& t) {
            for (const PlatformerMode::Mob& mob : m.mobs)
                PlatformerMode::drawMob(mob, t);
            m.drawTraps(t);
        },
        background);
    int lit = 0;
    int differ = 0;
    for (unsigned y = 0; y < 360; ++y) {
        for (unsigned x = 0; x < 640; ++x) {
            lit += want.getPixel(x, y) != background;
            differ += got.getPixel(x, y) != want.getPixel(x, y);
        }
    }
    // Two blank images would match as well, so a minimum of drawn pixels is required.
    EXPECT_GT(lit, 2000);
    EXPECT_EQ(differ, 0) << "of " << lit << " lit pixels";
}

// The whole frame of a busy seeded run, its opaque sky drawn unblended over a
// magenta target, makes the pixels of every piece drawn on its own with
// blending.
TEST_F(PlatformerDraw, TheBatchedFrameMatchesThePiecesDrawnOneByOne) {
    for (const unsigned seed : {4u, 17u}) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        PlatformerMode m;
        m.begin(3);
        m.phase = Phase::Play;
        // Keeps the runner from falling into the hidden half of its blink.
        m.invulnerable = false;
        m.playTime = 26.f;
        m.arsenal.shieldTime = 5.f;
        // Puts the castle at screen x 400 when its column is 60 or more. For a smaller column the
        // camera stays at 560.
        m.cameraX = 16.f * static_cast<float>(std::max(m.castleCol, 60)) - 400.f;
        m.playerPos = {m.cameraX + 200.f, 304.f};
        for (int i = 0; i < 12; ++i)
            m.spawnMob(m.cameraX + 30.f + 50.f * static_cast<float>(i), 200.f);
        // The burst is given in screen coordinates, hence the camera subtraction: it sits at (200,
        // 250).
        m.particles.megaBoom({m.playerPos.x - m.cameraX, 250.f});
        const sf::Image batched = picture(m);
        // The switch is shared by all of DrawBatch, so it is turned back off right after the
        // picture. Left on, the next seed's batched picture would be drawn one by one too and the
        // comparison would prove nothing.
        DrawBatch::setOneByOneForTest(true);
        const sf::Image oneByOne = picture(m);
        DrawBatch::setOneByOneForTest(false);
        int undrawn = 0;
        int differ = 0;
        for (unsigned y = 0; y < 360; ++y) {
            for (unsigned x = 0; x < 640; ++x) {
                // A magenta pixel left over would be a hole in the sky, which is drawn without
                // blending and has to cover the whole target.
                undrawn += batched.getPixel(x, y) == kMagenta;
                differ += batched.getPixel(x, y) != oneByOne.getPixel(x, y);
            }
        }
        EXPECT_EQ(undrawn, 0);
        EXPECT_EQ(differ, 0);
    }
}
