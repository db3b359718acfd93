/*
 * Checks the rules of a pond minigame in which a player grows by eating smaller organisms and
 * loses lives to bigger ones. Tests of random content seed rand(), take the same values through
 * Draws in the order the game must take them, and compare results exactly, so one extra or swapped
 * draw shows up in what follows it. The other tests set up a small pond by hand, run one step of
 * it (resolvePredation, updateOrganismAi or a full update) and compare with figures worked out
 * from the rules. Such ponds must be emptied and filled again for each case, because a step
 * changes the mode's shared state.
 */
#include "minigames/EvolutionMode.h"

#include "EvolutionKit.h"

#include "actors/VectorMath.h"
#include "services/SoundFx.h"
#include "support/RandTrace.h"
#include "support/RenderImage.h"
#include "support/SoundLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// The middle of the 640 by 360 pond: begin puts the player here, and so does the loss of a life
// that is not the last.
const sf::Vector2f kCentre(320.f, 180.f);
const float kTwoPi = 2.f * kPi;

// The rand() values of a seed, taken one by one as the pond's rules take
// them.
struct Draws {
    // The whole sequence is fetched up front. A replay that needs more than these 6000 values
    // fails with an exception from at() instead of reading past the end.
    explicit Draws(unsigned seed) : seq(randSequence(seed, 6000)) {}
    // Every helper below draws through here, so used is both the index of the next value and the
    // number of draws taken so far, which the tests compare with the game's own count.
    int raw() { return seq.at(used++); }
    float u() { return unitOf(raw()); }
    float in(float lo, float hi) { return lo + u() * (hi - lo); }
    // The remainder adds 0 to spread - 1, so add(20, 40) gives 20 to 59. It costs one draw,
    // whatever the spread.
    sf::Uint8 add(int base, int spread) { return static_cast<sf::Uint8>(base + raw() % spread); }
    // Each channel is drawn in a statement of its own, which fixes the order as red, green, blue.
    // Three calls passed as function arguments could be evaluated in another order.
    sf::Color color(int r, int rs, int g, int gs, int b, int bs) {
        const sf::Uint8 red = add(r, rs);
        const sf::Uint8 green = add(g, gs);
        const sf::Uint8 blue = add(b, bs);
        return {red, green, blue};
    }
    std::vector<int> seq;
    std::size_t used = 0;
};

// Rebuilds one group of plants, drawing the count first and then each strand field by field.
// Rooted groups hold 14 to 21 strands and hanging ones 8 to 13. The order of the statements is
// part of the rule: swapping two of them shifts every later value.
std::vector<EvolutionMode::PlantStrand> replayStrands(Draws& d, bool rooted) {
    std::vector<EvolutionMode::PlantStrand> strands;
    const int count = rooted ? 14 + d.raw() % 8 : 8 + d.raw() % 6;
    for (int i = 0; i < count; ++i) {
        EvolutionMode::PlantStrand p;
        if (rooted) {
            p.base.x = d.in(10.f, 630.f);
            p.base.y = d.in(360.f, 368.f);
            p.length = d.in(50.f, 140.f);
            p.thickness = d.in(1.6f, 3.4f);
            p.swayAmp = d.in(10.f, 28.f);
            p.swaySpeed = d.in(0.7f, 1.6f);
        } else {
            p.base.x = d.in(16.f, 624.f);
            // The minus sign puts a hanging base 0 to 6 px above the top edge, while rooted ones
            // start 0 to 8 px below the bottom edge at 360.
            p.base.y = -d.in(0.f, 6.f);
            p.length = d.in(40.f, 110.f);
            p.thickness = d.in(1.2f, 2.6f);
            p.swayAmp = d.in(8.f, 22.f);
            p.swaySpeed = d.in(0.5f, 1.3f);
        }
        p.swayPhase = d.in(0.f, kTwoPi);
        p.segments = rooted ? 7 + d.raw() % 6 : 6 + d.raw() % 5;
        p.color = rooted ? d.color(20, 40, 70, 70, 30, 40) : d.color(40, 50, 50, 40, 20, 30);
        p.rooted = rooted;
        strands.push_back(p);
    }
    return strands;
}

// The organism the draws lead to, with a note of the branches taken on the way. The callers use
// the notes to show that their seeds reach the rare branches.
struct Replayed {
    Organism organism;
    int redraws = 0;
    bool largeHunter = false;
};

// Repeats the draws for one organism when the player has radius R and stands at the given place.
// All sizes scale with R, apart from the lower bound of a Drifter and the floor under its upper
// one.
Replayed replayOrganism(Draws& d, float R, sf::Vector2f player) {
    Replayed out;
    Organism& o = out.organism;
    o.pos.x = d.in(24.f, 616.f);
    o.pos.y = d.in(24.f, 336.f);
    // Each new try takes two draws, so the number of tries moves everything drawn later. With R =
    // 5 a place within 45 px of the player is refused. After eight tries the last place stands,
    // however close it is.
    while (out.redraws < 8 && distanceBetween(o.pos, player) <= R + 40.f) {
        o.pos.x = d.in(24.f, 616.f);
        o.pos.y = d.in(24.f, 336.f);
        ++out.redraws;
    }
    o.vel.x = d.in(-28.f, 28.f);
    o.vel.y = d.in(-28.f, 28.f);
    o.swimPhase = d.in(0.f, kTwoPi);
    o.pulsePhase = d.in(0.f, kTwoPi);
    o.appetite = d.u();
    o.seed = d.raw();
    // The roll that picks the kind: below 0.35 a Drifter, below 0.65 a Swimmer, below 0.85 a
    // Hunter, otherwise a Colony. It comes after the seed, which the limb and lobe counts below
    // reuse without a further draw.
    const float k = d.u();
    if (k < 0.35f) {
        o.kind = Kind::Drifter;
        // The floor of 2.5 keeps the range the right way round for small R: at R = 3, 0.55 R is
        // 1.65, below the lower bound of 2.2. At R = 5 the range is 2.2 to 2.75.
        o.radius = d.in(2.2f, std::max(2.5f, 0.55f * R));
        o.limbCount = 2 + o.seed % 2;
        o.bodyColor = {160, 200, 140};
        o.rimColor = {90, 120, 70};
    } else if (k < 0.65f) {
        o.kind = Kind::Swimmer;
        o.radius = d.in(0.45f * R, 1.15f * R);
        o.limbCount = 3 + o.seed % 3;
        o.bodyColor = d.color(100, 80, 140, 80, 90, 60);
        o.rimColor = {80, 40, 70};
    } else if (k < 0.85f) {
        o.kind = Kind::Hunter;
        o.radius = d.in(0.8f * R, 1.7f * R);
        o.limbCount = 2;
        o.bodyColor = d.color(140, 60, 60, 50, 70, 50);
        o.rimColor = {40, 10, 20};
    } else {
        o.kind = Kind::Colony;
        o.radius = d.in(0.9f * R, 2.2f * R);
        o.lobeCount = 3 + o.seed % 4;
        o.limbCount = 4 + o.seed % 4;
        o.bodyColor = d.color(90, 50, 70, 40, 100, 70);
        o.rimColor = {30, 10, 40};
    }
    // Applied on top of the kind already rolled. That kind's draws are spent all the same, one
    // more is taken for the new radius (8 to 13 at R = 5), and the limb and lobe counts of the
    // first kind remain.
    if (o.seed % 17 == 0) {
        out.largeHunter = true;
        o.kind = Kind::Hunter;
        o.radius = d.in(1.6f * R, 2.6f * R);
        o.bodyColor = {180, 50, 70};
        o.rimColor = {40, 0, 10};
    }
    return out;
}

