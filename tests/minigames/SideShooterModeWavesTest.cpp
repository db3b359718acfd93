/*
 * Spawns waves into a SideShooterMode and calls updateEnemies() directly, then reads the public
 * enemy, bullet, particle and life data to see what happened. Formation tests compare a spawned
 * wave with the tables below, while the behaviour tests place single enemies by hand so that one
 * rule at a time decides the result. Random outcomes are pinned by seeding rand() just before the
 * call under test and comparing with the same sequence taken in advance, so the number and order
 * of draws is part of what is checked. Many steps use a dt of 0: due shots, crashes and touches
 * are still handled, but nothing moves.
 */
#include "minigames/SideShooterMode.h"

#include "SideShooterKit.h"
#include "support/RandTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// Side Shooter's enemies: the sixteen formations, and how each kind moves,
// shoots, crashes and touches the ship.

namespace {

using Enemy = SideShooterMode::Enemy;

// A sine of this argument is 1, so a swaying enemy with this phase offset at age 0 moves at its
// full vertical speed.
const float kHalfPi = 1.5707963f;

// A group of `count` enemies in spawn order whose kinds, hit points and
// velocities cycle through the given lists (three for the triples).
struct Group {
    int count;
    // The three lists run in parallel and must have the same length: entry c of each describes the
    // same enemy.
    std::vector<SideKind> kinds;
    std::vector<float> hp;
    std::vector<sf::Vector2f> vel;
};

struct Formation {
    int wave; // as shown, 1 to 16
    // In spawn order, because the test walks the enemies with one running index across the groups.
    std::vector<Group> groups;
};

const SideKind W = SideKind::Weaver, D = SideKind::Dart, C = SideKind::Chaser, T = SideKind::Turret,
               B = SideKind::Brute, J = SideKind::Jelly, S = SideKind::Swimmer, Be = SideKind::Beetle,
               Sp = SideKind::Spiker;

// Each group reads count, kinds, hit points, velocities. In wave 8 the first group of 18 repeats a
// cycle of three, so its enemies 0, 3, 6 and so on are jellies with 1.5 hit points, and the four
// brutes follow at indices 18 to 21.
const Formation kFormations[] = {
    {1, {{7, {D}, {1.f}, {{-81.f, 0.f}}}, {4, {J}, {1.5f}, {{-53.f, 0.f}}}}},
    {2, {{18, {W}, {1.f}, {{-80.f, 0.f}}}, {3, {Sp}, {2.f}, {{-55.f, 0.f}}}}},
    {3, {{6, {C}, {1.5f}, {{-45.f, 50.f}}}, {5, {S}, {2.f}, {{-66.f, 0.f}}}}},
    {4, {{7, {T}, {2.8f}, {{0.f, 0.f}}}, {7, {Be}, {2.5f}, {{-70.f, 0.f}}}, {4, {W}, {1.f}, {{-90.f, 0.f}}}}},
    {5,
     {{4, {B}, {4.5f}, {{-65.f, 0.f}}}, {7, {J}, {1.5f}, {{-45.f, 0.f}}}, {4, {Sp}, {2.f}, {{-50.f, 0.f}}}}},
    {6, {{9, {S}, {2.f}, {{-58.f, 0.f}}}, {8, {C}, {1.5f}, {{-50.f, 30.f}}}}},
    {7, {{10, {Be}, {3.2f}, {{-79.f, 0.f}}}, {5, {D}, {1.f}, {{-100.f, 0.f}}}}},
    {8,
     {{18, {J, S, Sp}, {1.5f, 2.f, 2.f}, {{-48.f, 0.f}, {-55.f, 0.f}, {-52.f, 0.f}}},
      {4, {B}, {5.6f}, {{-40.f, 0.f}}}}},
    {9,
     {{15, {D}, {1.f}, {{-129.f, 0.f}}},
      {8, {J}, {1.5f}, {{-77.f, 0.f}}},
      {3, {B}, {10.15f}, {{-30.f, 0.f}}}}},
    {10, {{34, {W}, {1.f}, {{-120.f, 0.f}}}, {6, {Sp}, {2.f}, {{-55.f, 0.f}}}}},
    {11, {{10, {C}, {1.5f}, {{-45.f, 50.f}}}, {7, {S}, {2.f}, {{-82.f, 0.f}}}}},
    {12,
     {{11, {T}, {4.4f}, {{0.f, 0.f}}}, {11, {Be}, {2.5f}, {{-70.f, 0.f}}}, {4, {W}, {1.f}, {{-90.f, 0.f}}}}},
    {13,
     {{7, {B}, {6.9f}, {{-81.f, 0.f}}}, {11, {J}, {1.5f}, {{-45.f, 0.f}}}, {4, {Sp}, {2.f}, {{-50.f, 0.f}}}}},
    {14, {{13, {S}, {2.f}, {{-58.f, 0.f}}}, {12, {C}, {1.5f}, {{-50.f, 30.f}}}}},
    {15, {{14, {Be}, {4.f}, {{-95.f, 0.f}}}, {5, {D}, {1.f}, {{-100.f, 0.f}}}}},
    {16,
     {{27, {J, S, Sp}, {1.5f, 2.f, 2.f}, {{-48.f, 0.f}, {-55.f, 0.f}, {-52.f, 0.f}}},
      {6, {B}, {7.2f}, {{-40.f, 0.f}}},
      {5, {B}, {12.6f}, {{-30.f, 0.f}}}}},
};

// Where single enemies of a wave start (the chasers of waves 3 and 11 draw
// their height and are left out).
struct Spot {
    int wave;
    // Counts through the whole wave, not within a group: in wave 1 the seven darts are 0 to 6, so
    // 7 is the first jelly.
    int index;
    sf::Vector2f pos;
};

// Mostly the first and last enemy of a group, plus neighbours where the height alternates.
// Reordering the groups of a wave moves these indices too.
const Spot kSpots[] = {
    {1, 0, {676.f, 70.f}},      {1, 6, {832.f, 118.f}},     {1, 7, {726.f, 162.f}},
    {1, 10, {828.f, 162.f}},    {2, 0, {676.f, 115.2f}},    {2, 1, {692.f, 244.8f}},
    {2, 17, {852.f, 244.8f}},   {2, 18, {716.f, 180.f}},    {2, 20, {816.f, 180.f}},
    {3, 6, {716.f, 100.f}},     {3, 7, {760.f, 180.f}},     {3, 10, {892.f, 100.f}},
    {4, 7, {676.f, 90.f}},      {4, 13, {892.f, 90.f}},     {4, 14, {756.f, 180.f}},
    {4, 17, {840.f, 180.f}},    {5, 0, {676.f, 90.f}},      {5, 3, {820.f, 225.f}},
    {5, 4, {696.f, 70.f}},      {5, 10, {864.f, 170.f}},    {5, 11, {776.f, 120.f}},
    {5, 14, {896.f, 210.f}},    {6, 0, {676.f, 80.f}},      {6, 8, {932.f, 86.99f}},
    {6, 9, {716.f, 55.f}},      {6, 16, {926.f, 90.f}},     {7, 0, {676.f, 70.f}},
    {7, 9, {946.f, 250.f}},     {7, 10, {766.f, 100.f}},    {7, 14, {870.f, 240.f}},
    {8, 0, {676.f, 70.f}},      {8, 1, {696.f, 270.f}},     {8, 2, {736.f, 180.f}},
    {8, 15, {856.f, 270.f}},    {8, 16, {896.f, 145.f}},    {8, 17, {946.f, 180.f}},
    {8, 18, {816.f, 110.f}},    {8, 21, {981.f, 260.f}},    {9, 23, {756.f, 70.f}},
    {9, 25, {840.f, 180.f}},    {10, 33, {1012.f, 244.8f}}, {13, 6, {964.f, 305.f}},
    {14, 12, {1060.f, 69.54f}}, {14, 24, {1046.f, 130.f}},  {16, 24, {964.f, 305.f}},
    {16, 25, {1016.f, 70.f}},   {16, 26, {1072.f, 180.f}},  {16, 32, {1091.f, 305.f}},
    {16, 33, {756.f, 70.f}},    {16, 37, {924.f, 290.f}},
};

class SideShooterWaves : public SideShooterPadTest {};

} // namespace

