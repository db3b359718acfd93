/*
 * Checks what a pond run looks like, by comparing rendered pictures pixel for pixel and by reading
 * back the text that was drawn. The tests write the mode's fields directly and mostly render
 * without an update in between, so that two pictures differ by nothing but the field under test.
 * One picture usually comes from the mode's full draw and the other from the same draw after a
 * change, or from chosen parts drawn by hand in a known order. Where the player or the text would
 * spoil a comparison, it is limited to a box around the organism. Several tests first assert that
 * their reference pictures differ, since a match would otherwise prove nothing.
 */
#include "minigames/EvolutionMode.h"

#include "EvolutionKit.h"

#include "services/DrawBatch.h"
#include "services/VectorFont.h"
#include "support/RenderImage.h"
#include "support/TextRecords.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Record = VectorFont::DrawRecord;

// A pixel still in this colour after a picture was not painted by the draw.
const sf::Color kMagenta(255, 0, 255);
const char* const kKeyboardHint = "WASD swim  engulf smaller life  flee the red-eyed  Esc bail";
const char* const kPadHint = "Stick swim  engulf smaller life  flee the red-eyed  B bail";

// The pixels of a and b agree inside the box [x0, x1) x [y0, y1).
bool sameInBox(const sf::Image& a, const sf::Image& b, int x0, int y0, int x1, int y1) {
    // The box is clipped to the 640 by 360 picture because getPixel does not check its
    // coordinates. A box that lies wholly outside has no pixels to compare and counts as the same.
    for (int y = std::max(0, y0); y < std::min(360, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(640, x1); ++x)
            if (a.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) !=
                b.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)))
                return false;
    return true;
}

// Pixels inside the box that differ from `background`.
int paintedInBox(const sf::Image& image, sf::Color background, int x0, int y0, int x1, int y1) {
    // Nothing is clipped here, unlike in sameInBox, so callers must pass a box that lies inside
    // the image.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) != background ? 1 : 0;
    return n;
}

// The text serves as a label for failures and is not compared with the record, so callers find the
// record by its text or check the text themselves. The assertion on null leaves this helper but
// not the test that called it.
void expectRecord(const Record* r, const std::string& text, sf::Vector2f pos, float size, sf::Color color) {
    ASSERT_NE(r, nullptr) << text;
    EXPECT_EQ(r->pos, pos) << text;
    EXPECT_EQ(r->size, size) << text;
    EXPECT_EQ(r->color, color) << text;
}

class EvolutionDraw : public EvolutionTest {
protected:
    // Renders the complete frame as the game would; a background other than black shows where the
    // draw left gaps.
    sf::Image picture(sf::Color background = sf::Color::Black) const {
        return renderImage(
            640, 360, [&](sf::RenderTarget& t) { m->draw(t); }, background);
    }
    // Renders just what the callback draws, to build the expected picture from single parts.
    sf::Image pieces(const std::function<void(sf::RenderTarget&)>& draw) const {
        return renderImage(640, 360, draw);
    }
    // A seeded run, its pond and organisms as begin made them, the player
    // away from them at the bottom left.
    void seededPond(unsigned seed) {
        // The seed has to come before begin, which fills the pond from rand(); the same seed then
        // gives the same pond.
        std::srand(seed);
        m->begin(3);
        m->graceTimer = 0.f;
        m->clock = 3.7f;
        m->playerPos = {90.f, 300.f};
    }
};

} // namespace

