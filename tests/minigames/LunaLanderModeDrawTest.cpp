/*
 * Checks what the lander mode puts on screen, both as recorded text and as rendered pixels. Each
 * test starts a seeded run through the fixture, writes the mode's fields directly, then collects
 * the strings with recordTexts or renders a 640 by 360 image with picture. Many tests compare two
 * pictures of states that differ in one respect, so whatever pixels change belong to that one
 * thing. Others work out a bar's end, a streak's place or a ground shade from the same numbers and
 * look for it in the image. State has to be set before the draw, and nothing may update the mode
 * between two pictures that are compared.
 */
#include "minigames/LunaLanderMode.h"

#include "LunaLanderKit.h"

#include "services/DrawBatch.h"
#include "services/VectorFont.h"
#include "support/RenderImage.h"
#include "support/TextRecords.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using ShipState = LunaLanderMode::ShipState;
using Planet = LunaLanderMode::Planet;

// One draw of m over the background, on one playfield texture kept for the
// whole suite (a fresh texture per picture costs more than the drawing).
sf::Image picture(const LunaLanderMode& m, sf::Color background = sf::Color::Black) {
    // The lambda runs on the first call only, and the texture is never deleted, so no destructor
    // runs for it at exit. The check inside is an EXPECT because gtest's ASSERT macros need a
    // function returning void.
    static sf::RenderTexture* texture = [] {
        auto* t = new sf::RenderTexture;
        EXPECT_TRUE(t->create(640, 360));
        return t;
    }();
    // The texture is shared by all calls, so without this clear the last picture would remain
    // wherever the mode draws nothing. Such pixels now hold the background, which some tests use
    // to find gaps.
    texture->clear(background);
    m.draw(*texture);
    // SFML needs display() before the texture is read; copying earlier could give an unfinished
    // picture.
    texture->display();
    return texture->getTexture().copyToImage();
}

// Pixels that differ between two pictures inside [x0, x1) x [y0, y1).
int differing(const sf::Image& a, const sf::Image& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    // The rectangle is clamped to the picture because getPixel does not check its range. Callers
    // may pass bounds that run over an edge, and an empty rectangle counts 0.
    for (int y = std::max(y0, 0); y < std::min(y1, 360); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, 640); ++x)
            n += a.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) !=
                         b.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y))
                     ? 1
                     : 0;
    return n;
}

// The coordinates are cut to whole pixels, so 100.9 reads column 100. There is no clamping: a
// negative value or one past the picture must not be passed.
sf::Color pixel(const sf::Image& image, float x, float y) {
    return image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

// These strings are compared by exact equality, so the double spaces count too.
const char* const kKeyboardHint = "W/A/S/D thrust  SPACE fire  soft land (green SPD)  Esc bail";
const char* const kPadHint = "Stick thrust  A/RT fire  soft land (green SPD)  B bail";
const char* const kLandedBanner = "LANDED \xE2\x80\x94 refueling (+1 life)  W to launch";

} // namespace

// ---------------------------------------------------------------------------
// HUD

