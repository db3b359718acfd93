#include "actors/RandomEvents.h"
#include "services/Playfield.h"
#include "support/RandTrace.h"
#include "support/RenderImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Actor = RandomEvents::WeirdActor;

// Lists an update is handed.
struct Field {
    std::vector<Asteroid> rocks;
    std::vector<Bullet> bullets;
    std::vector<PowerPickup> pickups;
};

Actor visitor(WeirdId id, sf::Vector2f pos, sf::Vector2f vel = {0.f, 0.f}, float life = 10.f) {
    Actor a;
    a.id = id;
    a.pos = pos;
    a.vel = vel;
    a.life = life;
    return a;
}

// A visitor list with nothing pending and the spawn timer far away.
RandomEvents quiet(std::vector<Actor> actors = {}) {
    RandomEvents e;
    e.actors = std::move(actors);
    e.spawnTimer = 100.f;
    return e;
}

Asteroid rock(sf::Vector2f pos, AsteroidKind kind = AsteroidKind::Rock) {
    std::srand(1);
    return Asteroid(pos, {0.f, 0.f}, kind == AsteroidKind::Rock ? AsteroidSize::Large : AsteroidSize::Medium,
                    kind);
}

Bullet friendlyShot(sf::Vector2f pos) {
    Bullet b;
    b.pos = pos;
    b.radius = 1.5f;
    b.friendly = true;
    b.alive = true;
    b.life = 1.f;
    return b;
}

float u(int r) {
    return unitOf(r);
}

} // namespace

TEST(RandomEvents, FrandAndResetDrawOneNumberEach) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const int r = randSequence(seed, 1)[0];
        std::srand(seed);
        EXPECT_FLOAT_EQ(RandomEvents::frand(3.f, 7.f), 3.f + 4.f * u(r));
        RandomEvents e;
        e.actors.push_back(visitor(WeirdId::RubberDuck, {1.f, 1.f}));
        e.threatBullets.resize(2);
        EXPECT_EQ(drawsUsed(seed, [&] { e.reset(); }), 1);
        EXPECT_TRUE(e.actors.empty());
        EXPECT_TRUE(e.threatBullets.empty());
        EXPECT_FLOAT_EQ(e.spawnTimer, 2.f + 4.f * u(r));
    }
    EXPECT_EQ(RandomEvents().spawnTimer, 2.5f);
}

// With four visitors, a dead one among them, the expiring timer is re-armed
// with its one draw and there is no 70 % draw; the dead one leaves at the end.
TEST(RandomEvents, FourVisitorsBlockASpawn) {
    RandomEvents e =
        quiet({visitor(WeirdId::RubberDuck, {100.f, 100.f}), visitor(WeirdId::RubberDuck, {200.f, 100.f}),
               visitor(WeirdId::RubberDuck, {300.f, 100.f}), visitor(WeirdId::RubberDuck, {400.f, 100.f})});
    e.actors[1].alive = false;
    e.spawnTimer = 0.01f;
    Field f;
    const int r = randSequence(6, 1)[0];
    EXPECT_EQ(drawsUsed(6, [&] { e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups); }), 1);
    EXPECT_FLOAT_EQ(e.spawnTimer, 4.f + 8.f * u(r));
    EXPECT_EQ(e.actors.size(), 3u);
    EXPECT_EQ(e.actors[1].pos.x, 300.f);
}

TEST(RandomEvents, SpawnRollAndSameFrameStep) {
    struct Case {
        int roll;   // rand() % 100
        bool spawn; // at most 69 spawns
    };
    for (const Case c : {Case{69, true}, Case{70, false}, Case{0, true}, Case{99, false}}) {
        SCOPED_TRACE(c.roll);
        // A duck (id 7) so that its first step draws nothing.
        const unsigned seed =
            seedWhere([&](const std::vector<int>& s) { return s[1] % 100 == c.roll && s[2] % 20 == 7; });
        RandomEvents e = quiet({visitor(WeirdId::RubberDuck, {100.f, 100.f})});
        e.spawnTimer = 0.02f;
        Field f;
        const int used = drawsUsed(seed, [&] { e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups); });
        EXPECT_EQ(used, c.spawn ? 8 : 2); // timer, roll, then id, life, edge, position, two speeds
        ASSERT_EQ(e.actors.size(), c.spawn ? 2u : 1u);
        if (c.spawn) {
            EXPECT_FLOAT_EQ(e.actors[1].clock, 0.05f); // stepped in the frame it came
            EXPECT_FLOAT_EQ(e.actors[1].age, 0.05f);
        }
    }
}

