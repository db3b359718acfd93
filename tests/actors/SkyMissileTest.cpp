/*
 * Pins down missiles, their blasts and the battery that owns both lists by replaying the random
 * numbers they consume. A test seeds std::rand, takes the same sequence from randSequence, and
 * recomputes the expected values from it, so the order and number of draws are part of the
 * contract along with the formulas. Single missiles and blasts are stepped by hand first, with new
 * blasts appended to a list the caller passes in. The battery tests then cover how launches,
 * flight, blasts and removal combine within one update, and end with a long bounded run and a
 * rendered picture.
 */
#include "actors/SkyMissile.h"
#include "services/Playfield.h"
#include "support/RandTrace.h"
#include "support/RenderImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

namespace {

// One frame in seconds. The long run relies on this exact float: a blast that has taken a single
// step from age 0 has an age equal to kDt.
const float kDt = 0.05f;

// A missile far from its target, so that a step only moves it and draws its
// fuse rate.
SkyMissile cruising(sf::Vector2f at = {100.f, 50.f}) {
    // The target is about 578 px away and a kDt step covers 40 * 0.05 = 2 px, so arrival cannot
    // interfere. The fuse keeps its default, and tests that need an airburst set it themselves.
    SkyMissile m;
    m.start = at;
    m.pos = at;
    m.target = {600.f, 340.f};
    m.speed = 40.f;
    return m;
}

// Age, radius and the alive flag keep their defaults, so the blast is newborn until a test sets
// its age or radius.
SkyExplosion blast(sf::Vector2f at, float maxRadius, float duration, int chains) {
    SkyExplosion e;
    e.pos = at;
    e.maxRadius = maxRadius;
    e.duration = duration;
    e.chains = chains;
    return e;
}

bool finite(sf::Vector2f v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

// The salvo: how many missiles launch from how many alive at which level,
// and the pause drawn with a single number after them, also when nothing
// launches.
TEST(MissileBattery, SalvoSizeAndRearm) {
    // The bounds fewest and most are written out by hand as a check that does not depend on the
    // formula recomputed further down.
    struct Case {
        int alive, level;
        int fewest, most; // missiles launched
    };
    // The size is min(level, 3) plus 0 or 1, cut to the free places. With none alive at level 7
    // that gives 3 or 4; with 3 alive at level 3 the 4 is cut to 6 - 3 = 3; with 5 alive one place
    // is left whatever the level.
    const Case cases[] = {
        {0, 1, 1, 2}, {0, 2, 2, 3}, {0, 3, 3, 4}, {0, 7, 3, 4}, {3, 3, 3, 3},
        {4, 2, 2, 2}, {5, 3, 1, 1}, {5, 1, 1, 1}, {6, 3, 0, 0}, {6, 1, 0, 0},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message()
                         << "alive " << c.alive << " level " << c.level << " seed " << seed);
            MissileBattery battery;
            battery.level = c.level;
            // Less than the 0.02 s step below, so the timer runs out within the single update.
            battery.spawnTimer = 0.01f;
            // These missiles are far from their target and their fuse is far below 0.4, so none
            // can burst during the update. The growth of the list is therefore exactly the number
            // launched.
            for (int i = 0; i < c.alive; ++i)
                battery.missiles.push_back(cruising({100.f + 20.f * static_cast<float>(i), 50.f}));
            // The largest salvo is 4, which uses 1 + 5 * 4 = 21 numbers and puts the pause at
            // index 21, well inside 64.
            const std::vector<int> seq = randSequence(seed, 64);
            std::srand(seed);
            battery.update(0.02f, kFieldW, kFieldH);

            const int launched = static_cast<int>(battery.missiles.size()) - c.alive;
            ASSERT_GE(launched, c.fewest);
            ASSERT_LE(launched, c.most);
            ASSERT_LE(static_cast<int>(battery.missiles.size()), MissileBattery::kMaxAlive);
            int used = 0;
            // At the cap not even the size roll is drawn, so used stays 0 and the pause comes from
            // the first number.
            if (c.alive < MissileBattery::kMaxAlive) {
                // The size roll, then five numbers per launch.
                int n = std::min(c.level, 3) + seq[0] % 2;
                if (c.alive > 0)
                    n = std::min(n, MissileBattery::kMaxAlive - c.alive);
                EXPECT_EQ(launched, n);
                used = 1 + 5 * launched;
            }
            // The pause follows the salvo's numbers directly, so it has to be drawn before the
            // missiles in flight draw their fuse rates. At level 7 a roll of 10 gives 1.6 / 4 +
            // 0.10 = 0.5 s, which the floor raises to 0.7 s; at level 1 the floor is never
            // reached.
            const float pause =
                1.6f / static_cast<float>(std::min(c.level, 4)) + static_cast<float>(seq[used] % 80) / 100.f;
            EXPECT_FLOAT_EQ(battery.spawnTimer, std::max(pause, 0.7f));
            EXPECT_GE(battery.spawnTimer, 0.7f);
        }
    }
}

