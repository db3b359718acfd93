/*
 * Checks the rules for shots, mobs, pickups, traps and falling missiles by their effect on lives,
 * score and the object lists. A typical test starts from a flat world, puts objects straight into
 * the mode's lists and calls the one update step under test, so the other steps can't interfere.
 * Many are tables of cases with a fresh mode per row, placed just inside and just outside a limit.
 * The test of the missile timing instead runs whole frames through Pad and the mode's update.
 */
#include "minigames/PlatformerMode.h"

#include "PlatformerKit.h"
#include "support/RandTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

const float kFrame = 1.f / 60.f;
using Mob = PlatformerMode::Mob;
using Trap = PlatformerMode::Trap;
using RainMissile = PlatformerMode::RainMissile;

// A friendly shot of the runner's size with a second to live.
Bullet runnerShot(sf::Vector2f pos, sf::Vector2f vel, float radius = 2.f) {
    return friendlyShot(pos, vel, radius, 1.f);
}

// A mob whose body centre, 6 px above its feet, is at `body`.
Mob mobAt(sf::Vector2f body, float vx = 0.f) {
    return {0, {body.x, body.y + 6.f}, {vx, 0.f}, true};
}

// In these tests kind 1 is a spike row and kind 0 a mine. The position is the middle of the base:
// spikes 32 wide at x 400 cover 384 to 416.
Trap trapAt(int kind, sf::Vector2f pos, float width) {
    Trap t;
    t.kind = kind;
    t.pos = pos;
    t.width = width;
    return t;
}

// A shot mob stays in the list with alive cleared, so the size of the list is not the number of
// living mobs.
int aliveMobs(const PlatformerMode& m) {
    int n = 0;
    for (const Mob& mob : m.mobs)
        n += mob.alive;
    return n;
}

class PlatformerHazards : public PlatformerPadTest {};

} // namespace