TEST_F(SideShooterWaves, EveryWaveBringsItsFormation) {
    for (const Formation& f : kFormations) {
        SCOPED_TRACE("wave " + std::to_string(f.wave));
        std::srand(static_cast<unsigned>(f.wave));
        auto m = playingRun();
        m->enemies.push_back(enemyAt(SideKind::Dart, {1.f, 1.f})); // of the wave before
        // spawnWave() counts from 0 while the tables use the shown number, so shown wave 1 is
        // spawnWave(0).
        m->spawnWave(f.wave - 1);
        EXPECT_TRUE(m->waveActive);
        std::size_t k = 0;
        for (const Group& group : f.groups) {
            for (int i = 0; i < group.count; ++i, ++k) {
                ASSERT_LT(k, m->enemies.size());
                const Enemy& e = m->enemies[k];
                // With one kind in the list this is always 0; with three, enemy 4 takes entry 1.
                const std::size_t c = static_cast<std::size_t>(i) % group.kinds.size();
                EXPECT_EQ(e.kind, group.kinds[c]) << k;
                EXPECT_FLOAT_EQ(e.hp, group.hp[c]) << k;
                EXPECT_EQ(e.vel, group.vel[c]) << k;
                EXPECT_EQ(e.age, 0.f);
                EXPECT_TRUE(e.alive && e.spawned);
                // Only turrets may carry the flag, and they alternate within their group starting
                // on the ceiling: 0 up, 1 down, 2 up.
                EXPECT_EQ(e.ceilingMounted, e.kind == SideKind::Turret && (i & 1) == 0) << k;
                EXPECT_GE(e.phaseOffset, 0.f);
                EXPECT_LT(e.phaseOffset, 6.28f);
                EXPECT_GE(e.fireTimer, 0.4f);
                EXPECT_LT(e.fireTimer, 1.4f);
                EXPECT_GE(e.palette, 0);
                EXPECT_LE(e.palette, 3);
                // Right of the field: the formation flies in.
                EXPECT_GE(e.pos.x, 676.f);
            }
        }
        // The dart left from the wave before must be gone. If it stayed in front, the kinds above
        // would be shifted by one, and if it stayed at the back, this count would be one too high.
        EXPECT_EQ(m->enemies.size(), k);
        EXPECT_EQ(m->enemiesSpawned, static_cast<int>(k));
    }

    for (const Spot& s : kSpots) {
        // A new run and the same seed for each spot, so no wave depends on the one checked before
        // it.
        std::srand(1);
        auto m = playingRun();
        m->spawnWave(s.wave - 1);
        const Enemy& e = m->enemies[static_cast<std::size_t>(s.index)];
        // The tolerance fits table values given to two decimals, such as 86.99.
        EXPECT_NEAR(e.pos.x, s.pos.x, 0.01f) << "wave " << s.wave << " #" << s.index;
        EXPECT_NEAR(e.pos.y, s.pos.y, 0.01f) << "wave " << s.wave << " #" << s.index;
    }
}

