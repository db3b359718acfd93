/*
 * Checks how SideShooterMode builds and extends its corridor, and how the wall queries read it. A
 * second implementation of the generator, fed from the recorded rand() sequence, supplies the
 * expected segments and stars, so both the values and the order of draws must agree. The remaining
 * tests grow the corridor through appendCorridor() and ensureWorldAhead(), or lay a flat one by
 * hand and ask terrainHit(), circleTerrainHit() and groundYAtScreenX() about positions on and
 * beside the edges. Queries take screen positions; scrollX turns them into world positions, and a
 * segment covers 16 px.
 */
#include "minigames/SideShooterMode.h"

#include "SideShooterKit.h"
#include "support/RandTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The corridor: its two random walks, the stars, how far ahead it is kept,
// and the wall tests.

namespace {

// The segment rule and the stars, replayed from the raw rand() sequence.
struct Replay {
    std::vector<SideShooterMode::WallSeg> segments;
    std::vector<SideShooterMode::Star> stars;
    // How many draws the whole world took. It varies with the seed, because a star may need one
    // draw more than another.
    int draws = 0;
};

Replay replayWorld(unsigned seed) {
    // 2000 is ample: the 160 segments use 336 draws and the 90 stars at most six each, so no more
    // than 876 are read.
    const std::vector<int> seq = randSequence(seed, 2000);
    std::size_t k = 0;
    const auto u = [&] { return unitOf(seq[k++]); };
    Replay r;
    float c = 48.f;
    float f = 48.f;
    for (int i = 0; i < 160; ++i) {
        // A step lies between -6 and 6. Both steps are drawn before any jump, even when the jump
        // then throws their result away, since skipping them would shift everything after.
        c += 12.f * u() - 6.f;
        f += 12.f * u() - 6.f;
        if (i % 37 == 0) {
            c = 28.f + 62.f * u();
            f = 28.f + 62.f * u();
        }
        // Comes after the jump, so where both apply this one decides. Both walls then reach 70 to
        // 110 px inwards, leaving a gap of 140 to 220 px.
        if (i % 55 == 20) {
            c = 70.f + 40.f * u();
            f = 70.f + 40.f * u();
        }
        // The clamped value is carried into the next segment, so a walk at its limit does not
        // build up an excess to work off.
        c = std::max(24.f, std::min(130.f, c));
        f = std::max(24.f, std::min(130.f, f));
        // The first eight segments are stored flat at 36, but the walks run on underneath and keep
        // drawing; segment 8 continues from them, not from 36.
        r.segments.push_back({16.f * static_cast<float>(i), i < 8 ? 36.f : c, i < 8 ? 36.f : f});
    }
    for (int i = 0; i < 90; ++i) {
        SideShooterMode::Star s;
        s.x = 640.f * u();
        s.y = 360.f * u();
        // A star whose first draw is a multiple of 3 skips the second one, so it uses five draws
        // in all and the others six.
        if (seq[k++] % 3 == 0)
            s.parallax = 0.15f;
        else
            s.parallax = (seq[k++] & 1) == 0 ? 0.6f : 0.35f;
        s.size = 0.7f + 1.5f * u();
        s.twinklePhase = 6.28f * u();
        r.stars.push_back(s);
    }
    r.draws = static_cast<int>(k);
    return r;
}

} // namespace

TEST(SideShooterWorld, TheSegmentRuleAndTheStarsReplayFromASeed) {
    for (const unsigned seed : {1u, 77u, 2024u}) {
        SCOPED_TRACE(seed);
        const Replay want = replayWorld(seed);
        SideShooterMode m;
        std::srand(seed);
        m.generateWorld();
        ASSERT_EQ(m.segmentCount, 160);
        ASSERT_EQ(m.segments.size(), 160u);
        for (std::size_t i = 0; i < 160; ++i) {
            EXPECT_EQ(m.segments[i].x, want.segments[i].x) << i;
            EXPECT_FLOAT_EQ(m.segments[i].ceiling, want.segments[i].ceiling) << i;
            EXPECT_FLOAT_EQ(m.segments[i].floor, want.segments[i].floor) << i;
        }
        ASSERT_EQ(m.stars.size(), 90u);
        for (std::size_t i = 0; i < 90; ++i) {
            EXPECT_FLOAT_EQ(m.stars[i].x, want.stars[i].x) << i;
            EXPECT_FLOAT_EQ(m.stars[i].y, want.stars[i].y) << i;
            EXPECT_EQ(m.stars[i].parallax, want.stars[i].parallax) << i;
            EXPECT_FLOAT_EQ(m.stars[i].size, want.stars[i].size) << i;
            EXPECT_FLOAT_EQ(m.stars[i].twinklePhase, want.stars[i].twinklePhase) << i;
        }
        // The walks go on from the last segment's values.
        EXPECT_FLOAT_EQ(m.ceilingWalk, want.segments[159].ceiling);
        EXPECT_FLOAT_EQ(m.floorWalk, want.segments[159].floor);
        SideShooterMode again;
        // Comparing values cannot reveal a surplus draw at the very end; comparing the totals can.
        EXPECT_EQ(drawsUsed(seed, [&] { again.generateWorld(); }), want.draws);
    }
}