// Compares exactly, since game and replay should do the same arithmetic on the same draws.
// Behaviour, heading, dash timer and the alive flag are held to fixed starting values. The spawn
// grace is left to the callers, because it depends on how the organism entered the pond.
void expectSameOrganism(const Organism& got, const Organism& want) {
    EXPECT_EQ(got.pos, want.pos);
    EXPECT_EQ(got.vel, want.vel);
    EXPECT_EQ(got.radius, want.radius);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.behaviour, Behaviour::Wander);
    EXPECT_EQ(got.swimPhase, want.swimPhase);
    EXPECT_EQ(got.pulsePhase, want.pulsePhase);
    EXPECT_EQ(got.heading, 0.f);
    EXPECT_EQ(got.appetite, want.appetite);
    EXPECT_EQ(got.dashTimer, 0.f);
    EXPECT_EQ(got.limbCount, want.limbCount);
    EXPECT_EQ(got.lobeCount, want.lobeCount);
    EXPECT_EQ(got.seed, want.seed);
    EXPECT_EQ(got.bodyColor, want.bodyColor);
    EXPECT_EQ(got.rimColor, want.rimColor);
    EXPECT_TRUE(got.alive);
}

void expectSameStrand(const EvolutionMode::PlantStrand& got, const EvolutionMode::PlantStrand& want) {
    EXPECT_EQ(got.base, want.base);
    EXPECT_EQ(got.length, want.length);
    EXPECT_EQ(got.thickness, want.thickness);
    EXPECT_EQ(got.swayAmp, want.swayAmp);
    EXPECT_EQ(got.swaySpeed, want.swaySpeed);
    EXPECT_EQ(got.swayPhase, want.swayPhase);
    EXPECT_EQ(got.segments, want.segments);
    EXPECT_EQ(got.color, want.color);
    EXPECT_EQ(got.rooted, want.rooted);
}

// One organism and the player alone in the pond, the player without grace.
class EvolutionOneOnOne : public EvolutionTest {
protected:
    // The reference points into the vector, so another place() may move the storage and leave it
    // dangling. Tests that place several organisms go back to them by index.
    Organism& place(const Organism& o) {
        m->organisms.push_back(o);
        return m->organisms.back();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// the start

TEST_F(EvolutionTest, BeginMakesThePondAndItsOrganismsFromTheirDrawsInOrder) {
    // Tallies over all forty seeds. They are checked at the very end, so that the comparison
    // cannot pass without having met a large hunter, a redrawn place and all four kinds.
    int largeHunters = 0;
    int redrawn = 0;
    int kinds[4] = {0, 0, 0, 0};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Draws d(seed);
        // The pond is filled in a set order: rooted plants, hanging plants, 28 bubbles, 40 motes,
        // 32 organisms. The replay has to follow it, because all of them share one stream of
        // values.
        std::vector<EvolutionMode::PlantStrand> strands = replayStrands(d, true);
        const std::vector<EvolutionMode::PlantStrand> hanging = replayStrands(d, false);
        strands.insert(strands.end(), hanging.begin(), hanging.end());
        std::vector<EvolutionMode::Bubble> bubbles;
        for (int i = 0; i < 28; ++i) {
            EvolutionMode::Bubble b;
            b.x = d.in(0.f, 640.f);
            b.y = d.in(0.f, 360.f);
            b.radius = d.in(1.2f, 3.5f);
            b.riseSpeed = d.in(12.f, 36.f);
            b.phase = d.in(0.f, kTwoPi);
            bubbles.push_back(b);
        }
        std::vector<EvolutionMode::Mote> motes;
        for (int i = 0; i < 40; ++i) {
            EvolutionMode::Mote mote;
            mote.pos.x = d.in(0.f, 640.f);
            mote.pos.y = d.in(0.f, 360.f);
            mote.size = d.in(0.8f, 2.4f);
            mote.phase = d.in(0.f, kTwoPi);
            mote.color = d.color(40, 40, 50, 40, 30, 30);
            // The alpha, 60 to 139, is a fourth draw after the three channels.
            mote.color.a = d.add(60, 80);
            motes.push_back(mote);
        }
        std::vector<Replayed> organisms;
        // Radius 5 and the centre are the values begin gives the player. Matching them shows that
        // it resets the player before it makes the organisms, even though the run before had left
        // the radius at 12.
        for (int i = 0; i < 32; ++i)
            organisms.push_back(replayOrganism(d, 5.f, kCentre));

        // Begin over a run that had gone on: everything starts over.
        m->begin(3);
        // Values that a new run must not keep. Each is set to something other than its starting
        // value, so a forgotten reset shows up below.
        m->score = 70;
        m->playerRadius = 12.f;
        m->playerLimbCount = 5;
        m->winTimer = 0.5f;
        m->clock = 9.f;
        m->particles.burst(kCentre, 5, sf::Color::Red);
        m->spawnCritters(8);
        // Equal counts prove that begin took no draw beyond the replayed ones, which comparing the
        // contents alone would miss if the extra came last.
        const int used = drawsUsed(seed, [&] { m->begin(4); });
        EXPECT_EQ(used, static_cast<int>(d.used));

        EXPECT_EQ(m->lives, 4);
        EXPECT_EQ(m->score, 0);
        EXPECT_EQ(m->graceTimer, 1.5f);
        // -1 is what the timer reads while no celebration is running. Zero would not do as a
        // start, being where a running countdown ends.
        EXPECT_EQ(m->winTimer, -1.f);
        EXPECT_EQ(m->clock, 0.f);
        EXPECT_EQ(m->playerPos, kCentre);
        EXPECT_EQ(m->playerVel, sf::Vector2f(0.f, 0.f));
        EXPECT_EQ(m->playerRadius, 5.f);
        EXPECT_EQ(m->playerPhase, 0.f);
        EXPECT_EQ(m->targetRadius, 28.f);
        EXPECT_EQ(m->playerLimbCount, 4);
        EXPECT_TRUE(m->particles.particles.empty());

        ASSERT_EQ(m->plants.size(), strands.size());
        for (std::size_t i = 0; i < strands.size(); ++i)
            expectSameStrand(m->plants[i], strands[i]);
        ASSERT_EQ(m->bubbles.size(), 28u);
        for (std::size_t i = 0; i < bubbles.size(); ++i) {
            EXPECT_EQ(m->bubbles[i].x, bubbles[i].x);
            EXPECT_EQ(m->bubbles[i].y, bubbles[i].y);
            EXPECT_EQ(m->bubbles[i].radius, bubbles[i].radius);
            EXPECT_EQ(m->bubbles[i].riseSpeed, bubbles[i].riseSpeed);
            EXPECT_EQ(m->bubbles[i].phase, bubbles[i].phase);
        }
        ASSERT_EQ(m->motes.size(), 40u);
        for (std::size_t i = 0; i < motes.size(); ++i) {
            EXPECT_EQ(m->motes[i].pos, motes[i].pos);
            EXPECT_EQ(m->motes[i].size, motes[i].size);
            EXPECT_EQ(m->motes[i].phase, motes[i].phase);
            EXPECT_EQ(m->motes[i].color, motes[i].color);
        }
        ASSERT_EQ(m->organisms.size(), 32u);
        for (std::size_t i = 0; i < organisms.size(); ++i) {
            SCOPED_TRACE(i);
            expectSameOrganism(m->organisms[i], organisms[i].organism);
            EXPECT_EQ(m->organisms[i].spawnGrace, 0.f) << "the first 32 come without grace";
            largeHunters += organisms[i].largeHunter ? 1 : 0;
            redrawn += organisms[i].redraws > 0 ? 1 : 0;
            // Uses the kind as an index, which needs the four kinds to have the values 0 to 3. A
            // fifth would write past the end of the array.
            ++kinds[static_cast<int>(organisms[i].organism.kind)];
        }
    }
    // The seeds reach every branch of the rules.
    EXPECT_GT(largeHunters, 0);
    EXPECT_GT(redrawn, 0);
    for (const int n : kinds)
        EXPECT_GT(n, 0);
}

TEST_F(EvolutionTest, ANewOrganismRedrawsItsPlaceAtMostEightTimes) {
    struct Case {
        float refRadius;
        sf::Vector2f player;
        int redraws; // -1: whatever the draws give
    };
    // With radius 1000 the refused zone is 1040 px wide, more than the pond's diagonal of about
    // 734 px. From (-500, -500) the nearest possible place, (24, 24), is about 741 px away, well
    // over the 45 px needed. The last case refuses places within 100 px, so it mixes both
    // outcomes.
    const Case cases[] = {
        {1000.f, kCentre, 8},       // every place is too close: the eighth new one stands
        {5.f, {-500.f, -500.f}, 0}, // no place is
        {60.f, kCentre, -1},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(seed);
            m->playerPos = c.player;
            Draws d(seed);
            const Replayed want = replayOrganism(d, c.refRadius, c.player);
            if (c.redraws >= 0) {
                ASSERT_EQ(want.redraws, c.redraws);
            }
            std::srand(seed);
            const Organism got = m->makeOrganism(c.refRadius);
            expectSameOrganism(got, want.organism);
            // Looks at the next value without taking it. Had makeOrganism drawn once too often or
            // too seldom, rand() would give a different one here.
            EXPECT_EQ(std::rand(), d.seq[d.used]) << "the next draw follows the organism's";
        }
    }
}

