/*
 * Runs a Game from its constructor through the intro's phases 0 to 6 and checks their timing, the
 * letters, the shots, the ship, skipping and the drawing. fresh() creates the Game on first use,
 * and step() passes events on before it updates by a fixed time. Tests of a single phase write
 * introPhase and introPhaseTime directly, then step or draw once. They must therefore also set
 * whatever an earlier phase would have left behind, such as the ship's home position. Text is read
 * back through VectorFont's recorder and shapes from pixels.
 */
#include "game/GameProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The intro title sequence, from the constructor to the root menu.

namespace {

const char* const kTitle = "Kw(azzors)-tumbly";

class GameIntro : public GameFixture {
protected:
    // A Game still on its intro.
    Game& fresh() {
        // Created only when needed, so a test that calls game_.reset() gets a new intro with its
        // next access.
        if (!game_) {
            game_ = std::make_unique<Game>();
        }
        return *game_;
    }
    // The probe is a temporary, but the references it hands out belong to the Game, so assignments
    // through them last. They become invalid when game_ is reset.
    GameProbe intro() { return GameProbe(fresh()); }
    void step(float dt = 0.01f, const std::vector<sf::Event>& events = {}) {
        // Events go in before the update, so what they start has already run for one dt when step
        // returns.
        for (const sf::Event& e : events) {
            fresh().handleEvent(e);
        }
        fresh().update(dt);
    }
    int deadLetters() {
        int n = 0;
        for (const IntroLetter& letter : intro().introLetters()) {
            n += letter.alive ? 0 : 1;
        }
        return n;
    }
    std::vector<VectorFont::DrawRecord> recordIntro() {
        std::vector<VectorFont::DrawRecord> records;
        VectorFont::setRecorder(&records);
        fresh().draw(texture());
        // The recorder holds a pointer to the local vector. It must be taken off before returning,
        // or the next drawing would write to a vector that is gone.
        VectorFont::setRecorder(nullptr);
        return records;
    }
    // Keeps the order of drawing, which the tests rely on: ghosts come first and the text itself
    // comes last, on top.
    std::vector<VectorFont::DrawRecord> recordsOf(const std::string& text) {
        std::vector<VectorFont::DrawRecord> all = recordIntro();
        std::vector<VectorFont::DrawRecord> some;
        for (const VectorFont::DrawRecord& r : all) {
            if (r.text == text) {
                some.push_back(r);
            }
        }
        return some;
    }
};

} // namespace

TEST_F(GameIntro, OpensOnTheIntroWithTheTitleLaidOutAndTheShipBelow) {
    EXPECT_EQ(intro().screen(), Screen::Intro);
    EXPECT_EQ(intro().introPhase(), 0);
    EXPECT_EQ(intro().music().playlist, MusicPlaylist::Intro);
    const std::vector<IntroLetter>& letters = intro().introLetters();
    ASSERT_EQ(letters.size(), 17u);
    // The whole title is centred on the 640 px field and moved to a full pixel. After that each
    // letter starts where the width of the last one ends.
    float x = std::floor((640.f - VectorFont::measureWidth(kTitle, 22.f)) / 2.f);
    for (std::size_t i = 0; i < letters.size(); ++i) {
        EXPECT_EQ(letters[i].ch, kTitle[i]);
        EXPECT_FLOAT_EQ(letters[i].x, x) << i;
        EXPECT_FLOAT_EQ(letters[i].y, 187.7f);
        EXPECT_FLOAT_EQ(letters[i].width, VectorFont::measureWidth(std::string(1, kTitle[i]), 22.f));
        EXPECT_TRUE(letters[i].alive);
        x += letters[i].width;
    }
    // The ship waits 48 px to the left of the first letter's centre, so that its shots can travel
    // right along the title.
    const float mark = letters[0].x + 0.5f * letters[0].width - 48.f;
    const Player& ship = intro().introShip();
    EXPECT_EQ(ship.pos, sf::Vector2f(mark, 390.f));
    EXPECT_FLOAT_EQ(ship.rotation, -90.f);
    EXPECT_TRUE(ship.alive);
    EXPECT_FLOAT_EQ(ship.invulnerableTime, 0.f);
    EXPECT_FLOAT_EQ(ship.arsenal.tripleGunTime, 60.f);
    EXPECT_FLOAT_EQ(ship.arsenal.twinGunTime, 0.f);
    // The centre row is 180, while the letters' y of 187.7 is lower by 0.35 of their size, 0.35 x
    // 22 = 7.7.
    EXPECT_EQ(intro().introLetterCenter(0), sf::Vector2f(letters[0].x + 0.5f * letters[0].width, 180.f));
    // An index just past the last letter gives the middle of the field instead of reading beyond
    // the list.
    EXPECT_EQ(intro().introLetterCenter(17), sf::Vector2f(320.f, 180.f));
}