TEST_F(SideShooterWaves, EachEnemyDrawsAfterItsPosition) {
    // A dart: phase offset, fire timer, palette.
    std::vector<int> seq = randSequence(6, 8);
    auto m = playingRun();
    // Seeded after playingRun(), so that anything drawn while the run is set up cannot shift the
    // sequence.
    std::srand(6);
    m->spawnWave(0);
    EXPECT_FLOAT_EQ(m->enemies[0].phaseOffset, 6.28f * unitOf(seq[0]));
    EXPECT_FLOAT_EQ(m->enemies[0].fireTimer, 0.4f + unitOf(seq[1]));
    EXPECT_EQ(m->enemies[0].palette, seq[2] % 4);
    // A dart uses three draws, seq[0] to seq[2], so the second one starts at seq[3]. An extra draw
    // anywhere in the first would show up here.
    EXPECT_FLOAT_EQ(m->enemies[1].phaseOffset, 6.28f * unitOf(seq[3]));

    // A chaser of wave 3 draws its height first.
    std::srand(6);
    m->spawnWave(2);
    // The height lies between 60 and 120. This draw comes before the usual three, which moves the
    // phase offset to seq[1] and the next chaser's height to seq[4].
    EXPECT_FLOAT_EQ(m->enemies[0].pos.y, 60.f + 60.f * unitOf(seq[0]));
    EXPECT_FLOAT_EQ(m->enemies[0].phaseOffset, 6.28f * unitOf(seq[1]));
    EXPECT_FLOAT_EQ(m->enemies[0].fireTimer, 0.4f + unitOf(seq[2]));
    EXPECT_EQ(m->enemies[0].palette, seq[3] % 4);
    EXPECT_FLOAT_EQ(m->enemies[1].pos.y, 60.f + 60.f * unitOf(seq[4]));
    // Six chasers at four draws and five swimmers at three make 39. The total also catches a draw
    // whose value is never used.
    EXPECT_EQ(drawsUsed(6, [&] { m->spawnWave(2); }), 6 * 4 + 5 * 3);
}