TEST(MissileBattery, LaunchDrawsEdgeCoordinateTargetAndSpeedInOrder) {
    for (int edge = 0; edge < 3; ++edge) {
        // Searches for a seed whose first number picks the wanted edge, so all three edges are
        // covered whatever sequence the platform's rand() produces.
        const unsigned seed = seedWhere([edge](const std::vector<int>& s) { return s[0] % 3 == edge; });
        SCOPED_TRACE(edge);
        const std::vector<int> seq = randSequence(seed, 5);
        std::srand(seed);
        MissileBattery battery;
        battery.spawnMissile(kFieldW, kFieldH);
        ASSERT_EQ(battery.missiles.size(), 1u);
        const SkyMissile& m = battery.missiles[0];
        // Launches come from the top, left or right, 4 px outside the field. The second number is
        // the coordinate along that edge, and its range depends on the edge: 0 to 639 along the
        // top, 0 to 161 down a side. Nothing starts from below.
        const sf::Vector2f starts[3] = {{static_cast<float>(seq[1] % 640), -4.f},
                                        {-4.f, static_cast<float>(seq[1] % 162)},
                                        {644.f, static_cast<float>(seq[1] % 162)}};
        EXPECT_EQ(m.start, starts[edge]);
        EXPECT_EQ(m.pos, m.start);
        // Targets span x 20 to 619 and y 40 to 349, so even a missile from a side edge has at
        // least 24 px to fly.
        EXPECT_EQ(m.target, sf::Vector2f(20.f + static_cast<float>(seq[2] % 600),
                                         40.f + static_cast<float>(seq[3] % 310)));
        EXPECT_EQ(m.speed, 40.f + static_cast<float>(seq[4] % 55));
        EXPECT_EQ(m.fuse, 0.f);
        EXPECT_TRUE(m.alive);
    }
    // A seventh launch is refused without a draw.
    MissileBattery full;
    // The capacity check has to come before the first rand() call, because a refused launch that
    // drew numbers would shift all later draws.
    for (int i = 0; i < 6; ++i)
        full.missiles.push_back(cruising());
    EXPECT_EQ(drawsUsed(5, [&] { full.spawnMissile(kFieldW, kFieldH); }), 0);
    EXPECT_EQ(full.missiles.size(), 6u);
}

TEST(MissileBattery, LaunchingClearHoldsTheTimerButNotTheField) {
    std::srand(3);
    MissileBattery battery;
    battery.launching = false;
    battery.spawnTimer = 0.3f;
    battery.missiles.push_back(cruising());
    battery.explosions.push_back(blast({300.f, 200.f}, 30.f, 0.6f, 0));
    const sf::Vector2f before = battery.missiles[0].pos;
    // Eight steps make 0.4 s, longer than the 0.3 s on the timer, so a running timer would have
    // expired. The blast reaches 30 * 0.4 / 0.6 = 20 px, and the missile's fuse gains at most 0.4
    // * 0.175 = 0.07, too little for an airburst.
    for (int i = 0; i < 8; ++i)
        battery.update(kDt, kFieldW, kFieldH);
    EXPECT_FLOAT_EQ(battery.spawnTimer, 0.3f);
    ASSERT_EQ(battery.missiles.size(), 1u);
    EXPECT_NE(battery.missiles[0].pos, before);
    ASSERT_EQ(battery.explosions.size(), 1u);
    EXPECT_NEAR(battery.explosions[0].radius, 20.f, 1e-3f);
}

