// The view into real render textures: the projection, the sky and the
// ground against the ground image, the sprites, the minimap, the STORM wash
// and the HUD's texts.
#include "minigames/KartTestKit.h"

#include "actors/VectorMath.h"
#include "minigames/MinigameFrame.h"
#include "support/RandTrace.h"
#include "support/TextRecords.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

::testing::AssertionResult within(sf::Color got, sf::Color want, int tol) {
    // Uint8 channels promote to int before the subtraction, so a difference may go negative and
    // abs sees its true size. Alpha is not compared.
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ") want (" << int(want.r)
           << ", " << int(want.g) << ", " << int(want.b) << ")";
}

// The ground as 215 one-pixel bands, each a triangle strip through 321
// samples coloured from the ground image (the grass pattern beyond it),
// fogged toward the horizon: the picture the single smoothed quad of the
// view stands in for.
void drawGroundStrips(sf::RenderTarget& target, const KartMode& mode) {
    // The camera trails the kart by 26 units along its heading. The tests below rebuild the same
    // camera point, so the 26 has to agree in all of them.
    const KartMode::Kart& p = mode.karts[0];
    const sf::Vector2f f(std::cos(p.heading), std::sin(p.heading));
    const sf::Vector2f cam = p.pos - 26.f * f;
    const sf::Vector2f right(-std::sin(p.heading), std::cos(p.heading));
    const sf::Image& image = mode.groundImage;
    // Band j fills pixel row j - 1, and n is that row's distance below row 144, running from 1 to
    // 215. Starting at 146 keeps n above zero for the division: row 145 lies 8400 units ahead, row
    // 359 about 39.
    for (int j = 146; j <= 360; ++j) {
        const int n = (j - 1) - 144;
        const float dist = 8400.f / static_cast<float>(n);
        // Fog falls with the square of the height left to the bottom: about 0.545 at n = 1, and
        // next to nothing at n = 215.
        const float fog =
            (1.f - static_cast<float>(n) / 216.f) * (1.f - static_cast<float>(n) / 216.f) * 0.55f;
        sf::VertexArray strip(sf::TriangleStrip);
        // Samples sit on every second pixel edge, so the columns between them get their colour by
        // interpolation along the strip.
        for (int x = 0; x <= 640; x += 2) {
            // This inverts the projection's sideways scale of 200 / dist. At 100 units ahead, x =
            // 340 gives 20 * 100 / 200 = 10 units to the right.
            const float lateral = static_cast<float>(x - 320) * dist / 200.f;
            const sf::Vector2f w = cam + dist * f + lateral * right;
            // floor, not a plain cast: a cast rounds toward zero, so a point just left of the
            // world would land in cell 0 and read the image instead of the grass.
            const int cx = static_cast<int>(std::floor(w.x / mode.cellSize));
            const int cy = static_cast<int>(std::floor(w.y / mode.cellSize));
            sf::Color c;
            if (cx >= 0 && cy >= 0 && cx < mode.gridWidth && cy < mode.gridHeight) {
                c = image.getPixel(static_cast<unsigned>(cx), static_cast<unsigned>(cy));
            } else {
                // The mask keeps v in 0..31 for negative cells too. Cell (400, 200) gives 5200 ^
                // 1400, whose low five bits are 16 ^ 24 = 8, so the grass there is (30, 94, 34).
                const int v = ((13 * cx) ^ (7 * cy)) & 31;
                c = sf::Color(static_cast<sf::Uint8>(22 + v), static_cast<sf::Uint8>(90 + v / 2),
                              static_cast<sf::Uint8>(32 + v / 3));
            }
            // A linear mix toward the horizon colour, truncated to a whole channel value. Green 94
            // in the farthest band becomes 94 * 0.455 + 205 * 0.545, stored as 154.
            const auto fogged = [&](sf::Uint8 ch, float to) {
                return static_cast<sf::Uint8>(static_cast<float>(ch) * (1.f - fog) + to * fog);
            };
            const sf::Color out(fogged(c.r, 175.f), fogged(c.g, 205.f), fogged(c.b, 240.f));
            // Both vertices of a column share one colour, so a band varies only across the screen
            // and never blends into the row above or below.
            strip.append(sf::Vertex({static_cast<float>(x), static_cast<float>(j - 1)}, out));
            strip.append(sf::Vertex({static_cast<float>(x), static_cast<float>(j)}, out));
        }
        target.draw(strip);
    }
}

} // namespace