TEST_F(SideShooterWaves, TurretsSitOnTheWallUnderThemFarRightOfTheField) {
    // Indices 3 and 11 are the shown waves 4 and 12, the two that open with turrets.
    for (const int n : {3, 11}) {
        std::srand(12);
        SideShooterMode m;
        m.begin(3);
        m.scrollX = 750.f;
        // The walls must exist before the wave is spawned, since a turret takes its height from
        // the segment under it. At scroll 750 the last turret of wave 12, at x 1316, stands over
        // world x 2066, which is segment 129.
        m.ensureWorldAhead(m.scrollX + 3200.f);
        m.spawnWave(n);
        int turrets = 0;
        for (const Enemy& e : m.enemies) {
            if (e.kind != SideKind::Turret)
                continue;
            const std::size_t i = static_cast<std::size_t>((e.pos.x + m.scrollX) / 16.f);
            ASSERT_LT(i, m.segments.size()) << "its wall exists";
            // The floor is stored as a height measured up from the bottom of the 360 px field,
            // hence the subtraction; the ceiling is already a y.
            EXPECT_EQ(e.pos.y, e.ceilingMounted ? m.segments[i].ceiling : 360.f - m.segments[i].floor);
            EXPECT_EQ(e.ceilingMounted, turrets % 2 == 0);
            ++turrets;
        }
        EXPECT_EQ(turrets, n == 3 ? 7 : 11);
        // The turrets are the first group, so the last of them has index turrets - 1.
        EXPECT_EQ(m.enemies[static_cast<std::size_t>(turrets - 1)].pos.x, n == 3 ? 1060.f : 1316.f);
    }
    // Without a corridor they stand at 40 and 320.
    SideShooterMode bare;
    // A mode that never ran begin() has no segments, so the mounts fall back to fixed heights.
    bare.spawnWave(3);
    EXPECT_EQ(bare.enemies[0].pos.y, 40.f);
    EXPECT_EQ(bare.enemies[1].pos.y, 320.f);
}