TEST_F(PlatformerHazards, ShotsAgainstTiles) {
    struct Case {
        const char* what;
        bool bouncing, piercing;
        bool alive;
        float vx;
        int bouncesLeft;
    };
    const Case cases[] = {
        {"a plain shot dies in a tile", false, false, false, 240.f, 0},
        {"a bouncing shot turns back", true, false, true, -240.f, 2},
        {"a piercing shot flies on", false, true, true, 240.f, 0},
    };
    for (const Case& c : cases) {
        PlatformerMode m;
        startPlayOnFlatWorld(m);
        m.setTile(20, 10, Tile::Ground); // world 320..336 x 160..176
        // At 240 px/s one frame moves the shot 4 px, from 318 to 322, past the tile's left edge at
        // 320 and level with its middle.
        Bullet b = runnerShot({318.f, 168.f}, {240.f, 0.f});
        b.bouncing = c.bouncing;
        // One of the three bounces is used up by this hit, which leaves the 2 in the table.
        b.bouncesLeft = c.bouncing ? 3 : 0;
        b.piercing = c.piercing;
        m.bullets.push_back(b);
        m.updateBullets(kFrame);
        // updateBullets drops a dead shot in the same call, so the list is empty and there is no
        // entry left to inspect.
        if (!c.alive) {
            EXPECT_TRUE(m.bullets.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(m.bullets.size(), 1u) << c.what;
        // An exact comparison is possible because the bounce flips a sign and keeps the speed.
        EXPECT_EQ(m.bullets[0].vel.x, c.vx) << c.what;
        EXPECT_EQ(m.bullets[0].vel.y, 0.f) << c.what;
        EXPECT_EQ(m.bullets[0].bouncesLeft, c.bouncesLeft) << c.what;
    }
}

TEST_F(PlatformerHazards, ShotsHitMobsWithinRadiusPlusEight) {
    struct Case {
        sf::Vector2f offset; // mob body centre from the shot, radius 2: reach 10
        bool hit;
    };
    const Case cases[] = {
        {{6.f, 8.f}, true},    // exactly 10 px: touching counts
        {{-6.f, -8.f}, true},  // the other way
        {{6.f, 8.01f}, false}, // just beyond
        {{0.f, 9.99f}, true},
    };
    for (const Case& c : cases) {
        PlatformerMode m;
        startPlayOnFlatWorld(m);
        const sf::Vector2f at(400.f, 150.f);
        // The shot stands still, so the distance measured in the step is exactly the offset in the
        // table.
        m.bullets.push_back(runnerShot(at, {0.f, 0.f}));
        m.mobs.push_back(mobAt(at + c.offset));
        m.updateBullets(kFrame);
        // The mob is still in the list after the hit, just marked dead, so reading index 0 is
        // valid either way.
        EXPECT_EQ(!m.mobs[0].alive, c.hit) << c.offset.x << "," << c.offset.y;
        EXPECT_EQ(m.score, c.hit ? 40 : 0);
        EXPECT_EQ(m.bullets.empty(), c.hit) << "a plain shot ends in its first mob";
        EXPECT_EQ(m.particles.particles.size(), c.hit ? 54u : 0u) << "an alien pop";
    }
}

TEST_F(PlatformerHazards, APiercingShotTakesFourMobs) {
    PlatformerMode m;
    startPlayOnFlatWorld(m);
    const sf::Vector2f at(400.f, 150.f);
    Bullet b = runnerShot(at, {0.f, 0.f}, 2.4f);
    b.piercing = true;
    // Three pierces mean four hits: three are passed through and the fourth ends the shot. The six
    // mobs lie 0 to 5 px away, all within the reach of 10.4, so it is the pierce count that stops
    // it, at 4 x 40 = 160 points.
    b.piercesLeft = 3;
    m.bullets.push_back(b);
    for (int i = 0; i < 6; ++i)
        m.mobs.push_back(mobAt(at + sf::Vector2f(static_cast<float>(i), 0.f)));
    m.updateBullets(kFrame);
    EXPECT_EQ(aliveMobs(m), 2);
    EXPECT_EQ(m.score, 160);
    EXPECT_TRUE(m.bullets.empty()) << "spent after the fourth";
}

TEST_F(PlatformerHazards, HomingShotsSteerTowardTheNearestMob) {
    PlatformerMode m;
    startPlayOnFlatWorld(m);
    const sf::Vector2f at(400.f, 150.f);
    Bullet b = runnerShot(at, {240.f, 0.f});
    b.homing = true;
    m.bullets.push_back(b);
    // Two mobs the same distance away (up and down): the first one counts.
    m.mobs.push_back(mobAt(at + sf::Vector2f(0.f, -100.f)));
    // Equal distances show that a later mob replaces the target only if it is strictly nearer. The
    // third mob is straight ahead but three times as far, so it must not win.
    m.mobs.push_back(mobAt(at + sf::Vector2f(0.f, 100.f)));
    m.mobs.push_back(mobAt(at + sf::Vector2f(300.f, 0.f)));
    m.updateBullets(kFrame);
    ASSERT_EQ(m.bullets.size(), 1u);
    const sf::Vector2f v = m.bullets[0].vel;
    // 0.18 of the way to (0, -1) and 0.82 along (1, 0), at the old speed.
    const float len = std::sqrt(0.82f * 0.82f + 0.18f * 0.18f);
    // The blend has length 0.84 and is scaled back to the old speed, giving about (234.4, -51.5).
    // Without that scaling the shot would slow down as it turns.
    EXPECT_NEAR(v.x, 240.f * 0.82f / len, 1e-3f);
    EXPECT_NEAR(v.y, -240.f * 0.18f / len, 1e-3f);

    // Without a mob it flies straight on.
    PlatformerMode lone;
    startPlayOnFlatWorld(lone);
    // The list received a copy earlier, so b still has its starting velocity.
    lone.bullets.push_back(b);
    lone.updateBullets(kFrame);
    EXPECT_EQ(lone.bullets[0].vel, sf::Vector2f(240.f, 0.f));
}

TEST_F(PlatformerHazards, MobsTurnAtWallsAndEdgesAndNeverWalkOff) {
    // A platform over columns 10 to 17 with a wall at its right end.
    PlatformerMode m;
    // The runner stands far to the left, so contact can't cost a life and disturb the run.
    startPlayOnFlatWorld(m, 60.f);
    paint(m, 10, 14, {"========"});
    // Two one-character rows make a wall two tiles high, over x 272 to 288. The mobs can therefore
    // walk between 160 and 272.
    paint(m, 17, 12, {"#", "#"});
    m.mobs.push_back({0, {200.f, 224.f}, {60.f, 0.f}, true});
    m.mobs.push_back({0, {200.f, 224.f}, {-60.f, 0.f}, true});
    float minX = 1e9f, maxX = -1e9f;
    int turns = 0;
    float lastVx = 60.f;
    // Twenty seconds at 60 px/s is about 1200 px, some twelve crossings of the 99 px between the
    // turning points, so four turns is a loose minimum.
    for (int f = 0; f < 1200; ++f) {
        m.updateMobs(kFrame);
        ASSERT_EQ(m.mobs.size(), 2u);
        // The feet stay at the platform's top, so the mob neither drops nor climbs when it turns.
        EXPECT_EQ(m.mobs[0].pos.y, 224.f) << f;
        minX = std::min(minX, m.mobs[0].pos.x);
        maxX = std::max(maxX, m.mobs[0].pos.x);
        // Counts a turn each time the sign of the horizontal speed changes.
        turns += (m.mobs[0].vel.x > 0.f) != (lastVx > 0.f);
        lastVx = m.mobs[0].vel.x;
    }
    EXPECT_GE(turns, 4) << "back and forth";
    // The platform starts at x 160, and 6 px of probe gives 166. The 1 px of slack is one frame's
    // step.
    EXPECT_GE(minX, 166.f - 1.f) << "turns where its edge probe, 6 px ahead, leaves the platform";
    EXPECT_LT(maxX, 272.f - 7.f + 1.f) << "turns at the wall";
    EXPECT_EQ(m.lives, 3) << "far from the runner";
}

TEST_F(PlatformerHazards, AMobInAPitFallsAndIsRemovedBelowTheWorld) {
    PlatformerMode m;
    startPlayOnFlatWorld(m);
    for (int x = 30; x <= 34; ++x)
        setColumn(m, x, 19, 21, Tile::Empty);
    // The pit spans x 480 to 560 and the mob hangs over its middle with no sideways speed, so it
    // can't reach an edge.
    m.mobs.push_back({0, {520.f, 200.f}, {0.f, 0.f}, true});
    int frames = 0;
    // The frame limit ends the loop if the mob is never removed, so a failure is reported instead
    // of hanging the run.
    while (!m.mobs.empty() && frames < 600) {
        const float y = m.mobs[0].pos.y;
        m.updateMobs(kFrame);
        ++frames;
        // The update may just have removed the mob, so its position is read only if it is still
        // there.
        if (!m.mobs.empty()) {
            EXPECT_GT(m.mobs[0].pos.y, y) << "keeps falling";
        }
    }
    EXPECT_TRUE(m.mobs.empty());
    EXPECT_LT(frames, 600);
}

TEST_F(PlatformerHazards, MobContactWithinTwelvePixels) {
    struct Case {
        float dx;
        bool invulnerable;
        int lives;
    };
    const Case cases[] = {{11.95f, false, 2}, {12.05f, false, 3}, {0.f, false, 2}, {0.f, true, 3}};
    for (const Case& c : cases) {
        PlatformerMode m;
        startPlayOnFlatWorld(m, 300.f);
        m.invulnerable = c.invulnerable;
        m.invulnerableTimer = c.invulnerable ? 1.f : 0.f;
        const sf::Vector2f hit = m.playerHitPoint();
        // A mob on the ground has its body centre 3 px below the runner's hit
        // point; x makes up the rest of the distance.
        const float dx = c.dx > 3.f ? std::sqrt(c.dx * c.dx - 9.f) : 0.f;
        // For 11.95 the sideways part is the root of 142.8 - 9, about 11.57. A distance under 3
        // can't be reached by a mob on the ground, so the rows with 0 put it right below the hit
        // point, 3 px away.
        m.mobs.push_back({0, {hit.x + dx, 304.f}, {0.f, 0.f}, true});
        m.updateMobs(kFrame);
        EXPECT_EQ(m.lives, c.lives) << c.dx;
    }
}

TEST_F(PlatformerHazards, PickupsWithinFourteenPixels) {
    struct Case {
        PowerType type;
        float distance;
        bool taken;
        int lives, score;
    };
    // The limit itself doesn't count: 13.9 px takes the pickup and 14 doesn't. An extra life
    // scores 100, the rapid power 50.
    const Case cases[] = {
        {PowerType::ExtraLife, 13.9f, true, 4, 100},
        {PowerType::Rapid, 13.9f, true, 3, 50},
        {PowerType::Rapid, 14.f, false, 3, 0},
    };
    for (const Case& c : cases) {
        PlatformerMode m;
        startPlayOnFlatWorld(m);
        const sf::Vector2f hit = m.playerHitPoint();
        // Placed level with the hit point, so the distance is purely horizontal.
        m.spawnPickup(hit.x + c.distance, hit.y, c.type);
        m.updatePickups(0.1f);
        EXPECT_EQ(m.pickups.empty(), c.taken);
        EXPECT_EQ(m.lives, c.lives);
        EXPECT_EQ(m.score, c.score);
        if (!c.taken) {
            // A pickup left lying keeps turning; after this 0.1 s step its spin reads 0.5.
            EXPECT_FLOAT_EQ(m.pickups[0].spin, 0.5f);
        }
        // The rapid timer may run only if that very pickup was taken, so an extra life must leave
        // it at zero.
        EXPECT_EQ(m.arsenal.rapidTime > 0.f, c.taken && c.type == PowerType::Rapid);
    }
}

TEST_F(PlatformerHazards, SpikeRowsStayAndTakeALifeOnOverlap) {
    struct Case {
        const char* what;
        float runnerX;
        bool ducking;
        bool invulnerable;
        int lives;
    };
    // Spikes over x 384..416, y 294..304; the body is 10 wide.
    const Case cases[] = {
        {"standing over them", 400.f, false, false, 2},
        {"ducking over them", 400.f, true, false, 2},
        {"touching their left edge", 379.f, false, false, 3},
        {"0.5 px into them", 379.5f, false, false, 2},
        {"invulnerable", 400.f, false, true, 3},
    };
    // The body reaches 5 px to each side. At x 379 its right edge is at 384, just touching the
    // spikes, which is harmless; at 379.5 it is 0.5 px inside and costs a life.
    for (const Case& c : cases) {
        PlatformerMode m;
        startPlayOnFlatWorld(m, c.runnerX);
        m.ducking = c.ducking;
        m.invulnerable = c.invulnerable;
        m.traps.push_back(trapAt(1, {400.f, 304.f}, 32.f));
        m.updateTraps(kFrame, nullptr);
        EXPECT_EQ(m.lives, c.lives) << c.what;
        // Spikes are not used up by a hit, unlike a mine that is stepped on, and their timer
        // advances whether or not somebody was hurt.
        ASSERT_EQ(m.traps.size(), 1u) << "spikes stay, " << c.what;
        EXPECT_FLOAT_EQ(m.traps[0].timer, kFrame);
    }
}

TEST_F(PlatformerHazards, MinesShotOrSteppedOn) {
    // Shot: 25 points, mine and shot gone, no harm to a runner standing on it.
    {
        PlatformerMode m;
        startPlayOnFlatWorld(m, 400.f);
        m.traps.push_back(trapAt(0, {400.f, 304.f}, 16.f));
        // The shot's box is 390 to 394 and the mine's starts at 393, so they overlap by 1 px.
        m.bullets.push_back(runnerShot({392.f, 296.f}, {0.f, 0.f}));
        m.updateTraps(kFrame, nullptr);
        EXPECT_TRUE(m.traps.empty());
        // updateTraps only marks the shot as dead and leaves it in the list, so index 0 can still
        // be read here.
        EXPECT_FALSE(m.bullets[0].alive);
        EXPECT_EQ(m.score, 25);
        // The runner overlaps the mine in the same step, so the shot has to be dealt with before
        // the footstep for this life to be kept.
        EXPECT_EQ(m.lives, 3);
    }
    // A shot that only touches the mine's box does not set it off; the
    // runner standing on it does.
    {
        PlatformerMode m;
        startPlayOnFlatWorld(m, 400.f);
        m.traps.push_back(trapAt(0, {400.f, 304.f}, 16.f));
        m.bullets.push_back(runnerShot({391.f, 296.f}, {0.f, 0.f})); // box 389..393, mine 393..407
        m.updateTraps(kFrame, nullptr);
        EXPECT_TRUE(m.traps.empty());
        EXPECT_TRUE(m.bullets[0].alive);
        EXPECT_EQ(m.score, 0);
        EXPECT_EQ(m.lives, 2);
    }
    // Stepped on while invulnerable: it stays.
    {
        PlatformerMode m;
        startPlayOnFlatWorld(m, 400.f);
        m.invulnerable = true;
        m.invulnerableTimer = 1.f;
        m.traps.push_back(trapAt(0, {400.f, 304.f}, 16.f));
        m.updateTraps(kFrame, nullptr);
        // An invulnerable runner doesn't set the mine off, so it is still there when the
        // protection ends.
        EXPECT_EQ(m.traps.size(), 1u);
        EXPECT_EQ(m.lives, 3);
    }
}

TEST_F(PlatformerHazards, NoMissileBeforeTwentyFiveSecondsAndNeverMoreThanFive) {
    PlatformerMode m;
    startPlayOnFlatWorld(m, 300.f);
    m.invulnerable = true;
    // Far longer than the run, so no blast can cost a life and cut the test short.
    m.invulnerableTimer = 1.0e6f;
    std::srand(8);
    // Stops one frame short of 25 s, because the summed frame times are rounded and the last frame
    // could land on either side.
    while (m.playTime < 25.f - kFrame) {
        frame(m);
        ASSERT_TRUE(m.missiles.empty()) << m.playTime;
    }
    std::size_t most = 0;
    bool blasted = false;
    for (int f = 0; f < 60 * 40; ++f) {
        frame(m);
        most = std::max(most, m.missiles.size());
        for (const RainMissile& r : m.missiles)
            blasted = blasted || r.exploded;
    }
    // At least three at once shows that missiles really pile up; with fewer, the upper limit would
    // hardly be tested.
    EXPECT_GE(most, 3u);
    EXPECT_LE(most, 5u);
    EXPECT_TRUE(blasted);
    EXPECT_EQ(m.lives, 3) << "invulnerable throughout";

    // Five in the air: the timer stays run down, and the next one comes in
    // the frame after one is gone.
    PlatformerMode full;
    startPlayOnFlatWorld(full, 300.f);
    full.playTime = 30.f;
    full.missileTimer = 0.f;
    for (int i = 0; i < 5; ++i) {
        RainMissile r;
        r.pos = {100.f * static_cast<float>(i), -200.f};
        r.target = {r.pos.x, 300.f};
        // At 1 px/s with 500 px to go, none of them gets near its target during these few updates.
        r.speed = 1.f;
        full.missiles.push_back(r);
    }
    full.updateMissiles(kFrame, nullptr);
    EXPECT_EQ(full.missiles.size(), 5u);
    // While the sky is full no new delay is drawn, so the timer stays at or below zero and a
    // missile remains due.
    EXPECT_LE(full.missileTimer, 0.f);
    full.missiles.back().alive = false;
    // Two updates: the first drops the dead missile, the second finds a free place and fills it.
    full.updateMissiles(kFrame, nullptr);
    full.updateMissiles(kFrame, nullptr);
    EXPECT_EQ(full.missiles.size(), 5u);
    // The count of five alone could also mean that the dead one was never removed. A fresh delay
    // proves that a new missile was launched.
    EXPECT_GT(full.missileTimer, 0.f);
}

TEST_F(PlatformerHazards, AMissileDropsOntoTheFirstSolidTileUnderItsTarget) {
    // Three draws place it, one its speed, one the next timer.
    PlatformerMode m;
    startPlayOnFlatWorld(m, 300.f);
    m.playTime = 25.f;
    m.missileTimer = 0.f;
    m.cameraX = 100.f;
    // Made from the same seed as the step below, so seq holds the numbers the step will draw, in
    // order.
    const std::vector<int> seq = randSequence(3, 5);
    EXPECT_EQ(drawsUsed(3, [&] { m.updateMissiles(kFrame, nullptr); }), 5);
    ASSERT_EQ(m.missiles.size(), 1u);
    const RainMissile& r = m.missiles[0];
    // The first draw picks a screen x from 20 to 620, shifted by the camera at 100; the second
    // moves the target up to 40 px to either side of it.
    const float sx = 100.f + 20.f + unitOf(seq[0]) * 600.f;
    const float tx = sx - 40.f + unitOf(seq[1]) * 80.f;
    EXPECT_FLOAT_EQ(r.target.x, tx);
    EXPECT_FLOAT_EQ(r.target.y, 304.f) << "the ground row is the first solid one";
    // Uses the fourth draw. The third, for the target height, is drawn even when solid ground
    // makes it unneeded, so dropping it there would shift the draws after it.
    EXPECT_FLOAT_EQ(r.speed, 90.f + unitOf(seq[3]) * 60.f);
    EXPECT_FLOAT_EQ(m.missileTimer, 0.7f + unitOf(seq[4]) * 0.7f);
    EXPECT_LT(r.pos.y, 0.f) << "it starts above the field";

    // Over a pit the target height is drawn: 162 to 336.
    PlatformerMode pit;
    // Without ground no column has a solid tile, so the search for one fails and the drawn height
    // is used.
    makeWorld(pit, 120, false);
    pit.phase = PlatformerMode::Phase::Play;
    pit.playTime = 25.f;
    pit.missileTimer = 0.f;
    // The same seed again, so seq still applies and its third number gives the height.
    std::srand(3);
    pit.updateMissiles(kFrame, nullptr);
    ASSERT_EQ(pit.missiles.size(), 1u);
    EXPECT_FLOAT_EQ(pit.missiles[0].target.y, 162.f + unitOf(seq[2]) * 174.f);
}

TEST_F(PlatformerHazards, ABlastCostsOneLifeAndTwentyPerMob) {
    PlatformerMode m;
    startPlayOnFlatWorld(m, 300.f);
    m.playTime = 30.f;
    // Keeps a new missile from falling during the test, so just the one placed below can do harm.
    m.missileTimer = 100.f;
    const sf::Vector2f hit = m.playerHitPoint();
    RainMissile r;
    r.pos = {hit.x, hit.y - 2.f};
    // The missile starts at its target, so it blasts without flying first.
    r.target = r.pos;
    r.speed = 100.f;
    m.missiles.push_back(r);
    // The mobs are 10 px from the runner, close enough for contact, but updateMobs is never
    // called, so a lost life can come only from the blast. The third mob, 60 px off, is beyond its
    // largest reach of 34.
    m.mobs.push_back(mobAt({hit.x + 10.f, hit.y}));
    m.mobs.push_back(mobAt({hit.x - 10.f, hit.y}));
    m.mobs.push_back(mobAt({hit.x + 60.f, hit.y}));
    int lost = 0;
    for (int f = 0; f < 40; ++f) {
        const int before = m.lives;
        m.updateMissiles(kFrame, nullptr);
        // Losses are summed over 40 frames, about 0.67 s, which outlasts the whole blast. A blast
        // that struck again in a later frame would show up here.
        lost += before - m.lives;
    }
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(m.missiles.empty()) << "gone after 0.45 s";
    EXPECT_EQ(m.score, 40) << "two mobs in the blast";
    EXPECT_EQ(aliveMobs(m), 1);
}

// The hit measures exactly at their edges: a mob's contact needs less than
// 12 px, a blast reaches less than its radius + 6 (runner and mobs alike),
// and a missile blasts once it is less than 4 px from its target.
TEST_F(PlatformerHazards, HitMeasuresAtTheirEdges) {
    struct Case {
        float distance;
        bool hits;
    };
    for (const Case& c : {Case{12.f, false}, Case{11.99f, true}}) {
        PlatformerMode m;
        startPlayOnFlatWorld(m, 300.f);
        m.playerPos.y = 307.f; // hit point level with a standing mob's body centre, 298
        m.mobs.push_back({0, {300.f + c.distance, 304.f}, {0.f, 0.f}, true});
        // A step of zero time moves nothing, so the distance tested is exactly the one set up.
        m.updateMobs(0.f);
        EXPECT_EQ(m.lives, c.hits ? 2 : 3) << "contact at " << c.distance;
    }
    // One rain frame with this missile (and these mobs) and no new missile
    // due, the runner standing at x 300 (its hit point at (300, 295)).
    const auto rainFrame = [](PlatformerMode& m, const RainMissile& r, const std::vector<Mob>& mobs) {
        startPlayOnFlatWorld(m, 300.f);
        m.playTime = 30.f;
        m.missileTimer = 100.f;
        m.missiles.push_back(r);
        // Set after startPlayOnFlatWorld, which clears the mob list.
        m.mobs = mobs;
        m.updateMissiles(kFrame, nullptr);
    };
    for (const Case& c : {Case{34.f, false}, Case{33.99f, true}}) {
        RainMissile r;
        // The blast is this far to the right of the runner's hit point, and the mob the same
        // distance beyond the blast, so one row measures both.
        r.pos = {300.f + c.distance, 295.f};
        // Already exploded, so it doesn't fly. One frame takes its time from 0.4 to about 0.417 s,
        // still under 0.45, so it is in the list for the checks.
        r.exploded = true;
        r.explodeTime = 0.4f; // grown to its full 28 px
        PlatformerMode m;
        rainFrame(m, r, {mobAt({r.pos.x + c.distance, r.pos.y})});
        // The limit of 34 is this radius plus 6. With another radius the two distances would test
        // nothing, so the case stops here.
        ASSERT_FLOAT_EQ(m.missiles.at(0).radius, 28.f);
        EXPECT_EQ(m.lives, c.hits ? 2 : 3) << "blast at " << c.distance;
        EXPECT_EQ(aliveMobs(m), c.hits ? 0 : 1) << "blast at " << c.distance;
        EXPECT_EQ(m.score, c.hits ? 20 : 0) << "blast at " << c.distance;
    }
    for (const Case& c : {Case{4.f, false}, Case{3.99f, true}}) {
        RainMissile r;
        r.pos = {100.f, 200.f};
        r.target = {100.f, 200.f + c.distance};
        r.speed = 60.f;
        PlatformerMode m;
        rainFrame(m, r, {});
        EXPECT_EQ(m.missiles.at(0).exploded, c.hits) << "target at " << c.distance;
        // At 60 px/s one frame is 1 px. At 4 px from the target it flies on to 201; at 3.99 it
        // blasts where it is and stays at 200.
        EXPECT_FLOAT_EQ(m.missiles.at(0).pos.y, c.hits ? 200.f : 201.f) << "target at " << c.distance;
    }
}