// Fixture that draws the kart mode off screen and reads back pixels or recorded texts. The tests
// set timers, karts and state by hand and draw with no frame() in between, so a picture shows
// exactly the values set. One render target serves the whole suite, and each render clears it
// first.
class KartDraw : public KartTest {
protected:
    // The target is made once per suite, not once per test. 640 by 360 is the size the pixel
    // coordinates in these tests count on.
    static void SetUpTestSuite() {
        target_ = std::make_unique<sf::RenderTexture>();
        ASSERT_TRUE(target_->create(640, 360));
    }
    // Frees the texture when the suite ends, instead of leaving it to the destruction of statics
    // at program exit.
    static void TearDownTestSuite() { target_.reset(); }

    sf::Image render(const std::function<void(sf::RenderTarget&)>& drawFn,
                     sf::Color clear = sf::Color::Black) {
        // The target still holds the previous picture, so without this clear an undrawn pixel
        // would show old content.
        target_->clear(clear);
        drawFn(*target_);
        // display() must come before the read: it finishes the texture that getTexture() hands
        // out. The copied image is independent of the target, so two pictures can be held and
        // compared.
        target_->display();
        return target_->getTexture().copyToImage();
    }
    sf::Image picture(sf::Color clear = sf::Color::Black) {
        return render([&](sf::RenderTarget& t) { mode.draw(t); }, clear);
    }
    // Draws one whole picture with the recorder on and returns the texts it drew. The image itself
    // is thrown away.
    std::vector<VectorFont::DrawRecord> texts() {
        std::vector<VectorFont::DrawRecord> records;
        VectorFont::setRecorder(&records);
        picture();
        // The recorder points at a local vector, so it has to be unhooked before the function
        // returns, or later text drawing would write through a dead pointer.
        VectorFont::setRecorder(nullptr);
        return records;
    }
    // Nothing but the ground and the player's kart in view: no coins, boxes
    // or items, the rivals behind the camera.
    void bareView() {
        mode.trackCoins.clear();
        mode.itemBoxes.clear();
        mode.worldItems.clear();
        mode.particles.clear();
        // The rivals go 100 units behind the player as it stands now, which is 74 behind the
        // camera. They do not follow if a test moves or turns the player afterwards.
        const Kart& p = player();
        for (std::size_t i = 1; i < 4; ++i)
            mode.karts[i].pos = p.pos - 100.f * headingVector(p.heading);
    }

    static std::unique_ptr<sf::RenderTexture> target_;
};

std::unique_ptr<sf::RenderTexture> KartDraw::target_;