TEST_F(EvolutionDraw, StatusLineHintAndBanner) {
    emptyPond(2);
    m->score = 345;
    // The mass is the radius cut down to a whole number, not rounded: 12.9 reads 12.
    m->playerRadius = 12.9f;
    std::vector<Record> records = recordTexts(*m);
    ASSERT_EQ(records.size(), 2u);
    expectRecord(&records[0], "POND  Mass 12/28  Lives 2  Score+345", {6.f, 4.f}, 10.f, {180, 220, 190});
    EXPECT_EQ(records[0].text, "POND  Mass 12/28  Lives 2  Score+345");
    expectRecord(findText(records, kKeyboardHint), kKeyboardHint, {6.f, 346.f}, 8.f, {120, 160, 140});

    // A pad: its wording; pulled out: the keyboard's again.
    plugXboxPad(pad);
    // The hint follows the state that Pad last took in, so each change to the device needs an
    // update before the texts are recorded.
    Pad::update();
    records = recordTexts(*m);
    expectRecord(findText(records, kPadHint), kPadHint, {6.f, 346.f}, 8.f, {120, 160, 140});
    pad.joysticks[0] = {};
    Pad::update();
    EXPECT_NE(findText(recordTexts(*m), kKeyboardHint), nullptr);

    // The winning meal: the mass reads above the target and the banner takes
    // the hint's place for the whole celebration.
    emptyPond(3);
    m->playerRadius = 27.9f;
    // The small organism lies right on the player, so the first update eats it. That lifts the
    // radius from 27.9 past the target of 28, and the status line reads 30.
    m->organisms.push_back(organismAt(m->playerPos, 10.f));
    m->update(kFrame, nullptr);
    ASSERT_GE(m->winTimer, 0.f);
    records = recordTexts(*m);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "POND  Mass 30/28  Lives 3  Score+25");
    expectRecord(&records[1], "APEX ORGANISM", centred("APEX ORGANISM", 140.f, 18.f), 18.f, {200, 255, 160});
    EXPECT_EQ(records[1].text, "APEX ORGANISM");
    m->winTimer = 0.f; // its last moment still shows it
    EXPECT_NE(findText(recordTexts(*m), "APEX ORGANISM"), nullptr);
}

TEST_F(EvolutionDraw, ThePlayerBlinksAtFiveHertzDuringGrace) {
    emptyPond();
    m->playerRadius = 12.f;
    m->graceTimer = 0.f;
    const sf::Image shown = picture();
    m->graceTimer = 2.2f; // 22 tenths: even
    const sf::Image hidden = picture();
    // If the two references were alike, every case below would pass whatever the blink did.
    ASSERT_FALSE(samePixels(shown, hidden));
    struct Case {
        float grace;
        bool visible;
    };
    // The tenths of a second left, cut to a whole number, decide: odd shows the player, even hides
    // it. So 2.15 gives 21 and shows, 0.09 gives 0 and hides. Once the timer is at or below zero
    // the player is shown, although zero is even.
    const Case cases[] = {{2.15f, true}, {2.05f, false}, {1.0f, false},   {0.95f, true},
                          {0.15f, true}, {0.09f, false}, {0.001f, false}, {-0.01f, true}};
    for (const Case& c : cases) {
        m->graceTimer = c.grace;
        EXPECT_TRUE(samePixels(picture(), c.visible ? shown : hidden)) << c.grace;
    }
}