// The flight step: the straight move, the fuse rate redrawn every frame, the
// airburst roll only past 0.4, the overshoot snapped onto the target.
TEST(SkyMissile, FlightStep) {
    {
        SCOPED_TRACE("cruise below the airburst fuse: one draw per frame");
        std::vector<SkyExplosion> blasts;
        SkyMissile m = cruising();
        // A frame adds at most 0.175 * 0.05 = 0.00875, so the fuse stays under 0.4 and the
        // airburst roll is not reached.
        m.fuse = 0.3f;
        const std::vector<int> seq = randSequence(8, 4);
        std::srand(8);
        m.update(kDt, blasts);
        const sf::Vector2f d = sf::Vector2f(600.f, 340.f) - sf::Vector2f(100.f, 50.f);
        const sf::Vector2f u = d / std::sqrt(d.x * d.x + d.y * d.y);
        EXPECT_NEAR(m.pos.x, 100.f + u.x * 2.f, 1e-4f);
        EXPECT_NEAR(m.pos.y, 50.f + u.y * 2.f, 1e-4f);
        // The rate lies between 0.12 and 0.175 per second.
        EXPECT_FLOAT_EQ(m.fuse, 0.3f + (0.12f + static_cast<float>(seq[0] % 12) / 200.f) * kDt);
        EXPECT_TRUE(m.alive);
        EXPECT_TRUE(blasts.empty());
        // A fresh missile is needed because m has already moved and burned some of its fuse.
        SkyMissile again = cruising();
        again.fuse = 0.3f;
        EXPECT_EQ(drawsUsed(8, [&] { again.update(kDt, blasts); }), 1);
    }
    {
        SCOPED_TRACE("past 0.4: a 7 % roll bursts in the air at the new position");
        // Index 1, because the first number of the frame goes to the fuse rate and the second to
        // the airburst roll.
        const unsigned burst = seedWhere([](const std::vector<int>& s) { return s[1] % 100 < 7; });
        const unsigned dud = seedWhere([](const std::vector<int>& s) { return s[1] % 100 >= 7; });
        std::vector<SkyExplosion> blasts;
        SkyMissile m = cruising();
        m.fuse = 0.5f;
        std::srand(burst);
        m.update(kDt, blasts);
        EXPECT_FALSE(m.alive);
        // A detonation adds a main blast and at least one small one.
        ASSERT_GE(blasts.size(), 2u);
        EXPECT_EQ(blasts[0].pos, m.pos);
        // Tells an airburst from an arrival, which would have put the missile on its target.
        EXPECT_NE(m.pos, m.target);

        SkyMissile flying = cruising();
        flying.fuse = 0.5f;
        // Exactly two draws, fuse rate and failed roll, also shows that no detonation took place,
        // since that would draw more.
        EXPECT_EQ(drawsUsed(dud, [&] { flying.update(kDt, blasts); }), 2);
        EXPECT_TRUE(flying.alive);
    }
    {
        SCOPED_TRACE("crossing the target snaps onto it");
        std::vector<SkyExplosion> blasts;
        SkyMissile m = cruising({100.f, 100.f});
        // The target is 3.5 px away, beyond the 2 px arrival distance, while the step is 94 * 0.05
        // = 4.7 px. Without the snap the missile would end at x = 104.7, past its target at 103.5.
        m.target = {101.f + 2.5f, 100.f};
        m.speed = 94.f;
        std::srand(1);
        m.update(kDt, blasts);
        EXPECT_FALSE(m.alive);
        EXPECT_EQ(m.pos, m.target);
        ASSERT_FALSE(blasts.empty());
        EXPECT_EQ(blasts[0].pos, m.target);
    }
    {
        SCOPED_TRACE("within 2 px it bursts where it is, without moving");
        std::vector<SkyExplosion> blasts;
        SkyMissile m = cruising({100.f, 100.f});
        // At 1.5 px the arrival check comes before the move, so the blast sits at x = 100 and not
        // on the target at 101.5.
        m.target = {101.5f, 100.f};
        std::srand(1);
        m.update(kDt, blasts);
        EXPECT_FALSE(m.alive);
        EXPECT_EQ(m.pos, sf::Vector2f(100.f, 100.f));
        EXPECT_EQ(blasts[0].pos, m.pos);
    }
    {
        SCOPED_TRACE("a dead missile does nothing");
        std::vector<SkyExplosion> blasts;
        SkyMissile m = cruising();
        m.alive = false;
        EXPECT_EQ(drawsUsed(2, [&] { m.update(kDt, blasts); }), 0);
        EXPECT_TRUE(blasts.empty());
    }
}