TEST_F(KartDraw, Projection) {
    struct Case {
        sf::Vector2f point;
        float heading; // camera heading, radians
        bool drawable;
        float sx, sy, scale;
    };
    const float h = 144.f;
    // With forward distance d and sideways offset l, the expected values are sx = 320 + l * 200 /
    // d, sy = h + 8400 / d and scale = 200 / d. Some refused points still get their outputs
    // written: at d = 6 all three are set although the result is false. The near limit for drawing
    // falls between d = 32.8 (sy about 400.1) and d = 33 (sy about 398.5), and sx is accepted from
    // -60 to 700.
    const Case cases[] = {
        {{5.9f, 0.f}, 0.f, false, -1.f, -1.f, -1.f}, // nearer than 6: nothing written
        {{6.f, 0.f}, 0.f, false, 320.f, h + 1400.f, 200.f / 6.f},
        {{32.8f, 0.f}, 0.f, false, 320.f, h + 8400.f / 32.8f, 200.f / 32.8f},
        {{33.f, 0.f}, 0.f, true, 320.f, h + 8400.f / 33.f, 200.f / 33.f},
        {{100.f, 0.f}, 0.f, true, 320.f, h + 84.f, 2.f},
        {{100.f, 10.f}, 0.f, true, 340.f, h + 84.f, 2.f},   // +y is the driver's right
        {{100.f, -190.f}, 0.f, true, -60.f, h + 84.f, 2.f}, // the left edge
        {{100.f, -190.5f}, 0.f, false, -61.f, h + 84.f, 2.f},
        {{100.f, 190.f}, 0.f, true, 700.f, h + 84.f, 2.f},
        {{100.f, 190.5f}, 0.f, false, 701.f, h + 84.f, 2.f},
        {{1e6f, 0.f}, 0.f, true, 320.f, h + 0.0084f, 2e-4f}, // toward the horizon
        {{0.f, 100.f}, kPi / 2.f, true, 320.f, h + 84.f, 2.f},
        {{-10.f, 100.f}, kPi / 2.f, true, 340.f, h + 84.f, 2.f},
        {{-100.f, 0.f}, 0.f, false, -1.f, -1.f, -1.f}, // behind
    };
    for (const Case& c : cases) {
        // No accepted case expects -1 in all three, so values still at -1 show that the call wrote
        // nothing.
        float sx = -1.f;
        float sy = -1.f;
        float scale = -1.f;
        const bool drawable =
            mode.projectWorld(c.point, 0.f, 0.f, std::cos(c.heading), std::sin(c.heading), h, sx, sy, scale);
        SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(drawable, c.drawable);
        EXPECT_NEAR(sx, c.sx, 1e-2f);
        EXPECT_NEAR(sy, c.sy, 1e-2f);
        EXPECT_NEAR(scale, c.scale, 1e-4f);
    }
    // A camera away from the origin.
    float sx = 0.f;
    float sy = 0.f;
    float scale = 0.f;
    // The point is 100 units ahead of this camera, so the row must equal that of the {100, 0} case
    // seen from the origin.
    EXPECT_TRUE(mode.projectWorld({600.f, 400.f}, 500.f, 400.f, 1.f, 0.f, h, sx, sy, scale));
    EXPECT_FLOAT_EQ(sy, h + 84.f);
}