// The record a spawn builds, for each entry edge and each kind that
// overrides it: id, life, edge, position, velocity x then y, overrides.
TEST(RandomEvents, SpawnEdgesAndOverrides) {
    struct Case {
        WeirdId id;
        int edge;
    };
    std::vector<Case> cases;
    for (int edge = 0; edge < 4; ++edge)
        cases.push_back({WeirdId::RubberDuck, edge});
    for (const WeirdId id :
         {WeirdId::BalloonUncle, WeirdId::PoliceBox, WeirdId::CoffeeStorm, WeirdId::Newspaper})
        cases.push_back({id, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << weirdName(c.id) << " edge " << c.edge);
        const unsigned seed = seedWhere([&](const std::vector<int>& s) {
            return s[1] % 100 <= 69 && s[2] % 20 == static_cast<int>(c.id) && s[4] % 4 == c.edge;
        });
        const std::vector<int> d = randSequence(seed, 16);
        RandomEvents e = quiet();
        e.spawnTimer = 0.f;
        Field f;
        std::srand(seed);
        e.update(0.f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups); // a zero step moves nothing
        ASSERT_EQ(e.actors.size(), 1u);
        const Actor& a = e.actors[0];
        EXPECT_EQ(a.id, c.id);
        const float life = 7.f + 12.f * u(d[3]);
        const sf::Vector2f edges[4] = {{20.f + u(d[5]) * 600.f, -20.f},
                                       {20.f + u(d[5]) * 600.f, kFieldH + 20.f},
                                       {-20.f, 30.f + u(d[5]) * 300.f},
                                       {kFieldW + 20.f, 30.f + u(d[5]) * 300.f}};
        const sf::Vector2f speeds[4] = {{-30.f + 60.f * u(d[6]), 40.f + 40.f * u(d[7])},
                                        {-30.f + 60.f * u(d[6]), -80.f + 40.f * u(d[7])},
                                        {50.f + 40.f * u(d[6]), -20.f + 40.f * u(d[7])},
                                        {-90.f + 40.f * u(d[6]), -20.f + 40.f * u(d[7])}};
        sf::Vector2f pos = edges[c.edge], vel = speeds[c.edge];
        float wantLife = life;
        switch (c.id) {
        case WeirdId::BalloonUncle:
            vel = {-15.f + 30.f * u(d[8]), -35.f + 20.f * u(d[9])};
            break;
        case WeirdId::PoliceBox:
            pos = {80.f + u(d[8]) * 480.f, 60.f + u(d[9]) * 240.f};
            vel = {0.f, 0.f};
            wantLife = 4.f + 3.f * u(d[10]);
            break;
        case WeirdId::CoffeeStorm:
        case WeirdId::Newspaper:
            pos = {40.f + u(d[8]) * 560.f, -10.f};
            wantLife = 5.f;
            vel = {-10.f + 20.f * u(d[9]), 50.f + 40.f * u(d[10])};
            break;
        default:
            break;
        }
        EXPECT_NEAR(a.pos.x, pos.x, 1e-3f);
        EXPECT_NEAR(a.pos.y, pos.y, 1e-3f);
        EXPECT_NEAR(a.vel.x, vel.x, 1e-4f);
        EXPECT_NEAR(a.vel.y, vel.y, 1e-4f);
        EXPECT_NEAR(a.life, wantLife, 1e-4f);
        EXPECT_EQ(a.timer, 0.f);
        EXPECT_TRUE(a.alive);
        EXPECT_FALSE(a.triggered);
    }
}

