/*
 * Checks the timed powers a ship carries, the pickups that grant them and the random choice of
 * what drops. An Arsenal holds nine remaining times and the drone's angle; apply fills one time
 * with a random roll, update counts them all down, and barrels, cooldowns and the HUD text are
 * worked out from whichever times are above zero. Expected values tied to a seed rest on the C
 * library's rand sequence, and drawsUsed also pins how many numbers each call takes, so an added
 * or dropped draw fails here.
 */
#include "actors/PowerUp.h"
#include "support/RandTrace.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Gives the time that belongs to a PowerType value, as a reference so that tests can both set and
// read it. The table follows the order of the values 0 to 8, and type is not checked against that
// range.
float& timeOf(Arsenal& a, int type) {
    float* const times[9] = {&a.twinGunTime, &a.tripleGunTime, &a.homingTime, &a.speedTime, &a.shieldTime,
                             &a.droneTime,   &a.rapidTime,     &a.bounceTime, &a.beamTime};
    return *times[type];
}

// Duration rollDuration gives as the first roll after srand(seed).
float rollAfter(unsigned seed) {
    std::srand(seed);
    Arsenal a;
    return a.rollDuration();
}

} // namespace

// Arsenal

TEST(Arsenal, RollDurationSeeded) {
    struct Case {
        unsigned seed;
        float seconds;
    };
    // A roll is 5 s plus 0 to 139 tenths. Seed 1 lands on 43 tenths, hence 9.3.
    const Case cases[] = {{1, 9.3f}, {2, 18.0f}, {3, 9.6f}, {4, 7.1f}, {7, 16.7f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(rollAfter(c.seed), c.seconds) << "seed " << c.seed;

    // Over many rolls: 5.0 to 18.9 in tenths, both ends reached.
    std::srand(99);
    Arsenal a;
    // Both start outside the possible range, so the first roll replaces them. 20000 rolls over 140
    // values give each about 143 chances, enough to reach both ends.
    float lo = 100.f, hi = 0.f;
    for (int i = 0; i < 20000; ++i) {
        const float d = a.rollDuration();
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_FLOAT_EQ(lo, 5.f);
    EXPECT_FLOAT_EQ(hi, 18.9f);
}

TEST(Arsenal, ApplyEachWeaponPowerSetsItsOwnTime) {
    for (int type = 0; type <= 8; ++type) {
        Arsenal a;
        // Seed 2 rolls 18.0, the time expected below. The single draw is that roll, so choosing
        // the power takes no number of its own.
        const int used = drawsUsed(2, [&] { a.apply(static_cast<PowerType>(type)); });
        EXPECT_EQ(used, 1) << "type " << type;
        for (int other = 0; other <= 8; ++other)
            EXPECT_FLOAT_EQ(timeOf(a, other), other == type ? 18.0f : 0.f) << type << " / " << other;
        EXPECT_EQ(a.droneAngle, 0.f);
    }
}

TEST(Arsenal, ApplyReplacesRemainingTime) {
    Arsenal a;
    a.homingTime = 18.5f;
    std::srand(4);
    a.apply(PowerType::Homing);
    EXPECT_FLOAT_EQ(a.homingTime, 7.1f); // a fresh roll, shorter than before
}

TEST(Arsenal, TripleGunEndsTwinGunButNotTheOtherWay) {
    Arsenal a;
    a.twinGunTime = 10.f;
    std::srand(1);
    a.apply(PowerType::TripleGun);
    EXPECT_EQ(a.twinGunTime, 0.f);
    EXPECT_FLOAT_EQ(a.tripleGunTime, 9.3f);
    EXPECT_EQ(a.gunBarrels(), 3);

    // Twin gun picked up while the triple gun runs: still three barrels until
    // the triple time is over, then two.
    std::srand(2);
    a.apply(PowerType::TwinGun);
    EXPECT_FLOAT_EQ(a.twinGunTime, 18.0f);
    EXPECT_FLOAT_EQ(a.tripleGunTime, 9.3f);
    EXPECT_EQ(a.gunBarrels(), 3);
    // The triple gun ends after about 9.3 s, when the twin gun still has about 8.7 s. The limit of
    // 200 frames, 10 s, keeps the loop finite should the time never run out.
    for (int i = 0; i < 200 && a.tripleGunTime > 0.f; ++i)
        a.update(0.05f);
    EXPECT_EQ(a.tripleGunTime, 0.f);
    EXPECT_GT(a.twinGunTime, 0.f);
    EXPECT_EQ(a.gunBarrels(), 2);
    a.twinGunTime = 0.f;
    EXPECT_EQ(a.gunBarrels(), 1);
}

TEST(Arsenal, ApplyOtherValues) {
    // Extra life, escort and portals draw nothing; None and values outside
    // the list draw one number and change nothing.
    struct Case {
        int value;
        int draws;
    };
    const Case cases[] = {{9, 0},  {10, 0}, {11, 0}, {14, 0},   {17, 0},
                          {18, 1}, {-1, 1}, {19, 1}, {1000, 1}, {std::numeric_limits<int>::min(), 1}};
    for (const Case& c : cases) {
        Arsenal a;
        // Two times are running beforehand so that a value which wrongly clears or rerolls them is
        // noticed. The last loop leaves out their indices, 0 and 4.
        a.twinGunTime = 3.f;
        a.shieldTime = 4.f;
        EXPECT_EQ(drawsUsed(5, [&] { a.apply(static_cast<PowerType>(c.value)); }), c.draws) << c.value;
        EXPECT_EQ(a.twinGunTime, 3.f) << c.value;
        EXPECT_EQ(a.shieldTime, 4.f) << c.value;
        for (int t : {1, 2, 3, 5, 6, 7, 8})
            EXPECT_EQ(timeOf(a, t), 0.f) << c.value;
    }
}

TEST(Arsenal, UpdateCountsDownToExactlyZero) {
    Arsenal a;
    // Times of 0.1 to 0.9 s. After 0.25 s the first two have run out and must stand at 0, not at
    // -0.15 and -0.05, while the third keeps 0.05.
    for (int t = 0; t <= 8; ++t)
        timeOf(a, t) = 0.1f * static_cast<float>(t + 1);
    a.update(0.25f);
    for (int t = 0; t <= 8; ++t)
        EXPECT_FLOAT_EQ(timeOf(a, t), std::max(0.1f * static_cast<float>(t + 1) - 0.25f, 0.f)) << t;
    EXPECT_EQ(a.twinGunTime, 0.f);
    EXPECT_EQ(a.tripleGunTime, 0.f);
    a.update(10.f);
    for (int t = 0; t <= 8; ++t)
        EXPECT_EQ(timeOf(a, t), 0.f) << t;
}

TEST(Arsenal, DroneTurnsWhileOn) {
    Arsenal a;
    a.droneTime = 0.15f;
    a.droneAngle = 350.f;
    // The drone turns 220 degrees per second: 350 + 22 = 372.
    a.update(0.1f);
    EXPECT_FLOAT_EQ(a.droneAngle, 372.f); // never wrapped
    // The frame in which its time runs out it stands still.
    a.update(0.1f);
    EXPECT_EQ(a.droneTime, 0.f);
    EXPECT_FLOAT_EQ(a.droneAngle, 372.f);
    a.update(0.1f);
    EXPECT_FLOAT_EQ(a.droneAngle, 372.f);
}

TEST(Arsenal, ShieldAbsorbsOneHit) {
    Arsenal a;
    EXPECT_FALSE(a.absorbHit());
    a.shieldTime = 6.f;
    // One hit uses up the whole shield, however much of its 6 s is left.
    EXPECT_TRUE(a.absorbHit());
    EXPECT_EQ(a.shieldTime, 0.f);
    EXPECT_FALSE(a.absorbHit());
}

TEST(Arsenal, Cooldowns) {
    struct Case {
        bool rapid, beam, homing;
        float fire, missile;
    };
    // The factors multiply: rapid with beam gives 0.22 * 0.45 * 1.15 = 0.11385, rapid with homing
    // 0.55 * 0.65 * 0.85 = 0.303875. Beam leaves the missile alone and homing leaves the gun
    // alone.
    const Case cases[] = {
        {false, false, false, 0.22f, 0.55f},     {false, true, false, 0.253f, 0.55f},
        {true, false, false, 0.099f, 0.3575f},   {true, true, false, 0.11385f, 0.3575f},
        {false, false, true, 0.22f, 0.4675f},    {true, false, true, 0.099f, 0.303875f},
        {true, true, true, 0.11385f, 0.303875f},
    };
    for (const Case& c : cases) {
        Arsenal a;
        a.rapidTime = c.rapid ? 1.f : 0.f;
        a.beamTime = c.beam ? 1.f : 0.f;
        a.homingTime = c.homing ? 1.f : 0.f;
        // Compared exactly, so even multiplying the factors in another order can change the last
        // bit and fail.
        EXPECT_EQ(a.fireCooldown(), c.fire) << c.rapid << c.beam << c.homing;
        EXPECT_EQ(a.missileCooldown(), c.missile) << c.rapid << c.beam << c.homing;
    }
}

TEST(Arsenal, HudLine) {
    struct Case {
        const char* name;
        float times[9];
        const char* line;
    };
    // Seconds are rounded with halves going up, and a power is listed while its time is above 0,
    // even if that shows as 0. 0.49999997 is there because adding 0.5 to it as a float gives
    // exactly 1, so rounding by adding a half and cutting off would print 1. Times left out of a
    // row are 0.
    const Case cases[] = {
        {"none", {}, ""},
        {"example", {11.6f, 0, 0, 0, 7.2f}, "2G:12 SHD:7"},
        {"under half a second", {0, 0, 0.3f}, "HOM:0"},
        {"just under a half", {0, 0, 0, 0.49999997f}, "SPD:0"},
        {"half goes up", {0, 0, 0, 0, 0, 2.5f}, "DRN:3"},
        {"just under two and a half", {0, 0, 0, 0, 0, 0, 2.4999f}, "RPD:2"},
        {"all nine in order",
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         "2G:1 3G:2 HOM:3 SPD:4 SHD:5 DRN:6 RPD:7 BNC:8 BM:9"},
        {"last two", {0, 0, 0, 0, 0, 0, 0, 18.9f, 0.01f}, "BNC:19 BM:0"},
    };
    for (const Case& c : cases) {
        Arsenal a;
        for (int t = 0; t <= 8; ++t)
            timeOf(a, t) = c.times[t];
        EXPECT_EQ(a.hudLine(), c.line) << c.name;
    }
}

TEST(Arsenal, ArmFullyAndReset) {
    Arsenal a;
    a.twinGunTime = 5.f;
    a.droneAngle = 40.f;
    // Every power but the twin gun gets the given time; the twin gun is ended, as when a triple
    // gun is picked up. The drone's angle survives this and goes back to 0 only in reset.
    a.armFully(12.f);
    EXPECT_EQ(a.hudLine(), "3G:12 HOM:12 SPD:12 SHD:12 DRN:12 RPD:12 BNC:12 BM:12");
    EXPECT_EQ(a.twinGunTime, 0.f);
    EXPECT_EQ(a.droneAngle, 40.f);
    EXPECT_EQ(a.gunBarrels(), 3);
    a.reset();
    for (int t = 0; t <= 8; ++t)
        EXPECT_EQ(timeOf(a, t), 0.f) << t;
    EXPECT_EQ(a.droneAngle, 0.f);
    EXPECT_EQ(a.hudLine(), "");
}

// PowerPickup

TEST(PowerPickup, UpdateAgesAndDies) {
    // The phase starts at 0 with 0.5 s to live and gains 5 per second, so 1.25 in a quarter
    // second. Two such steps bring the life to exactly 0, which already counts as dead.
    PowerPickup p{PowerType::Shield, {100.f, 100.f}, 0.f, 0.5f, true};
    p.update(0.25f);
    EXPECT_FLOAT_EQ(p.phase, 1.25f);
    EXPECT_FLOAT_EQ(p.life, 0.25f);
    EXPECT_TRUE(p.alive);
    p.update(0.25f);
    EXPECT_FALSE(p.alive);
    p.update(0.25f);
    EXPECT_FLOAT_EQ(p.phase, 2.5f); // dead: nothing moves
    EXPECT_FLOAT_EQ(p.life, 0.f);
}

TEST(PowerPickup, Bounds) {
    struct Case {
        int type;
        sf::FloatRect box;
    };
    // Portals, 11 to 17, have a box of 20 by 20 and every other value, listed or not, one of 14 by
    // 8. Both are centred on the position: 100 - 7 = 93 and 50 - 4 = 46.
    const Case cases[] = {
        {0, {93.f, 46.f, 14.f, 8.f}},  {8, {93.f, 46.f, 14.f, 8.f}},   {9, {93.f, 46.f, 14.f, 8.f}},
        {10, {93.f, 46.f, 14.f, 8.f}}, {11, {90.f, 40.f, 20.f, 20.f}}, {17, {90.f, 40.f, 20.f, 20.f}},
        {18, {93.f, 46.f, 14.f, 8.f}}, {-3, {93.f, 46.f, 14.f, 8.f}},  {40, {93.f, 46.f, 14.f, 8.f}},
    };
    for (const Case& c : cases) {
        // The bob moves the drawing only.
        const PowerPickup p{static_cast<PowerType>(c.type), {100.f, 50.f}, 1.3f, 5.f, true};
        EXPECT_EQ(p.bounds(), c.box) << "type " << c.type;
    }
}

// drop rules

TEST(RandomPowerType, SeededTable) {
    struct Case {
        unsigned seed;
        PowerType type;
        int draws;
    };
    // The first draw settles the two rare drops, AiTwin and ExtraLife. Only when it picks neither
    // does a second draw choose among the nine weapon powers.
    const Case cases[] = {
        {4, PowerType::AiTwin, 1},     {23, PowerType::AiTwin, 1}, {33, PowerType::ExtraLife, 1},
        {40, PowerType::ExtraLife, 1}, {8, PowerType::TwinGun, 2}, {2, PowerType::TripleGun, 2},
        {13, PowerType::Homing, 2},    {25, PowerType::Speed, 2},  {3, PowerType::Shield, 2},
        {5, PowerType::Drone, 2},      {7, PowerType::Rapid, 2},   {1, PowerType::Bounce, 2},
        {9, PowerType::Beam, 2},
    };
    for (const Case& c : cases) {
        PowerType got = PowerType::None;
        EXPECT_EQ(drawsUsed(c.seed, [&] { got = randomPowerType(); }), c.draws) << "seed " << c.seed;
        EXPECT_EQ(got, c.type) << "seed " << c.seed;
    }
}

TEST(RandomPowerType, Shares) {
    std::srand(12345);
    int counts[19] = {};
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        const int v = static_cast<int>(randomPowerType());
        // These must stop the test before the value is used as an index into counts.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 10);
        ++counts[v];
    }
    EXPECT_NEAR(counts[10] / double(n), 0.03, 0.004);
    EXPECT_NEAR(counts[9] / double(n), 0.05, 0.005);
    // AiTwin takes 3 % and ExtraLife 5 %; the other 92 % are split evenly, about 10.2 % for each
    // of the nine.
    for (int t = 0; t <= 8; ++t)
        EXPECT_NEAR(counts[t] / double(n), 0.92 / 9, 0.006) << t;
}

TEST(RandomPortalType, SeededTable) {
    struct Case {
        unsigned seed;
        PowerType type;
    };
    const Case cases[] = {
        {4, PowerType::PlatformLeap}, {1, PowerType::SideShooter}, {9, PowerType::KartCup},
        {15, PowerType::PondOfLife},  {2, PowerType::MoonDrop},    {7, PowerType::CommandBase},
        {10, PowerType::PyramidHop},
    };
    for (const Case& c : cases) {
        PowerType got = PowerType::None;
        EXPECT_EQ(drawsUsed(c.seed, [&] { got = randomPortalType(); }), 1) << "seed " << c.seed;
        EXPECT_EQ(got, c.type) << "seed " << c.seed;
    }
    std::srand(77);
    bool seen[7] = {};
    for (int i = 0; i < 1000; ++i) {
        const int v = static_cast<int>(randomPortalType());
        ASSERT_GE(v, 11);
        ASSERT_LE(v, 17);
        // Portal values start at 11, so 11 to 17 map to slots 0 to 6; the asserts above keep the
        // index in range.
        seen[v - 11] = true;
    }
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(seen[i]) << i;
}