TEST_F(LunaLanderTest, HudTextsInTheirPlacesAndTheHintFollowsTheDevice) {
    startOn(Planet::Marslike, 3);
    // The values have fractions to pin down the rounding: the text cuts toward zero, so -7.9 shows
    // as -7 (a floor would give -8), 12.6 as 12 and 83.7 as 83.
    m.wind = -7.9f;
    m.shipVel = {0.f, 12.6f};
    m.fuel = 83.7f;
    m.score = 180;
    m.lives = 4;
    std::vector<VectorFont::DrawRecord> records = recordTexts(m);
    // An ASSERT, since the lines below index into the records. Their order is the order of
    // drawing, so moving a text in the draw code changes these indices.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].text, "BASE");
    EXPECT_EQ(records[0].pos, sf::Vector2f(m.padX - 14.f, m.padY - 48.f));
    EXPECT_EQ(records[0].size, 8.f);
    EXPECT_EQ(records[0].color, sf::Color(255, 180, 80, 220));
    EXPECT_EQ(records[1].text, "WIND -7");
    EXPECT_EQ(records[1].pos, sf::Vector2f(430.f, 17.f));
    EXPECT_EQ(records[1].size, 8.f);
    EXPECT_EQ(records[1].color, sf::Color(160, 190, 220));
    EXPECT_EQ(records[2].text, "SPD 12");
    EXPECT_EQ(records[2].pos, sf::Vector2f(530.f, 17.f));
    EXPECT_EQ(records[2].color, sf::Color(160, 220, 180));
    EXPECT_EQ(records[3].text, "LUNA LANDER  MARSLIKE  Fuel 83  Lives 4  Score+180");
    EXPECT_EQ(records[3].pos, sf::Vector2f(6.f, 4.f));
    EXPECT_EQ(records[3].size, 10.f);
    EXPECT_EQ(records[3].color, sf::Color(220, 230, 245));
    EXPECT_EQ(records[4].text, kKeyboardHint);
    EXPECT_EQ(records[4].pos, sf::Vector2f(6.f, 346.f));
    EXPECT_EQ(records[4].size, 8.f);
    EXPECT_EQ(records[4].color, sf::Color(160, 180, 200));

    // Fuel a little below zero shows as 0; the planet word follows the world.
    startOn(Planet::Moonlike, 2);
    m.fuel = -0.4f;
    // Plugging the pad in is the only device change, and it alone swaps the last record from the
    // keyboard hint to the pad hint.
    plugPad();
    records = recordTexts(m);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[3].text, "LUNA LANDER  MOONLIKE  Fuel 0  Lives 2  Score+0");
    EXPECT_EQ(records[4].text, kPadHint);
    startOn(Planet::Earthlike);
    EXPECT_NE(findText(recordTexts(m), "LUNA LANDER  EARTHLIKE  Fuel 100  Lives 3  Score+0"), nullptr);
}