TEST_F(SideShooterWaves, OneStepOfEachKindUsesItsAgeAfterTheStep) {
    const float dt = 0.05f;
    struct Case {
        const char* name;
        SideKind kind;
        sf::Vector2f vel;
        float phase;  // the waves' argument at age 0
        float shipY;  // for the chaser
        bool ceiling; // for the turret
        sf::Vector2f pos;
        float velY; // vertical speed after the step
    };
    // With dt 0.05 the weaver moves 80 * 0.05 = 4 px left by its own velocity; the scroll is not
    // added. A turret has no velocity of its own and gets its 4 px from the scroll speed of 80. At
    // full sway the weaver drops 3.5 px, which is 70 px/s. The spiker moves 2 px down at argument
    // 0, where a plain sine would not move it.
    const Case cases[] = {
        {"weaver", W, {-80.f, 0.f}, kHalfPi, 280.f, false, {296.f, 183.5f}, 0.f},
        {"dart", D, {-100.f, 20.f}, 0.f, 280.f, false, {295.f, 181.f}, 20.f},
        {"beetle", Be, {-70.f, -10.f}, 0.f, 280.f, false, {296.5f, 179.5f}, -10.f},
        {"brute", B, {-40.f, 0.f}, kHalfPi, 280.f, false, {298.f, 185.5f}, 0.f},
        {"jelly", J, {-50.f, 0.f}, kHalfPi, 280.f, false, {297.5f, 183.65f}, 0.f},
        {"swimmer", S, {-60.f, 0.f}, kHalfPi, 280.f, false, {297.f, 184.5f}, 0.f},
        {"spiker", Sp, {-52.f, 0.f}, 0.f, 280.f, false, {297.4f, 182.f}, 0.f},
        {"chaser, ship far below", C, {-45.f, 50.f}, 0.f, 280.f, false, {297.75f, 182.8f}, 56.f},
        {"chaser at its top speed", C, {-45.f, 138.f}, 0.f, 280.f, false, {297.75f, 187.f}, 140.f},
        {"chaser, ship just below", C, {-45.f, 0.f}, 0.f, 190.f, false, {297.75f, 180.045f}, 0.9f},
        {"chaser, ship far above", C, {-45.f, -138.f}, 0.f, 16.f, false, {297.75f, 173.f}, -140.f},
        {"turret on the ceiling", T, {0.f, 0.f}, 0.f, 280.f, true, {296.f, 40.f}, 0.f},
        {"turret on the floor", T, {0.f, 0.f}, 0.f, 280.f, false, {296.f, 320.f}, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SideShooterMode m; // no corridor: nothing crashes, turrets stand at 40 and 320
        m.active = true;
        m.phase = SidePhase::Play;
        m.scrollSpeed = 80.f;
        // The ship's height steers the chaser. Far below, its speed grows from 50 to 56, a pull of
        // 120 px/s per second; only 10 px below, it gains 0.9, a pull of 18. From 138 the same 6
        // would give 144, but the speed stops at 140 either way. The new speed is already used for
        // this step: 56 * 0.05 = 2.8 px.
        m.playerPos = {100.f, c.shipY};
        Enemy e = enemyAt(c.kind, {300.f, 180.f}, c.vel);
        // Age advances before the sway is worked out, so starting at -dt leaves just the phase
        // offset as the argument. Using the age from before the step would shift the argument and
        // miss the expected heights.
        e.age = -dt; // 0 after the step
        e.phaseOffset = c.phase;
        e.ceilingMounted = c.ceiling;
        m.enemies.push_back(e);
        m.updateEnemies(dt, nullptr);
        ASSERT_EQ(m.enemies.size(), 1u);
        EXPECT_NEAR(m.enemies[0].pos.x, c.pos.x, 1e-3f);
        EXPECT_NEAR(m.enemies[0].pos.y, c.pos.y, 1e-3f);
        // Sway changes the position only and leaves the stored vertical speed alone; the chaser is
        // the one kind here whose speed changes.
        EXPECT_NEAR(m.enemies[0].vel.y, c.velY, 1e-3f);
        // enemyAt() starts the timer at 100, far from due, so these enemies do not shoot unless a
        // test sets the timer itself.
        EXPECT_FLOAT_EQ(m.enemies[0].fireTimer, 100.f - dt);
    }
}

TEST_F(SideShooterWaves, EnemiesKeepToTheirBands) {
    struct Case {
        SideKind kind;
        float from, to;
    };
    // The brute is held between 40 and 320, the others here between 20 and 340. A brute at 35 is
    // moved to 40, although 35 would be allowed for a dart.
    const Case cases[] = {{B, 400.f, 320.f}, {B, 10.f, 40.f},   {B, 35.f, 40.f},   {D, 400.f, 340.f},
                          {D, 0.f, 20.f},    {W, 345.f, 340.f}, {Sp, -50.f, 20.f}, {C, 345.f, 340.f}};
    for (const Case& c : cases) {
        // No corridor again: with walls in place an enemy this far up or down could crash before
        // its band is seen.
        SideShooterMode m;
        m.active = true;
        m.playerPos = {100.f, 180.f};
        Enemy e = enemyAt(c.kind, {300.f, c.from});
        e.age = -0.01f;
        e.phaseOffset = 0.f; // the brute's sway is sin(0): no move
        m.enemies.push_back(e);
        m.updateEnemies(0.01f, nullptr);
        ASSERT_EQ(m.enemies.size(), 1u);
        EXPECT_NEAR(m.enemies[0].pos.y, c.to, 0.01f) << static_cast<int>(c.kind) << " from " << c.from;
    }
}

TEST_F(SideShooterWaves, TurretsRideTheCorridor) {
    std::srand(2);
    SideShooterMode m;
    m.begin(3);
    m.phase = SidePhase::Play;
    m.scrollX = 300.f;
    m.scrollSpeed = 80.f;
    m.ensureWorldAhead(m.scrollX + 3200.f);
    for (const bool ceiling : {true, false}) {
        // The y of 0 is a placeholder, replaced by the wall's edge in the first step.
        Enemy e = enemyAt(T, {500.f, 0.f});
        e.ceilingMounted = ceiling;
        m.enemies.push_back(e);
    }
    // scrollX stays at 300 while each step carries the turrets 80 * 0.05 = 4 px left, so over 30
    // steps they pass from world x 800 to 680, across several segments, and must follow the edge
    // at each one.
    for (int f = 0; f < 30; ++f) {
        m.updateEnemies(0.05f, nullptr);
        ASSERT_EQ(m.enemies.size(), 2u) << "a turret never crashes into its wall";
        for (const Enemy& e : m.enemies) {
            const std::size_t i = static_cast<std::size_t>((e.pos.x + m.scrollX) / 16.f);
            EXPECT_EQ(e.pos.y, e.ceilingMounted ? m.segments[i].ceiling : 360.f - m.segments[i].floor);
        }
    }
    EXPECT_NEAR(m.enemies[0].pos.x, 500.f - 80.f * 1.5f, 0.01f);
}

TEST_F(SideShooterWaves, WallsDownEnemiesWithoutScoreAndTheLeftEdgeQuietly) {
    struct Case {
        const char* name;
        SideKind kind;
        sf::Vector2f pos;
        bool alive;
        std::size_t particles;
    };
    // The corridor is open from 40 to 320 and the wall test reaches 6 px from the enemy's centre:
    // at y 46 it just touches the ceiling, which is allowed, at 45 it overlaps. A turret sits
    // right on its wall and is exempt. The last case lies in a wall and past the left edge; the
    // absence of particles shows that the edge is handled first.
    const Case cases[] = {
        {"in the ceiling", W, {300.f, 45.f}, false, 54u},
        {"touching the ceiling", W, {300.f, 46.f}, true, 0u},
        {"in the floor", Be, {300.f, 315.f}, false, 54u},
        {"a turret on its wall", T, {300.f, 40.f}, true, 0u},
        {"past x -40", D, {-40.5f, 180.f}, false, 0u},
        {"at x -40", D, {-40.f, 180.f}, true, 0u},
        {"past x -40 in a wall", D, {-41.f, 30.f}, false, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = playingRun();
        // Without scroll and with dt 0 the enemy is judged exactly where the table puts it.
        m->scrollSpeed = 0.f;
        Enemy e = enemyAt(c.kind, c.pos);
        e.ceilingMounted = true;
        m->enemies.push_back(e);
        m->updateEnemies(0.f, nullptr);
        EXPECT_EQ(m->enemies.size(), c.alive ? 1u : 0u);
        EXPECT_EQ(m->particles.particles.size(), c.particles);
        // A crash is not a kill by the player: it gives neither points nor a pickup.
        EXPECT_EQ(m->score, 0);
        EXPECT_TRUE(m->pickups.empty());
    }

    // Dead enemies leave at the end of the pass, the others keep their order.
    auto m = playingRun();
    m->enemies = {enemyAt(D, {300.f, 100.f}), enemyAt(B, {400.f, 100.f}), enemyAt(J, {500.f, 100.f})};
    // The dead one sits in the middle, so a removal that swapped the last enemy into the gap would
    // fail the order check below.
    m->enemies[1].alive = false;
    m->updateEnemies(0.f, nullptr);
    ASSERT_EQ(m->enemies.size(), 2u);
    EXPECT_EQ(m->enemies[0].kind, D);
    EXPECT_EQ(m->enemies[1].kind, J);
}

TEST_F(SideShooterWaves, WhoShootsWhenAndHow) {
    // Four kinds shoot on rand() % 100 <= 34; the others always.
    for (int k = 0; k < 9; ++k) {
        const SideKind kind = static_cast<SideKind>(k);
        const bool rolls = kind == W || kind == D || kind == J || kind == S;
        for (const int roll : {34, 35}) {
            SCOPED_TRACE(std::to_string(k) + " rolling " + std::to_string(roll));
            // A seed whose first draw gives this roll: 34 is the highest that shoots, 35 the
            // lowest that does not. Kinds that do not roll must shoot under both seeds.
            const unsigned seed = seedWhere([&](const std::vector<int>& s) { return s[0] % 100 == roll; });
            const std::vector<int> seq = randSequence(seed, 2);
            auto m = playingRun();
            m->invulnerable = true;
            m->invulnerableTimer = 5.f;
            // From (300, 180) the ship is 60 px left and 80 px down, a distance of 100, so a
            // normal shot at 120 px/s flies at (-72, 96).
            m->playerPos = {240.f, 260.f};
            m->scrollSpeed = 0.f;
            Enemy e = enemyAt(kind, {300.f, 180.f});
            e.fireTimer = 0.f;
            e.ceilingMounted = true;
            m->enemies.push_back(e);
            std::srand(seed);
            m->updateEnemies(0.f, nullptr);
            const bool shot = !rolls || roll == 34;
            ASSERT_EQ(m->bullets.size(), shot ? 1u : 0u);
            const float timer = m->enemies[0].fireTimer;
            if (!shot) {
                EXPECT_EQ(timer, 0.4f) << "tried again 0.4 s later";
                continue;
            }
            const bool turret = kind == T;
            // A kind that rolls spends the first draw on the roll, so its new timer comes from the
            // second; the others use the first draw for the timer. The wait is 0.7 to 1.3 s for a
            // turret and 1.0 to 2.2 s for the rest.
            const float u = unitOf(seq[rolls ? 1 : 0]);
            EXPECT_FLOAT_EQ(timer, turret ? 0.7f + 0.6f * u : 1.0f + 1.2f * u);
            const Bullet& b = m->bullets[0];
            // A turret has moved onto the ceiling; it shoots from 8 px below.
            const sf::Vector2f origin = m->enemies[0].pos + sf::Vector2f(0.f, turret ? 8.f : 0.f);
            EXPECT_EQ(m->enemies[0].pos.y, turret ? 40.f : 180.f);
            EXPECT_EQ(b.pos, origin);
            // The aim is taken from the muzzle, not from the turret's mount. Measuring from the
            // mount would tilt the direction by more than the tolerance below.
            const sf::Vector2f d = m->playerPos - origin;
            const sf::Vector2f dir = d / std::sqrt(d.x * d.x + d.y * d.y);
            const float speed = turret ? 140.f : 120.f;
            EXPECT_NEAR(b.vel.x, dir.x * speed, 1e-3f);
            EXPECT_NEAR(b.vel.y, dir.y * speed, 1e-3f);
            EXPECT_EQ(b.radius, 2.f);
            EXPECT_EQ(b.life, 2.2f);
            EXPECT_FALSE(b.friendly);
            EXPECT_TRUE(b.alive);
            EXPECT_FALSE(b.homing || b.bouncing || b.piercing || b.missile);
        }
    }

    // A turret on the floor shoots from 8 px above its mount.
    auto floorTurret = playingRun();
    Enemy t = enemyAt(T, {300.f, 320.f});
    t.fireTimer = 0.f;
    floorTurret->scrollSpeed = 0.f;
    floorTurret->enemies.push_back(t);
    floorTurret->updateEnemies(0.f, nullptr);
    ASSERT_EQ(floorTurret->bullets.size(), 1u);
    EXPECT_EQ(floorTurret->bullets[0].pos, sf::Vector2f(300.f, 312.f));

    // A failed roll is tried again after exactly 0.4 s.
    const unsigned fails = seedWhere([](const std::vector<int>& s) { return s[0] % 100 == 80; });
    auto m = playingRun();
    Enemy w = enemyAt(W, {300.f, 180.f});
    w.fireTimer = 0.f;
    m->enemies.push_back(w);
    std::srand(fails);
    m->updateEnemies(0.f, nullptr);
    EXPECT_EQ(m->enemies[0].fireTimer, 0.4f);
    // Halfway through the wait nothing is drawn. The second 0.2 s brings the timer to 0, which
    // already counts as due, so a new roll is made.
    EXPECT_EQ(drawsUsed(1, [&] { m->updateEnemies(0.2f, nullptr); }), 0);
    EXPECT_GE(drawsUsed(1, [&] { m->updateEnemies(0.2f, nullptr); }), 1);
}

TEST_F(SideShooterWaves, ShotsOnlyInsideTheWindowAndADueShotWaitsForIt) {
    struct Case {
        float x;
        bool shoots;
    };
    // Both ends of the window are excluded: an enemy shoots only while 40 < x < 650. The chaser
    // does not roll, so a shot costs exactly one draw, the new timer, and no shot costs none.
    const Case cases[] = {{40.f, false}, {40.5f, true}, {649.5f, true}, {650.f, false}, {700.f, false}};
    for (const Case& c : cases) {
        auto m = playingRun();
        Enemy e = enemyAt(C, {c.x, 180.f});
        e.fireTimer = 0.f;
        m->enemies.push_back(e);
        EXPECT_EQ(drawsUsed(3, [&] { m->updateEnemies(0.f, nullptr); }), c.shoots ? 1 : 0) << c.x;
        EXPECT_EQ(m->bullets.size(), c.shoots ? 1u : 0u) << c.x;
    }

    // Due outside, it waits with its timer running below zero, and fires on
    // the first frame inside.
    auto m = playingRun();
    Enemy e = enemyAt(C, {660.f, 180.f}, {-20.f, 0.f});
    e.fireTimer = 0.01f;
    // Level with the chaser, so it is not pulled up or down and only its x changes, by 5 px a
    // step.
    m->playerPos = {200.f, 180.f};
    m->enemies.push_back(e);
    m->updateEnemies(0.25f, nullptr); // x 655
    m->updateEnemies(0.25f, nullptr); // x 650
    EXPECT_TRUE(m->bullets.empty());
    EXPECT_FLOAT_EQ(m->enemies[0].fireTimer, 0.01f - 0.5f);
    m->updateEnemies(0.25f, nullptr); // x 645
    EXPECT_EQ(m->bullets.size(), 1u);
    // The new wait replaces the overdue time instead of being added to it: starting from about
    // -0.74, an added wait could end below 1.
    EXPECT_GE(m->enemies[0].fireTimer, 1.f);

    // An enemy within 1 px of the ship's centre shoots straight left; one
    // 2 px below it shoots straight up at it.
    struct Aim {
        float below;
        sf::Vector2f vel;
    };
    // At distance 0 there is no direction to normalise, so a very short aim falls back to straight
    // left. The limit of 1 px belongs to the fallback; at 2 px the real direction is used again.
    const Aim aims[] = {{0.f, {-120.f, 0.f}}, {1.f, {-120.f, 0.f}}, {2.f, {0.f, -120.f}}};
    for (const Aim& a : aims) {
        auto run = playingRun();
        // The enemy lies on top of the ship here, and invulnerability keeps that touch from
        // costing a life while the aim is tested.
        run->invulnerable = true;
        run->invulnerableTimer = 5.f;
        Enemy on = enemyAt(C, run->playerPos + sf::Vector2f(0.f, a.below));
        on.fireTimer = 0.f;
        run->enemies.push_back(on);
        run->updateEnemies(0.f, nullptr);
        ASSERT_EQ(run->bullets.size(), 1u);
        EXPECT_EQ(run->bullets[0].vel, a.vel) << a.below;
    }
}

TEST_F(SideShooterWaves, TouchingTheShipCostsALifeAndTheEnemyFliesOn) {
    struct Case {
        float distance;
        bool invulnerable;
        int lives;
    };
    // A brute touches when the centres are less than 14 px apart; at exactly 14 it does not. An
    // invulnerable ship loses nothing even at distance 0.
    const Case cases[] = {{13.99f, false, 2}, {14.f, false, 3}, {0.f, true, 3}, {5.f, false, 2}};
    for (const Case& c : cases) {
        auto m = playingRun();
        m->invulnerable = c.invulnerable;
        m->invulnerableTimer = c.invulnerable ? 1.f : 0.f;
        m->enemies.push_back(enemyAt(B, m->playerPos + sf::Vector2f(0.f, c.distance)));
        m->updateEnemies(0.f, nullptr);
        EXPECT_EQ(m->lives, c.lives) << c.distance;
        ASSERT_EQ(m->enemies.size(), 1u);
        // Ramming the ship does not destroy the enemy, so only the ship's own invulnerability can
        // keep a long overlap from costing further lives.
        EXPECT_TRUE(m->enemies[0].alive);
    }
}