// ---------------------------------------------------------------------------
// who eats whom

TEST_F(EvolutionOneOnOne, ThePlayerEngulfsWhatIsClearlySmallerAndIsEngulfedByWhatIsClearlyBigger) {
    // One bank serves all the cases, so each has to look only at the voices started since its own
    // beginning. Where the bank is not ready, the sound checks are skipped and the rest still
    // runs.
    static SoundFx bank;
    enum Result { Nothing, PlayerEats, PlayerEaten };
    struct Case {
        float r;
        float gap;        // px from the contact distance 0.82 r + R (negative: in contact)
        float grace;      // the player's
        float spawnGrace; // the organism's
        Result result;
    };
    // The player's radius is 5. The radii sit on both sides of the two size limits, which lie near
    // 4.75 and 5.25, or 0.95 and 1.05 of the player. In between neither eats the other, even 3 px
    // deep in contact. The gaps of 0.01 px do the same for the contact distance.
    const Case cases[] = {
        {4.74f, -0.01f, 0.f, 0.f, PlayerEats}, {4.74f, 0.01f, 0.f, 0.f, Nothing},
        {4.74f, -0.01f, 2.f, 0.f, PlayerEats}, // grace does not stop a meal
        {4.74f, -0.01f, 0.f, 1.f, PlayerEats}, // nor does the newcomer's
        {4.76f, -3.f, 0.f, 0.f, Nothing},      {5.0f, -3.f, 0.f, 0.f, Nothing},
        {5.24f, -3.f, 0.f, 0.f, Nothing},      {5.26f, -0.01f, 0.f, 0.f, PlayerEaten},
        {5.26f, 0.01f, 0.f, 0.f, Nothing},     {5.26f, -3.f, 0.01f, 0.f, Nothing},
        {5.26f, -3.f, 0.f, 0.01f, Nothing},    {2.f, -0.01f, 0.f, 0.f, PlayerEats},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "r " << c.r << " gap " << c.gap << " grace " << c.grace << "/" << c.spawnGrace);
        emptyPond(3);
        m->graceTimer = c.grace;
        m->playerPos = {200.f, 100.f};
        // Puts the organism to the right of the player at the contact distance plus the gap. For r
        // = 4.74 contact is at 0.82 * 4.74 + 5 = 8.8868 px, so a gap of -0.01 places it at x =
        // 208.8768.
        Organism& o = place(organismAt({200.f + 0.82f * c.r + 5.f + c.gap, 100.f}, c.r));
        o.spawnGrace = c.spawnGrace;
        o.bodyColor = {100, 150, 200};
        // Read before the pass, as the mark from which the sounds of this case are counted.
        const int voice = bank.nextVoice;
        m->resolvePredation(&bank);
        const std::vector<SoundFx::Id> played =
            bank.ready ? soundsPlayedSince(bank, voice) : std::vector<SoundFx::Id>{};
        switch (c.result) {
        case Nothing:
            EXPECT_TRUE(m->organisms[0].alive);
            EXPECT_EQ(m->playerRadius, 5.f);
            EXPECT_EQ(m->lives, 3);
            EXPECT_EQ(m->playerPos, sf::Vector2f(200.f, 100.f));
            EXPECT_TRUE(m->particles.particles.empty());
            EXPECT_TRUE(played.empty());
            break;
        case PlayerEats:
            EXPECT_FALSE(m->organisms[0].alive);
            EXPECT_EQ(m->organisms.size(), 1u) << "the eaten stay listed";
            // A meal adds 0.22 of its radius, so eating 4.74 brings the player from 5 to 6.0428.
            // The score takes the radius without its fraction plus 15: 4 + 15 = 19.
            EXPECT_FLOAT_EQ(m->playerRadius, 5.f + 0.22f * c.r);
            EXPECT_EQ(m->score, static_cast<int>(c.r) + 15);
            EXPECT_EQ(m->lives, 3);
            ASSERT_EQ(m->particles.particles.size(), 12u);
            EXPECT_TRUE(colorNear(m->particles.particles[0].color, o.bodyColor, 40));
            if (bank.ready) {
                EXPECT_EQ(played, std::vector<SoundFx::Id>{SoundFx::Thud});
            }
            break;
        case PlayerEaten:
            EXPECT_TRUE(m->organisms[0].alive);
            EXPECT_EQ(m->organisms[0].radius, c.r) << "the eater does not grow";
            EXPECT_EQ(m->lives, 2);
            EXPECT_EQ(m->playerRadius, 5.f) << "the radius stays";
            // The pass itself moves the player from (200, 100) to the centre and starts the 2.2 s
            // of grace. No later update is needed for either.
            EXPECT_EQ(m->playerPos, kCentre);
            EXPECT_EQ(m->graceTimer, 2.2f);
            EXPECT_EQ(m->score, 0);
            EXPECT_FALSE(m->finished);
            EXPECT_GT(m->particles.particles.size(), 600u); // the kaboom
            if (bank.ready) {
                EXPECT_EQ(played, std::vector<SoundFx::Id>{SoundFx::Explode});
            }
            break;
        }
    }
}