// Left alone, the intro runs its phases in order, shoots the letters
// strictly left to right, one a shot, and ends on the root menu.
TEST_F(GameIntro, UnskippedPhasesAndTheirTimings) {
    // A phase that is never reached keeps its -1 and fails the timing checks after the loop.
    std::vector<float> starts(7, -1.f);
    starts[0] = 0.f;
    float t = 0.f;
    int shots = 0;
    float cooldown = 0.f;
    int phase = 0;
    const std::size_t bannerBurst = 28 + 36;
    float burstAt = -1.f;
    // The limit of 30 s ends the test if the intro gets stuck in a phase.
    while (intro().screen() == Screen::Intro && t < 30.f) {
        const std::size_t before = intro().particles().particles.size();
        step();
        t += 0.01f;
        // The step may have opened the menu, where the intro's phase and letters are no longer
        // worth checking.
        if (intro().screen() != Screen::Intro) {
            break;
        }
        // The burst is recognised by at least 64 new particles within one step, its 28 sparks and
        // the ring of 36.
        if (intro().introPhase() == 0 && intro().particles().particles.size() >= before + bannerBurst) {
            EXPECT_LT(burstAt, 0.f); // once
            burstAt = t;
        }
        if (intro().introPhase() != phase) {
            phase = intro().introPhase();
            starts[static_cast<std::size_t>(phase)] = t;
        }
        // A shot re-arms the 0.11 s cooldown.
        if (intro().introShotCooldown() > cooldown) {
            ++shots;
        }
        cooldown = intro().introShotCooldown();
        // The letters shot so far are always the first ones.
        const int dead = deadLetters();
        // With three letters gone, for example, 0 to 2 must be dead and 3 to 16 alive. A gap in
        // the order fails at once.
        for (int i = 0; i < 17; ++i) {
            EXPECT_EQ(intro().introLetters()[static_cast<std::size_t>(i)].alive, i >= dead) << t;
        }
        if (phase == 4) {
            EXPECT_EQ(intro().introNextLetter(), dead);
        }
    }
    // Each phase starts its own clock at 0 in the frame after the last one
    // ended, so every boundary may come up to a frame later than the sum.
    const float frameLag = 0.0101f;
    EXPECT_NEAR(burstAt, 1.65f, frameLag);
    EXPECT_NEAR(starts[1], 2.55f, frameLag);
    EXPECT_NEAR(starts[2], starts[1] + 2.1f, 2 * frameLag);
    EXPECT_NEAR(starts[3], starts[2] + 1.4f, 2 * frameLag);
    EXPECT_NEAR(starts[4], starts[3] + 1.25f, 2 * frameLag);
    // Seventeen shots 0.11 s apart at the least; the ship fires on while
    // letters still stand, and the phase waits for the last shot to run out
    // its 2 s.
    EXPECT_GT(starts[5], starts[4] + 16 * 0.11f + 2.f);
    // (The 0.11 s cooldown runs out in the twelfth frame of 0.01 s.)
    EXPECT_LE(starts[5], starts[4] + static_cast<float>(shots - 1) * 0.12f + 2.f + 3 * frameLag);
    EXPECT_NEAR(starts[6], starts[5] + 0.55f, 2 * frameLag);
    EXPECT_LE(t, starts[6] + 1.15f + 2 * frameLag);
    EXPECT_GE(shots, 17);
    EXPECT_LE(shots, 25); // the last letters stand about 0.5 s from the ship
    EXPECT_EQ(deadLetters(), 17);
    EXPECT_EQ(intro().introShipHome().y, 180.f);

    EXPECT_EQ(intro().screen(), Screen::Menu);
    EXPECT_EQ(intro().menuPage(), MenuPage::Root);
    EXPECT_EQ(intro().menuCursor(), 0);
    EXPECT_EQ(intro().music().playlist, MusicPlaylist::Main);
    // Changing to the menu clears the intro's shots and particles, so none of them show up there.
    EXPECT_TRUE(intro().introBullets().empty());
    EXPECT_TRUE(intro().particles().particles.empty());
}

