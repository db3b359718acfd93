/*
 * Renders Side Shooter runs off screen and checks them in two ways: the text records that the HUD
 * leaves behind, and the pixels of the finished image. Most tests set a mode's fields by hand,
 * draw one layer or the whole frame, then read single pixels or count the pixels that differ
 * between two images. Text strings, positions and colours come from a recorder that is installed
 * only for the length of one render. Pad state is sampled only by an explicit update, so a test
 * that plugs or unplugs a pad must sample again before drawing. Batched layers are held to exact
 * equality with plain reference draws written out in the test.
 */
#include "minigames/SideShooterMode.h"

#include "SideShooterKit.h"
#include "services/DrawBatch.h"
#include "services/OrganicArt.h"
#include "services/VectorFont.h"
#include "support/RenderImage.h"
#include "support/TextRecords.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Side Shooter's drawing: the HUD texts, the sky, the corridor, the ship's
// blink and looks, the enemy figures, and the batched layers against the
// same pieces drawn one by one.

namespace {

using Record = VectorFont::DrawRecord;

// The clear colour of each picture. A pixel that still equals it was not painted, so tests can
// tell empty space from dark artwork.
const sf::Color kMagenta(255, 0, 255);

// Adds text capture to the pad fixture, so a HUD test can change the input device and read the
// resulting wording in one place.
class SideShooterDraw : public SideShooterPadTest {
protected:
    // Draws one whole frame and returns its text draws in the order they were made; the tests
    // index into that order, so a line added or dropped shifts those after it.
    std::vector<Record> texts(const SideShooterMode& m) {
        std::vector<Record> records;
        VectorFont::setRecorder(&records);
        renderImage(640, 360, [&](sf::RenderTarget& t) { m.draw(t); });
        // The recorder points at a local vector, so it must be taken out before this function
        // returns, or later text would be written through a dangling pointer.
        VectorFont::setRecorder(nullptr);
        return records;
    }
};

sf::Image picture(const std::function<void(sf::RenderTarget&)>& draw) {
    return renderImage(640, 360, draw, kMagenta);
}

// Compares red, green and blue only. Alpha is left out, so a test that cares about opacity has to
// check it separately.
void expectColourNear(sf::Color got, sf::Color want, int tolerance, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

} // namespace

// Walks one mode through parked, intro, play and victory. The steps build on each other: the pad
// plugged in during the intro is still there when play begins, and is pulled out later to bring
// back the keyboard wording.
TEST_F(SideShooterDraw, TheHudOfEachPhase) {
    const sf::Color status(220, 230, 245);
    const sf::Color grey(200, 210, 220);

    SideShooterMode m;
    EXPECT_TRUE(texts(m).empty()) << "parked: nothing";

    std::srand(1);
    m.begin(3);
    std::vector<Record> r = texts(m);
    ASSERT_EQ(r.size(), 3u);
    expectRecord(r[0], "SIDE RUN  Wave 1/16  Lives 3  Score+0", {6.f, 4.f}, 10.f, status);
    expectRecord(r[1], "SIDE SHOOTER", centred("SIDE SHOOTER", 120.f, 18.f), 18.f, sf::Color(255, 120, 140));
    const std::string introKeys = "WASD move   Space/Enter fire   Esc bail";
    expectRecord(r[2], introKeys, centred(introKeys, 150.f, 11.f), 11.f, grey);
    // The reference is kept so that the same joystick can be disconnected further down.
    PadDeviceState::Joystick& js = plugXboxPad(pad);
    Pad::update();
    const std::string introPad = "Stick move   A/RT fire   B bail";
    expectRecord(texts(m)[2], introPad, centred(introPad, 150.f, 11.f), 11.f, grey);

    m.phase = SidePhase::Play;
    // The wave field counts from zero while the HUD counts from one, so 2 reads as "Wave 3/16".
    m.wave = 2;
    m.lives = 2;
    m.score = 475;
    // The power line shows whole seconds: 7.2 s of shield reads as "SHD:7".
    m.arsenal.shieldTime = 7.2f;
    m.arsenal.beamTime = 3.f;
    r = texts(m);
    ASSERT_EQ(r.size(), 3u);
    expectRecord(r[0], "SIDE RUN  Wave 3/16  Lives 2  Score+475", {6.f, 4.f}, 10.f, status);
    expectRecord(r[1], "SHD:7 BM:3", {6.f, 16.f}, 9.f, sf::Color(180, 255, 200));
    expectRecord(r[2], "Stick move  A/RT fire  B bail", {6.f, 346.f}, 8.f, sf::Color(160, 180, 200));
    // The pad pulled out mid-run: the keyboard's wording again.
    js.connected = false;
    // The HUD learns about the missing pad from the sampled state, so clearing the connected flag
    // alone is not enough.
    Pad::update();
    // With the powers gone their line is gone too, and the controls line moves up from record 2 to
    // record 1.
    m.arsenal.reset();
    r = texts(m);
    ASSERT_EQ(r.size(), 2u) << "no power line without powers";
    expectRecord(r[1], "WASD move  Space/Enter fire  Esc bail", {6.f, 346.f}, 8.f, sf::Color(160, 180, 200));

    m.phase = SidePhase::Victory;
    // After the last clear the wave field equals the number of waves. Adding one as usual would
    // give 17, so the expected "Wave 16/16" pins the upper limit.
    m.wave = 16;
    m.lives = 4;
    m.score = 6000;
    r = texts(m);
    ASSERT_EQ(r.size(), 3u);
    expectRecord(r[0], "SIDE RUN  Wave 16/16  Lives 4  Score+6000", {6.f, 4.f}, 10.f, status);
    expectRecord(r[1], "CORRIDOR CLEARED!", centred("CORRIDOR CLEARED!", 130.f, 18.f), 18.f,
                 sf::Color(255, 220, 80));
    expectRecord(r[2], "Returning to space...", centred("Returning to space...", 160.f, 11.f), 11.f, grey);
}

TEST_F(SideShooterDraw, TheSkyIsAGradientWithWrappedParallaxStars) {
    SideShooterMode m;
    // Switched on by hand instead of through begin, which would scatter stars that could cover a
    // sampled corner.
    m.active = true;
    const sf::Image sky = picture([&](sf::RenderTarget& t) { m.drawBackground(t); });
    expectColourNear(sky.getPixel(0, 0), {8, 10, 28}, 1, "top left");
    expectColourNear(sky.getPixel(639, 0), {12, 16, 40}, 1, "top right");
    expectColourNear(sky.getPixel(639, 359), {20, 8, 30}, 1, "bottom right");
    expectColourNear(sky.getPixel(0, 359), {14, 6, 24}, 1, "bottom left");
    EXPECT_EQ(sky.getPixel(320, 180).a, 255) << "opaque";

    // One star at its brightest (t = 1: radius = size, alpha 240).
    SideShooterMode::Star star;
    // Half a pixel in puts the star's middle on the centre of pixel 100, so that one pixel shows
    // its full colour.
    star.x = 100.5f;
    star.y = 100.5f;
    star.parallax = 0.6f;
    star.size = 2.2f;
    // A quarter turn with the clock at 0: the sine is 1, so the twinkle is 0.4 + 0.6 * 1 = 1.
    star.twinklePhase = 1.5707963f;
    m.stars = {star};
    struct Case {
        float scroll;
        unsigned x; // where it shows
    };
    // 100.5 - 0.6 * 500 = -199.5, drawn at 440.5; 100.5 - 0.6 * 1200 = -619.5 at 20.5.
    const Case cases[] = {{0.f, 100}, {500.f, 440}, {1200.f, 20}};
    for (const Case& c : cases) {
        m.scrollX = c.scroll;
        const sf::Image image = picture([&](sf::RenderTarget& t) { m.drawBackground(t); });
        const sf::Color lit = image.getPixel(c.x, 100);
        // Red 200 at alpha 240 over the dark sky gives about 189, and blue 255 about 242. Both
        // limits sit just below that.
        EXPECT_GT(lit.r, 180) << c.scroll;
        EXPECT_GT(lit.b, 235) << c.scroll;
        // Five pixels to the side is well beyond the radius of 2.2, so only the sky's low red may
        // show there. This catches a star drawn too large or smeared by the wrap.
        EXPECT_LT(image.getPixel(c.x + 5, 100).r, 30) << c.scroll;
    }
    // Dimmest, it is smaller and fainter.
    m.scrollX = 0.f;
    // The sine is now -1, so the twinkle falls to 0.4: radius 0.88 and alpha 80 + 64 = 144, which
    // leaves red near 119.
    m.stars[0].twinklePhase = -1.5707963f;
    const sf::Image dim = picture([&](sf::RenderTarget& t) { m.drawBackground(t); });
    EXPECT_LT(dim.getPixel(100, 100).r, 150);
}

TEST_F(SideShooterDraw, TheCorridorWallsTheirColoursAndTheSkyBeyondAShortCorridor) {
    SideShooterMode m;
    m.active = true;
    // The half-pixel edges put the one-pixel rim lines on the centres of rows 100 and 260, so the
    // rim can be sampled apart from the fill beside it.
    flatCorridor(m, 100.5f, 99.5f, 10); // open from 100.5 to 260.5; 160 px long
    // Column 8 is the middle of the first 16 px segment, so each expected colour is the mean of
    // its left and right corner colours: at the top, (60, 50, 80) and (50, 40, 70) give (55, 45,
    // 75).
    const sf::Image walls = picture([&](sf::RenderTarget& t) { m.drawTerrain(t); });
    // Dark purple at the screen edges, warm brown toward the corridor.
    expectColourNear(walls.getPixel(8, 1), {55, 45, 75}, 3, "ceiling at the top");
    expectColourNear(walls.getPixel(8, 98), {110, 78, 53}, 4, "ceiling near the corridor");
    expectColourNear(walls.getPixel(8, 358), {45, 35, 55}, 3, "floor at the bottom");
    expectColourNear(walls.getPixel(8, 262), {110, 78, 53}, 4, "floor near the corridor");
    // The lit rims along the corridor edges.
    expectColourNear(walls.getPixel(8, 100), {170, 130, 75}, 4, "ceiling rim");
    expectColourNear(walls.getPixel(8, 260), {170, 130, 75}, 4, "floor rim");
    EXPECT_EQ(walls.getPixel(8, 180), kMagenta) << "the open corridor";
    EXPECT_EQ(walls.getPixel(200, 1), kMagenta) << "beyond the last segment";
    EXPECT_EQ(walls.getPixel(630, 358), kMagenta);

    // Scrolled: segment 3 shows at x 3 * 16 - 40 = 8.
    m.segments[3].ceiling = 30.5f;
    m.scrollX = 40.f;
    const sf::Image scrolled = picture([&](sf::RenderTarget& t) { m.drawTerrain(t); });
    // Segment 3 covers x 8 to 24, so x 14 lies left of its middle and the rim is slightly brighter
    // than the mean. The wider tolerance allows for that.
    expectColourNear(scrolled.getPixel(14, 30), {170, 130, 75}, 6, "segment 3's rim");
    EXPECT_EQ(scrolled.getPixel(14, 60), kMagenta);
    // Segment 4 starts at x 24 and kept its ceiling of 100.5. Each segment therefore has its own
    // height, with a step between neighbours rather than a slope.
    EXPECT_NE(scrolled.getPixel(30, 60), kMagenta) << "segment 4 still hangs down to 100";
    EXPECT_EQ(scrolled.getPixel(125, 1), kMagenta) << "the corridor ends at x 120";
}

TEST_F(SideShooterDraw, TheShipBlinksWhileInvulnerableAndShowsItsPowers) {
    SideShooterMode m;
    m.active = true;
    m.playerPos = {200.f, 180.f};
    struct Case {
        bool invulnerable;
        float timer;
        bool shown;
    };
    // Visibility flips between 1 and 0.95 s left, and again between 0.09 and 0.05 s, where the
    // ship ends up hidden. The last row has a leftover timer without the flag, which must not hide
    // the ship.
    const Case cases[] = {{false, 0.f, true},   {true, 1.f, false},  {true, 0.95f, true},
                          {true, 0.05f, false}, {true, 0.09f, true}, {false, 1.f, true}};
    for (const Case& c : cases) {
        m.invulnerable = c.invulnerable;
        m.invulnerableTimer = c.timer;
        const sf::Image ship = picture([&](sf::RenderTarget& t) { m.drawPlayer(t); });
        if (c.shown)
            expectColourNear(ship.getPixel(200, 180), {180, 230, 200}, 2, "hull " + std::to_string(c.timer));
        else
            EXPECT_EQ(ship.getPixel(200, 180), kMagenta) << c.timer;
    }

    m.invulnerable = false;
    m.arsenal.speedTime = 3.f;
    const sf::Image fast = picture([&](sf::RenderTarget& t) { m.drawPlayer(t); });
    expectColourNear(fast.getPixel(200, 180), {255, 255, 160}, 2, "the Speed hull");
    m.arsenal.shieldTime = 3.f;
    m.arsenal.droneTime = 3.f;
    // Screen y grows downward, so 90 degrees puts the drone 16 px below the ship, at (200, 196).
    m.arsenal.droneAngle = 90.f;
    const sf::Image powered = picture([&](sf::RenderTarget& t) { m.drawPlayer(t); });
    // The shield is translucent and lies over the ship, so this is the Speed hull's (255, 255,
    // 160) tinted by it, not the hull colour alone.
    expectColourNear(powered.getPixel(200, 180), {240, 231, 175}, 2, "the hull under the shield");
    expectColourNear(powered.getPixel(200, 196), {255, 180, 255}, 2, "the drone below");
    const sf::Color shield = powered.getPixel(200, 171); // inside the shield, off the hull
    EXPECT_NE(shield, kMagenta);
    EXPECT_GT(shield.b, shield.g);
    EXPECT_NE(powered.getPixel(189, 180), kMagenta) << "the engine flame behind";
}

TEST_F(SideShooterDraw, EnemyFiguresTheirPalettesAndTheirSides) {
    // Draws one enemy from a fresh mode with age and phase offset fixed, so two figures can differ
    // only by kind, palette or mounting side.
    const auto figure = [](SideKind kind, int palette, bool ceiling = true) {
        SideShooterMode m;
        m.active = true;
        SideShooterMode::Enemy e = enemyAt(kind, {320.f, 180.f});
        e.palette = palette;
        e.age = 1.3f;
        e.phaseOffset = 0.7f;
        e.ceilingMounted = ceiling;
        return picture([&](sf::RenderTarget& t) { m.drawEnemy(e, t); });
    };
    const sf::Image blank = picture([](sf::RenderTarget&) {});
    for (int k = 0; k < 9; ++k) {
        const SideKind kind = static_cast<SideKind>(k);
        // These three kinds ignore the palette field and must come out pixel for pixel the same
        // for each value. A new kind has to be placed on one side of this list.
        const bool palettes = kind != SideKind::Chaser && kind != SideKind::Turret && kind != SideKind::Brute;
        const sf::Image first = figure(kind, 0);
        EXPECT_GT(differingPixels(first, blank), 40) << k << " draws a figure";
        for (int p = 1; p < 4; ++p) {
            const int changed = differingPixels(first, figure(kind, p));
            if (palettes)
                EXPECT_GT(changed, 20) << k << " palette " << p;
            else
                EXPECT_EQ(changed, 0) << k << " palette " << p;
        }
    }

    // A turret on the ceiling hangs its head and barrel below its mount, one
    // on the floor raises them above it.
    for (const bool ceiling : {true, false}) {
        // The enemy sits at y 180, so the 40 px window splits evenly into 20 rows above and 20
        // below. A two-to-one ratio, not an empty half, is asked for because some of the figure
        // may cross the middle.
        const sf::Image turret = figure(SideKind::Turret, 0, ceiling);
        int above = 0;
        int below = 0;
        for (unsigned y = 160; y < 200; ++y)
            for (unsigned x = 300; x < 340; ++x)
                if (turret.getPixel(x, y) != kMagenta)
                    (y < 180 ? above : below) += 1;
        if (ceiling)
            EXPECT_GT(below, 2 * above);
        else
            EXPECT_GT(above, 2 * below);
    }
}

// The layers that go out batched make the pixels of their pieces drawn one
// by one: the sky with its stars, the corridor, and a wave of enemies.
TEST_F(SideShooterDraw, BatchedLayersMatchTheirPiecesDrawnOneByOne) {
    std::srand(21);
    SideShooterMode m;
    m.begin(3);
    m.phase = SidePhase::Play;
    // A scroll that is not a whole number of pixels or segments makes both paths round partial
    // positions, where they could most easily disagree.
    m.scrollX = 1234.5f;
    m.clock = 17.3f;
    m.ensureWorldAhead(m.scrollX + 3200.f);

    const sf::Image sky = picture([&](sf::RenderTarget& t) { m.drawBackground(t); });
    const sf::Image skyOneByOne = picture([&](sf::RenderTarget& t) {
        sf::VertexArray quad(sf::TriangleFan, 4);
        quad[0] = sf::Vertex({0.f, 0.f}, sf::Color(8, 10, 28));
        quad[1] = sf::Vertex({640.f, 0.f}, sf::Color(12, 16, 40));
        quad[2] = sf::Vertex({640.f, 360.f}, sf::Color(20, 8, 30));
        quad[3] = sf::Vertex({0.f, 360.f}, sf::Color(14, 6, 24));
        t.draw(quad);
        for (const SideShooterMode::Star& s : m.stars) {
            // fmod keeps the sign of its first argument, so a star scrolled past the left edge
            // gives a negative x and needs 640 added to come back on screen.
            float x = std::fmod(s.x - m.scrollX * s.parallax, 640.f);
            if (x < 0.f)
                x += 640.f;
            const float tw = 0.4f + 0.6f * (0.5f + 0.5f * std::sin(3.f * m.clock + s.twinklePhase));
            // The cast through int drops the fraction. Rounding here instead could change alpha by
            // one and break the exact comparison.
            const sf::Uint8 a = static_cast<sf::Uint8>(static_cast<int>(80.f + 160.f * tw));
            t.draw(OrganicArt::centredCircle({x, s.y}, tw * s.size, sf::Color(200, 220, 255, a)));
        }
    });
    EXPECT_EQ(differingPixels(sky, skyOneByOne), 0);

    const sf::Image walls = picture([&](sf::RenderTarget& t) { m.drawTerrain(t); });
    const sf::Image wallsOneByOne = picture([&](sf::RenderTarget& t) {
        // At scroll 1234.5 this gives segments 76 to 118, one or more spare at each side of the
        // screen, so the cut-off cannot remove anything visible.
        const int first = std::max(0, static_cast<int>(m.scrollX / 16.f) - 1);
        const int end = std::min(m.segmentCount, static_cast<int>((640.f + m.scrollX) / 16.f) + 2);
        for (int i = first; i < end; ++i) {
            const SideShooterMode::WallSeg& s = m.segments[static_cast<std::size_t>(i)];
            const float sx = s.x - m.scrollX;
            // The floor value is a height measured up from the bottom edge, unlike the ceiling
            // value, which is measured down from the top.
            const float floorTop = 360.f - s.floor;
            sf::VertexArray block(sf::TriangleFan, 4);
            block[0] = sf::Vertex({sx, 0.f}, sf::Color(60, 50, 80));
            block[1] = sf::Vertex({sx + 16.f, 0.f}, sf::Color(50, 40, 70));
            block[2] = sf::Vertex({sx + 16.f, s.ceiling}, sf::Color(100, 70, 50));
            block[3] = sf::Vertex({sx, s.ceiling}, sf::Color(120, 85, 55));
            t.draw(block);
            block[0] = sf::Vertex({sx, floorTop}, sf::Color(120, 85, 55));
            block[1] = sf::Vertex({sx + 16.f, floorTop}, sf::Color(100, 70, 50));
            block[2] = sf::Vertex({sx + 16.f, 360.f}, sf::Color(40, 30, 50));
            block[3] = sf::Vertex({sx, 360.f}, sf::Color(50, 40, 60));
            t.draw(block);
            // The rims go on after both blocks of the segment; drawn first, they would be covered
            // by the fill.
            sf::VertexArray rim(sf::Lines, 2);
            rim[0] = sf::Vertex({sx, s.ceiling}, sf::Color(180, 140, 80));
            rim[1] = sf::Vertex({sx + 16.f, s.ceiling}, sf::Color(160, 120, 70));
            t.draw(rim);
            rim[0] = sf::Vertex({sx, floorTop}, sf::Color(180, 140, 80));
            rim[1] = sf::Vertex({sx + 16.f, floorTop}, sf::Color(160, 120, 70));
            t.draw(rim);
        }
    });
    EXPECT_EQ(differingPixels(walls, wallsOneByOne), 0);

    // The last wave, every kind of it crowded on screen, against each
    // enemy's pieces drawn as single SFML draws; a dead enemy is not drawn.
    m.spawnWave(15);
    m.spawnWave(3); // turrets, beetles and weavers
    std::vector<SideShooterMode::Enemy> crowd = m.enemies;
    m.spawnWave(15);
    crowd.insert(crowd.end(), m.enemies.begin(), m.enemies.end());
    for (std::size_t i = 0; i < crowd.size(); ++i) {
        // Neighbours are 9 px apart in x and step through seven rows 37 px apart, so index 8 lands
        // at (112, 97). The crowding makes figures overlap, and a batch that changed the drawing
        // order would show.
        crowd[i].pos = {40.f + 9.f * static_cast<float>(i), 60.f + 37.f * static_cast<float>(i % 7)};
        crowd[i].age = 0.1f * static_cast<float>(i);
    }
    m.enemies = crowd;
    // The dead enemy stays in the list, so drawing has to skip it by its flag.
    m.enemies[5].alive = false;
    m.stars.clear();
    m.segments.clear();
    // The count is kept beside the vector and must be cleared with it. What remains to compare is
    // the gradient, the enemies, the ship and the HUD.
    m.segmentCount = 0;
    const sf::Image wave = picture([&](sf::RenderTarget& t) { m.draw(t); });
    // Repeats the layer order of a full draw: background, enemies, ship, HUD. The one-by-one
    // switch is on for the enemies only and is turned off again before the other layers.
    const auto oneByOne = [&](bool withTheDead) {
        return picture([&](sf::RenderTarget& t) {
            m.drawBackground(t);
            DrawBatch::setOneByOneForTest(true);
            for (const SideShooterMode::Enemy& e : m.enemies)
                if (e.alive || withTheDead)
                    m.drawEnemy(e, t);
            DrawBatch::setOneByOneForTest(false);
            m.drawPlayer(t);
            m.drawHud(t);
        });
    };
    EXPECT_EQ(differingPixels(wave, oneByOne(false)), 0);
    // The counter-check: drawing the dead enemy changes the picture, so the equality above really
    // depends on its being skipped.
    EXPECT_GT(differingPixels(wave, oneByOne(true)), 20);
}

TEST_F(SideShooterDraw, NothingWhileParkedAndEveryLayerWhileRunning) {
    SideShooterMode m;
    const sf::Image parked = picture([&](sf::RenderTarget& t) { m.draw(t); });
    EXPECT_EQ(differingPixels(parked, picture([](sf::RenderTarget&) {})), 0);

    // A dead shot or pickup is not drawn.
    std::srand(2);
    m.begin(3);
    // begin leaves the ship invulnerable; clearing that keeps its blink out of the compared
    // pictures.
    m.invulnerable = false;
    m.bullets.push_back(friendlyShot({300.f, 200.f}, {0.f, 0.f}, 2.f, 1.f));
    m.pickups.push_back({PowerType::Beam, {400.f, 200.f}, 0.f, 10.f, true});
    const sf::Image alive = picture([&](sf::RenderTarget& t) { m.draw(t); });
    m.bullets[0].alive = false;
    m.pickups[0].alive = false;
    const sf::Image dead = picture([&](sf::RenderTarget& t) { m.draw(t); });
    EXPECT_NE(alive.getPixel(300, 200), dead.getPixel(300, 200));
    EXPECT_NE(alive.getPixel(400, 200), dead.getPixel(400, 200));
    m.bullets.clear();
    m.pickups.clear();
    // Drawing with both lists empty must match drawing with only dead entries in them, so a dead
    // shot or pickup leaves no trace anywhere on the screen.
    EXPECT_EQ(differingPixels(dead, picture([&](sf::RenderTarget& t) { m.draw(t); })), 0);
}