// Each state is drawn twice, over black and over magenta. A pixel that is left undrawn, or covered
// only by something translucent, lets the clear colour through and makes the two pictures differ.
TEST_F(KartDraw, TheViewCoversTheWholeField) {
    struct Case {
        const char* name;
        std::function<void(KartMode&)> setUp;
    };
    const Case cases[] = {
        {"countdown", [](KartMode&) {}},
        {"racing",
         [this](KartMode&) {
             runCountdown();
             pad.keys[sf::Keyboard::W] = true;
             for (int i = 0; i < 90; ++i)
                 frame();
             pad.keys[sf::Keyboard::W] = false;
         }},
        {"spinning",
         [this](KartMode& m) {
             runCountdown();
             frame();
             m.applySpin(m.karts[0], nullptr);
             frame();
         }},
        {"STORM",
         [this](KartMode& m) {
             runCountdown();
             frame();
             m.karts[1].item = KartItem::Storm;
             m.tryUseItem(m.karts[1], false, nullptr);
             frame();
             // A failed ASSERT here leaves only this lambda. The test records the failure but goes
             // on to take the pictures.
             ASSERT_GT(m.flashTimer, 0.f);
             ASSERT_GT(m.karts[0].stormTimer, 0.f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beginSeeded(14);
        c.setUp(mode);
        // No frame() runs between the two pictures, so the clear colour is the only thing that
        // changes.
        const sf::Image black = picture(sf::Color::Black);
        const sf::Image magenta = picture(sf::Color(255, 0, 255));
        EXPECT_TRUE(samePixels(black, magenta));
    }
}

TEST_F(KartDraw, SkyReachesTheRowNextToTheHorizon) {
    beginSeeded(14);
    bareView();
    const sf::Image img = picture();
    EXPECT_TRUE(within(img.getPixel(320, 0), {50, 140, 220}, 2));
    // Row 144 is sky: a column no hill covers shows the sky's lower colour.
    const float px = player().pos.x;
    int checked = 0;
    for (unsigned x = 0; x < 640; ++x) {
        bool hill = false;
        for (int i = 0; i < 8; ++i) {
            const float r = 36.f + 5.f * static_cast<float>(i);
            // The hills scroll at 0.015 of the player's x and wrap every 720 pixels. With the
            // player at x = 600, hill 1 has its left edge at 88 - 9 - 40 = 39 and, with radius 41,
            // its centre at 80.
            const float left = std::fmod(88.f * static_cast<float>(i) - 0.015f * px, 720.f) - 40.f;
            const float dx = static_cast<float>(x) + 0.5f - (left + r);
            // Pixel centres are tested, hence 144.5. Each hill's top is at y = 118, so its centre
            // lies r below that.
            const float dy = 144.5f - (118.f + r);
            // The radius is widened by one pixel so that columns on a hill's rim, where the colour
            // is uncertain, are left out of the check.
            hill = hill || dx * dx + dy * dy <= (r + 1.f) * (r + 1.f);
        }
        if (hill)
            continue;
        EXPECT_TRUE(within(img.getPixel(x, 144), {180, 220, 255}, 2)) << x;
        ++checked;
    }
    // Were every column under a hill, the loop would check nothing and still pass.
    EXPECT_GT(checked, 0);
}

TEST_F(KartDraw, GroundMatchesTheStripsAndTheImage) {
    for (const unsigned seed : {14u, 15u}) {
        SCOPED_TRACE(seed);
        beginSeeded(seed);
        runCountdown();
        for (int i = 0; i < 40; ++i) {
            pad.keys[sf::Keyboard::W] = true;
            // D is down only for i = 21 to 39, so the kart first picks up speed straight ahead and
            // then turns before the comparison.
            pad.keys[sf::Keyboard::D] = i > 20;
            frame();
        }
        bareView();
        const sf::Image view = render([&](sf::RenderTarget& t) { mode.drawMode7(t); });
        const sf::Image strips = render([&](sf::RenderTarget& t) { drawGroundStrips(t, mode); });
        int worst = 0;
        // Row 145 is the first one the strips paint. Above it their picture is just the black
        // clear colour.
        for (unsigned y = 145; y < 360; ++y)
            for (unsigned x = 0; x < 640; ++x) {
                // drawMode7 also draws the player's kart, which the strips lack, so a box of 53 by
                // 53 pixels around it is skipped.
                if (x >= 294 && x <= 346 && y >= 300 && y <= 352)
                    continue; // the player's kart
                const sf::Color a = view.getPixel(x, y);
                const sf::Color b = strips.getPixel(x, y);
                // One running maximum over all pixels and channels gives a single expectation,
                // instead of one for each of some 137,600 pixels in the area.
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        EXPECT_LE(worst, 1);

        // The bottom row samples the image about 39 units ahead, all but
        // unfogged; each even column is its own sample blended a quarter
        // toward the next.
        const Kart& p = player();
        const sf::Vector2f f = headingVector(p.heading);
        const sf::Vector2f right(-f.y, f.x);
        const sf::Vector2f cam = p.pos - 26.f * f;
        const float dist = 8400.f / 215.f;
        for (unsigned x = 0; x < 600; x += 50) {
            // There is no bounds check here: the sampled points reach about 62 units to the left
            // of the camera's line and must lie inside the image. The 3 is the cell size in world
            // units.
            const auto sample = [&](unsigned column) {
                const float lateral = (static_cast<float>(column) - 320.f) * dist / 200.f;
                const sf::Vector2f w = cam + dist * f + lateral * right;
                return mode.groundImage.getPixel(static_cast<unsigned>(w.x / 3.f),
                                                 static_cast<unsigned>(w.y / 3.f));
            };
            const sf::Color s0 = sample(x);
            const sf::Color s1 = sample(x + 2);
            // Column x has its centre at x + 0.5, a quarter of the way from the sample at x to the
            // one at x + 2, hence weights of 3 and 1.
            const sf::Color want(static_cast<sf::Uint8>((3 * s0.r + s1.r) / 4),
                                 static_cast<sf::Uint8>((3 * s0.g + s1.g) / 4),
                                 static_cast<sf::Uint8>((3 * s0.b + s1.b) / 4));
            EXPECT_TRUE(within(view.getPixel(x, 359), want, 2)) << x;
        }
    }
}

TEST_F(KartDraw, GroundBeyondTheGridIsFoggedGrass) {
    beginSeeded(14);
    bareView();
    Kart& p = player();
    // The camera ends up at x = 1164, so row 200, with n = 56 and a distance of 150, looks at x =
    // 1314, past the grid.
    p.pos = {1190.f, 600.f};
    p.heading = 0.f; // facing the world's edge
    const sf::Image view = render([&](sf::RenderTarget& t) { mode.drawMode7(t); });
    const sf::Image strips = render([&](sf::RenderTarget& t) { drawGroundStrips(t, mode); });
    // Row 200: about 150 units ahead, beyond x = 1200.
    for (unsigned x = 10; x < 640; x += 90) {
        EXPECT_TRUE(within(view.getPixel(x, 200), strips.getPixel(x, 200), 1)) << x;
        const sf::Color c = view.getPixel(x, 200);
        EXPECT_GT(c.g, c.r);
        // Unfogged grass has a blue of at most 42. At this row the fog is about 0.30, which lifts
        // even the darkest grass to about 94, so 60 tells the two apart.
        EXPECT_GT(c.b, 60) << "fogged toward (175, 205, 240)";
    }
}

TEST_F(KartDraw, MinimapShowsTheKartsAndBoxes) {
    beginSeeded(14);
    runCountdown();
    bareView();
    Kart& p = player();
    p.pos = {600.f, 600.f};
    // Placed after bareView, which would otherwise have them behind the player. Their spots along
    // y = 1100 keep the dots clear of the player's and of the box.
    for (std::size_t i = 1; i < 4; ++i)
        mode.karts[i].pos = {100.f * static_cast<float>(i), 1100.f};
    KartMode::ItemBox box;
    box.pos = {300.f, 900.f};
    mode.itemBoxes = {box};
    const sf::Image img = picture();
    // The map is 78 pixels wide for 1200 units, with its corner at (554, 8). The box at (300, 900)
    // falls at (573.5, 66.5), so pixel (573, 66) is read.
    const float k = 78.f / 1200.f;
    EXPECT_EQ(img.getPixel(static_cast<unsigned>(554.f + k * 600.f), static_cast<unsigned>(8.f + k * 600.f)),
              sf::Color(100, 220, 255));
    EXPECT_EQ(img.getPixel(static_cast<unsigned>(554.f + k * 200.f), static_cast<unsigned>(8.f + k * 1100.f)),
              sf::Color(255, 210, 70));
    EXPECT_TRUE(
        within(img.getPixel(static_cast<unsigned>(554.f + k * 300.f), static_cast<unsigned>(8.f + k * 900.f)),
               {255, 200, 40}, 1));
    // A taken box leaves the map.
    mode.itemBoxes[0].active = false;
    const sf::Image taken = picture();
    // The wide tolerance of 40 makes this strict: the pixel must be clearly another colour, not
    // just a slightly changed yellow.
    EXPECT_FALSE(within(
        taken.getPixel(static_cast<unsigned>(554.f + k * 300.f), static_cast<unsigned>(8.f + k * 900.f)),
        {255, 200, 40}, 40));
}

TEST_F(KartDraw, StormWashCoversTheViewButNotTheHud) {
    beginSeeded(14);
    runCountdown();
    bareView();
    const sf::Image plain = picture();
    // Set by hand with no frame() after it, so the draw sees exactly 0.5 and the wash has an alpha
    // of 60.
    mode.flashTimer = 0.5f;
    const sf::Image washed = picture();
    const int alpha = static_cast<int>(120.f * 0.5f);
    for (const sf::Vector2u at : {sf::Vector2u(100, 250), sf::Vector2u(500, 300), sf::Vector2u(320, 170)}) {
        const sf::Color c = plain.getPixel(at.x, at.y);
        // Ordinary alpha blending in whole numbers: a channel of 100 washed toward 255 gives (100
        // * 195 + 255 * 60) / 255 = 136.
        const auto mix = [&](sf::Uint8 ch, int to) {
            return static_cast<sf::Uint8>((ch * (255 - alpha) + to * alpha) / 255);
        };
        EXPECT_TRUE(within(washed.getPixel(at.x, at.y), {mix(c.r, 255), mix(c.g, 255), mix(c.b, 220)}, 2))
            << at.x << ", " << at.y;
    }
    // The sky turns pale yellow.
    EXPECT_TRUE(within(washed.getPixel(320, 0), {255, 255, 220}, 3));
    // The HUD is drawn over the wash: the item slot's frame keeps its colour.
    EXPECT_EQ(washed.getPixel(11, 40), sf::Color(255, 220, 60));
    EXPECT_EQ(plain.getPixel(11, 40), sf::Color(255, 220, 60));
}

TEST_F(KartDraw, SlowedAndFlattenedKartsShrink) {
    beginSeeded(14);
    // Draws a default kart at size 100 on black with the two timers given, and measures from the
    // leftmost to the rightmost pixel that is not black.
    const auto widthOf = [&](float storm, float squash) {
        Kart k;
        k.stormTimer = storm;
        k.squashTimer = squash;
        const sf::Image img = render([&](sf::RenderTarget& t) {
            mode.drawKartSprite(t, k, {320.f, 180.f}, 100.f, 0.f);
        });
        // Starting values outside the picture: if nothing is drawn the width comes out negative,
        // and the check on the full width fails.
        int left = 640;
        int right = -1;
        for (unsigned y = 0; y < 360; ++y)
            for (unsigned x = 0; x < 640; ++x)
                if (img.getPixel(x, y) != sf::Color::Black) {
                    left = std::min(left, static_cast<int>(x));
                    right = std::max(right, static_cast<int>(x));
                }
        return static_cast<float>(right - left + 1);
    };
    const float full = widthOf(0.f, 0.f);
    EXPECT_GT(full, 116.f); // the body alone is 1.16 sizes wide
    EXPECT_NEAR(widthOf(1.f, 0.f) / full, 0.55f, 0.04f);
    EXPECT_NEAR(widthOf(0.f, 1.f) / full, 0.35f, 0.04f);
    // The two effects multiply: 0.55 * 0.35 is about 0.19 of the full width.
    EXPECT_NEAR(widthOf(1.f, 1.f) / full, 0.55f * 0.35f, 0.04f);
}

TEST_F(KartDraw, CountdownTexts) {
    beginSeeded(14);
    struct Case {
        float countdown;
        const char* text;
    };
    // The number shown is the time left rounded up, so 2.01 reads 3 and 1.2 reads 2. From 0.2 down
    // the text is GO!, with 0.2 itself included.
    for (const Case c : {Case{3.f, "3"}, Case{2.01f, "3"}, Case{1.2f, "2"}, Case{0.5f, "1"}, Case{0.21f, "1"},
                         Case{0.2f, "GO!"}, Case{0.05f, "GO!"}}) {
        mode.countdown = c.countdown;
        const std::vector<VectorFont::DrawRecord> records = texts();
        const VectorFont::DrawRecord* n = findText(records, c.text);
        ASSERT_NE(n, nullptr) << c.countdown;
        EXPECT_EQ(n->pos.y, 140.f);
        EXPECT_EQ(n->size, 28.f);
        EXPECT_EQ(n->color, sf::Color(255, 240, 80));
        // The text is centred by its measured width, and the left edge is floored to a whole
        // pixel.
        EXPECT_EQ(n->pos.x, std::floor((640.f - VectorFont::measureWidth(c.text, 28.f)) / 2.f));
        const VectorFont::DrawRecord* rev = findText(records, "HOLD W TO REV");
        ASSERT_NE(rev, nullptr);
        EXPECT_EQ(rev->pos.y, 192.f);
        EXPECT_EQ(rev->size, 10.f);
        EXPECT_EQ(rev->color, sf::Color(30, 40, 50));
        // No control hint in the countdown.
        for (const VectorFont::DrawRecord& r : records)
            EXPECT_NE(r.pos, MinigameFrame::kHintPos) << r.text;
    }
    // The status line, grid place and coins included.
    const std::vector<VectorFont::DrawRecord> records = texts();
    const VectorFont::DrawRecord* status =
        findText(records, "KART CUP  Lap 1/3  Place 4/4  Coins 2  Lives 3  Score+0");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->pos, MinigameFrame::kStatusPos);
    EXPECT_EQ(status->size, 9.f);
    EXPECT_EQ(status->color, sf::Color(20, 30, 40));
}

TEST_F(KartDraw, RevMeterColours) {
    beginSeeded(14);
    bareView();
    struct Case {
        float charge;
        sf::Color color;
    };
    // The bar is yellow at 0.55, green at 0.8 and red at 1.05, so both colour changes lie between
    // those values.
    for (const Case c : {Case{0.3f, {255, 200, 80}}, Case{0.55f, {255, 200, 80}}, Case{0.8f, {80, 255, 120}},
                         Case{1.05f, {255, 60, 60}}, Case{1.4f, {255, 60, 60}}}) {
        player().startCharge = c.charge;
        const sf::Image img = picture();
        EXPECT_EQ(img.getPixel(262, 184), c.color) << c.charge;
        // The bar starts at x = 260 and grows 100 pixels per unit of charge up to 1.2, so 0.3 ends
        // at 290 and 1.4 stops at 380. Reading one pixel to either side of the end keeps float
        // rounding from mattering.
        const unsigned end = static_cast<unsigned>(260.f + 100.f * std::min(c.charge, 1.2f));
        EXPECT_EQ(img.getPixel(end - 1, 184), c.color) << c.charge;
        // At the cap the bar has reached its full length, so there is no empty part to look at
        // beyond it.
        if (c.charge < 1.2f) {
            EXPECT_EQ(img.getPixel(end + 1, 184), sf::Color(20, 24, 36)) << c.charge;
        }
    }
}

TEST_F(KartDraw, RacingTexts) {
    beginSeeded(14);
    runCountdown();
    frame();
    const char* keyboardHint = "A/D steer  W gas  S brake/drop  Shift hop/slide  Space item  Esc bail";
    std::vector<VectorFont::DrawRecord> records = texts();
    const VectorFont::DrawRecord* hint = findText(records, keyboardHint);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->pos, MinigameFrame::kHintPos);
    EXPECT_EQ(hint->size, 8.f);
    EXPECT_EQ(hint->color, sf::Color(20, 30, 40));
    EXPECT_EQ(findText(records, "HOLD W TO REV"), nullptr);

    // Spinning, then recovering: the banner takes the hint's place.
    mode.applySpin(player(), nullptr);
    // Assigning new records discards the old entries, so a pointer found earlier, such as hint,
    // must not be used after this.
    records = texts();
    const VectorFont::DrawRecord* spin = findText(records, "SPINOUT!");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->pos.y, 100.f);
    EXPECT_EQ(spin->size, 16.f);
    EXPECT_EQ(spin->color, sf::Color(255, 160, 60));
    EXPECT_EQ(findText(records, keyboardHint), nullptr);
    // Both fields are set by hand because no frame() runs here to carry the kart from spinning to
    // recovering.
    player().spinning = false;
    player().recoverTimer = 0.5f;
    records = texts();
    const VectorFont::DrawRecord* recovering = findText(records, "RECOVERING...");
    ASSERT_NE(recovering, nullptr);
    EXPECT_EQ(recovering->size, 14.f);
    EXPECT_EQ(recovering->color, sf::Color(200, 200, 220));
    EXPECT_EQ(findText(records, keyboardHint), nullptr);
    // Cleared so that the banner gives its place back to the hint, which the last check of this
    // test looks for.
    player().recoverTimer = 0.f;

    // A held item is named under its slot; while the roulette runs it is not.
    player().item = KartItem::Seeker;
    player().rouletteActive = true;
    records = texts();
    EXPECT_EQ(findText(records, "SEEKER"), nullptr);
    player().rouletteActive = false;
    records = texts();
    const VectorFont::DrawRecord* name = findText(records, "SEEKER");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->pos, sf::Vector2f(12.f, 60.f));
    EXPECT_EQ(name->size, 8.f);
    EXPECT_EQ(name->color, sf::Color(40, 40, 50));

    // The lap counter stops at 3.
    player().laps = 3;
    player().coins = 17;
    mode.score = 345;
    records = texts();
    EXPECT_NE(findText(records, "KART CUP  Lap 3/3  Place 4/4  Coins 17  Lives 3  Score+345"), nullptr);

    // With a pad the hint names its buttons.
    plugXboxPad(pad);
    // The hint depends on the pad's state, which has to be refreshed after plugging it in and
    // before the next draw.
    Pad::update();
    records = texts();
    EXPECT_NE(findText(records, "Stick steer  A/RT gas  B brake  LB hop  X/RB item  Start bail"), nullptr);
}