TEST_F(LunaLanderTest, ExactlyOneOfTheLandedBannerTheOrbitBannerOrTheHint) {
    struct Case {
        const char* name;
        ShipState state;
        float orbitTimer;
        std::string text;
        float y, size;
        sf::Color color;
    };
    // The last row has an orbit timer of exactly 0: the banner must still be there at 0, not just
    // above it.
    const Case cases[] = {
        {"descending", ShipState::Descending, -1.f, kKeyboardHint, 346.f, 8.f, {160, 180, 200}},
        {"launching", ShipState::Launching, -1.f, kKeyboardHint, 346.f, 8.f, {160, 180, 200}},
        {"landed", ShipState::Landed, -1.f, kLandedBanner, 120.f, 12.f, {140, 255, 180}},
        {"in orbit", ShipState::Orbit, 0.7f, "ORBIT REACHED!", 130.f, 18.f, {255, 220, 80}},
        {"last orbit frame", ShipState::Orbit, 0.f, "ORBIT REACHED!", 130.f, 18.f, {255, 220, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        m.shipState = c.state;
        m.orbitTimer = c.orbitTimer;
        const std::vector<VectorFont::DrawRecord> records = recordTexts(m);
        ASSERT_EQ(records.size(), 5u);
        // The first four records are the fixed texts, so a count of five leaves room for just one
        // of the two banners and the hint, and it comes last.
        const VectorFont::DrawRecord& last = records.back();
        EXPECT_EQ(last.text, c.text);
        EXPECT_EQ(last.pos.y, c.y);
        EXPECT_EQ(last.size, c.size);
        EXPECT_EQ(last.color, c.color);
        // Row 346 marks the hint, which starts at x 6. The banners are centred by their measured
        // width, with the left edge floored to a whole pixel.
        if (c.y != 346.f) {
            EXPECT_EQ(last.pos.x, std::floor((640.f - VectorFont::measureWidth(c.text, c.size)) / 2.f));
        } else {
            EXPECT_EQ(last.pos.x, 6.f);
        }
    }
}

// The speed gauge: 100 px for a speed of 51.2, so the landing limit 32 sits
// at 62.5 px (the marker at 592.5); red with " TOO FAST" at any limit.
TEST_F(LunaLanderTest, SpeedGaugeFillsToTheSpeedAndTurnsRedAtAnyLimit) {
    struct Case {
        sf::Vector2f vel;
        std::string text;
        float bar; // px
        bool fast;
    };
    // The rows sit on either side of three limits: 22 downward, 28 sideways and 32 in total.
    // (25.6, 19.2) has length 32 and is too fast though each part is under its own limit, while
    // (25.52, 19.14) has length 31.9 and passes. Bar lengths are speed / 51.2 * 100, so 21.9 gives
    // 42.77 px, and a speed of 100 stays at the full 100 px.
    const Case cases[] = {
        {{0.f, 0.f}, "SPD 0", 0.f, false},
        {{0.f, 21.9f}, "SPD 21", 42.77f, false},
        {{0.f, 22.f}, "SPD 22 TOO FAST", 42.97f, true},
        {{28.f, 0.f}, "SPD 28 TOO FAST", 54.69f, true},
        {{25.52f, 19.14f}, "SPD 31", 62.3f, false},
        {{25.6f, 19.2f}, "SPD 32 TOO FAST", 62.5f, true},
        {{51.2f, 0.f}, "SPD 51 TOO FAST", 100.f, true},
        {{-80.f, 60.f}, "SPD 100 TOO FAST", 100.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        start();
        m.shipVel = c.vel;
        m.shipPos = {100.f, 200.f}; // away from the gauges
        const std::vector<VectorFont::DrawRecord> records = recordTexts(m);
        const VectorFont::DrawRecord* text = findText(records, c.text);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->color, c.fast ? sf::Color(255, 80, 70) : sf::Color(160, 220, 180));

        const sf::Image image = picture(m);
        const sf::Color bar = c.fast ? sf::Color(230, 40, 40) : sf::Color(80, 200, 120);
        const sf::Color empty(20, 24, 36);
        // Row 10 crosses the bar and the box; the marker stands on 592.5 to 594.
        for (int x = 531; x < 629; ++x) {
            // The limit marker is drawn over the bar, so its columns match neither the bar nor the
            // empty colour.
            if (x == 592 || x == 593)
                continue;
            // Pixels are judged by their centres, and those within 1 px of the bar's end are
            // skipped because the end may fall inside a pixel. A 42.77 px bar ends at 572.77:
            // columns 572 and 573 are skipped, 571 must be filled and 574 empty.
            const float centre = static_cast<float>(x) + 0.5f;
            if (std::abs(centre - (530.f + c.bar)) < 1.f)
                continue; // the bar's end
            const bool inBar = centre < 530.f + c.bar;
            EXPECT_EQ(pixel(image, static_cast<float>(x), 10.f), inBar ? bar : empty) << x;
        }
        EXPECT_EQ(pixel(image, 593.f, 10.f), sf::Color(255, 255, 200));
        // Column 529 is the box's outline, just left of the bar's start at 530; it turns red
        // together with the bar.
        EXPECT_EQ(pixel(image, 529.f, 10.f), c.fast ? sf::Color(255, 60, 50) : sf::Color(100, 140, 180));
    }
}

TEST_F(LunaLanderTest, WindGaugeGrowsFromTheCentreTowardTheWind) {
    struct Case {
        float wind;
        std::string text;
        float from, to; // the bar's x span
    };
    // The bar grows 0.84 px per unit of wind and stops at 42 px, which is a wind of 50. So 25
    // reaches 475 + 21 = 496, 80 stops at 517 and -56.7 stops at 433. The text is not capped: it
    // still reads 80 and -56.
    const Case cases[] = {
        {0.f, "WIND 0", 475.f, 475.f},      {25.f, "WIND 25", 475.f, 496.f},
        {-25.f, "WIND -25", 454.f, 475.f},  {80.f, "WIND 80", 475.f, 517.f},
        {-56.7f, "WIND -56", 433.f, 475.f}, {0.9f, "WIND 0", 475.f, 475.756f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        start();
        m.wind = c.wind;
        EXPECT_NE(findText(recordTexts(m), c.text), nullptr);
        const sf::Image image = picture(m);
        for (int x = 431; x < 520; ++x) {
            if (x == 475 || x == 476)
                continue; // the centre tick, 475 to 476.5
            const float centre = static_cast<float>(x) + 0.5f;
            // Both ends are skipped because either may be the moving one: for a wind to the left,
            // the bar's outer end is `from`. With no wind the two coincide, and every other column
            // must be empty.
            if (std::abs(centre - c.from) < 1.f || std::abs(centre - c.to) < 1.f)
                continue;
            const bool inBar = c.from < centre && centre < c.to;
            EXPECT_EQ(pixel(image, static_cast<float>(x), 10.f),
                      inBar ? sf::Color(180, 200, 255) : sf::Color(20, 24, 36))
                << x;
        }
        EXPECT_EQ(pixel(image, 475.f, 10.f), sf::Color(255, 255, 200));
        EXPECT_EQ(pixel(image, 429.f, 10.f), sf::Color(100, 140, 180));
    }
}

// ---------------------------------------------------------------------------
// the ship

TEST_F(LunaLanderTest, TheShieldedShipBlinksWithItsFlameAtFiveHertz) {
    struct Case {
        float shield;
        bool shown;
    };
    // A shield of zero or less leaves the ship visible. Above zero the whole tenths decide: 0.15
    // and 1.15 have 1 and 11 tenths, odd, and show the ship; 0.05, 0.25 and 1.2 have 0, 2 and 12,
    // even, and hide it.
    const Case cases[] = {{0.f, true},    {-0.1f, true}, {0.05f, false}, {0.15f, true},
                          {0.25f, false}, {1.15f, true}, {1.2f, false}};
    for (const Case& c : cases) {
        start();
        m.shipPos = {300.f, 150.f};
        m.thrusting = true;
        m.thrustDir = {0.f, -1.f};
        m.invulnerableTimer = c.shield;
        // The copy is taken after the shield and thrust are set, so the two pictures differ only
        // by where the ship is. With the second ship off the field, any change near (300, 150) is
        // the ship itself.
        LunaLanderMode away = m;
        away.shipPos = {-500.f, -500.f};
        const sf::Image with = picture(m);
        const sf::Image without = picture(away);
        // The comparison is with a flag, so the hidden cases are checked too: there the count must
        // not exceed the limit.
        EXPECT_EQ(differing(with, without, 288, 135, 312, 175) > 100, c.shown) << c.shield;
        // The flame burns below the ship, pointing away from the thrust.
        EXPECT_EQ(differing(with, without, 292, 161, 308, 175) > 20, c.shown) << c.shield;
    }
}

TEST_F(LunaLanderTest, TheFlameShowsWhileThrustingAlsoLandedAndInOrbit) {
    for (const ShipState state : {ShipState::Descending, ShipState::Landed, ShipState::Orbit}) {
        start();
        m.shipState = state;
        m.orbitTimer = state == ShipState::Orbit ? 1.f : -1.f;
        m.shipPos = {300.f, 150.f};
        m.thrustDir = {1.f, 0.f}; // the flame to the ship's left
        // Copied before the thrusting flags are set, so the flame is the only difference between
        // the two pictures. The thrust points right, so pixels must change on the left of the ship
        // and none on its right.
        LunaLanderMode cold = m;
        m.thrusting = true;
        cold.thrusting = false;
        const sf::Image hot = picture(m);
        const sf::Image still = picture(cold);
        EXPECT_GT(differing(hot, still, 270, 136, 294, 164), 60) << static_cast<int>(state);
        EXPECT_EQ(differing(hot, still, 314, 130, 340, 170), 0) << static_cast<int>(state);
    }
}

// ---------------------------------------------------------------------------
// the sky

TEST_F(LunaLanderTest, WindStreaksOnlyInAWindCountedByItsStrengthAndWrapped) {
    struct Case {
        float wind, animTime;
    };
    // 6 and -6 sit on the threshold and must give no streaks, while 6.5 gives two. The long
    // animation times with a left wind drive the streak positions far below zero, which exercises
    // the wrap.
    const Case cases[] = {{6.f, 3.f},     {-6.f, 3.f},   {6.5f, 3.f},      {30.f, 3.f},
                          {-30.f, 500.f}, {56.7f, 77.f}, {-56.7f, 1234.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wind);
        start();
        m.dust.clear(); // nothing else in the sky moves with the picture
        m.stars.clear();
        m.animTime = c.animTime;
        // The copy keeps the zero wind that start() set; only m gets the wind.
        LunaLanderMode calm = m;
        m.wind = c.wind;
        const sf::Image windy = picture(m);
        const sf::Image still = picture(calm);
        const float strength = std::abs(c.wind);
        // The count is cut to a whole number: 0.35 * 6.5 = 2.275 gives 2, and 0.35 * 56.7 = 19.845
        // gives 19.
        const int n = strength > 6.f ? static_cast<int>(0.35f * strength) : 0;
        const float length = 10.f + 0.55f * strength;
        // The wind gauge and its text also change with the wind, so the comparison starts at row
        // 30, under them.
        const int changed = differing(windy, still, 0, 30, 640, static_cast<int>(m.padY) - 20);
        if (n == 0) {
            EXPECT_EQ(changed, 0);
            continue;
        }
        EXPECT_GT(changed, 0);
        // An upper bound that allows each streak three rows and its length plus 4 columns. A wind
        // of 30 has 10 streaks of 26.5 px, so at most 10 * 30 * 3 = 900 pixels may change.
        EXPECT_LE(changed, n * (static_cast<int>(length) + 4) * 3);
        const float side = c.wind < 0.f ? -1.f : 1.f;
        for (int j = 0; j < n; ++j) {
            const float y = std::fmod(40.f + 37.f * static_cast<float>(j) + 18.f * c.animTime, m.padY - 30.f);
            // fmod keeps the sign of its first argument, so a strong left wind leaves a negative x
            // that needs one more field width. For wind -30 at time 500 the first streak has 1280
            // - 27000 = -25720, which leaves -120 and wraps to 520.
            float x = std::fmod(1280.f + 53.f * static_cast<float>(j) + 1.8f * c.wind * c.animTime, 640.f);
            if (x < 0.f)
                x += 640.f;
            ASSERT_GE(x, 0.f);
            ASSERT_LT(x, 640.f);
            // A streak runs from x in the direction of the wind, so its middle lies half a length
            // to that side. The middle is probed because it is farthest from both ends.
            const float midX = x + side * length / 2.f;
            // Behind the ground or the base's mast and label, or off the field.
            const bool hidden = y + 4.f > m.groundHeightAt(midX) ||
                                (std::abs(midX - m.padX) < 0.6f * m.padWidth && y > m.padY - 52.f);
            if (y < 31.f || midX < 1.f || midX > 639.f || hidden)
                continue;
            const int cx = static_cast<int>(midX);
            const int cy = static_cast<int>(y + 0.5f);
            // A 3 by 3 window around the middle absorbs the rounding of the position to whole
            // pixels.
            EXPECT_GT(differing(windy, still, cx - 1, cy - 1, cx + 2, cy + 2), 0) << "streak " << j;
        }
    }
}

// Terrain reaches 352 while the sky's gradient stops 20 px below the pad:
// its bottom colour goes on down, so a deep valley shows sky, not an older
// frame.
TEST_F(LunaLanderTest, DeepValleysShowTheSkysBottomColour) {
    int valleys = 0;
    for (unsigned seed = 1; seed <= 60 && valleys < 5; ++seed) {
        start(3, seed);
        m.dust.clear();
        for (int i = 1; i < 95; ++i) {
            const float x = LunaLanderMode::sampleX(i);
            // Smaller y is higher, so the minimum over a sample and its two neighbours is the
            // highest ground around x. If even that lies 40 px below the pad, the pixel read at 22
            // px below it is clear of the slopes by 18 px.
            const float shallowest = std::min(
                std::min(m.terrain[static_cast<std::size_t>(i - 1)], m.terrain[static_cast<std::size_t>(i)]),
                m.terrain[static_cast<std::size_t>(i + 1)]);
            if (shallowest < m.padY + 40.f || std::abs(x - m.padX) < 0.8f * m.padWidth)
                continue;
            const bool rockNear =
                std::any_of(m.surfaceRocks.begin(), m.surfaceRocks.end(),
                            [&](const LunaLanderMode::SurfaceRock& r) { return std::abs(r.x - x) < 12.f; });
            if (rockNear)
                continue;
            // Magenta stands out from the sky, so a valley left undrawn would show it instead of
            // the bottom colour.
            const sf::Image image = picture(m, sf::Color::Magenta);
            EXPECT_EQ(pixel(image, x, m.padY + 22.f), m.skyBottomColor) << seed << " at " << x;
            ++valleys;
            // At most one valley is taken from each seed, so the five come from different worlds.
            break;
        }
    }
    // Without this count the test would pass without checking anything if no seed had a deep
    // enough valley.
    EXPECT_EQ(valleys, 5);
}

// ---------------------------------------------------------------------------
// the whole picture

TEST_F(LunaLanderTest, EveryPixelIsDrawnOnThirtyWorlds) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        // begin() is called directly instead of start(), so quiet() does not calm the wind or hold
        // back the rocks, and the drawing is checked with whatever the run brings.
        std::srand(seed);
        m.begin(3);
        pad.keys[sf::Keyboard::D] = seed % 2 == 0;
        pad.keys[sf::Keyboard::Space] = true;
        // Runs last 0 to 60 frames depending on the seed: seed 7 is drawn as it begins, seed 13
        // after 60 frames.
        for (int f = 0; f < static_cast<int>(seed % 7) * 10; ++f)
            m.update(kFrame, nullptr);
        const sf::Image black = picture(m, sf::Color::Black);
        // The same state is drawn over black and over white. A pixel left undrawn, or covered only
        // by something translucent, takes on some of the background and so differs between the
        // two.
        const sf::Image white = picture(m, sf::Color::White);
        EXPECT_TRUE(samePixels(black, white))
            << "seed " << seed << ": " << differing(black, white, 0, 0, 640, 360) << " pixels show through";
    }
}

TEST_F(LunaLanderTest, TheGroundIsLitHighAndDarkLow) {
    int checked = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        start(3, seed);
        const sf::Image image = picture(m);
        for (int x = 4; x < 640; x += 9) {
            // The bottom row must have the dark colour whatever the height of the ground above it.
            EXPECT_TRUE(colorNear(pixel(image, static_cast<float>(x), 359.f), m.groundDarkColor, 6)) << x;
        }
        // Just below the top of a level stretch far from the pad and the
        // rocks: the lit colour of its height, s = 0.35 + 0.65 (1 - (h - 250) / 120).
        for (int i = 2; i < 94; ++i) {
            const float x = LunaLanderMode::sampleX(i);
            const bool clear =
                std::none_of(m.surfaceRocks.begin(), m.surfaceRocks.end(),
                             [&](const LunaLanderMode::SurfaceRock& r) { return std::abs(r.x - x) < 14.f; });
            const float left = m.terrain[static_cast<std::size_t>(i - 1)];
            const float right = m.terrain[static_cast<std::size_t>(i + 1)];
            const float here = m.terrain[static_cast<std::size_t>(i)];
            // Only nearly level stretches are used: on a steep one, the point read below the
            // surface would lie at a different depth on each side.
            const bool level = std::abs(left - here) < 6.f && std::abs(right - here) < 6.f;
            // Low down the strip is short and darkens fast below its top.
            if (!clear || !level || here > 330.f || std::abs(x - m.padX) < m.padWidth)
                continue;
            // The share of the lit colour falls with depth: ground at 250 gives 1, at 310 it gives
            // 0.5 * 0.65 + 0.35 = 0.675. The clamp holds heights above 250 at the full lit colour.
            const float s = std::min(std::max((1.f - (here - 250.f) / 120.f) * 0.65f + 0.35f, 0.f), 1.f);
            const auto mix = [s](sf::Uint8 dark, sf::Uint8 lit) {
                return static_cast<sf::Uint8>(static_cast<float>(dark) +
                                              (static_cast<float>(lit) - dark) * s);
            };
            const sf::Color want(mix(m.groundDarkColor.r, m.groundColor.r),
                                 mix(m.groundDarkColor.g, m.groundColor.g),
                                 mix(m.groundDarkColor.b, m.groundColor.b));
            // Measured from the lowest of the three samples, so the pixel is under the surface on
            // both sides of x. Being 3 px down, it is already slightly darker than the top, which
            // the tolerance of 14 allows for.
            const float below = std::max(std::max(left, here), right) + 3.f;
            EXPECT_TRUE(colorNear(pixel(image, x, below), want, 14)) << seed << ", sample " << i;
            ++checked;
        }
    }
    // Guards against the filters above skipping nearly every sample and leaving the colour
    // unchecked.
    EXPECT_GT(checked, 10);
}