TEST_F(GameIntro, ShipRisesTurningFromUpToRightThenLeaves) {
    const float mark = intro().introShip().pos.x;
    intro().introPhase() = 3;
    // With the step of 0.01 s this makes 0.625 s, half of the phase's 1.25 s.
    intro().introPhaseTime() = 0.615f;
    step(0.01f); // u = 0.5
    EXPECT_NEAR(intro().introShip().pos.x, mark, 1e-3f);
    // Halfway between 388 and 180 the ship is at 284. Its rotation is halfway too, from -90 up to
    // 0 to the right, so both change evenly.
    EXPECT_NEAR(intro().introShip().pos.y, 388.f + (180.f - 388.f) * 0.5f, 1e-2f);
    EXPECT_NEAR(intro().introShip().rotation, -45.f, 1e-2f);
    EXPECT_TRUE(intro().introShip().thrusting);

    intro().introPhase() = 5;
    // The ship leaves from its home position. The test jumps straight to this phase, so it has to
    // supply that itself.
    intro().introShipHome() = {mark, 180.f};
    intro().introPhaseTime() = 0.265f;
    step(0.01f); // v = 0.5
    // Half of the 0.55 s has passed but only a quarter of the way, 0.5 squared, so the ship speeds
    // up as it leaves.
    EXPECT_NEAR(intro().introShip().pos.x, mark + (720.f - mark) * 0.25f, 1e-2f);
    // One more step makes 0.555 s, past the end of the phase. The ship is then parked at x = 840,
    // outside the 640 px field.
    intro().introPhaseTime() = 0.545f;
    step(0.01f);
    EXPECT_EQ(intro().introPhase(), 6);
    EXPECT_EQ(intro().introShip().pos, sf::Vector2f(840.f, 180.f));
    EXPECT_FALSE(intro().introShip().thrusting);
    EXPECT_FLOAT_EQ(intro().music().fadeDuration, 1.15f);
}