TEST_F(KartDraw, ResultTexts) {
    beginSeeded(14, 2);
    runCountdown();
    // The state is forced with no frame() after it, so place and lives stay as the test sets them
    // and the drawing alone decides between win and loss.
    mode.state = RaceState::Result;
    player().place = 1;
    std::vector<VectorFont::DrawRecord> records = texts();
    const VectorFont::DrawRecord* win = findText(records, "YOU WIN!");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->pos.y, 120.f);
    EXPECT_EQ(win->size, 22.f);
    EXPECT_EQ(win->color, sf::Color(255, 220, 60));
    EXPECT_EQ(findText(records, "RACE LOST"), nullptr);

    struct Case {
        int place, lives;
        const char* line;
    };
    // The line shows one less than the current lives: 2 gives 1 and 1 gives 0. The dash is spelled
    // as its UTF-8 bytes, and the space after \x94 ends the hex escape.
    for (const Case c : {Case{2, 2, "Place 2 \xE2\x80\x94 attempts left 1"},
                         Case{4, 1, "Place 4 \xE2\x80\x94 attempts left 0"},
                         Case{3, 5, "Place 3 \xE2\x80\x94 attempts left 4"}}) {
        player().place = c.place;
        mode.lives = c.lives;
        records = texts();
        const VectorFont::DrawRecord* lost = findText(records, "RACE LOST");
        ASSERT_NE(lost, nullptr);
        EXPECT_EQ(lost->pos.y, 120.f);
        EXPECT_EQ(lost->size, 20.f);
        EXPECT_EQ(lost->color, sf::Color(255, 100, 100));
        const VectorFont::DrawRecord* line = findText(records, c.line);
        ASSERT_NE(line, nullptr) << c.line;
        EXPECT_EQ(line->pos.y, 150.f);
        EXPECT_EQ(line->size, 12.f);
        EXPECT_EQ(line->color, sf::Color(40, 40, 50));
        // With a place other than first, the winning banner must be gone, not drawn together with
        // the losing one.
        EXPECT_EQ(findText(records, "YOU WIN!"), nullptr);
    }
}

