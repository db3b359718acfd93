#include "actors/Wingman.h"
#include "actors/Player.h"
#include "actors/VectorMath.h"
#include "services/Playfield.h"
#include "support/RandTrace.h"
#include "support/RenderImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An escort already on the field in the given state, at rest.
Wingman flying(int state, sf::Vector2f pos, float timeLeft, float heading = 0.f) {
    Wingman w;
    w.active = true;
    w.state = state;
    w.pos = pos;
    w.timeLeft = timeLeft;
    w.heading = heading;
    w.volleyCooldown = 5.f;
    w.missileCooldown = 5.f;
    w.droneTimer = 5.f;
    w.arsenal.armFully(timeLeft + 1.f);
    return w;
}

int countIf(const std::vector<Bullet>& shots, bool (*pick)(const Bullet&)) {
    int n = 0;
    for (const Bullet& b : shots)
        n += pick(b) ? 1 : 0;
    return n;
}

bool isMissile(const Bullet& b) {
    return b.missile;
}

bool sameShot(const Bullet& a, const Bullet& b) {
    return a.pos == b.pos && a.vel == b.vel && a.radius == b.radius && a.friendly == b.friendly &&
           a.alive == b.alive && a.life == b.life && a.homing == b.homing && a.bouncing == b.bouncing &&
           a.piercing == b.piercing && a.missile == b.missile && a.bouncesLeft == b.bouncesLeft &&
           a.piercesLeft == b.piercesLeft;
}

} // namespace

// Two draws: the side (odd from the right), then above or below the player
// (odd above), the height kept 40 px from the top and bottom.
TEST(Wingman, SummonStartsAtAnEdge) {
    struct Case {
        int sideOdd, aboveOdd;
        float playerY, wantY;
    };
    const Case cases[] = {{1, 1, 150.f, 122.f}, {0, 0, 150.f, 178.f}, {1, 0, 20.f, 48.f},
                          {0, 1, 20.f, 40.f},   {1, 1, 350.f, 320.f}, {0, 0, 350.f, 320.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "side " << c.sideOdd << " above " << c.aboveOdd << " y " << c.playerY);
        const unsigned seed = seedWhere(
            [&](const std::vector<int>& s) { return (s[0] & 1) == c.sideOdd && (s[1] & 1) == c.aboveOdd; });
        Wingman w;
        w.arsenal.twinGunTime = 3.f;
        EXPECT_EQ(drawsUsed(seed, [&] { w.summon({200.f, c.playerY}, kFieldW, kFieldH); }), 2);
        EXPECT_TRUE(w.active);
        EXPECT_EQ(w.state, 0);
        EXPECT_TRUE(w.thrusting);
        EXPECT_EQ(w.timeLeft, 7.f);
        EXPECT_EQ(w.volleyCooldown, 0.f);
        EXPECT_EQ(w.missileCooldown, 0.2f);
        EXPECT_EQ(w.droneTimer, 0.f);
        EXPECT_EQ(w.arsenal.twinGunTime, 0.f);
        EXPECT_EQ(w.arsenal.tripleGunTime, 12.f);
        EXPECT_EQ(w.arsenal.beamTime, 12.f);
        const bool right = c.sideOdd == 1;
        EXPECT_EQ(w.side, right ? 1.f : -1.f);
        EXPECT_EQ(w.pos, sf::Vector2f(right ? kFieldW + 24.f : -24.f, c.wantY));
        EXPECT_EQ(w.vel, sf::Vector2f(right ? -170.f : 170.f, 0.f));
        EXPECT_EQ(w.heading, right ? 180.f : 0.f);
    }
}

TEST(Wingman, SummonWhileActiveRestartsAndDismissEndsAtOnce) {
    Wingman w = flying(2, {300.f, 100.f}, 0.8f);
    std::srand(2);
    w.summon({300.f, 200.f}, kFieldW, kFieldH);
    EXPECT_EQ(w.state, 0);
    EXPECT_EQ(w.timeLeft, 7.f);
    EXPECT_TRUE(w.pos.x < 0.f || w.pos.x > kFieldW);
    w.dismiss();
    EXPECT_FALSE(w.active);
    EXPECT_EQ(w.arsenal.tripleGunTime, 0.f);
    std::vector<Bullet> shots;
    w.update(0.05f, kFieldW, kFieldH, {300.f, 200.f}, {300.f, 100.f}, true, shots);
    EXPECT_TRUE(shots.empty());
    EXPECT_FALSE(w.active);
}