TEST(SkyMissile, DetonationMakesMainBlastThenSmallOnes) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        // Four numbers for the main blast and the count, then five for each of up to three small
        // ones, make 19 at most.
        const std::vector<int> d = randSequence(seed, 20);
        std::srand(seed);
        // The blast at index 0 shows that detonate appends and leaves the list's contents in
        // place; the new main blast is therefore at index 1.
        std::vector<SkyExplosion> blasts(1); // one blast already there
        SkyMissile m = cruising({200.f, 150.f});
        m.detonate(blasts);
        EXPECT_FALSE(m.alive);
        const int small = 1 + d[3] % 3;
        ASSERT_EQ(static_cast<int>(blasts.size()), 2 + small);
        const SkyExplosion& main = blasts[1];
        EXPECT_EQ(main.pos, m.pos);
        EXPECT_EQ(main.maxRadius, 24.f + static_cast<float>(d[0] % 22));
        EXPECT_FLOAT_EQ(main.duration, 0.45f + static_cast<float>(d[1] % 25) / 100.f);
        // A main blast starts with 2 to 5 chains and a small one with 0 or 1. The long run uses
        // this gap to tell them apart.
        EXPECT_EQ(main.chains, 2 + d[2] % 4);
        for (int k = 0; k < small; ++k) {
            // Start of this small blast's five numbers: offset x, offset y, radius, duration,
            // chains. For k = 2 they are d[14] to d[18].
            const int* n = &d[4 + 5 * k];
            const SkyExplosion& e = blasts[2 + static_cast<std::size_t>(k)];
            // Offsets run from -12 to 11, since the remainder is taken before 12 is subtracted.
            EXPECT_EQ(e.pos, m.pos + sf::Vector2f(static_cast<float>(n[0] % 24 - 12),
                                                  static_cast<float>(n[1] % 24 - 12)));
            EXPECT_EQ(e.maxRadius, 10.f + static_cast<float>(n[2] % 12));
            EXPECT_FLOAT_EQ(e.duration, 0.2f + static_cast<float>(n[3] % 15) / 100.f);
            EXPECT_EQ(e.chains, n[4] % 2);
        }
        // Detonating does not advance the new blasts; their first step is left to whoever updates
        // the list.
        for (std::size_t i = 1; i < blasts.size(); ++i) {
            EXPECT_EQ(blasts[i].radius, 0.f);
            EXPECT_EQ(blasts[i].age, 0.f);
            EXPECT_TRUE(blasts[i].alive);
            EXPECT_FALSE(blasts[i].fxSpawned);
        }
        // A second detonation does nothing.
        const std::size_t count = blasts.size();
        m.detonate(blasts);
        EXPECT_EQ(blasts.size(), count);
    }
}