TEST_F(KartDraw, EffectsAppearWhereTheyHappen) {
    beginSeeded(14);
    runCountdown();
    frame();
    // At the player's kart: where its kart is drawn.
    mode.particles.clear();
    player().item = KartItem::Boost;
    mode.tryUseItem(player(), false, nullptr);
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(mode.particles.particles.empty());
    for (const Particle& p : mode.particles.particles)
        EXPECT_EQ(p.pos, sf::Vector2f(320.f, 322.f));
    // At a world point in view: its projection.
    mode.particles.clear();
    Kart& rival = mode.karts[2];
    const Kart& me = player();
    // 80 units ahead of the player is 106 from the camera, dead centre, so the effect belongs near
    // (320, 223).
    rival.pos = me.pos + 80.f * headingVector(me.heading);
    rival.item = KartItem::Boost;
    mode.tryUseItem(rival, false, nullptr);
    ASSERT_FALSE(mode.particles.particles.empty());
    const sf::Vector2f cam = me.pos - 26.f * headingVector(me.heading);
    float sx = 0.f;
    float sy = 0.f;
    float scale = 0.f;
    // The arguments repeat the view's own camera: 26 units behind the player, its heading, and the
    // horizon at 144.
    ASSERT_TRUE(mode.projectWorld(rival.pos, cam.x, cam.y, std::cos(me.heading), std::sin(me.heading), 144.f,
                                  sx, sy, scale));
    EXPECT_NEAR(mode.particles.particles[0].pos.x, sx, 1e-3f);
    EXPECT_NEAR(mode.particles.particles[0].pos.y, sy, 1e-3f);
    // Out of view: none at all, and no random numbers spent on it.
    mode.particles.clear();
    // This puts the rival 54 units behind the camera, where the projection refuses it.
    rival.pos = me.pos - 80.f * headingVector(me.heading);
    rival.item = KartItem::Boost;
    // Zeroed so that no cooldown left from the use above can hold this one back.
    rival.itemCooldown = 0.f;
    EXPECT_EQ(drawsUsed(3, [&] { mode.tryUseItem(rival, false, nullptr); }), 0);
    // The item is gone, so it really was used: the zero draws come from the skipped effect and not
    // from a refused use.
    EXPECT_EQ(rival.item, KartItem::None);
    EXPECT_TRUE(mode.particles.particles.empty());
}