// Past 40 px beyond an edge a visitor is put 40 px beyond the other one (by
// assignment, not by adding the field size); the police box and the dog stay.
TEST(RandomEvents, WrapByAssignment) {
    struct Case {
        WeirdId id;
        sf::Vector2f at, want;
    };
    const Case cases[] = {
        {WeirdId::RubberDuck, {-41.f, 100.f}, {680.f, 100.f}},
        {WeirdId::RubberDuck, {-40.f, 100.f}, {-40.f, 100.f}},
        {WeirdId::RubberDuck, {700.f, 100.f}, {-40.f, 100.f}},
        {WeirdId::TeapotGhost, {100.f, -55.f}, {100.f, 400.f}},
        {WeirdId::TeapotGhost, {100.f, 401.f}, {100.f, -40.f}},
        {WeirdId::RubberDuck, {-45.f, 450.f}, {680.f, -40.f}},
        {WeirdId::PoliceBox, {-45.f, 100.f}, {-45.f, 100.f}},
        {WeirdId::SpaceDog, {-45.f, 100.f}, {-45.f, 100.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << weirdName(c.id) << " " << c.at.x << "," << c.at.y);
        RandomEvents e = quiet({visitor(c.id, c.at)});
        Field f;
        e.update(0.f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
        ASSERT_EQ(e.actors.size(), 1u);
        EXPECT_EQ(e.actors[0].pos, c.want);
    }
}

TEST(RandomEvents, LifeRunsOutWithoutScoreOrEffect) {
    RandomEvents e = quiet({visitor(WeirdId::SomeonesMum, {100.f, 100.f}, {0.f, 0.f}, 0.04f)});
    Field f;
    EXPECT_EQ(drawsUsed(2, [&] { e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups); }), 0);
    EXPECT_TRUE(e.actors.empty());
    EXPECT_TRUE(f.bullets.empty());
}

// The dog: chases the nearest live rock that has finished gliding in (never
// a saucer), grabs it within its radius + 8, runs off with it at 140 px/s
// with at least 4 s to live, and is gone 50 px beyond the edge.
TEST(RandomEvents, DogStealsTheNearestLiveRockAndLeaves) {
    Field f;
    f.rocks.push_back(rock({150.f, 100.f}, AsteroidKind::Saucer)); // nearest, but a saucer
    f.rocks.push_back(rock({140.f, 110.f}));                       // gliding in
    f.rocks.back().entering = true;
    f.rocks.push_back(rock({145.f, 95.f})); // dead
    f.rocks.back().alive = false;
    f.rocks.push_back(rock({300.f, 100.f})); // the one it goes for
    f.rocks.push_back(rock({300.f, 160.f})); // farther
    RandomEvents e = quiet({visitor(WeirdId::SpaceDog, {100.f, 100.f}, {-30.f, 60.f}, 1.f)});
    e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
    const Actor& dog = e.actors[0];
    EXPECT_NEAR(dog.vel.x, 95.f, 1e-4f);
    EXPECT_NEAR(dog.vel.y, 0.f, 1e-4f);
    EXPECT_NEAR(dog.pos.x, 100.f + 95.f * 0.05f, 1e-4f);
    EXPECT_FALSE(dog.triggered);
    EXPECT_FLOAT_EQ(dog.timer, 3.f * std::sin(18.f * 0.05f));

    // Within radius + 8 (16 + 8) of the rock's centre: the grab.
    e.actors[0].pos = {276.5f, 100.f};
    const int r = randSequence(3, 1)[0];
    std::srand(3);
    e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
    ASSERT_EQ(e.actors.size(), 1u);
    EXPECT_TRUE(e.actors[0].triggered);
    EXPECT_FALSE(f.rocks[3].alive);
    EXPECT_TRUE(f.rocks[4].alive);
    EXPECT_FLOAT_EQ(e.actors[0].vel.x, 140.f); // it was heading right
    EXPECT_FLOAT_EQ(e.actors[0].vel.y, -40.f + 80.f * u(r));
    EXPECT_NEAR(e.actors[0].life, 4.f, 1e-5f); // 0.9 s left, raised to 4
    EXPECT_NEAR(e.actors[0].pos.x, 276.5f + 140.f * 0.05f, 1e-4f);

    // With the rock it no longer looks for rocks, sways, and leaves for good.
    int frames = 0;
    while (!e.actors.empty() && frames < 200) {
        e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
        if (!e.actors.empty()) {
            ASSERT_LE(e.actors[0].pos.x, kFieldW + 50.f);
            ASSERT_GE(e.actors[0].pos.x, 276.f);
        }
        ++frames;
    }
    EXPECT_TRUE(e.actors.empty());
    EXPECT_LT(frames, 80); // gone past the edge, long before its 4 s ran out
    EXPECT_TRUE(f.rocks[4].alive);

    // Heading left, it runs off left; a life longer than 4 s is kept.
    Field g;
    g.rocks.push_back(rock({100.f, 100.f}));
    RandomEvents left = quiet({visitor(WeirdId::SpaceDog, {110.f, 100.f}, {-30.f, 0.f})});
    left.update(0.05f, kFieldW, kFieldH, g.rocks, g.bullets, g.pickups);
    EXPECT_TRUE(left.actors[0].triggered);
    EXPECT_FLOAT_EQ(left.actors[0].vel.x, -140.f);
    EXPECT_NEAR(left.actors[0].life, 9.95f, 1e-5f);
}

TEST(RandomEvents, DogWithoutARockWalksOffAndStaysOff) {
    Field f;
    f.rocks.push_back(rock({300.f, 200.f}, AsteroidKind::Saucer));
    RandomEvents e = quiet({visitor(WeirdId::SpaceDog, {600.f, 100.f}, {70.f, 5.f}, 3.f)});
    for (int i = 0; i < 50; ++i) {
        e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
        ASSERT_EQ(e.actors.size(), 1u);
        EXPECT_EQ(e.actors[0].vel, sf::Vector2f(70.f, 5.f));
    }
    EXPECT_GT(e.actors[0].pos.x, kFieldW + 50.f); // off the field, not wrapped, still alive
    for (int i = 0; i < 20; ++i)
        e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
    EXPECT_TRUE(e.actors.empty()); // its life ran out
    EXPECT_TRUE(f.rocks[0].alive);
}

// One parcel, in the first update after 1.5 s, where the mailman is then.
TEST(RandomEvents, MailmanLeavesOneParcel) {
    RandomEvents e = quiet({visitor(WeirdId::VoidMailman, {-15.f, 100.f}, {20.f, 0.f})});
    Field f;
    for (int i = 0; i < 30; ++i) // 1.5 s of 0.05 s frames: age reaches 1.5 (or just under)
        e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
    const float age = e.actors[0].age;
    if (age > 1.5f) {
        ASSERT_EQ(f.pickups.size(), 1u);
    } else {
        EXPECT_TRUE(f.pickups.empty());
        e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
    }
    ASSERT_EQ(f.pickups.size(), 1u);
    const PowerPickup& parcel = f.pickups[0];
    EXPECT_EQ(parcel.pos, e.actors[0].pos);
    EXPECT_EQ(parcel.life, 10.f);
    EXPECT_EQ(parcel.phase, 0.f);
    EXPECT_TRUE(parcel.alive);
    EXPECT_LE(static_cast<int>(parcel.type), static_cast<int>(PowerType::AiTwin));
    EXPECT_TRUE(e.actors[0].triggered);
    for (int i = 0; i < 60; ++i)
        e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
    EXPECT_EQ(f.pickups.size(), 1u);

    // The frame after 1.5 s, exactly: at 1.5 s there is no drop yet.
    RandomEvents exact = quiet({visitor(WeirdId::VoidMailman, {100.f, 100.f})});
    exact.actors[0].age = 1.25f;
    exact.update(0.25f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
    EXPECT_EQ(f.pickups.size(), 1u);
    exact.update(0.01f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
    EXPECT_EQ(f.pickups.size(), 2u);
}

// In its first update a sock from the left edge drifts, then jumps to the
// mirror image of its position through the field centre.
TEST(RandomEvents, SockJumpsToItsMirrorImage) {
    RandomEvents e = quiet({visitor(WeirdId::QuantumSock, {-20.f, 100.f}, {60.f, 10.f})});
    Field f;
    e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
    EXPECT_FLOAT_EQ(e.actors[0].pos.x, kFieldW - (-20.f + 3.f));
    EXPECT_FLOAT_EQ(e.actors[0].pos.y, kFieldH - 100.5f);
    EXPECT_FLOAT_EQ(e.actors[0].timer, 1.2f);
    e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups); // no second jump before 1.2 s
    EXPECT_FLOAT_EQ(e.actors[0].pos.x, kFieldW + 17.f + 3.f);
}

// The shooters fire in their first update, from outside the field; their
// shots reach the shot list in that update and threatBullets holds them only
// until the next one.
TEST(RandomEvents, ShootersFireInTheirFirstUpdate) {
    struct Case {
        WeirdId id;
        float timer;      // the re-armed timer's base
        sf::Vector2f off; // muzzle offset from the visitor
        float radius, life;
    };
    const Case cases[] = {{WeirdId::SomeonesMum, 1.1f, {0.f, 0.f}, 3.f, 3.f},
                          {WeirdId::AngryToaster, 0.7f, {0.f, -6.f}, 2.5f, 2.5f},
                          {WeirdId::KaraokeBanana, 0.5f, {0.f, 0.f}, 2.f, 2.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(weirdName(c.id));
        const std::vector<int> d = randSequence(11, 4);
        RandomEvents e = quiet({visitor(c.id, {-20.f, 100.f}, {50.f, 0.f})});
        Field f;
        f.bullets.resize(1);
        std::srand(11);
        e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
        ASSERT_EQ(f.bullets.size(), 2u);
        ASSERT_EQ(e.threatBullets.size(), 1u);
        const Bullet& b = f.bullets[1];
        const sf::Vector2f at = e.actors[0].pos;
        EXPECT_LT(at.x, 0.f);
        EXPECT_EQ(b.pos, at + c.off);
        EXPECT_EQ(b.radius, c.radius);
        EXPECT_EQ(b.life, c.life);
        EXPECT_FALSE(b.friendly);
        EXPECT_TRUE(b.alive);
        EXPECT_FALSE(b.homing || b.bouncing || b.piercing || b.missile);
        switch (c.id) {
        case WeirdId::SomeonesMum:
            EXPECT_FLOAT_EQ(e.actors[0].timer, 1.1f + 0.6f * u(d[0]));
            EXPECT_FLOAT_EQ(b.vel.x, -40.f + 80.f * u(d[1]));
            EXPECT_EQ(b.vel.y, 110.f);
            break;
        case WeirdId::AngryToaster:
            EXPECT_FLOAT_EQ(e.actors[0].timer, 0.7f + 0.5f * u(d[0]));
            EXPECT_FLOAT_EQ(b.vel.x, -50.f + 100.f * u(d[1]));
            EXPECT_FLOAT_EQ(b.vel.y, -140.f + 60.f * u(d[2]));
            break;
        default: {
            EXPECT_EQ(e.actors[0].timer, 0.5f);
            const float a = 6.28f * u(d[0]);
            EXPECT_NEAR(b.vel.x, 90.f * std::cos(a), 1e-3f);
            EXPECT_NEAR(b.vel.y, 90.f * std::sin(a), 1e-3f);
            break;
        }
        }
        e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
        EXPECT_TRUE(e.threatBullets.empty());
        EXPECT_EQ(f.bullets.size(), 2u);
    }
}

// The motions that are not plain drift.
TEST(RandomEvents, KindSteps) {
    const float dt = 0.05f;
    Field f;
    {
        SCOPED_TRACE("grumpy cat");
        RandomEvents e = quiet({visitor(WeirdId::GrumpyCat, {100.f, 100.f}, {50.f, -20.f})});
        e.update(dt, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
        EXPECT_FLOAT_EQ(e.actors[0].pos.x, 100.f + 0.2f * 50.f * dt);
        EXPECT_FLOAT_EQ(e.actors[0].vel.x, 50.f * 0.98f);
        EXPECT_FLOAT_EQ(e.actors[0].vel.y, -20.f * 0.98f);
    }
    {
        SCOPED_TRACE("sentient cheese bounces inside a 10 px band");
        RandomEvents e = quiet({visitor(WeirdId::SentientCheese, {-20.f, 355.f}, {-30.f, 40.f})});
        e.update(dt, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
        EXPECT_EQ(e.actors[0].vel.x, 30.f);
        EXPECT_LT(e.actors[0].vel.y, 0.f);
    }
    {
        SCOPED_TRACE("lost tourist picks a heading at 40 px/s, then walks");
        const int r = randSequence(5, 1)[0];
        RandomEvents e = quiet({visitor(WeirdId::LostTourist, {100.f, 100.f}, {9.f, 9.f})});
        std::srand(5);
        e.update(dt, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
        const float a = 6.28f * u(r);
        EXPECT_NEAR(e.actors[0].vel.x, 40.f * std::cos(a), 1e-4f);
        EXPECT_NEAR(e.actors[0].pos.x, 100.f + 40.f * std::cos(a) * dt, 1e-4f);
        EXPECT_EQ(e.actors[0].timer, 0.8f);
    }
    {
        SCOPED_TRACE("police box stands");
        RandomEvents e = quiet({visitor(WeirdId::PoliceBox, {100.f, 100.f}, {0.f, 0.f})});
        for (int i = 0; i < 40; ++i)
            e.update(dt, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
        EXPECT_EQ(e.actors[0].pos, sf::Vector2f(100.f, 100.f));
    }
    {
        SCOPED_TRACE("pasta worm wriggles");
        RandomEvents e = quiet({visitor(WeirdId::PastaWorm, {100.f, 100.f}, {10.f, 0.f})});
        e.update(dt, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
        EXPECT_FLOAT_EQ(e.actors[0].timer, 10.f * std::sin(6.f * dt));
    }
    EXPECT_TRUE(f.bullets.empty());
}

// A friendly shot within 12 px (squared distance below 144, the shot's radius
// left out) kills the first live visitor, is spent on it, piercing or not,
// and scores 200 with a burst of 24 and confetti of 16.
TEST(RandomEvents, FriendlyShotsAgainstVisitors) {
    struct Case {
        const char* name;
        sf::Vector2f shot;
        bool friendly, alive, piercing;
        int killed; // index of the visitor killed, -1 for none
    };
    const Case cases[] = {
        {"11.9 px from the first, nearer the second: the first in the list",
         {111.9f, 100.f},
         true,
         true,
         false,
         0},
        {"12 px away", {88.f, 100.f}, true, true, false, -1},
        {"hostile", {100.f, 100.f}, false, true, false, -1},
        {"already spent", {100.f, 100.f}, true, false, false, -1},
        {"piercing", {100.f, 103.f}, true, true, true, 0},
        {"near the second only", {128.f, 100.f}, true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomEvents e =
            quiet({visitor(WeirdId::RubberDuck, {100.f, 100.f}), visitor(WeirdId::DiscoBee, {120.f, 100.f})});
        std::vector<Bullet> bullets = {friendlyShot(c.shot)};
        bullets[0].friendly = c.friendly;
        bullets[0].alive = c.alive;
        bullets[0].piercing = c.piercing;
        bullets[0].piercesLeft = c.piercing ? 4 : 0;
        bullets[0].radius = 30.f; // does not count
        int score = 5;
        ParticleSystem particles;
        e.resolvePlayerBullets(bullets, score, particles);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(e.actors[static_cast<std::size_t>(i)].alive, i != c.killed) << i;
        EXPECT_EQ(score, c.killed >= 0 ? 205 : 5);
        EXPECT_EQ(particles.particles.size(), c.killed >= 0 ? 40u : 0u);
        EXPECT_EQ(bullets[0].alive, c.alive && c.killed < 0);
    }
    // Two shots, two visitors: one each.
    RandomEvents e =
        quiet({visitor(WeirdId::RubberDuck, {100.f, 100.f}), visitor(WeirdId::DiscoBee, {104.f, 100.f})});
    std::vector<Bullet> bullets = {friendlyShot({102.f, 100.f}), friendlyShot({102.f, 100.f})};
    int score = 0;
    ParticleSystem particles;
    e.resolvePlayerBullets(bullets, score, particles);
    EXPECT_EQ(score, 400);
    EXPECT_FALSE(e.actors[0].alive || e.actors[1].alive);
}

TEST(RandomEvents, TouchReachIsRadiusPlusEight) {
    RandomEvents e =
        quiet({visitor(WeirdId::RubberDuck, {100.f, 100.f}), visitor(WeirdId::DiscoBee, {300.f, 100.f})});
    e.actors[1].alive = false;
    EXPECT_TRUE(e.touchesPlayer({113.9f, 100.f}, 6.f));
    EXPECT_FALSE(e.touchesPlayer({114.f, 100.f}, 6.f));
    EXPECT_TRUE(e.touchesPlayer({100.f, 86.5f}, 6.f));
    EXPECT_FALSE(e.touchesPlayer({300.f, 100.f}, 6.f)); // a dead visitor touches nothing
    EXPECT_FALSE(quiet().touchesPlayer({0.f, 0.f}, 100.f));
}

TEST(RandomEvents, NamesAndTheTwoMembersThatDoNothing) {
    const char* const names[20] = {"SPACE DOG",       "GRUMPY CAT",     "LASER CAT",      "SOMEONE'S MUM",
                                   "SENTIENT CHEESE", "TEAPOT GHOST",   "DISCO BEE",      "RUBBER DUCK",
                                   "VOID MAILMAN",    "ANGRY TOASTER",  "BALLOON UNCLE",  "PASTA WORM",
                                   "POLICE BOX",      "SPACE PARROT",   "QUANTUM SOCK",   "COFFEE STORM",
                                   "NEWSPAPER",       "WIZARD HAMSTER", "KARAOKE BANANA", "LOST TOURIST"};
    for (int i = 0; i < 20; ++i)
        EXPECT_STREQ(weirdName(static_cast<WeirdId>(i)), names[i]);
    for (const int outside : {20, -1, 1000})
        EXPECT_STREQ(weirdName(static_cast<WeirdId>(outside)), "???");

    RandomEvents e = quiet({visitor(WeirdId::RubberDuck, {100.f, 100.f})});
    e.threatBullets.resize(1);
    std::vector<Bullet> out;
    std::vector<Asteroid> rocks = {rock({100.f, 100.f})};
    InvaderWave wave;
    ParticleSystem particles;
    int score = 3;
    e.appendThreatBullets(out);
    e.applyHazards(rocks, wave, particles, score);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(score, 3);
    EXPECT_TRUE(rocks[0].alive && particles.particles.empty());
    EXPECT_EQ(e.actors.size(), 1u);
}

// Visitors come and go for a long while with rocks to steal and shots
// flying: never more than four, nothing but finite positions, and the
// pending shots are only this update's.
TEST(RandomEvents, LongRunKeepsAtMostFour) {
    std::srand(404);
    RandomEvents e;
    e.reset();
    Field f;
    int most = 0;
    std::size_t shots = 0;
    for (int frame = 0; frame < 40000; ++frame) {
        if (f.rocks.size() < 4) {
            const int x = std::rand() % 640;
            f.rocks.push_back(rock({static_cast<float>(x), 180.f}));
        }
        const std::size_t before = f.bullets.size();
        e.update(0.05f, kFieldW, kFieldH, f.rocks, f.bullets, f.pickups);
        ASSERT_EQ(f.bullets.size() - before, e.threatBullets.size());
        shots += e.threatBullets.size();
        ASSERT_LE(e.actors.size(), 4u);
        most = std::max(most, static_cast<int>(e.actors.size()));
        for (const Actor& a : e.actors) {
            ASSERT_TRUE(a.alive);
            ASSERT_TRUE(std::isfinite(a.pos.x) && std::isfinite(a.pos.y));
            ASSERT_GT(a.life, 0.f);
        }
        if (frame % 997 == 0 && !e.actors.empty()) {
            int score = 0;
            ParticleSystem particles;
            std::vector<Bullet> shot = {friendlyShot(e.actors[0].pos)};
            e.resolvePlayerBullets(shot, score, particles); // killed ones still count until the next update
            ASSERT_EQ(score, 200);
        }
        f.bullets.clear();
        f.rocks.erase(
            std::remove_if(f.rocks.begin(), f.rocks.end(), [](const Asteroid& a) { return !a.alive; }),
            f.rocks.end());
    }
    EXPECT_EQ(most, 4);
    EXPECT_GT(shots, 100u);
    EXPECT_FALSE(f.pickups.empty());
}