// The blast step: growth, the chain roll (only past 0.08 s, 18 %, one per
// frame), the chain blast itself, and the end of life after the roll.
TEST(SkyExplosion, GrowthChainAndEnd) {
    {
        SCOPED_TRACE("young blasts and blasts without chains draw nothing");
        // The two blasts isolate the two conditions: the first has chains but reaches just 0.05 s,
        // the second is old enough but has no chains. Neither may use up a number.
        std::vector<SkyExplosion> list = {blast({0.f, 0.f}, 30.f, 0.5f, 3), blast({0.f, 0.f}, 30.f, 0.5f, 0)};
        list[1].age = 0.3f;
        EXPECT_EQ(drawsUsed(4,
                            [&] {
                                list[0].update(0.05f, list);
                                list[1].update(0.05f, list);
                            }),
                  0);
        // Growth is linear in age: 0.05 of 0.5 s is a tenth of the full radius.
        EXPECT_FLOAT_EQ(list[0].radius, 30.f * 0.1f);
        EXPECT_EQ(list.size(), 2u);
    }
    {
        SCOPED_TRACE("an 18 % roll sets off one chain blast with its numbers in order");
        const unsigned seed = seedWhere([](const std::vector<int>& s) { return s[0] % 100 < 18; });
        const std::vector<int> d = randSequence(seed, 6);
        std::vector<SkyExplosion> list = {blast({300.f, 200.f}, 30.f, 0.5f, 2)};
        // The step takes the age to 0.12 s, past the 0.08 s threshold and well short of the 0.5 s
        // end.
        list[0].age = 0.1f;
        std::srand(seed);
        // The blast being updated lives in the very vector it appends to. Growing the vector can
        // move its elements, so a write to the old object after the append would be lost; the
        // checks below index the list again for the same reason.
        list[0].update(0.02f, list);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].chains, 1);
        EXPECT_TRUE(list[0].alive);
        const SkyExplosion& chain = list[1];
        EXPECT_EQ(chain.pos, sf::Vector2f(300.f + static_cast<float>(d[1] % 36 - 18),
                                          200.f + static_cast<float>(d[2] % 36 - 18)));
        EXPECT_EQ(chain.maxRadius, 12.f + static_cast<float>(d[3] % 14));
        EXPECT_FLOAT_EQ(chain.duration, 0.25f + static_cast<float>(d[4] % 20) / 100.f);
        // Chain blasts cannot chain further, which is what keeps the number of blasts per missile
        // finite.
        EXPECT_EQ(chain.chains, 0);
        EXPECT_EQ(chain.age, 0.f);
    }
    {
        SCOPED_TRACE("a failed roll draws one number and changes nothing else");
        const unsigned seed = seedWhere([](const std::vector<int>& s) { return s[0] % 100 >= 18; });
        std::vector<SkyExplosion> list = {blast({300.f, 200.f}, 30.f, 0.5f, 2)};
        list[0].age = 0.1f;
        EXPECT_EQ(drawsUsed(seed, [&] { list[0].update(0.02f, list); }), 1);
        EXPECT_EQ(list.size(), 1u);
        // A failed roll does not use up a chain, so the blast can try again next frame.
        EXPECT_EQ(list[0].chains, 2);
    }
    {
        SCOPED_TRACE("the last frame still rolls, and ends the blast at full radius");
        const unsigned seed = seedWhere([](const std::vector<int>& s) { return s[0] % 100 < 18; });
        std::vector<SkyExplosion> list = {blast({300.f, 200.f}, 30.f, 0.5f, 1)};
        // The step takes the age to 0.51 s of 0.5 s. Unclamped, the radius would be 30.6, so the
        // exact 30 below proves the clamp.
        list[0].age = 0.48f;
        std::srand(seed);
        list[0].update(0.03f, list);
        EXPECT_FALSE(list[0].alive);
        EXPECT_EQ(list[0].radius, 30.f);
        EXPECT_EQ(list[0].chains, 0);
        EXPECT_EQ(list.size(), 2u);
    }
}