TEST(SideShooterWorld, DrawsPerSegmentAndTheirOverrides) {
    struct Case {
        int index;
        int draws;
    };
    // Two for the steps; two more at a jump (i % 37 == 0) or a narrow
    // stretch (i % 55 == 20); 185 is both.
    const Case cases[] = {{1, 2}, {36, 2}, {37, 4}, {74, 4}, {20, 4}, {75, 4}, {130, 4}, {185, 6}, {186, 2}};
    for (const Case& c : cases) {
        SideShooterMode m;
        // The rule depends on the index alone, so blank segments are enough to reach it. The
        // vector's size and segmentCount have to be set together.
        m.segments.resize(static_cast<std::size_t>(c.index));
        m.segmentCount = c.index;
        EXPECT_EQ(drawsUsed(9, [&] { m.appendCorridor(1); }), c.draws) << c.index;
        EXPECT_EQ(m.segmentCount, c.index + 1);
        EXPECT_EQ(m.segments.back().x, 16.f * static_cast<float>(c.index));
    }

    // At 185 the narrow stretch wins over the jump: 70 to 110 on both walls.
    const std::vector<int> seq = randSequence(9, 6);
    SideShooterMode m;
    m.segments.resize(185);
    m.segmentCount = 185;
    std::srand(9);
    m.appendCorridor(1);
    // At 185 the order is two steps (seq[0], seq[1]), two for the jump (seq[2], seq[3]), then
    // these two.
    EXPECT_FLOAT_EQ(m.segments.back().ceiling, 70.f + 40.f * unitOf(seq[4]));
    EXPECT_FLOAT_EQ(m.segments.back().floor, 70.f + 40.f * unitOf(seq[5]));

    // Nothing for no segments.
    EXPECT_EQ(drawsUsed(9, [&] { m.appendCorridor(0); }), 0);
    EXPECT_EQ(drawsUsed(9, [&] { m.appendCorridor(-3); }), 0);
    EXPECT_EQ(m.segmentCount, 186);
}

TEST(SideShooterWorld, TheWalksStayClampedOverALongCorridor) {
    std::srand(5);
    SideShooterMode m;
    m.generateWorld();
    // Appending to the 160 existing segments gives 5160; x must run on in steps of 16 without a
    // gap or repeat at the join.
    m.appendCorridor(5000);
    ASSERT_EQ(m.segmentCount, 5160);
    ASSERT_EQ(m.segments.size(), 5160u);
    for (int i = 0; i < m.segmentCount; ++i) {
        const SideShooterMode::WallSeg& s = m.segments[static_cast<std::size_t>(i)];
        ASSERT_EQ(s.x, 16.f * static_cast<float>(i));
        ASSERT_GE(s.ceiling, 24.f) << i;
        ASSERT_LE(s.ceiling, 130.f) << i;
        ASSERT_GE(s.floor, 24.f) << i;
        ASSERT_LE(s.floor, 130.f) << i;
        if (i < 8) {
            ASSERT_EQ(s.ceiling, 36.f);
            ASSERT_EQ(s.floor, 36.f);
        }
    }
}

TEST(SideShooterWorld, TheCorridorIsKeptAheadAndNeverShrinks) {
    SideShooterMode m;
    std::srand(3);
    m.generateWorld();
    struct Case {
        float worldX;
        int count; // ceil(worldX / 16) + 24, never fewer than before
    };
    // Order matters, since one mode goes through the cases in turn. 2560 / 16 + 24 = 184, and half
    // a pixel more starts another segment, 185. 1000 would need only 87, so the 185 stay.
    const Case cases[] = {{0.f, 160},    {2560.f, 184}, {2560.5f, 185},
                          {2576.f, 185}, {1000.f, 185}, {3200.f, 224}};
    for (const Case& c : cases) {
        m.ensureWorldAhead(c.worldX);
        EXPECT_EQ(m.segmentCount, c.count) << c.worldX;
        EXPECT_EQ(m.segments.size(), static_cast<std::size_t>(c.count));
    }

    // The first Play frame of a fresh run makes 184.
    SideShooterMode run;
    run.begin(3);
    run.phase = SidePhase::Play;
    run.update(1.f / 60.f, nullptr);
    // 184 is 160 + 24, so this frame asks for a world x above 2544 and at most 2560.
    EXPECT_EQ(run.segmentCount, 184);
}