TEST_F(GameIntro, AShotTakesItsLetterWithinTenPixelsOrPastTwoBeforeIt) {
    struct Case {
        float dx, dy; // from the target letter's centre
        bool takes;
    };
    // A shot takes the letter at less than 10 px, so 9 px hits and exactly 10 px does not. It also
    // takes it from 2 px before the centre onwards at whatever height, so (-2, 50) hits and (-2.1,
    // 50) misses.
    const Case cases[] = {
        {-9.f, 0.f, true},    {-10.f, 0.f, false}, {-2.f, 50.f, true},
        {-2.1f, 50.f, false}, {0.f, 9.9f, true},   {5.f, -80.f, true},
    };
    for (const Case& c : cases) {
        game_.reset();
        intro().introPhase() = 4;
        intro().introShotCooldown() = 100.f; // no shots of its own
        intro().introNextLetter() = 3;
        // With letter 3 dead but still named as the next one, the search has to move on to the
        // first living letter, number 4.
        intro().introLetters()[3].alive = false; // the target is letter 4
        const sf::Vector2f centre = intro().introLetterCenter(4);
        Bullet shot;
        shot.pos = centre + sf::Vector2f(c.dx, c.dy);
        // Without speed the shot is tested exactly where it was placed.
        shot.vel = {0.f, 0.f};
        shot.radius = 2.f;
        shot.friendly = true;
        shot.life = 2.f;
        intro().introBullets().push_back(shot);
        step(0.001f);
        EXPECT_EQ(!intro().introLetters()[4].alive, c.takes) << c.dx << "," << c.dy;
        EXPECT_EQ(intro().introBullets().empty(), c.takes);
        // The index moves only when a letter is taken, to the one after it. A miss leaves it at 3
        // even though that letter is dead.
        EXPECT_EQ(intro().introNextLetter(), c.takes ? 5 : 3);
        EXPECT_TRUE(intro().introLetters()[5].alive);
        if (c.takes) {
            // The flash starts at 1 and loses 2.4 a second, which leaves 0.9976 after this step of
            // 0.001 s.
            EXPECT_FLOAT_EQ(intro().introLetters()[4].flash, 1.f - 2.4f * 0.001f); // then fell a frame
        }
    }
}

TEST_F(GameIntro, ConfirmInPhaseZeroDestroysEveryLetterAndFades) {
    for (const bool withPad : {false, true}) {
        SCOPED_TRACE(withPad ? "pad A" : "Enter");
        game_.reset();
        if (withPad) {
            // The pad is plugged in before the first step, so the game already knows it when the
            // button goes down.
            plugPad();
        }
        step();
        const std::size_t before = intro().particles().particles.size();
        const int voice = intro().sfx().nextVoice;
        if (withPad) {
            // The button is set in the device state as well as sent as an event, so both ways of
            // reading the pad agree.
            pad.joysticks[0].buttons[0] = true;
            step(0.01f, {buttonEvent(0)});
            pad.joysticks[0].buttons[0] = false;
        } else {
            step(0.01f, {keyEvent(sf::Keyboard::Enter)});
        }
        EXPECT_EQ(intro().introPhase(), 6);
        EXPECT_EQ(deadLetters(), 17);
        // 17 x (14 + 10 sparks and a sparkle), the ring; one frame aged them
        // all and none had run out yet.
        EXPECT_EQ(intro().particles().particles.size(), before + 17u * 25u + 36u);
        // Each of the 17 letters plays a sound. The voices are used in turn, so the index wraps
        // round at their number.
        EXPECT_EQ(intro().sfx().nextVoice, (voice + 17) % SoundFx::kVoiceCount);
        // A skipped intro fades its music for 1.1 s. One that runs to the end takes 1.15 s.
        EXPECT_FLOAT_EQ(intro().music().fadeDuration, 1.1f);

        // A second confirm in the fade does nothing.
        const float phaseTime = intro().introPhaseTime();
        const std::size_t now = intro().particles().particles.size();
        step(0.01f, {keyEvent(sf::Keyboard::Enter)});
        EXPECT_EQ(intro().introPhase(), 6);
        // Old sparks may run out in this step, so fewer are allowed. More would mean that the
        // letters burst again.
        EXPECT_LE(intro().particles().particles.size(), now);
        // The clock of the fade runs on, so a second confirm cannot restart it and delay the menu.
        EXPECT_NEAR(intro().introPhaseTime(), phaseTime + 0.01f, 1e-5f);
    }
}

TEST_F(GameIntro, EscapeAndBackDoNothingOnTheIntro) {
    // All three inputs arrive in the same step, and none of them may skip the intro, quit the game
    // or touch a letter.
    step(0.01f, {keyEvent(sf::Keyboard::Escape), buttonEvent(1), buttonEvent(7)});
    EXPECT_EQ(intro().screen(), Screen::Intro);
    EXPECT_EQ(intro().introPhase(), 0);
    EXPECT_FALSE(fresh().quitRequested);
    EXPECT_EQ(deadLetters(), 0);
}