// A chain blast made in a frame takes its first step in that frame, and the
// blast list keeps only live entries after the update.
TEST(MissileBattery, BlastsAppendedThisFrameStepAndDeadOnesLeave) {
    // With launching off and no missiles, the first number drawn in the update is the first
    // blast's chain roll.
    const unsigned seed = seedWhere([](const std::vector<int>& s) { return s[0] % 100 < 18; });
    MissileBattery battery;
    battery.launching = false;
    battery.explosions = {blast({300.f, 200.f}, 30.f, 0.5f, 3), blast({100.f, 100.f}, 20.f, 0.3f, 0)};
    battery.explosions[0].age = 0.2f;
    // The step takes this one to 0.32 s, past its 0.3 s duration. Having no chains, it draws
    // nothing on its way out.
    battery.explosions[1].age = 0.29f;
    std::srand(seed);
    // The update has to reach entries appended while it walks the list, and remove dead ones
    // afterwards. The chain joins at index 2 and moves down to 1 when the second blast goes.
    battery.update(0.03f, kFieldW, kFieldH);
    ASSERT_EQ(battery.explosions.size(), 2u); // the second ended, the chain joined
    const SkyExplosion& chain = battery.explosions[1];
    EXPECT_EQ(chain.chains, 0);
    EXPECT_FLOAT_EQ(chain.age, 0.03f);
    EXPECT_GT(chain.radius, 0.f);
    EXPECT_FLOAT_EQ(chain.radius, chain.maxRadius * 0.03f / chain.duration);
}

TEST(SkyExplosion, ContainsIncludesTheRim) {
    SkyExplosion e = blast({100.f, 100.f}, 20.f, 0.5f, 0);
    // Half of maxRadius, so a test against the final size would give different answers. The point
    // at (120, 100) with r 9 is 20 px away, beyond 10 + 9, and must miss.
    e.radius = 10.f;
    struct Case {
        sf::Vector2f p;
        float r;
        bool hit;
    };
    // The margin r is added to the current radius. Offsets of 6 and 8 give a distance of exactly
    // 10, which puts a diagonal point on the rim too.
    const Case cases[] = {
        {{110.f, 100.f}, 0.f, true}, {{109.f, 100.f}, 0.f, true}, {{111.f, 100.f}, 0.f, false},
        {{100.f, 116.f}, 6.f, true}, {{100.f, 115.f}, 6.f, true}, {{100.f, 117.f}, 6.f, false},
        {{106.f, 108.f}, 0.f, true}, {{100.f, 100.f}, 0.f, true}, {{120.f, 100.f}, 9.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " r " << c.r);
        EXPECT_EQ(e.contains(c.p, c.r), c.hit);
    }
    // The radius is still 10, so the alive flag alone makes the centre miss.
    e.alive = false;
    EXPECT_FALSE(e.contains(e.pos, 0.f));
    EXPECT_FALSE(e.contains(e.pos, 50.f));
}