TEST(SideShooterWorld, TerrainHitNeedsAnOverlapWithArea) {
    SideShooterMode m;
    flatCorridor(m, 40.f, 40.f, 20); // open from 40 to 320
    m.segments[7].ceiling = 100.f;   // world x 112 to 128 hangs down to 100
    struct Case {
        const char* name;
        float scroll;
        sf::FloatRect r;
        bool hit;
    };
    // Sharing an edge is no hit; an overlap of 0.01 px is. Segment 7 begins at world x 112: a box
    // from 102 to 112 misses it, and the box at 92 reaches it once a scroll of 20 moves it to 112.
    // At a scroll of 32 the box at -10 covers world x 22 to 30, in segment 1. Beyond either end of
    // the corridor there is no wall.
    const Case cases[] = {
        {"touching the ceiling", 0.f, {50.f, 40.f, 10.f, 10.f}, false},
        {"0.01 px into the ceiling", 0.f, {50.f, 39.99f, 10.f, 10.f}, true},
        {"touching the floor", 0.f, {50.f, 310.f, 10.f, 10.f}, false},
        {"0.01 px into the floor", 0.f, {50.f, 310.01f, 10.f, 10.f}, true},
        {"in the open", 0.f, {50.f, 150.f, 60.f, 60.f}, false},
        {"across into the deep segment", 0.f, {105.f, 60.f, 10.f, 10.f}, true},
        {"up to the deep segment's edge", 0.f, {102.f, 60.f, 10.f, 10.f}, false},
        {"the deep segment scrolled under it", 20.f, {92.f, 60.f, 10.f, 10.f}, true},
        {"at negative x, left of the corridor", 0.f, {-10.f, 20.f, 8.f, 10.f}, false},
        {"at negative x over segment 1", 32.f, {-10.f, 20.f, 8.f, 10.f}, true},
        {"past the end of the corridor", 0.f, {400.f, 0.f, 10.f, 10.f}, false},
    };
    for (const Case& c : cases) {
        m.scrollX = c.scroll;
        EXPECT_EQ(m.terrainHit(c.r), c.hit) << c.name;
    }

    // The square of a circle: exactly touching, then just over.
    m.scrollX = 0.f;
    // The circle is tested as a square of twice its radius: 45 - 5 = 40 only touches the ceiling.
    EXPECT_FALSE(m.circleTerrainHit({50.f, 45.f}, 5.f));
    EXPECT_TRUE(m.circleTerrainHit({50.f, 45.f}, 5.01f));
    EXPECT_FALSE(m.circleTerrainHit({50.f, 315.f}, 5.f));
    EXPECT_TRUE(m.circleTerrainHit({50.f, 315.f}, 5.01f));

    SideShooterMode empty;
    EXPECT_FALSE(empty.terrainHit({0.f, 0.f, 640.f, 360.f}));
}

TEST(SideShooterWorld, GroundEdgesAtAScreenX) {
    SideShooterMode none;
    EXPECT_EQ(none.groundYAtScreenX(100.f, true), 40.f);
    EXPECT_EQ(none.groundYAtScreenX(100.f, false), 320.f);

    SideShooterMode m;
    flatCorridor(m, 40.f, 40.f, 10);
    for (int i = 0; i < 10; ++i) {
        // A different height for each segment, so the returned y tells which one was read.
        m.segments[static_cast<std::size_t>(i)].ceiling = 30.f + static_cast<float>(i);
        m.segments[static_cast<std::size_t>(i)].floor = 50.f + static_cast<float>(i);
    }
    m.scrollX = 8.f;
    struct Case {
        float x;
        int segment;
    };
    // The segment is (x + 8) / 16 rounded down: 7.9 gives 15.9 and segment 0, 8 gives 16 and
    // segment 1, 100 gives 108 and segment 6, with edges at 36 and 304. Positions off either end
    // take the nearest segment, so -500 reads the first and 5000 the last.
    const Case cases[] = {{0.f, 0}, {7.9f, 0}, {8.f, 1}, {100.f, 6}, {-500.f, 0}, {151.f, 9}, {5000.f, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(m.groundYAtScreenX(c.x, true), 30.f + static_cast<float>(c.segment)) << c.x;
        EXPECT_EQ(m.groundYAtScreenX(c.x, false), 360.f - 50.f - static_cast<float>(c.segment)) << c.x;
    }
}