TEST_F(GameIntro, FadeEndsEarlyOnceTheMusicNeitherPlaysNorFades) {
    step(0.01f, {keyEvent(sf::Keyboard::Enter)});
    step();
    EXPECT_EQ(intro().screen(), Screen::Intro);
    // The fade has run for only a few hundredths of a second here, so it is the silence that opens
    // the menu and not the clock.
    intro().music().stop(); // no fade and nothing playing
    step();
    EXPECT_EQ(intro().screen(), Screen::Menu);

    // Otherwise the fade lasts its 1.15 s.
    game_.reset();
    step(0.01f, {keyEvent(sf::Keyboard::Enter)});
    float t = 0.f;
    while (intro().screen() == Screen::Intro && t < 3.f) {
        step(0.05f);
        t += 0.05f;
        if (intro().screen() == Screen::Intro) {
            // The veil is complete after 1.05 s and stays at 1 for the last 0.1 s before the menu
            // opens.
            EXPECT_NEAR(intro().introFade(), std::min(intro().introPhaseTime() / 1.05f, 1.f), 1e-5f);
        }
    }
    // Steps of 0.05 s can only hit the end to within one step, hence the margin.
    EXPECT_NEAR(t, 1.15f, 0.051f);
}

// ---------------------------------------------------------------------------
// drawing

TEST_F(GameIntro, BannerRowsAndItsGhosts) {
    struct Case {
        float t;
        int draws;   // the banner and its ghosts
        int alpha;   // of the banner itself
        float scale; // of its size 16
    };
    // After fading in, the banner grows from 1 to 2 times its size between 0.75 and 1.65 s: at 1.2
    // s it is 1 + 0.45 / 0.9 = 1.5 times, or 24 px. After 1.65 s it grows by another 4.5 within
    // 0.9 s while its alpha falls to 0.
    const Case cases[] = {
        {0.01f, 0, 0, 1.f},                        // alpha at most 0.02
        {0.3f, 1, 102, 1.f},                       // 0.4 x 255 truncated
        {1.2f, 1, 255, 1.f + 0.45f / 0.9f},        // growing
        {1.66f, 1, 252, 2.f + 4.5f / 90.f},        // spread 0.31 px: no ghosts yet
        {1.7f, 3, 240, 2.f + 4.5f * 0.05f / 0.9f}, // spread 1.56 px
        {2.54f, 1, 2, 6.5f},                       // alpha 0.011 shows but is below one ghost step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        intro().introPhaseTime() = c.t;
        const auto banner = recordsOf("TOBBLIN QUORP");
        // In the last row the number of draws is left open and only the banner itself is checked.
        if (c.t < 2.5f) {
            ASSERT_EQ(static_cast<int>(banner.size()), c.draws);
        }
        if (banner.empty()) {
            continue;
        }
        // The ghosts lie below the banner and are drawn earlier, so the last record is the banner
        // itself.
        const VectorFont::DrawRecord& main = banner.back();
        const float size = 16.f * c.scale;
        EXPECT_NEAR(main.size, size, 1e-3f);
        EXPECT_NEAR(main.pos.x,
                    std::floor((640.f - VectorFont::measureWidth("TOBBLIN QUORP", main.size)) / 2.f), 1e-3f);
        // The y lies 0.35 of the size below row 180, so the word grows around its middle instead
        // of upwards from a fixed line.
        EXPECT_NEAR(main.pos.y, 0.35f * size + 180.f, 1e-3f);
        EXPECT_EQ(main.color, sf::Color(255, 120, 140, static_cast<sf::Uint8>(c.alpha)));
        if (banner.size() == 3) {
            const float spread = 28.f * (c.t - 1.65f) / 0.9f;
            EXPECT_EQ(banner[0].color,
                      sf::Color(80, 255, 220, static_cast<sf::Uint8>(int(240.f / 255.f * 0.45f * 255.f))));
            // The ghosts stand the same distance to the left and right, about 1.56 px at 1.7 s.
            EXPECT_NEAR(banner[0].pos.x, main.pos.x - spread, 1e-3f);
            EXPECT_NEAR(banner[1].pos.x, main.pos.x + spread, 1e-3f);
            EXPECT_EQ(banner[1].color.r, 255);
        }
    }
}