// Salvo after salvo at the frame-time cap: never more than six missiles in
// flight, never more blasts than twelve for each missile that burst in the
// last 1.2 s (the longest a missile's blasts can last), nothing but finite
// live entries.
TEST(MissileBattery, LongRunStaysBounded) {
    std::srand(77);
    MissileBattery battery;
    std::deque<int> recentBursts; // main blasts made per frame, last 24 frames
    long made = 0, bursts = 0;
    for (int frame = 0; frame < 20000; ++frame) {
        // Runs through levels 1 to 7, past the values where salvo size and pause stop changing.
        battery.level = 1 + (frame / 2000) % 7;
        // Launching is off for 700 of every 3500 frames, or 35 s, long enough for the field to
        // empty and fill again.
        battery.launching = (frame / 700) % 5 != 4;
        battery.update(kDt, kFieldW, kFieldH);
        ASSERT_LE(battery.liveMissileCount(), MissileBattery::kMaxAlive);
        ASSERT_EQ(static_cast<int>(battery.missiles.size()), battery.liveMissileCount());
        int newMain = 0;
        for (const SkyExplosion& e : battery.explosions) {
            ASSERT_TRUE(e.alive);
            ASSERT_TRUE(finite(e.pos) && std::isfinite(e.radius));
            ASSERT_LE(e.radius, e.maxRadius);
            // Exact comparison is sound here: the first step gives 0 + kDt, and later ages are
            // larger. So a blast is counted once, in the frame of its first step.
            if (e.age == kDt) {
                ++made;
                // The first step ends at 0.05 s, before chain rolls begin at 0.08 s, so chains
                // still has its starting value and 2 or more marks a main blast.
                if (e.chains >= 2)
                    ++newMain;
            }
        }
        bursts += newMain;
        recentBursts.push_back(newMain);
        if (recentBursts.size() > 24)
            recentBursts.pop_front();
        const int window = std::accumulate(recentBursts.begin(), recentBursts.end(), 0);
        // One missile gives 1 main and up to 3 small blasts, with up to 5 chains from the main and
        // 1 from each small one: 4 + 5 + 3 = 12. A main blast lasts up to 0.69 s and a chain set
        // off at its end up to 0.44 s, which fits in 24 frames. The bound also needs new blasts to
        // step in the frame they appear, or the window could be 0 with blasts present.
        ASSERT_LE(static_cast<int>(battery.explosions.size()), 12 * window);
        for (const SkyMissile& m : battery.missiles)
            ASSERT_TRUE(finite(m.pos) && m.alive);
    }
    // Guards against passing with an almost empty field, where the bounds would hold trivially.
    EXPECT_GT(bursts, 500);
    EXPECT_LE(made, 12 * bursts);
}

TEST(MissileBattery, DrawsTrailHeadAndBlast) {
    MissileBattery battery;
    // The half pixel puts the horizontal trail through the centres of pixel row 60. It runs from
    // start at x = 100 to pos at x = 160.
    SkyMissile m = cruising({100.f, 60.5f});
    m.pos = {160.f, 60.5f};
    battery.missiles.push_back(m);
    SkyExplosion e = blast({400.f, 200.f}, 30.f, 0.5f, 0);
    // Set by hand because no update runs before drawing; the age stays 0.
    e.radius = 20.f;
    battery.explosions.push_back(e);
    SkyExplosion gone = blast({500.f, 200.f}, 30.f, 0.5f, 0);
    gone.radius = 20.f;
    gone.alive = false;
    battery.explosions.push_back(gone);
    const sf::Image img = renderImage(640, 360, [&](sf::RenderTarget& t) { battery.draw(t); });

    EXPECT_EQ(img.getPixel(160, 60), sf::Color(255, 220, 140)); // head
    const sf::Color trail = img.getPixel(130, 60);              // halfway: between the two trail colours
    EXPECT_GT(trail.r, 120);
    EXPECT_LT(trail.r, 220);
    // The core over the body, both at full strength at age 0.
    const sf::Color core = img.getPixel(400, 200);
    // The body leaves 50 in red; the core then adds 200 and lets 55/255 of that 50 through, about
    // 11, which makes 211.
    EXPECT_NEAR(core.r, 211, 3); // 200/255 of the core over the 50/255 body
    EXPECT_NEAR(core.g, 207, 3);
    EXPECT_NEAR(core.b, 175, 3);
    // Between the core (8 px) and the rim: only the faint body fill.
    const sf::Color body = img.getPixel(414, 200);
    // This pixel is 14 px from the centre, outside the core and inside the 20 px radius.
    EXPECT_NEAR(body.r, 255 * 50 / 255, 3);
    EXPECT_NEAR(body.g, 180 * 50 / 255, 3);
    // The ring at 1.25 radius.
    EXPECT_GT(img.getPixel(425, 200).r, 60);
    // A dead blast draws nothing.
    EXPECT_EQ(img.getPixel(500, 200), sf::Color::Black);
}
