/*
 * Checks drawing in two ways. Text is collected as VectorFont records by recordDraw and compared
 * by wording, place, size and colour, while shapes are rendered over black by pictureOver and
 * sampled at single pixels. The state is written straight into the game through the probe, mostly
 * without running a frame, so each drawing shows just what the test has set. Loops over several
 * modes drop game_ at the end of a row, and the next startRun begins with a new game.
 */
#include "game/GameProbe.h"
#include "game/Palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The arcade field's drawing and its HUD, and the game-over screen over the
// frozen field.

namespace {

const sf::Color kScoreLine(200, 210, 220);
const sf::Color kThreatLine(140, 160, 180);
const sf::Color kPowerLine(255, 220, 120);
const sf::Color kBanner(140, 255, 180);

class GameHud : public GameFixture {};

void expectText(const std::vector<VectorFont::DrawRecord>& records, const std::string& text, sf::Vector2f pos,
                float size, sf::Color color) {
    const VectorFont::DrawRecord* record = findText(records, text);
    // ASSERT leaves only this helper, not the calling test. It keeps the lines below from reading
    // through a null record.
    ASSERT_NE(record, nullptr) << "not drawn: " << text;
    EXPECT_FLOAT_EQ(record->pos.x, pos.x) << text;
    EXPECT_FLOAT_EQ(record->pos.y, pos.y) << text;
    EXPECT_FLOAT_EQ(record->size, size) << text;
    EXPECT_EQ(record->color, color) << text;
}

bool anyStartsWith(const std::vector<VectorFont::DrawRecord>& records, const std::string& prefix) {
    for (const VectorFont::DrawRecord& r : records) {
        // A backward search that starts at position 0 can only match there, so this tests for a
        // prefix without searching the rest of the text.
        if (r.text.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(GameHud, LinesOfTheFirstWave) {
    startRun();
    const auto records = recordDraw();
    // Exactly two records mean that neither a line of powers nor a banner is drawn when there is
    // nothing to show.
    ASSERT_EQ(records.size(), 2u);
    expectText(records, "Score 0   Lives 3   Wave 1   STANDARD", {6.f, 4.f}, 11.f, kScoreLine);
    expectText(records, "x1 Aliens", {6.f, 18.f}, 9.f, kThreatLine);
}

TEST_F(GameHud, ThreatKindsPowersAndMode) {
    struct Case {
        int wave;
        bool virus;
        std::string threats;
    };
    const Case cases[] = {
        {2, false, "x1 Aliens Rocks"},
        {3, true, "x1 Aliens Rocks Missiles"},
        {5, false, "x1 Aliens Rocks Missiles Saucers Spinner"},
        {7, true, "x2 Aliens Rocks Missiles Saucers Spinner Cyclist"},
    };
    for (const Case& c : cases) {
        startRun(c.virus);
        probe().wave() = c.wave;
        // Assigning the wave number does not rebuild the configuration, so both are set together.
        probe().waveConfig() = probe().configForWave(c.wave);
        probe().score() = 12345;
        probe().lives() = 2;
        // Times are shown rounded to the nearest second: 11.6 becomes 12, and 7.2 becomes 7.
        // Neither cutting off nor rounding up would give both.
        probe().player().arsenal.twinGunTime = 11.6f;
        probe().player().arsenal.shieldTime = 7.2f;
        const auto records = recordDraw();
        expectText(records,
                   "Score 12345   Lives 2   Wave " + std::to_string(c.wave) +
                       (c.virus ? "   VIRUS" : "   STANDARD"),
                   {6.f, 4.f}, 11.f, kScoreLine);
        expectText(records, c.threats, {6.f, 18.f}, 9.f, kThreatLine);
        expectText(records, "2G:12 SHD:7", {6.f, 30.f}, 9.f, kPowerLine);
        EXPECT_FALSE(anyStartsWith(records, "AI TWIN"));
        game_.reset();
    }
}

TEST_F(GameHud, UnlockBannerWhileItsTimeLasts) {
    startRun(true);
    probe().unlockBannerText() = "Kart Cup";
    // 0.02 s is longer than one frame of 1/60 s and shorter than two, so the banner has to be gone
    // after the second frame.
    probe().unlockBannerTime() = 0.02f;
    expectLine(recordDraw(), "MINIGAME UNLOCKED: Kart Cup", 48.f, 12.f, kBanner);
    frame(); // counted down on the arcade screen
    frame();
    EXPECT_EQ(findText(recordDraw(), "MINIGAME UNLOCKED: Kart Cup"), nullptr);
}

TEST_F(GameHud, FieldDrawsTheShipOverTheRocksAndTheHudOverAll) {
    startRun();
    probe().invaders().invaders.clear();
    probe().player().invulnerableTime = 0.f;
    // Half-pixel coordinates put the centre of the ship in the middle of pixel (100, 200), the one
    // sampled below.
    probe().player().pos = {100.5f, 200.5f};
    probe().player().rotation = 0.f;
    probe().asteroids().push_back(Asteroid({100.5f, 200.5f}, {}, AsteroidSize::Large, AsteroidKind::Rock));
    // The second rock lies alone and gives the colour that would appear at the ship's place if the
    // first rock were drawn over it. The green ranges, 224 to 236 and 108 to 132, cannot be
    // confused.
    probe().asteroids().push_back(Asteroid({400.5f, 200.5f}, {}, AsteroidSize::Large, AsteroidKind::Rock));
    const sf::Image image = pictureOver(sf::Color::Black);
    const sf::Color ship = image.getPixel(100, 200);
    EXPECT_NEAR(ship.r, 180, 6);
    EXPECT_NEAR(ship.g, 230, 6);
    EXPECT_NEAR(ship.b, 200, 6);
    const sf::Color rock = image.getPixel(400, 200);
    EXPECT_NEAR(rock.r, 130, 12);
    EXPECT_NEAR(rock.g, 120, 12);
    EXPECT_NEAR(rock.b, 105, 12);
}

// ---------------------------------------------------------------------------
// game over

TEST_F(GameHud, GameOverTexts) {
    plugPad();
    struct Case {
        bool kaboom;
        int cursor;
    };
    for (const Case c : {Case{false, 0}, Case{true, 2}}) {
        startRun();
        probe().score() = 4200;
        probe().wave() = 6;
        probe().lastLifeKaboom() = c.kaboom;
        probe().enterGameOver(false);
        // The cursor is set after entering the screen, so that entering it cannot overwrite the
        // choice.
        probe().gameOverCursor() = c.cursor;
        const auto records = recordDraw();
        expectLine(records, c.kaboom ? "KABOOM" : "GAME OVER", 70.f, 24.f, Palette::kBody);
        EXPECT_EQ(findText(records, c.kaboom ? "GAME OVER" : "KABOOM"), nullptr);
        expectLine(records, "Score 4200   Wave 6", 110.f, 14.f, Palette::kHint);
        const char* labels[3] = {"Submit score", "Scoreboard", "Main menu"};
        // The rows stand at 160, 182 and 204. The chosen one is larger and has an arrow, and the
        // others have two spaces in its place.
        for (int i = 0; i < 3; ++i) {
            const bool on = i == c.cursor;
            expectLine(records, std::string(on ? "> " : "  ") + labels[i], 160.f + 22.f * i, on ? 13.f : 11.f,
                       on ? Palette::kHighlight : Palette::kBody);
        }
        expectLine(records, "Stick select  A confirm  B menu", 250.f, 9.f, Palette::kHint);
        expectLine(records, "Kw(Azzors)tumbly", 330.f, 10.f, Palette::kTitle);
        EXPECT_FALSE(anyStartsWith(records, "Score 4200   Lives")); // no HUD
        EXPECT_FALSE(anyStartsWith(records, "x1 Aliens"));
        game_.reset();
    }
    // An empty device state unplugs the pad, which switches the hint to the keyboard's wording.
    pad = PadDeviceState();
    startRun();
    probe().enterGameOver(false);
    expectLine(recordDraw(), "W/S select  Enter confirm  Esc menu", 250.f, 9.f, Palette::kHint);
}

// The frozen field keeps its rocks and invaders but shows no ship, shots or
// pickups, also while the last explosion's effects play out.
TEST_F(GameHud, GameOverShowsTheFieldWithoutShipShotsOrPickups) {
    startRun();
    probe().invaders().invaders.clear();
    probe().player().invulnerableTime = 0.f;
    probe().player().pos = {100.5f, 250.5f};
    probe().player().rotation = 0.f;
    probe().asteroids().push_back(Asteroid({500.5f, 250.5f}, {}, AsteroidSize::Large, AsteroidKind::Rock));
    Bullet shot;
    shot.pos = {200.5f, 250.5f};
    shot.radius = 3.f;
    shot.friendly = true;
    shot.life = 1.f;
    probe().bullets().push_back(shot);
    probe().pickups().push_back(PowerPickup{PowerType::ExtraLife, {300.5f, 250.5f}, 0.f, 5.f, true});

    // The channels add up to at most 765. The limit of 300 lies far above the black ground and
    // well below the ship's sum of about 610.
    const auto bright = [](sf::Color c) { return c.r + c.g + c.b > 300; };
    // This picture proves that the three spots are lit during play. Without it, dark pixels after
    // the change of screen would prove nothing.
    const sf::Image arcade = pictureOver(sf::Color::Black);
    EXPECT_TRUE(bright(arcade.getPixel(100, 250)));
    EXPECT_TRUE(bright(arcade.getPixel(200, 250)));
    EXPECT_TRUE(bright(arcade.getPixel(300, 250)));

    probe().enterGameOver(false);
    const sf::Image over = pictureOver(sf::Color::Black);
    EXPECT_FALSE(bright(over.getPixel(100, 250)));
    EXPECT_FALSE(bright(over.getPixel(200, 250)));
    EXPECT_FALSE(bright(over.getPixel(300, 250)));
    // The rock keeps the colour it has during play, so the field is not dimmed at this spot.
    const sf::Color rock = over.getPixel(500, 250);
    EXPECT_NEAR(rock.r, 130, 12);
    EXPECT_NEAR(rock.g, 120, 12);
}