TEST_F(GameIntro, PresentsFadesInThenSquashesIntoABar) {
    intro().introPhase() = 1;
    struct Case {
        float t;
        bool drawn;
        int alpha;
        float size, y;
    };
    // At 0.7 of the squash the width is 1 + 0.35 x 0.7 = 1.245 and the height 1 - 0.7 = 0.3. The
    // text size uses their mean, 14 x 1.545 / 2 = 10.8, and the alpha is 0.79 x 0.3 x 255, about
    // 60.
    const float g = 0.7f; // at t = 1.25 + 0.85 x 0.7
    const Case cases[] = {
        {0.01f, false, 0, 14.f, 184.9f},
        {0.35f, true, 127, 14.f, 184.9f},
        {1.f, true, 255, 14.f, 184.9f},
        {1.25f + 0.85f * g, true, static_cast<int>((1.f - 0.3f * g) * (1.f - g) * 255.f),
         14.f * (1.f + 0.35f * g + 1.f - g) / 2.f, 180.f + 4.9f * (1.f - g)},
        {2.2f, false, 0, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        intro().introPhaseTime() = c.t;
        const auto line = recordsOf("presents");
        ASSERT_EQ(line.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_NEAR(line[0].size, c.size, 1e-3f);
            EXPECT_NEAR(line[0].pos.y, std::floor(c.y), 1e-3f); // centred text floors its row
            EXPECT_NEAR(line[0].color.a, c.alpha, 1);
            EXPECT_EQ(sf::Color(line[0].color.r, line[0].color.g, line[0].color.b), sf::Color(170, 185, 200));
        }
    }

    // The bar under the squashed word: a 1 px line through (320, 180) once
    // the height is below 0.35; none before.
    const auto brightness = [](sf::Color c) { return c.r + c.g + c.b; };
    intro().introPhaseTime() = 1.25f + 0.85f * 0.5f; // sy 0.5: no bar
    // display() has to follow the drawing before the texture is read, because it completes what
    // was drawn to the target.
    const sf::Image before = [&] {
        fresh().draw(texture());
        texture().display();
        return texture().getTexture().copyToImage();
    }();
    // The height is now 1 - 0.66 = 0.34, just under the limit of 0.35 at which the bar appears.
    intro().introPhaseTime() = 1.25f + 0.85f * 0.66f; // sy 0.34
    fresh().draw(texture());
    texture().display();
    const sf::Image after = texture().getTexture().copyToImage();
    // The bar's edge lies on a pixel boundary: it fills row 179 or row 180.
    const auto row = [&](const sf::Image& image, unsigned x) {
        return std::max(brightness(image.getPixel(x, 179)), brightness(image.getPixel(x, 180)));
    };
    int lit = 0;
    for (unsigned x = 305; x <= 335; ++x) {
        // Only pixels that were dark before and are lit now count, so anything already bright in
        // the first picture cannot pass for the bar.
        if (row(before, x) < 90 && row(after, x) > 120) {
            ++lit;
        }
    }
    // 31 columns are looked at. Asking for more than 20 leaves room for those that were not dark
    // to begin with.
    EXPECT_GT(lit, 20);
}

TEST_F(GameIntro, LettersFadeInWithTheirGhostsAndOutWithTheVeil) {
    struct Case {
        int phase;
        float phaseTime, fade;
        int ghost, body;
    };
    // A ghost has half the alpha of its letter. Halfway through the fade-in that is 63 to 127,
    // fully shown 127 to 255, and under half a veil 63 to 127 again.
    const Case cases[] = {
        {2, 0.275f, 0.f, 63, 127},
        {3, 0.5f, 0.f, 127, 255},
        {6, 0.5f, 0.5f, 63, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        intro().introPhase() = c.phase;
        intro().introPhaseTime() = c.phaseTime;
        intro().introFade() = c.fade;
        const auto k = recordsOf("K");
        // The title has a single capital K, so the three records are its two ghosts and the
        // letter, in this order.
        ASSERT_EQ(k.size(), 3u);
        const IntroLetter& first = intro().introLetters()[0];
        EXPECT_EQ(k[0].color, sf::Color(80, 255, 220, static_cast<sf::Uint8>(c.ghost)));
        EXPECT_EQ(k[1].color, sf::Color(255, 120, 140, static_cast<sf::Uint8>(c.ghost)));
        EXPECT_EQ(k[2].color, sf::Color(230, 235, 240, static_cast<sf::Uint8>(c.body)));
        EXPECT_FLOAT_EQ(k[0].pos.x, first.x - 1.2f);
        EXPECT_FLOAT_EQ(k[1].pos.x, first.x + 1.2f);
        EXPECT_FLOAT_EQ(k[2].pos.x, first.x);
        // In phase 2 the size swings between 22 and 23.2 with the intro's running time. Later it
        // stays at 22.
        const float pulse = c.phase == 2 ? (std::sin(5.f * intro().introTime()) * 0.5f + 0.5f) * 1.2f : 0.f;
        EXPECT_FLOAT_EQ(k[2].size, 22.f + pulse);
    }
    // A shot letter is not drawn as text.
    intro().introLetters()[0].alive = false;
    intro().introLetters()[0].flash = 0.5f;
    EXPECT_TRUE(recordsOf("K").empty());
}

TEST_F(GameIntro, SkipHintPulsesOutsideTheFade) {
    struct Case {
        float time;
        int alpha;
    };
    const float quarter = 3.14159265f / 2.f / 3.5f; // sin(3.5 t) = 1
    // The alpha peaks at 165 where the sine is 1, is 74 where it is 0 and sinks to 0 where it is
    // -1. Even at 0 the hint is still drawn, so each row finds one record.
    const Case cases[] = {{quarter, 165}, {3.f * quarter, 0}, {0.f, 74}};
    for (const Case& c : cases) {
        // The pulse follows the time of the whole intro, not that of the phase, so it does not
        // jump when a phase changes.
        intro().introTime() = c.time;
        const auto hint = recordsOf("Enter skip");
        ASSERT_EQ(hint.size(), 1u);
        EXPECT_NEAR(hint[0].color.a, c.alpha, 1) << c.time;
        EXPECT_FLOAT_EQ(hint[0].pos.y, 338.f);
        EXPECT_FLOAT_EQ(hint[0].size, 8.f);
    }
    intro().introPhase() = 6;
    EXPECT_TRUE(recordsOf("Enter skip").empty());
}

TEST_F(GameIntro, ShipIsDrawnOnlyFromPhaseThreeToFive) {
    for (const int phase : {1, 3}) {
        game_.reset();
        intro().introPhase() = phase;
        // The ship is put on the middle of pixel (100, 100), so the sample below meets its body
        // and not an edge.
        intro().introShip().setCinematic({100.5f, 100.5f}, 0.f, false);
        fresh().draw(texture());
        texture().display();
        const sf::Color c = texture().getTexture().copyToImage().getPixel(100, 100);
        // One comparison covers both rows: the pixel must have the ship's bright green in phase 3
        // and must not have it in phase 1.
        EXPECT_EQ(c.g > 200 && c.r > 150, phase == 3) << phase;
    }
}