// The three states and what moves the escort from one to the next. Frames
// of a millisecond barely move it, so the distances are those given.
TEST(Wingman, StateSwitches) {
    const sf::Vector2f player(300.f, 200.f); // the entry's goal is (300, 164)
    struct Case {
        const char* name;
        int state;
        sf::Vector2f pos;
        float timeLeft;
        bool wantActive;
        int wantState;
        float wantSide;
    };
    const Case cases[] = {
        {"entering, 38.1 px from the goal", 0, {338.1f, 164.f}, 6.f, true, 0, 1.f},
        {"entering, 37.9 px from the goal", 0, {337.9f, 164.f}, 6.f, true, 1, 1.f},
        {"entering, far, below 5.8 s", 0, {600.f, 300.f}, 5.8005f, true, 1, 1.f},
        {"entering, far, just above 5.8 s", 0, {600.f, 300.f}, 5.802f, true, 0, 1.f},
        {"escorting at 1.5 s, left of the middle", 1, {300.f, 182.f}, 1.5005f, true, 2, -1.f},
        {"escorting at 1.5 s, on the middle", 1, {320.f, 182.f}, 1.5005f, true, 2, 1.f},
        {"escorting above 1.5 s", 1, {300.f, 182.f}, 1.502f, true, 1, 1.f},
        {"leaving, 39 px off the field", 2, {kFieldW + 39.f, 100.f}, 1.f, true, 2, 1.f},
        {"leaving, 40.5 px off the field", 2, {kFieldW + 40.5f, 100.f}, 1.f, false, 2, 1.f},
        {"leaving, 40.5 px above the field", 2, {300.f, -40.5f}, 1.f, false, 2, 1.f},
        {"leaving, out of time in the middle", 2, {320.f, 180.f}, 0.0005f, false, 2, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wingman w = flying(c.state, c.pos, c.timeLeft);
        w.side = 1.f;
        std::vector<Bullet> shots;
        w.update(0.001f, kFieldW, kFieldH, player, {}, false, shots);
        EXPECT_EQ(w.active, c.wantActive);
        if (c.wantActive) {
            EXPECT_EQ(w.state, c.wantState);
            EXPECT_EQ(w.side, c.wantSide);
        } else {
            EXPECT_EQ(w.arsenal.tripleGunTime, 0.f); // cleared on the way out
        }
    }
}

// Entering and escorting top the arsenal up to max(1, timeLeft + 1); leaving
// lets it run down.
TEST(Wingman, ArsenalToppedUpUntilItLeaves) {
    struct Case {
        int state;
        float timeLeft, want;
    };
    const Case cases[] = {{0, 6.f, 6.95f}, {1, 3.f, 3.95f}, {1, 1.55f, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Wingman w = flying(c.state, {300.f, 180.f}, c.timeLeft);
        w.arsenal.armFully(0.3f);
        std::vector<Bullet> shots;
        w.update(0.05f, kFieldW, kFieldH, {300.f, 200.f}, {}, false, shots);
        EXPECT_FLOAT_EQ(w.arsenal.homingTime, c.want);
        EXPECT_EQ(w.arsenal.twinGunTime, 0.f);
    }
    Wingman leaving = flying(2, {300.f, 180.f}, 1.2f);
    leaving.arsenal.armFully(2.f);
    std::vector<Bullet> shots;
    leaving.update(0.05f, kFieldW, kFieldH, {300.f, 200.f}, {}, false, shots);
    EXPECT_FLOAT_EQ(leaving.arsenal.homingTime, 1.95f);
}

// The station beside the player switches sides with int(0.35 timeLeft):
// right while it is even, left while it is odd. Sitting on the player's
// station height, the first push shows the side.
TEST(Wingman, StationSideFollowsTheClock) {
    struct Case {
        float timeLeft; // before the 0.01 s frame
        float side;
    };
    const Case cases[] = {{6.9f, 1.f},   {5.73f, 1.f}, {5.70f, -1.f}, {3.f, -1.f},
                          {2.88f, -1.f}, {2.85f, 1.f}, {1.6f, 1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeLeft);
        Wingman w = flying(1, {300.f, 182.f}, c.timeLeft);
        std::vector<Bullet> shots;
        w.update(0.01f, kFieldW, kFieldH, {300.f, 200.f}, {}, false, shots);
        EXPECT_GT(w.vel.x * c.side, 0.f);
        EXPECT_NEAR(w.vel.y, 0.f, 1e-4f);
        EXPECT_NEAR(std::abs(w.vel.x), 2.1f, 1e-4f); // 210 px/s^2 for 0.01 s
    }
}

// A target within 160 px pulls the station 55 % of the way toward it; one
// farther away is aimed at but not approached. Sitting on its station, the
// escort only moves when the station moves.
TEST(Wingman, CloseTargetsPullTheStation) {
    const sf::Vector2f player(300.f, 200.f);
    const sf::Vector2f station(342.f, 182.f); // right of the player at 6.9 s
    struct Case {
        float distance;
        bool pulled;
    };
    for (const Case c : {Case{150.f, true}, Case{159.9f, true}, Case{160.f, false}, Case{200.f, false}}) {
        SCOPED_TRACE(c.distance);
        Wingman w = flying(1, station, 6.9f, -90.f);
        std::vector<Bullet> shots;
        const sf::Vector2f target = station + sf::Vector2f(0.f, -c.distance);
        w.update(0.01f, kFieldW, kFieldH, player, target, true, shots);
        if (c.pulled) {
            EXPECT_NEAR(w.vel.x, 0.f, 1e-4f);
            EXPECT_NEAR(w.vel.y, -2.1f, 1e-4f); // pushed toward the target
        } else {
            EXPECT_EQ(w.vel, sf::Vector2f(0.f, 0.f));
        }
        EXPECT_NEAR(w.heading, -90.f, 1e-3f); // aimed at the target straight above
    }
}

// With threats a volley needs the target within 28 degrees of the nose
// (after this frame's turn); the missile salvo does not. Fresh cooldowns are
// 0.85 and 0.9 of the arsenal's; the drone fires every 0.16 s.
TEST(Wingman, FiringWithThreats) {
    struct Case {
        float off; // degrees between the nose and the target
        bool volley;
    };
    for (const Case c : {Case{20.f, true}, Case{27.f, true}, Case{29.f, false}, Case{-35.f, false}}) {
        SCOPED_TRACE(c.off);
        Wingman w = flying(1, {342.f, 182.f}, 6.9f, 0.f);
        w.volleyCooldown = 0.f;
        w.missileCooldown = 0.f;
        w.droneTimer = 0.f;
        const sf::Vector2f target = w.pos + unitAtDegrees(c.off) * 200.f;
        std::vector<Bullet> shots;
        w.update(0.001f, kFieldW, kFieldH, {300.f, 200.f}, target, true, shots);
        const int volleyShots = c.volley ? 3 : 0; // triple gun: every power but TwinGun is on
        EXPECT_EQ(countIf(shots, isMissile), 2);  // homing: two missiles
        EXPECT_EQ(static_cast<int>(shots.size()), volleyShots + 2 + 1);
        const Arsenal& a = w.arsenal;
        EXPECT_FLOAT_EQ(w.missileCooldown, 0.9f * a.missileCooldown());
        EXPECT_FLOAT_EQ(w.volleyCooldown, c.volley ? 0.85f * a.fireCooldown() : 0.f);
        EXPECT_FLOAT_EQ(w.droneTimer, 0.16f);
        for (const Bullet& b : shots)
            EXPECT_TRUE(b.friendly && b.alive);
    }
}

// Without threats: volleys along its own heading, never a missile.
TEST(Wingman, NoMissilesWithoutThreats) {
    Wingman w = flying(1, {200.f, 150.f}, 6.9f, 30.f);
    w.volleyCooldown = 0.f;
    w.missileCooldown = 0.f;
    w.droneTimer = 5.f;
    std::vector<Bullet> shots;
    for (int i = 0; i < 60; ++i)
        w.update(0.05f, kFieldW, kFieldH, {300.f, 200.f}, {0.f, 0.f}, false, shots);
    EXPECT_EQ(countIf(shots, isMissile), 0);
    EXPECT_GT(shots.size(), 20u);

    Wingman once = flying(1, {200.f, 150.f}, 6.9f, 30.f);
    once.volleyCooldown = 0.f;
    std::vector<Bullet> first;
    once.update(0.001f, kFieldW, kFieldH, {300.f, 200.f}, {0.f, 0.f}, false, first);
    ASSERT_EQ(first.size(), 3u);
    const sf::Vector2f nose = unitAtDegrees(once.heading);
    const sf::Vector2f along = first[0].vel - once.vel * 0.35f;
    EXPECT_NEAR(along.x, 270.f * nose.x, 1e-2f);
    EXPECT_NEAR(along.y, 270.f * nose.y, 1e-2f);
}

// Leaving: toward the chosen side, volleys on the full fireCooldown, no
// missiles and no drone shots.
TEST(Wingman, LeavingFiresItsGunsOnly) {
    Wingman w = flying(2, {300.f, 180.f}, 1.4f, 90.f);
    w.side = -1.f;
    w.volleyCooldown = 0.f;
    w.missileCooldown = 0.f;
    w.droneTimer = 0.f;
    std::vector<Bullet> shots;
    w.update(0.05f, kFieldW, kFieldH, {300.f, 200.f}, {300.f, 100.f}, true, shots);
    EXPECT_EQ(shots.size(), 3u);
    EXPECT_EQ(countIf(shots, isMissile), 0);
    EXPECT_FLOAT_EQ(w.volleyCooldown, w.arsenal.fireCooldown());
    EXPECT_GT(w.heading, 90.f); // turning toward 180
    EXPECT_TRUE(w.thrusting);
    for (int i = 0; i < 40 && w.active; ++i)
        w.update(0.05f, kFieldW, kFieldH, {300.f, 200.f}, {300.f, 100.f}, true, shots);
    EXPECT_FALSE(w.active);
    EXPECT_EQ(countIf(shots, isMissile), 0);
}

// The escort's shots are the ones the player's ship builds from the same
// position, velocity and powers.
TEST(Wingman, ShotsAreThePlayersShots) {
    Wingman w;
    w.pos = {200.f, 120.f};
    w.vel = {30.f, -12.f};
    Player p;
    p.pos = w.pos;
    p.vel = w.vel;
    const sf::Vector2f dir = unitAtDegrees(-70.f);
    for (const float power : {0.f, 5.f}) {
        SCOPED_TRACE(power);
        w.arsenal.reset();
        if (power > 0.f)
            w.arsenal.armFully(power);
        p.arsenal = w.arsenal;
        std::vector<Bullet> mine, theirs;
        w.fireVolley(mine, dir);
        w.fireMissile(mine, dir);
        p.fireVolley(theirs, dir);
        p.fireMissile(theirs, dir);
        ASSERT_EQ(mine.size(), theirs.size());
        for (std::size_t i = 0; i < mine.size(); ++i)
            EXPECT_TRUE(sameShot(mine[i], theirs[i])) << i;
    }
    std::vector<Bullet> bit;
    w.arsenal.droneAngle = 90.f;
    w.fireBit(bit, dir);
    ASSERT_EQ(bit.size(), 1u);
    EXPECT_EQ(bit[0].pos, w.bitPosition());
    EXPECT_NEAR(bit[0].pos.y, 136.f, 1e-3f);
    EXPECT_EQ(bit[0].vel, dir * 220.f);
}

TEST(Wingman, DrawsTheCyanTwinOnlyWhileActive) {
    Wingman w = flying(1, {300.5f, 180.5f}, 5.f, 0.f);
    w.thrusting = true;
    w.arsenal.droneAngle = 90.f; // drone and tether below the ship
    const sf::Image img = renderImage(640, 360, [&](sf::RenderTarget& t) { w.draw(t); });
    const sf::Color hull = img.getPixel(304, 180); // 3.5 px ahead, past the canopy stripe
    EXPECT_NEAR(hull.r, 90, 30);
    EXPECT_GT(hull.b, 230);
    EXPECT_GT(img.getPixel(302, 180).g, 245); // the white canopy
    const sf::Color flame = img.getPixel(290, 180);
    EXPECT_NEAR(flame.r, 80, 30);
    EXPECT_GT(flame.b, 230);
    EXPECT_NE(w.arsenal.droneTime, 0.f);
    const sf::Vector2f bit = w.bitPosition();
    EXPECT_GT(img.getPixel(static_cast<unsigned>(bit.x), static_cast<unsigned>(bit.y)).b, 200);

    w.active = false;
    const sf::Image none = renderImage(640, 360, [&](sf::RenderTarget& t) { w.draw(t); });
    EXPECT_EQ(none.getPixel(304, 180), sf::Color::Black);
    EXPECT_EQ(none.getPixel(300, 180), sf::Color::Black);
}

// Summon after summon with the player wandering and targets coming and
// going: every escort ends within its 7 s, stays finite and only ever
// fires friendly shots.
TEST(Wingman, LongRunEndsEverySummon) {
    std::srand(99);
    Wingman w;
    std::vector<Bullet> shots;
    int summons = 0, frames = 0, longest = 0;
    for (int frame = 0; frame < 30000; ++frame) {
        const float t = static_cast<float>(frame) * 0.05f;
        const sf::Vector2f player(320.f + 280.f * std::sin(0.3f * t), 180.f + 150.f * std::cos(0.7f * t));
        const sf::Vector2f target(320.f + 300.f * std::cos(0.2f * t), 180.f + 170.f * std::sin(0.5f * t));
        if (!w.active || frame % 997 == 0) {
            w.summon(player, kFieldW, kFieldH);
            ++summons;
            frames = 0;
        }
        w.update(0.05f, kFieldW, kFieldH, player, target, (frame / 300) % 2 == 0, shots);
        ++frames;
        longest = std::max(longest, frames);
        ASSERT_TRUE(std::isfinite(w.pos.x) && std::isfinite(w.pos.y) && std::isfinite(w.heading));
        ASSERT_LE(vectorLength(w.vel), 280.f + 1e-3f);
        for (const Bullet& b : shots)
            ASSERT_TRUE(b.friendly);
        shots.clear();
    }
    EXPECT_GT(summons, 200);
    EXPECT_LE(longest, 141); // 7 s of 0.05 s frames, and the last
}