TEST_F(EvolutionOneOnOne, GrowthIsCappedAboveTheTargetAndNeverShrinks) {
    // The player: at most target + 2, with the limb count of its size.
    struct PlayerCase {
        float R, r;
        float grown;
        int limbs;
    };
    // The target is 28, so the cap is 30: 27.9 + 0.22 * 10 would be 30.1 and is cut to 30. The
    // limb count follows the grown radius: still 4 at 5.88, 5 at 10.12 and 6 at 18.12. The meals
    // of radius 1 carry the player just over 10 and 18.
    const PlayerCase players[] = {
        {27.9f, 10.f, 30.f, 6},  {5.f, 4.f, 5.88f, 4},   {9.9f, 1.f, 10.12f, 5},
        {17.9f, 1.f, 18.12f, 6}, {29.5f, 20.f, 30.f, 6}, {29.9f, 1.f, 30.f, 6},
    };
    for (const PlayerCase& c : players) {
        SCOPED_TRACE(testing::Message() << c.R << " eats " << c.r);
        emptyPond();
        m->playerRadius = c.R;
        // On the same spot the distance is 0, which is contact for any pair of sizes.
        place(organismAt(m->playerPos, c.r));
        m->resolvePredation(nullptr);
        EXPECT_FALSE(m->organisms[0].alive);
        EXPECT_FLOAT_EQ(m->playerRadius, c.grown);
        EXPECT_EQ(m->playerLimbCount, c.limbs);
    }

    // Organisms: at most target + 6, and one already above it stays as big.
    struct OrganismCase {
        float eater, meal;
        float grown;
    };
    // An organism gains 0.18 of its meal's radius: 10 + 0.9 = 10.9, while 33 + 1.8 = 34.8 is cut
    // to 34. The eater of 60 guards against a plain minimum with the cap, which would shrink it to
    // 34.
    const OrganismCase eaters[] = {
        {33.f, 10.f, 34.f}, {60.f, 10.f, 60.f}, {10.f, 5.f, 10.9f}, {34.f, 1.f, 34.f}};
    for (const OrganismCase& c : eaters) {
        // A pair is met once in a pass, so the eater may be the earlier or the later of the two in
        // the list. Both orders must give the same result.
        for (const bool eaterFirst : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << c.eater << " eats " << c.meal << (eaterFirst ? ", first" : ", second"));
            emptyPond();
            m->playerPos = {600.f, 340.f};
            const Organism eater = organismAt({100.f, 100.f}, c.eater);
            const Organism meal = organismAt({100.f, 102.f}, c.meal);
            place(eaterFirst ? eater : meal);
            place(eaterFirst ? meal : eater);
            // Set to something other than 0, so that the check below shows the meal resetting it.
            m->organisms[eaterFirst ? 0 : 1].appetite = 0.9f;
            m->resolvePredation(nullptr);
            const Organism& e = m->organisms[eaterFirst ? 0 : 1];
            const Organism& f = m->organisms[eaterFirst ? 1 : 0];
            EXPECT_TRUE(e.alive);
            EXPECT_FALSE(f.alive);
            EXPECT_FLOAT_EQ(e.radius, c.grown);
            EXPECT_EQ(e.appetite, 0.f);
            EXPECT_EQ(m->particles.particles.size(), 8u);
        }
    }
}