// The batched drawing makes exactly the pixels of every piece drawn as its
// own SFML drawable.
TEST_F(LunaLanderTest, BatchedDrawingMatchesThePiecesDrawnOneByOne) {
    struct Case {
        const char* name;
        Planet planet;
        ShipState state;
        float wind;
        bool thrusting;
    };
    const Case cases[] = {
        {"earth, calm", Planet::Earthlike, ShipState::Descending, 2.f, false},
        {"mars, gale, thrusting", Planet::Marslike, ShipState::Descending, 56.f, true},
        {"moon, landed", Planet::Moonlike, ShipState::Landed, -12.f, true},
        {"earth, orbit", Planet::Earthlike, ShipState::Orbit, -40.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOn(c.planet);
        m.shipState = c.state;
        m.orbitTimer = c.state == ShipState::Orbit ? 1.f : -1.f;
        m.wind = c.wind;
        m.animTime = 2.7f;
        m.thrusting = c.thrusting;
        // A unit vector with both parts nonzero, so the flame is drawn at a slant. Together with
        // the ship's fractional position this puts edges between pixels, where the two ways of
        // drawing could differ most easily.
        m.thrustDir = {0.6f, -0.8f};
        m.shipPos = {250.3f, 140.7f};
        // Twelve rocks with growing radii from 4 to 10.6 and different angles and seeds, spread
        // from x 40 to 560.3. The one at index 5 is not alive, so both ways of drawing must treat
        // a dead rock alike.
        for (int i = 0; i < 12; ++i) {
            LunaLanderMode::FallingRock rock;
            rock.pos = {40.f + 47.3f * static_cast<float>(i), 70.f + 13.1f * static_cast<float>(i % 5)};
            rock.radius = 4.f + 0.6f * static_cast<float>(i);
            rock.angle = 31.f * static_cast<float>(i);
            rock.seed = 977 * i + 13;
            rock.alive = i != 5;
            m.rocks.push_back(rock);
        }
        for (int i = 0; i < 4; ++i)
            m.shots.push_back({{80.f + 130.f * static_cast<float>(i), 220.f}, {40.f, -270.f}, 1.f, true});
        m.particles.megaBoom({400.f, 200.f});
        const sf::Color background(10, 20, 30);
        // The switch is static and outlives the test, so it is set back right after the first
        // picture; left on, the second picture and later tests would also be drawn piece by piece.
        DrawBatch::setOneByOneForTest(true);
        const sf::Image want = picture(m, background);
        DrawBatch::setOneByOneForTest(false);
        const sf::Image got = picture(m, background);
        // No tolerance here: a single differing pixel fails the case. Both pictures use the same
        // state and background, so only the way of drawing can change the result.
        EXPECT_EQ(differing(want, got, 0, 0, 640, 360), 0);
    }
}