TEST_F(EvolutionDraw, ThePlayerGrowsFromASwimmerWithAMouthIntoAColonyOfLobes) {
    struct Case {
        float radius;
        Kind kind;
        int lobes;
    };
    // Below 18 the player is a Swimmer with one lobe. From 18 on it has three, and one more for
    // every full 4 of radius: 21.9 still has 3, 22 has 4 and 30 has 6.
    const Case cases[] = {{17.9f, Kind::Swimmer, 1}, {18.f, Kind::Colony, 3}, {21.9f, Kind::Colony, 3},
                          {22.f, Kind::Colony, 4},   {26.f, Kind::Colony, 5}, {30.f, Kind::Colony, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        emptyPond();
        m->playerRadius = c.radius;
        m->playerLimbCount = 6;
        m->playerVel = {50.f, 0.f};
        m->playerPhase = 1.f;
        const Organism drawn = m->playerOrganism();
        EXPECT_EQ(drawn.kind, c.kind);
        EXPECT_EQ(drawn.lobeCount, c.lobes);
        EXPECT_EQ(drawn.behaviour, Behaviour::Chase);
        EXPECT_EQ(drawn.limbCount, 6);
        EXPECT_EQ(drawn.pulsePhase, 1.3f);
        EXPECT_EQ(drawn.heading, 0.f) << "moving right";

        // The Swimmer's mouth sticks out ahead of its body (to 1.3 r); a
        // Colony's outline stays within 1.2 r.
        const sf::Vector2f at(320.f, 180.f);
        Organism alone = drawn;
        alone.pos = at;
        const sf::Image image = pieces([&](sf::RenderTarget& t) { m->drawOrganism(t, alone, true, 0.f); });
        // The strip starts beyond a Colony's 1.2 r and takes in the tip of the mouth at 1.3 r. For
        // a radius of 17.9 it covers columns 342 and 343; the mouth ends at about 343.3.
        const int x0 = static_cast<int>(at.x + 1.25f * c.radius);
        const int x1 = static_cast<int>(at.x + 1.32f * c.radius) + 1;
        const int ahead = paintedInBox(image, sf::Color::Black, x0, 170, x1, 191);
        if (c.kind == Kind::Swimmer)
            EXPECT_GT(ahead, 0);
        else
            EXPECT_EQ(ahead, 0);
    }
}

TEST_F(EvolutionDraw, RimsMarkPreyAndDangerAgainstThePlayersSize) {
    // One organism by the top of the pond, the player far below it.
    const auto scene = [&](float radius) {
        // The organism is returned as well as listed, so that the caller can draw the very same
        // one by hand.
        emptyPond();
        m->playerPos = {500.f, 300.f};
        m->playerRadius = 5.f;
        Organism o = organismAt({320.f, 150.f}, radius, Kind::Swimmer);
        o.swimPhase = 0.7f;
        o.pulsePhase = 0.3f;
        o.heading = 0.4f;
        m->organisms.push_back(o);
        return o;
    };
    struct Case {
        float radius;
        float threat;
    };
    // For a player of radius 5 the limits are 0.95 * 5 = 4.75 and 1.05 * 5 = 5.25. Smaller than
    // the first is prey (-1), larger than the second is danger (1), and sizes between them get no
    // tint (0).
    const Case cases[] = {{4.74f, -1.f}, {4.76f, 0.f}, {4.8f, 0.f}, {5.24f, 0.f},
                          {5.26f, 1.f},  {12.f, 1.f},  {2.f, -1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const Organism o = scene(c.radius);
        const sf::Image whole = picture();
        sf::Image tinted[3];
        for (int t = 0; t < 3; ++t) {
            // Index t stands for threat t - 1, so the three references are prey, neutral and
            // danger, each over the same pond as the full frame.
            tinted[t] = pieces([&](sf::RenderTarget& target) {
                m->drawPond(target);
                m->drawOrganism(target, o, false, static_cast<float>(t - 1));
            });
        }
        // Two radii each way, plus a margin for rounding, hold the organism and its rim. Even at
        // radius 12 the box ends at column 345 and row 175, well clear of the player at (500,
        // 300).
        const int x0 = static_cast<int>(o.pos.x - 2.f * c.radius) - 1;
        const int x1 = static_cast<int>(o.pos.x + 2.f * c.radius) + 2;
        const int y0 = static_cast<int>(o.pos.y - 2.f * c.radius) - 1;
        const int y1 = static_cast<int>(o.pos.y + 2.f * c.radius) + 2;
        ASSERT_FALSE(sameInBox(tinted[0], tinted[1], x0, y0, x1, y1));
        ASSERT_FALSE(sameInBox(tinted[1], tinted[2], x0, y0, x1, y1));
        const int expected = static_cast<int>(c.threat) + 1;
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(sameInBox(whole, tinted[t], x0, y0, x1, y1), t == expected) << "threat " << t - 1;
    }

    // The player's own organism takes no tint.
    emptyPond();
    const Organism player = m->playerOrganism();
    const sf::Image calm = pieces([&](sf::RenderTarget& t) { m->drawOrganism(t, player, true, 0.f); });
    for (const float threat : {-1.f, 1.f})
        EXPECT_TRUE(
            samePixels(pieces([&](sf::RenderTarget& t) { m->drawOrganism(t, player, true, threat); }), calm));
}

TEST_F(EvolutionDraw, LowerOrganismsOverlapHigherOnes) {
    emptyPond();
    m->playerPos = {500.f, 300.f};
    // The same size as both organisms, so neither is prey or danger and the threat of 0 used below
    // matches the full frame.
    m->playerRadius = 10.f;
    const Organism lower = organismAt({320.f, 160.f}, 10.f, Kind::Drifter);
    Organism upper = organismAt({326.f, 152.f}, 10.f, Kind::Hunter);
    upper.bodyColor = {200, 40, 40};
    m->organisms = {lower, upper}; // the lower one first in the list
    const sf::Image whole = picture();
    const auto inOrder = [&](const Organism& first, const Organism& second) {
        return pieces([&](sf::RenderTarget& t) {
            m->drawPond(t);
            m->drawOrganism(t, first, false, 0.f);
            m->drawOrganism(t, second, false, 0.f);
        });
    };
    // The full frame must look as if the organism with the smaller y was drawn first, though the
    // list has it second. The reversed order must differ, which shows that the two overlap enough
    // to tell.
    EXPECT_TRUE(sameInBox(whole, inOrder(upper, lower), 290, 130, 350, 185));
    EXPECT_FALSE(sameInBox(whole, inOrder(lower, upper), 290, 130, 350, 185));
}

TEST_F(EvolutionDraw, AChasersDashLeavesAStreakAhead) {
    emptyPond();
    m->playerPos = {500.f, 300.f};
    Organism o = organismAt({200.f, 150.f}, 10.f, Kind::Hunter);
    o.heading = 0.f; // the streak runs 16 px right, beyond the jaw
    o.behaviour = Behaviour::Chase;
    m->organisms = {o};
    const sf::Image plain = picture();
    m->organisms[0].dashTimer = 0.2f;
    const sf::Image dashing = picture();
    // The body of radius 10 ends at x 210, so this box starts just past it and ends at column 216,
    // where the streak does.
    EXPECT_FALSE(sameInBox(plain, dashing, 211, 145, 217, 156)) << "the streak";
    EXPECT_TRUE(sameInBox(plain, dashing, 0, 0, 199, 360)) << "nothing behind it";
    // The dash timer is still running here, so it is the change of behaviour alone that takes the
    // streak away.
    m->organisms[0].behaviour = Behaviour::Flee;
    EXPECT_TRUE(samePixels(picture(), plain)) << "only a chase dashes";
}

TEST_F(EvolutionDraw, EatenOrganismsAreNotDrawnAndThePondCoversTheField) {
    seededPond(21);
    std::vector<Organism> eaten = m->organisms;
    for (Organism& o : eaten)
        o.alive = false;
    m->organisms = eaten;
    // The player is drawn in both pictures, so an eaten organism that left even one pixel would
    // show as a difference.
    const sf::Image allEaten = picture(kMagenta);
    m->organisms.clear();
    const sf::Image none = picture(kMagenta);
    EXPECT_TRUE(samePixels(allEaten, none));
    EXPECT_EQ(paintedInBox(none, kMagenta, 0, 0, 640, 360), 640 * 360) << "every pixel drawn";
}

// One vertex array per run of shapes makes the picture of every fan, band
// and circle drawn on its own.
TEST_F(EvolutionDraw, TheBatchedFrameMatchesThePiecesDrawnOneByOne) {
    // One size on each side of 18, so the player is drawn once as a Swimmer and once as a Colony
    // of 4 lobes.
    for (const float playerRadius : {9.f, 23.f}) {
        SCOPED_TRACE(playerRadius);
        seededPond(33);
        frames(90);
        // Set after the 90 frames, since the updates would change the player's size and speed
        // again.
        m->playerRadius = playerRadius;
        m->playerLimbCount = 6;
        m->playerVel = {-40.f, 25.f};
        // The dashing chaser, the Colony and the explosion are added by hand, so that their shapes
        // are in the frame whatever the seed brought.
        Organism chaser = organismAt({400.f, 200.f}, 8.f, Kind::Swimmer);
        chaser.behaviour = Behaviour::Chase;
        chaser.dashTimer = 0.2f;
        chaser.heading = 2.f;
        m->organisms.push_back(chaser);
        m->organisms.push_back(organismAt({200.f, 100.f}, 14.f, Kind::Colony));
        m->organisms.back().lobeCount = 4;
        m->particles.playerKaboom({300.f, 200.f});
        const sf::Image batched = picture();
        // The switch belongs to DrawBatch and not to this mode, so it must be turned back or later
        // pictures would also be drawn one by one. No update runs between the two pictures, so
        // both show the same state.
        DrawBatch::setOneByOneForTest(true);
        const sf::Image oneByOne = picture();
        DrawBatch::setOneByOneForTest(false);
        EXPECT_TRUE(samePixels(batched, oneByOne));
    }
}