TEST_F(EvolutionOneOnOne, OrganismsOfLikeSizeInContactPushApart) {
    emptyPond();
    m->playerPos = {600.f, 340.f};
    place(organismAt({100.f, 100.f}, 5.f));
    place(organismAt({103.f, 104.f}, 5.3f)); // 5 px apart, within 1.08 of each other
    place(organismAt({300.f, 100.f}, 5.f));  // out of reach
    m->resolvePredation(nullptr);
    // The direction from the first to the second: the offset (3, 4) over its length 5. Each is
    // moved 2 px along it and gains 20 px/s, in opposite directions. The first ends at (98.8,
    // 98.4) with velocity (-12, -16), the second at (104.2, 105.6) with (12, 16).
    const sf::Vector2f n(0.6f, 0.8f);
    EXPECT_NEAR(m->organisms[0].pos.x, 100.f - 2.f * n.x, 1e-4f);
    EXPECT_NEAR(m->organisms[0].pos.y, 100.f - 2.f * n.y, 1e-4f);
    EXPECT_NEAR(m->organisms[1].pos.x, 103.f + 2.f * n.x, 1e-4f);
    EXPECT_NEAR(m->organisms[1].pos.y, 104.f + 2.f * n.y, 1e-4f);
    EXPECT_NEAR(m->organisms[0].vel.x, -20.f * n.x, 1e-4f);
    EXPECT_NEAR(m->organisms[0].vel.y, -20.f * n.y, 1e-4f);
    EXPECT_NEAR(m->organisms[1].vel.x, 20.f * n.x, 1e-4f);
    EXPECT_NEAR(m->organisms[1].vel.y, 20.f * n.y, 1e-4f);
    EXPECT_EQ(m->organisms[2].pos, sf::Vector2f(300.f, 100.f));
    EXPECT_EQ(m->organisms[2].vel, sf::Vector2f(0.f, 0.f));
    for (const Organism& o : m->organisms)
        EXPECT_TRUE(o.alive);

    // On the same spot nothing can push them.
    emptyPond();
    m->playerPos = {600.f, 340.f};
    place(organismAt({100.f, 100.f}, 5.f));
    place(organismAt({100.f, 100.f}, 5.f));
    m->resolvePredation(nullptr);
    // At distance 0 there is no direction to push along. A division by that distance would give
    // NaN, and NaN positions would fail this comparison.
    EXPECT_EQ(m->organisms[0].pos, m->organisms[1].pos);

    // An organism eaten by a later one takes no further part in the pass:
    // the third, its equal in contact with it, is not pushed.
    emptyPond();
    m->playerPos = {600.f, 340.f};
    place(organismAt({100.f, 100.f}, 5.f));
    place(organismAt({100.f, 105.f}, 9.f)); // eats the first
    place(organismAt({100.f, 92.f}, 5.f));  // 8 px from the first, out of the second's reach
    m->resolvePredation(nullptr);
    EXPECT_FALSE(m->organisms[0].alive);
    EXPECT_FLOAT_EQ(m->organisms[1].radius, 9.9f);
    EXPECT_TRUE(m->organisms[2].alive);
    EXPECT_EQ(m->organisms[2].pos, sf::Vector2f(100.f, 92.f));
    EXPECT_EQ(m->organisms[2].vel, sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(m->organisms[0].pos, sf::Vector2f(100.f, 100.f));
}

TEST_F(EvolutionOneOnOne, TheRestOfThePassMeetsTheRespawnedPlayerAndTheLastLifeEndsTheRunAtOnce) {
    // Starts with two lives, so that the first bite leaves one and the pass goes on to the
    // organisms listed after it.
    emptyPond(2);
    m->playerPos = {100.f, 100.f};
    place(organismAt({100.f, 100.f}, 8.f));                   // eats the player
    // The list order matters here: this one is far from (100, 100) and can only be met because the
    // player was moved to the centre earlier in the same pass. Its radius of 3 gives 5 + 0.66 =
    // 5.66 and a score of 3 + 15 = 18.
    place(organismAt(kCentre - sf::Vector2f(4.f, 0.f), 3.f)); // by the centre: eaten after the respawn
    place(organismAt(kCentre + sf::Vector2f(6.f, 0.f), 8.f)); // there too, but the grace holds
    m->resolvePredation(nullptr);
    EXPECT_EQ(m->lives, 1);
    EXPECT_EQ(m->playerPos, kCentre);
    EXPECT_EQ(m->graceTimer, 2.2f);
    EXPECT_FALSE(m->organisms[1].alive);
    EXPECT_TRUE(m->organisms[2].alive);
    EXPECT_FLOAT_EQ(m->playerRadius, 5.66f);
    EXPECT_EQ(m->score, 18);
    EXPECT_FALSE(m->finished);

    // The last life, in a full update: over at once, not won; the pass
    // stops, and neither the refill nor the win test follows.
    emptyPond(1);
    // 0.1 short of the target, so the second organism would win the run if the pass reached it. It
    // is in contact: 20 px away, with a reach of 0.82 * 10 + 27.9 = 36.1 px.
    m->playerRadius = 27.9f;
    m->playerPos = {100.f, 100.f};
    place(organismAt({70.f, 100.f}, 40.f));  // eats the player
    place(organismAt({120.f, 100.f}, 10.f)); // the winning meal, never reached
    m->update(kFrame, nullptr);
    EXPECT_TRUE(m->finished);
    EXPECT_FALSE(m->won);
    EXPECT_EQ(m->lives, 0);
    EXPECT_TRUE(m->organisms[1].alive);
    EXPECT_EQ(m->organisms.size(), 2u) << "no refill";
    EXPECT_EQ(m->winTimer, -1.f);
    EXPECT_EQ(m->playerRadius, 27.9f);
}

TEST_F(EvolutionOneOnOne, ARefillsNewcomersCannotEatThePlayerForTheirFirstSecondAndAHalf) {
    emptyPond();
    std::srand(5);
    m->spawnCritters(2);
    ASSERT_EQ(m->organisms.size(), 2u);
    for (const Organism& o : m->organisms)
        EXPECT_EQ(o.spawnGrace, 1.5f);

    // A big newcomer held on the player: harmless for 1.5 s, then it eats.
    Organism& big = m->organisms[0];
    // Made far bigger than the player, so that only its grace keeps it from eating. The reference
    // is not used after the first update, because a refill appends to the list and may move its
    // storage.
    big.radius = 20.f;
    big.kind = Kind::Hunter;
    // Takes the other newcomer out, so that it can neither be eaten by the player nor eat
    // anything.
    m->organisms[1].alive = false;
    int framesToMeal = 0;
    // The limit of 200 frames ends the test with a failure instead of a hang if the grace never
    // runs out. The organism is put back on the player in each round, as both may move during an
    // update.
    while (m->lives == 3 && framesToMeal < 200) {
        m->organisms[0].pos = m->playerPos;
        m->update(kFrame, nullptr);
        ++framesToMeal;
    }
    EXPECT_EQ(m->lives, 2);
    // 1.5 s is 90 frames of 1/60 s. One more is allowed because the repeated subtraction may leave
    // a tiny rest.
    EXPECT_GE(framesToMeal, 90);
    EXPECT_LE(framesToMeal, 91);

    // A small newcomer is a meal at once.
    emptyPond();
    std::srand(6);
    m->spawnCritters(1);
    m->organisms[0].radius = 2.f;
    m->organisms[0].pos = m->playerPos;
    m->update(kFrame, nullptr);
    EXPECT_FALSE(m->organisms[0].alive);
    EXPECT_GT(m->playerRadius, 5.f);
}

// ---------------------------------------------------------------------------
// the run

TEST_F(EvolutionTest, ThePondIsRefilledWhenNineteenOrFewerAreAlive) {
    // The cases sit on both sides of the limit, with a nearly empty pond as the third. Only living
    // organisms count: with 20 alive the list holds 25 and gains nothing, with 19 alive it holds
    // 24 and gains 8.
    for (const int alive : {20, 19, 3}) {
        SCOPED_TRACE(alive);
        emptyPond();
        m->playerRadius = 6.f;
        // Equals, 100 px apart, far from the player and the plants: nobody
        // eats anybody in one frame.
        for (int i = 0; i < alive + 5; ++i) {
            // Fills a grid eight wide, 70 px between columns and 60 px between rows. The last one
            // used, i = 24, stands at (40, 220).
            Organism o = organismAt(
                {40.f + 70.f * static_cast<float>(i % 8), 40.f + 60.f * static_cast<float>(i / 8)}, 6.f);
            o.alive = i >= 5; // five eaten ones stay listed
            m->organisms.push_back(o);
        }
        m->playerPos = {610.f, 340.f};
        const std::size_t before = m->organisms.size();
        m->update(kFrame, nullptr);
        const std::size_t added = m->organisms.size() - before;
        EXPECT_EQ(added, alive <= 19 ? 8u : 0u);
        for (std::size_t i = before; i < m->organisms.size(); ++i) {
            EXPECT_EQ(m->organisms[i].spawnGrace, 1.5f);
            EXPECT_TRUE(m->organisms[i].alive);
        }
    }
}

TEST_F(EvolutionTest, TheWinningMealStartsTheCelebrationThatFreezesThePondAndPays600) {
    static SoundFx bank;
    emptyPond();
    // 27.9 plus 0.22 * 10 passes the target of 28 and is capped at 30, so this single meal wins.
    m->playerRadius = 27.9f;
    m->organisms.push_back(organismAt(m->playerPos, 10.f));
    m->organisms.push_back(organismAt({500.f, 300.f}, 12.f));
    // Given a speed so that the freeze can be seen: without the celebration it would move on in
    // the next frame.
    m->organisms[1].vel = {30.f, 0.f};
    m->update(kFrame, &bank);
    EXPECT_EQ(m->playerRadius, 30.f);
    EXPECT_EQ(m->winTimer, 1.6f) << "in the frame of the meal";
    EXPECT_EQ(m->score, 25);
    EXPECT_GT(m->particles.particles.size(), 200u); // the big boom
    EXPECT_FALSE(m->finished);
    // The winner's meal stays listed and the other organism lives. One alive is below the limit,
    // so eight join the two: 10.
    ASSERT_EQ(m->organisms.size(), 10u) << "one left alive: refilled before the win test";

    const sf::Vector2f frozen = m->organisms[1].pos;
    const sf::Vector2f player = m->playerPos;
    // Held down through the whole celebration, to show that the player does not answer to input
    // either.
    pad.keys[sf::Keyboard::Right] = true;
    int frames = 0;
    while (!m->finished && frames < 200) {
        const float clockBefore = m->clock;
        m->update(kFrame, &bank);
        ++frames;
        EXPECT_FLOAT_EQ(m->clock, clockBefore + kFrame) << "the clock goes on";
        ASSERT_EQ(m->organisms[1].pos, frozen);
        ASSERT_EQ(m->playerPos, player);
    }
    // 1.6 s is 96 frames of 1/60 s, with one spare for rounding.
    EXPECT_GE(frames, 96);
    EXPECT_LE(frames, 97);
    EXPECT_TRUE(m->won);
    EXPECT_EQ(m->score, 625);
    // Nine are alive, few enough for a refill in a normal frame, yet the list does not grow: the
    // celebration skips that step too.
    EXPECT_EQ(m->organisms.size(), 10u);
}

TEST_F(EvolutionTest, TheCelebrationBurstsEightTimesASecond) {
    // Frames of 1/64 s keep every step exact.
    emptyPond();
    // Starting the timer by hand avoids the big burst of a winning meal, whose particles would
    // hide the small ones counted here.
    m->winTimer = 1.f;
    int bursts = 0;
    while (!m->finished) {
        // Cleared before each frame, so that the size read afterwards belongs to that frame alone.
        // The second lasts 64 frames, of which eight must add exactly 4 particles.
        m->particles.clear();
        m->update(1.f / 64.f, nullptr);
        bursts += m->particles.particles.size() == 4u ? 1 : 0;
    }
    EXPECT_EQ(bursts, 8);
}

TEST_F(EvolutionTest, KeysOverrideTheStickPerAxisAndRightAndDownWin) {
    struct Case {
        const char* name;
        std::vector<sf::Keyboard::Key> keys;
        float stickX, stickY; // raw axis positions, -100..100; a pad is plugged in when either is set
        int signX, signY;
    };
    // Expected directions have x growing to the right and y growing downward. The row with the
    // stick up-left and the down key shows the axes decided apart: x still follows the stick to
    // -1, while y follows the key to +1.
    const Case cases[] = {
        {"left and right", {sf::Keyboard::A, sf::Keyboard::D}, 0.f, 0.f, 1, 0},
        {"up and down", {sf::Keyboard::Up, sf::Keyboard::Down}, 0.f, 0.f, 0, 1},
        {"all four",
         {sf::Keyboard::Left, sf::Keyboard::Right, sf::Keyboard::W, sf::Keyboard::S},
         0.f,
         0.f,
         1,
         1},
        {"left", {sf::Keyboard::Left}, 0.f, 0.f, -1, 0},
        {"stick left, key right", {sf::Keyboard::D}, -100.f, 0.f, 1, 0},
        {"stick up-left, key down", {sf::Keyboard::S}, -100.f, -100.f, -1, 1},
        {"stick only", {}, 0.f, 100.f, 0, 1},
        {"inside the dead zone", {}, 20.f, 0.f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears both the simulated devices and what Pad remembers of them. Otherwise the stick of
        // one case would still steer the next.
        pad = {};
        Pad::resetForTest();
        if (c.stickX != 0.f || c.stickY != 0.f) {
            plugXboxPad(pad).axis[sf::Joystick::X] = c.stickX;
            pad.joysticks[0].axis[sf::Joystick::Y] = c.stickY;
        }
        for (const sf::Keyboard::Key k : c.keys)
            pad.keys[k] = true;
        // Pad reads the devices here, so this has to come after the axes and keys are set and
        // before the mode's update.
        Pad::update();
        emptyPond();
        // One frame from rest is enough: the sign of each velocity component then tells which way
        // the thrust pointed.
        m->update(kFrame, nullptr);
        const auto sign = [](float v) { return v > 0.f ? 1 : (v < 0.f ? -1 : 0); };
        EXPECT_EQ(sign(m->playerVel.x), c.signX);
        EXPECT_EQ(sign(m->playerVel.y), c.signY);
    }

    // Any deflection past 0.1 swims at full thrust: a stick at 40 of its
    // travel (0.17 after the dead zone) pushes as hard as one at 100.
    float fullPush = 0.f;
    // 100 has to come first, since its push is what the push at 40 is compared with.
    for (const float axis : {100.f, 40.f}) {
        pad = {};
        Pad::resetForTest();
        plugXboxPad(pad).axis[sf::Joystick::X] = axis;
        Pad::update();
        emptyPond();
        m->update(kFrame, nullptr);
        if (axis == 100.f)
            fullPush = m->playerVel.x;
        EXPECT_GT(m->playerVel.x, 0.f);
        EXPECT_EQ(m->playerVel.x, fullPush) << axis;
    }
    // Pulled out mid-run: the stick reads 0 and the player only drifts.
    pad.joysticks[0] = {};
    Pad::update();
    const float drifting = m->playerVel.x;
    m->update(kFrame, nullptr);
    // With no thrust only the drag acts, so the speed falls but does not drop to zero at once.
    EXPECT_LT(m->playerVel.x, drifting);
}

TEST_F(EvolutionTest, SwimmingIsCappedAtTheTopSpeedOfTheSizeAndStaysInThePond) {
    // Two keys together, to show that the cap applies to the length of the velocity and not to
    // each axis, which would allow about 1.41 times the top speed.
    pad.keys[sf::Keyboard::D] = true;
    pad.keys[sf::Keyboard::S] = true;
    for (const float R : {5.f, 20.f}) {
        emptyPond();
        m->playerRadius = R;
        // Twenty living organisms are just enough to prevent a refill, which could bring in
        // something that eats the player or is eaten during the long run.
        equalsInTheTopLeft(20);
        frames(600);
        // Growing makes the player slower: 110 / 0.9 is about 122 px/s at radius 5 and 110 / 1.5
        // about 73 at radius 20. Ten seconds at either speed are enough to reach the corner.
        const float top = 110.f / (0.7f + 0.04f * R);
        EXPECT_LE(std::hypot(m->playerVel.x, m->playerVel.y), top * 1.0001f);
        // The player is already pressed into the corner by now. The velocity stays near the top
        // all the same, so the clamp acts on the position and leaves the speed alone.
        EXPECT_GT(std::hypot(m->playerVel.x, m->playerVel.y), 0.9f * top);
        EXPECT_EQ(m->playerPos, sf::Vector2f(640.f - R, 360.f - R)) << "clamped in the corner";
    }
}

TEST_F(EvolutionTest, PlantDragActsOncePerTouchingPoint) {
    // A still strand standing up through the player's centre: with 4
    // segments its points 2 and 3 are tested, at 50 and 75 px of 100.
    const auto strandThrough = [](int segments, float length) {
        EvolutionMode::PlantStrand p;
        // Half the length below the centre, so that the middle of the strand lies on it. At length
        // 100 with 4 segments the points are at y 180 and 155, at length 12 at 180 and 177.
        p.base = {320.f, 180.f + 0.5f * length};
        p.length = length;
        p.segments = segments;
        p.swayAmp = 0.f;
        p.rooted = true;
        return p;
    };
    struct Case {
        const char* name;
        int segments;
        float length;
        int touching;
    };
    const Case cases[] = {
        {"one point on the player", 4, 100.f, 1}, // the other is 25 px away
        {"two points", 4, 12.f, 2},               // 0 and 3 px away
        {"too few segments", 2, 12.f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float vy[2] = {0.f, 0.f};
        // Runs the same frame without and with the strand. The ratio of the two speeds leaves only
        // the plant's part, whatever the water does to both.
        for (const bool withPlant : {false, true}) {
            emptyPond();
            m->playerVel = {0.f, 100.f};
            // Starts the player one frame's travel above the centre, so that it has arrived there
            // when the plants are tested. The factor 1 - 2 * kFrame is the water's drag, which
            // slows the 100 px/s before the move.
            m->playerPos = {320.f, 180.f - 100.f * kFrame * (1.f - 2.f * kFrame)};
            if (withPlant)
                m->plants.push_back(strandThrough(c.segments, c.length));
            m->update(kFrame, nullptr);
            vy[withPlant ? 1 : 0] = m->playerVel.y;
        }
        // Each touching point takes 8 percent: one leaves 0.92 of the speed and two leave 0.92 *
        // 0.92 = 0.8464.
        EXPECT_FLOAT_EQ(vy[1], vy[0] * std::pow(0.92f, static_cast<float>(c.touching)));
    }
}

TEST_F(EvolutionTest, OddFrameTimesAreMended) {
    struct Case {
        float dt;
        float counted;
    };
    // A frame time that is not finite or is negative counts as no time at all. Infinity thus gives
    // 0 and not the cap of 0.05, so the test for finite values has to come before the clamp. NaN
    // in the clock or a position would stay there for the rest of the run.
    const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0.f},
                          {std::numeric_limits<float>::infinity(), 0.f},
                          {-std::numeric_limits<float>::infinity(), 0.f},
                          {-0.5f, 0.f},
                          {0.2f, 0.05f},
                          {0.03f, 0.03f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        emptyPond();
        m->graceTimer = 1.5f;
        m->playerVel = {50.f, 0.f};
        Organism o = organismAt({100.f, 100.f}, 5.f);
        o.vel = {20.f, 10.f};
        m->organisms.push_back(o);
        const sf::Vector2f before = m->organisms[0].pos;
        m->update(c.dt, nullptr);
        EXPECT_FLOAT_EQ(m->clock, c.counted);
        EXPECT_FLOAT_EQ(m->graceTimer, 1.5f - c.counted);
        EXPECT_TRUE(std::isfinite(m->playerPos.x) && std::isfinite(m->organisms[0].pos.x));
        // Both bodies had a velocity, so standing still proves that the step really lasted 0 s.
        if (c.counted == 0.f) {
            EXPECT_EQ(m->organisms[0].pos, before);
            EXPECT_EQ(m->playerPos, kCentre);
        }
    }
}

TEST_F(EvolutionTest, AFramesOwnDrawsAreTheRisenBubblesThenTheSparkleRoll) {
    // Two bubbles that rise out of the pond this frame, between them one that
    // does not; twenty equals far from the player keep the pond from being
    // refilled. The frame draws each risen bubble's new y, then x, in list
    // order, then the sparkle's roll, and on a roll of 0 (mod 40) its place.
    const auto risingPond = [&] {
        emptyPond();
        equalsInTheTopLeft(20);
        // At 30 px/s a bubble rises 0.5 px in a frame. The outer two go from -5.99 and -5.95 to
        // about -6.49 and -6.45, and leave the pond in this very frame.
        for (const float y : {-5.99f, 100.f, -5.95f}) {
            EvolutionMode::Bubble b;
            b.x = 300.f;
            b.y = y;
            b.radius = 2.f;
            b.riseSpeed = 30.f;
            m->bubbles.push_back(b);
        }
    };
    for (const bool sparkles : {true, false}) {
        SCOPED_TRACE(sparkles ? "sparkle" : "no sparkle");
        // Two bubbles with two draws each use the values 0 to 3, so the sparkle's roll is value 4.
        // The search finds one seed for each outcome.
        const unsigned seed =
            seedWhere([&](const std::vector<int>& seq) { return (seq[4] % 40 == 0) == sparkles; });
        Draws d(seed);
        const float firstY = d.in(360.f, 380.f);
        const float firstX = d.in(0.f, 640.f);
        const float secondY = d.in(360.f, 380.f);
        const float secondX = d.in(0.f, 640.f);
        d.raw(); // the sparkle's roll
        risingPond();
        const std::size_t listed = m->organisms.size();
        std::srand(seed);
        m->update(kFrame, nullptr);
        // A refill would have drawn many values in the same frame and made the comparison of the
        // order meaningless.
        EXPECT_EQ(m->organisms.size(), listed);
        EXPECT_EQ(m->bubbles[0].y, firstY);
        EXPECT_EQ(m->bubbles[0].x, firstX);
        EXPECT_EQ(m->bubbles[2].y, secondY);
        EXPECT_EQ(m->bubbles[2].x, secondX);
        EXPECT_NE(m->bubbles[1].x, m->bubbles[0].x);
        EXPECT_FLOAT_EQ(m->bubbles[1].y, 100.f - 30.f * kFrame) << "risen, not restarted";
        if (!sparkles) {
            EXPECT_TRUE(m->particles.particles.empty());
            // The pond is set up afresh because the first update has already sent its bubbles back
            // down. The count is then four draws for the bubbles plus the roll: 5.
            risingPond();
            EXPECT_EQ(drawsUsed(seed, [&] { m->update(kFrame, nullptr); }), 5);
            continue;
        }
        // The place follows the roll directly, x before y. Both particles start there, so whatever
        // the burst itself draws has to come later.
        const float atX = d.in(0.f, 640.f);
        const float atY = d.in(0.f, 360.f);
        const sf::Vector2f at(atX, atY);
        ASSERT_EQ(m->particles.particles.size(), 2u);
        for (const Particle& p : m->particles.particles) {
            EXPECT_EQ(p.pos, at);
            EXPECT_TRUE(colorNear(p.color, {100, 160, 90}, 40));
        }
    }
}

TEST_F(EvolutionTest, MotesWrapEachCoordinateOnItsOwn) {
    struct Case {
        sf::Vector2f from, to; // to: the coordinate a wrap sets; NaN where it drifts on
    };
    const float drift = std::numeric_limits<float>::quiet_NaN();
    // The pairs of values 1 px apart hold the limits between -4.5 and -3.5 on the low sides, and
    // 0.5 px to either side of 644 and 364 on the high ones. A frame's drift is at most 0.1 px and
    // cannot carry a mote across. The rows with two wraps start in a corner, where both
    // coordinates must change in one frame.
    const Case cases[] = {
        {{-4.5f, 100.f}, {642.f, drift}}, {{644.5f, 100.f}, {-2.f, drift}},
        {{300.f, -4.5f}, {drift, 362.f}}, {{300.f, 364.5f}, {drift, -2.f}},
        {{-4.5f, 364.5f}, {642.f, -2.f}}, {{644.5f, -4.5f}, {-2.f, 362.f}},
        {{-3.5f, -3.5f}, {drift, drift}}, {{643.5f, 363.5f}, {drift, drift}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y);
        emptyPond();
        equalsInTheTopLeft(20);
        m->motes.resize(1);
        m->motes[0].pos = c.from;
        m->motes[0].phase = 1.f;
        m->update(kFrame, nullptr);
        // The phase moves on first and the drift uses the new value. With the old one the
        // positions would be slightly off.
        const float phase = 1.f + 0.6f * kFrame;
        const sf::Vector2f drifted(c.from.x + 6.f * std::sin(phase) * kFrame,
                                   c.from.y + 3.f * std::cos(0.7f * phase) * kFrame);
        EXPECT_FLOAT_EQ(m->motes[0].pos.x, std::isnan(c.to.x) ? drifted.x : c.to.x);
        EXPECT_FLOAT_EQ(m->motes[0].pos.y, std::isnan(c.to.y) ? drifted.y : c.to.y);
    }
}

// ---------------------------------------------------------------------------
// the organisms' behaviour

TEST_F(EvolutionTest, FleeComesBeforeChaseBeforeGrazeBeforeWander) {
    // A Swimmer of radius 10 at (320, 200): sight 120, flee radius 70.
    struct Case {
        const char* name;
        float threatAt; // px above it; 0: none
        float preyAt;   // px below it; 0: none
        float appetite;
        bool plant; // a plant tip 15 px to its left
        int seed;
        Behaviour behaviour;
    };
    // Several rows offer more than one reason to act, and the order decides. The threat at 50 px
    // is inside the flee radius of 70 and wins over the prey; at 80 px it is ignored. An appetite
    // of 0.14 is too low to chase, so the same prey loses to the plant. Whether an organism grazes
    // hangs on its seed: 1 does, 5 does not.
    const Case cases[] = {
        {"threat near, prey", 50.f, 60.f, 1.f, true, 1, Behaviour::Flee},
        {"threat beyond the flee radius", 80.f, 60.f, 1.f, true, 1, Behaviour::Chase},
        {"prey, hungry", 0.f, 60.f, 1.f, true, 1, Behaviour::Chase},
        {"prey, barely hungry", 0.f, 60.f, 0.14f, true, 1, Behaviour::Graze},
        {"prey just in sight", 0.f, 119.5f, 1.f, false, 1, Behaviour::Chase},
        {"prey just out of sight", 0.f, 120.5f, 1.f, false, 1, Behaviour::Wander},
        {"plant, grazer", 0.f, 0.f, 0.f, true, 1, Behaviour::Graze},
        {"plant, no grazer", 0.f, 0.f, 0.f, true, 5, Behaviour::Wander},
        {"nothing", 0.f, 0.f, 0.f, false, 1, Behaviour::Wander},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyPond();
        m->playerPos = {600.f, 40.f};
        m->playerRadius = 10.f; // neither prey nor threat, and far away
        Organism self = organismAt({320.f, 200.f}, 10.f);
        self.appetite = c.appetite;
        self.seed = c.seed;
        m->organisms.push_back(self);
        if (c.threatAt > 0.f)
            m->organisms.push_back(organismAt({320.f, 200.f - c.threatAt}, 20.f));
        if (c.preyAt > 0.f)
            m->organisms.push_back(organismAt({320.f, 200.f + c.preyAt}, 5.f));
        if (c.plant) {
            EvolutionMode::PlantStrand p;
            p.base = {305.f, 360.f};
            p.length = 160.f / 0.45f; // the tip at y 360 - 0.45 length = 200
            p.swayAmp = 0.f;
            p.rooted = true;
            m->plants.push_back(p);
        }
        // Taken only after the last push_back, since an earlier reference might point to storage
        // the vector has given up.
        Organism& o = m->organisms[0];
        // Steps this one organism only. The others stay exactly where they were put, so the
        // distances of the case hold.
        m->updateOrganismAi(o, kFrame);
        EXPECT_EQ(o.behaviour, c.behaviour);
        switch (c.behaviour) {
        case Behaviour::Flee:
            // y grows downward, so a positive value leads away from the threat and, in the chase
            // below, toward the prey.
            EXPECT_GT(o.vel.y, 0.f) << "away from the threat above";
            break;
        case Behaviour::Chase:
            EXPECT_GT(o.vel.y, 0.f) << "toward the prey below";
            break;
        case Behaviour::Graze:
            EXPECT_LT(o.vel.x, 0.f) << "toward the tip on the left";
            break;
        default:
            break;
        }
    }
}

TEST_F(EvolutionTest, ThePlayerIsConsideredFirstAndOnlyAStrictlyNearerBodyReplacesIt) {
    // At 50 px both preys are equally near and lie in opposite directions, so the sign of the
    // vertical speed tells which was chosen. Half a pixel less is enough to tip the choice.
    for (const float organismGap : {50.f, 49.5f}) {
        SCOPED_TRACE(organismGap);
        emptyPond();
        m->playerRadius = 5.f;
        m->playerPos = {320.f, 150.f}; // prey 50 px above
        Organism self = organismAt({320.f, 200.f}, 10.f);
        self.appetite = 1.f;
        m->organisms.push_back(self);
        m->organisms.push_back(organismAt({320.f, 200.f + organismGap}, 5.f)); // prey below
        m->updateOrganismAi(m->organisms[0], kFrame);
        EXPECT_EQ(m->organisms[0].behaviour, Behaviour::Chase);
        if (organismGap == 50.f)
            EXPECT_LT(m->organisms[0].vel.y, 0.f) << "a tie keeps the player";
        else
            EXPECT_GT(m->organisms[0].vel.y, 0.f) << "the nearer organism";
    }
}

TEST_F(EvolutionTest, ADashComesOnTheSeedsBeatWithinThirtySixPixelsOfPrey) {
    struct Case {
        int seed;
        float clock;
        float preyAt;
        bool dash;
    };
    // The beat adds the clock's whole tenths of a second to the seed's remainder by 40, and takes
    // the remainder again. Seed 43 gives 3 and no dash at 0 s, but 3 + 37 = 40, so 0, at 3.75 s.
    // Sums of 0 and 2 dash, 3 does not. Taking the remainder of the seed first keeps the sum
    // small, where INT_MAX plus anything would overflow.
    const Case cases[] = {
        {40, 0.f, 30.f, true},        {42, 0.f, 30.f, true},        {43, 0.f, 30.f, false},
        {43, 3.75f, 30.f, true},      {40, 0.f, 40.f, false}, // beyond 36 px: no dash
        {INT_MAX, 3.35f, 30.f, true},                         // INT_MAX % 40 is 7; 7 + 33 is a multiple of 40
        {INT_MAX, 0.f, 30.f, false},  {INT_MAX, 0.1f, 30.f, false}, // (7 + 1) % 40 is 8; a wrapped int sum
                                                                    // would read -8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " clock " << c.clock);
        emptyPond();
        m->playerPos = {600.f, 40.f};
        m->playerRadius = 10.f;
        m->clock = c.clock;
        Organism self = organismAt({320.f, 200.f}, 10.f);
        self.appetite = 1.f;
        self.seed = c.seed;
        m->organisms.push_back(self);
        m->organisms.push_back(organismAt({320.f, 200.f + c.preyAt}, 5.f));
        Organism& o = m->organisms[0];
        m->updateOrganismAi(o, kFrame);
        EXPECT_EQ(o.dashTimer, c.dash ? 0.35f : 0.f);

        // A dash lifts the top speed by 1.7.
        const float top = 95.f / (0.045f * 10.f + 0.75f);
        o.vel = {0.f, 1000.f};
        o.pos = {320.f, 200.f};
        m->updateOrganismAi(o, kFrame);
        EXPECT_NEAR(std::hypot(o.vel.x, o.vel.y), c.dash ? 1.7f * top : top, 0.01f);
    }
}

TEST_F(EvolutionTest, TheWanderingHeadingUsesTheWholeSeed) {
    // Seeds near 10^9 leave a float no room for 0.7 swimPhase; the heading
    // must still turn with the phase.
    const int seed = 999999929; // 999999929 % 5 == 4
    const float dt = kFrame;
    for (const float phase : {0.f, 0.4f, 1.1f, 2.f, 3.5f}) {
        SCOPED_TRACE(phase);
        emptyPond();
        m->playerPos = {600.f, 40.f};
        Organism self = organismAt({320.f, 200.f}, 10.f);
        self.seed = seed;
        self.swimPhase = phase;
        m->organisms.push_back(self);
        Organism& o = m->organisms[0];
        m->updateOrganismAi(o, dt);
        ASSERT_EQ(o.behaviour, Behaviour::Wander);
        // The phase is advanced before the heading is taken from it, as in the step under test.
        const float turned = phase + (1.2f + 0.15f * 4.f) * dt;
        // The sum is made in double, which holds the seed and the fraction together. The other
        // component has no seed in it, so float is enough there.
        const double x = std::sin(0.7 * static_cast<double>(turned) + static_cast<double>(seed));
        const double y = std::cos(0.55f * turned);
        // Compares directions and leaves the speed out. Starting from rest, the velocity after one
        // step points where the organism steers.
        EXPECT_NEAR(std::atan2(o.vel.y, o.vel.x), std::atan2(y, x), 1e-3);
    }
}

TEST_F(EvolutionTest, WallsTurnAnOrganismBackAtEightTenthsOfItsSpeed) {
    struct Case {
        sf::Vector2f pos, vel;
        sf::Vector2f clampedTo;
    };
    // Each starts beyond the line its radius of 10 allows, which runs from 10 to 630 across and
    // from 10 to 350 down, and moves further outward. One step must bring it back to that line.
    const Case cases[] = {
        {{4.f, 200.f}, {-60.f, 0.f}, {10.f, 200.f}},
        {{638.f, 200.f}, {60.f, 0.f}, {630.f, 200.f}},
        {{320.f, 2.f}, {0.f, -60.f}, {320.f, 10.f}},
        {{320.f, 359.f}, {0.f, 60.f}, {320.f, 350.f}},
    };
    // The same organism in open water gives the velocity it had before the
    // wall: the wall's component comes back at -0.8 of it, the other stays.
    const auto stepAt = [&](sf::Vector2f pos, sf::Vector2f vel) {
        emptyPond();
        m->playerPos = {600.f, 40.f};
        m->playerRadius = 10.f;
        Organism self = organismAt(pos, 10.f);
        self.vel = vel;
        // The same phase in both runs gives the same wandering push, so the wall is the only
        // difference between them.
        self.swimPhase = 1.f;
        m->organisms.push_back(self);
        m->updateOrganismAi(m->organisms[0], kFrame);
        // Returned as a copy, because the next call empties the pond and this organism with it.
        return m->organisms[0];
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y);
        const Organism open = stepAt({320.f, 180.f}, c.vel);
        const Organism o = stepAt(c.pos, c.vel);
        // The wall's coordinate clamped and its component turned back.
        if (c.vel.x != 0.f) {
            EXPECT_EQ(o.pos.x, c.clampedTo.x);
            EXPECT_FLOAT_EQ(o.vel.x, -0.8f * open.vel.x);
            EXPECT_FLOAT_EQ(o.vel.y, open.vel.y);
        } else {
            EXPECT_EQ(o.pos.y, c.clampedTo.y);
            EXPECT_FLOAT_EQ(o.vel.y, -0.8f * open.vel.y);
            EXPECT_FLOAT_EQ(o.vel.x, open.vel.x);
        }
    }
}

TEST_F(EvolutionTest, DismissEmptiesEveryListAndParks) {
    std::srand(8);
    m->begin(3);
    // Lets half a second of play pass on the filled pond, so that the lists are emptied from the
    // state of a running game.
    frames(30);
    m->dismiss();
    EXPECT_FALSE(m->active);
    EXPECT_TRUE(m->organisms.empty());
    EXPECT_TRUE(m->plants.empty());
    EXPECT_TRUE(m->bubbles.empty());
    EXPECT_TRUE(m->motes.empty());
    EXPECT_TRUE(m->particles.particles.empty());
}
