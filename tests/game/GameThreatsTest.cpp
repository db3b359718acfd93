#include "game/GameProbe.h"

#include "actors/VectorMath.h"
#include "support/RandTrace.h"
#include "support/Soak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <vector>

// The threat cast inside the arcade: when the walk-ons, the robot, the
// visitors and the sky missiles come and go, what their hits score and drop,
// the blasts' and the beam's damage, the escort's summon and its HUD line,
// and the drawing of the field and of the frozen game-over scene.

namespace {

class GameThreats : public GameFixture {
public:
    // The case tables below place their actors through these.
    using GameFixture::addInvader;
    using GameFixture::addRock;
    using GameFixture::addShot;
    using GameFixture::probe;

    // A run in wave w with nothing on the field and nothing about to come: no
    // invaders, rocks, shots, pickups, effects, walk-ons, robot or visitors;
    // the ship at rest at (320, 320), hittable.
    void emptyRun(int w) {
        startEmptyWave(w);
        probe().nextDropExtraLife() = false;
        probe().robotTimer() = 1e6f;
        probe().randomEvents().actors.clear();
        probe().randomEvents().spawnTimer = 1e6f;
        probe().spinnerTimer() = 1e6f;
        probe().cyclistTimer() = 1e6f;
        probe().saucerTimer() = 1e6f;
        probe().missiles().spawnTimer = 1e6f;
    }

    Player& ship() { return probe().player(); }
    StickFigure& stick() { return probe().stickFigure(); }
    Cyclist& rider() { return probe().cyclist(); }
    AngryRockRobot& robot() { return probe().robot(); }
    std::vector<Asteroid>& rocks() { return probe().asteroids(); }
    std::vector<Invader>& aliens() { return probe().invaders().invaders; }
    std::vector<SkyExplosion>& blasts() { return probe().missiles().explosions; }

    void placeStick(sf::Vector2f p) {
        stick().alive = true;
        stick().pos = p;
        stick().vel = {0.f, 0.f};
        stick().shotTimer = 1e6f;
    }
    void placeRider(sf::Vector2f p) {
        rider().alive = true;
        rider().pos = p;
        rider().vel = {0.f, 0.f};
    }
    // A robot at p with its head where update puts it, resting.
    void placeRobot(sf::Vector2f p) {
        robot().alive = true;
        robot().pos = p;
        robot().vel = {0.f, 0.f};
        robot().radius = 15.f;
        robot().head = {p.x, p.y - 20.f};
        robot().life = 1e6f;
        robot().beamActive = false;
        robot().beamCooldown = 1e6f;
    }
    void beamAcross(sf::Vector2f a, sf::Vector2f b) {
        robot().beamActive = true;
        robot().beamTime = 1e6f;
        robot().beamStart = a;
        robot().beamEnd = b;
    }
    SkyExplosion& addBlast(sf::Vector2f p, float radius) {
        SkyExplosion e;
        e.pos = p;
        e.radius = radius;
        e.maxRadius = radius;
        e.duration = 1.f;
        e.age = 0.5f;
        blasts().push_back(e);
        return blasts().back();
    }
    void addVisitor(WeirdId id, sf::Vector2f p) {
        RandomEvents::WeirdActor a;
        a.id = id;
        a.pos = p;
        a.life = 100.f;
        probe().randomEvents().actors.push_back(a);
    }
};

int particleCount(const std::function<void(ParticleSystem&)>& effect) {
    ParticleSystem p;
    effect(p);
    return static_cast<int>(p.particles.size());
}

} // namespace

// ---------------------------------------------------------------------------
// coming and going

TEST_F(GameThreats, WalkOnsComeOnlyInTheirWavesAndOneAtATime) {
    struct Case {
        int wave;
        bool stick, rider;
    };
    for (const Case c :
         {Case{4, false, false}, Case{5, true, false}, Case{6, true, true}, Case{13, true, true}}) {
        SCOPED_TRACE(c.wave);
        emptyRun(c.wave);
        probe().trySpawnStickFigure();
        probe().trySpawnCyclist();
        EXPECT_EQ(stick().alive, c.stick);
        EXPECT_EQ(rider().alive, c.rider);
        EXPECT_EQ(probe().particles().particles.size(), (c.stick ? 16u : 0u) + (c.rider ? 16u : 0u));
        // One on the field already: the attempt adds nothing and draws nothing.
        const sf::Vector2f at = stick().pos;
        EXPECT_EQ(drawsUsed(3,
                            [&] {
                                if (c.stick)
                                    probe().trySpawnStickFigure();
                                if (c.rider)
                                    probe().trySpawnCyclist();
                            }),
                  0);
        EXPECT_EQ(stick().pos, at);
    }
}

// Spinner and cyclist timers re-arm to max(4, rand() % 8 + 12 / i) and
// max(3.5, rand() % 8 + 10 / i) after every attempt.
TEST_F(GameThreats, SpinnerAndCyclistTimersReArm) {
    for (const int w : {6, 13}) {
        SCOPED_TRACE(w);
        emptyRun(w);
        addInvader({100.f, 100.f}); // the formation is not all dead
        const float i = static_cast<float>(probe().waveConfig().intensity);
        probe().spinnerTimer() = 0.01f;
        probe().cyclistTimer() = 0.01f;
        const unsigned seed = 5;
        std::srand(seed);
        probe().updateSpawnTimers(0.02f);
        EXPECT_TRUE(stick().alive);
        EXPECT_TRUE(rider().alive);
        // Replay the draws: the stick figure's spawn (8) and its burst, then
        // the spinner timer; the cyclist's spawn (4) and burst, its timer.
        std::srand(seed);
        StickFigure s;
        s.spawn(640.f, 360.f);
        ParticleSystem scratch;
        scratch.burst(s.pos, 16, sf::Color::White);
        const int spinnerRoll = std::rand();
        Cyclist cy;
        cy.spawn(640.f, 360.f);
        scratch.burst(cy.pos, 16, sf::Color::White);
        const int cyclistRoll = std::rand();
        EXPECT_FLOAT_EQ(probe().spinnerTimer(),
                        std::max(4.f, static_cast<float>(spinnerRoll % 8) + 12.f / i));
        EXPECT_FLOAT_EQ(probe().cyclistTimer(),
                        std::max(3.5f, static_cast<float>(cyclistRoll % 8) + 10.f / i));
        EXPECT_EQ(stick().pos, s.pos);
        EXPECT_EQ(rider().pos, cy.pos);
    }
}

// rand() % 100 <= 55 brings the robot (burst of 22, next attempt 14 + rand()
// % 20 s later); otherwise the next attempt is 5 + rand() % 12 s away; while
// it is on the field nothing happens.
TEST_F(GameThreats, RobotAttemptsAndItsTimer) {
    struct Case {
        int roll;
        bool comes;
    };
    for (const Case c : {Case{0, true}, Case{55, true}, Case{56, false}, Case{99, false}}) {
        SCOPED_TRACE(c.roll);
        emptyRun(1);
        const unsigned seed = seedWhere([&](const std::vector<int>& s) { return s[0] % 100 == c.roll; });
        const std::vector<int> d = randSequence(seed, 12);
        std::srand(seed);
        probe().trySpawnAngryRobot();
        EXPECT_EQ(robot().alive, c.comes);
        if (c.comes) {
            // The roll, the spawn, its burst, then the next attempt's time.
            std::srand(seed);
            static_cast<void>(std::rand());
            AngryRockRobot r;
            r.spawn(640.f, 360.f);
            ParticleSystem scratch;
            scratch.burst(r.pos, 22, sf::Color::White);
            const int next = std::rand();
            EXPECT_EQ(robot().pos, r.pos);
            EXPECT_FLOAT_EQ(probe().robotTimer(), static_cast<float>(14 + next % 20));
            EXPECT_EQ(probe().particles().particles.size(), 22u);
        } else {
            EXPECT_FLOAT_EQ(probe().robotTimer(), static_cast<float>(5 + d[1] % 12));
            EXPECT_TRUE(probe().particles().particles.empty());
        }
    }
    emptyRun(1);
    placeRobot({300.f, 200.f});
    probe().robotTimer() = -0.5f;
    EXPECT_EQ(drawsUsed(4, [&] { probe().trySpawnAngryRobot(); }), 0);
    EXPECT_FLOAT_EQ(probe().robotTimer(), -0.5f);
}

// In wave 1, with only the robot's timer running, the robot walks on in the
// arcade step and fires its beam with its sound.
TEST_F(GameThreats, RobotComesInWaveOneAndFiresWithItsSound) {
    emptyRun(1);
    addInvader({100.f, 60.f}); // keeps the wave open
    const unsigned seed = seedWhere([](const std::vector<int>& s) { return s[0] % 100 <= 55; });
    probe().robotTimer() = 0.01f;
    std::srand(seed);
    frame();
    ASSERT_TRUE(robot().alive);
    robot().pos = {300.f, 250.f};
    robot().vel = {0.f, 0.f};
    robot().beamCooldown = 0.001f;
    frame();
    EXPECT_TRUE(robot().beamActive);
    EXPECT_EQ(lastSound(probe().sfx()), SoundFx::Beam);
}

TEST_F(GameThreats, WaveSetUpClearsTheWalkOnsAndStartsTheMissilesAfresh) {
    emptyRun(8);
    placeStick({100.f, 100.f});
    placeRider({200.f, 100.f});
    placeRobot({300.f, 200.f});
    addVisitor(WeirdId::RubberDuck, {50.f, 50.f});
    probe().wingman().active = true;
    probe().missiles().missiles.resize(3);
    addBlast({100.f, 100.f}, 10.f);
    probe().missiles().spawnTimer = 0.1f;
    probe().missiles().launching = false;
    for (const int w : {9, 2}) {
        SCOPED_TRACE(w);
        probe().setupWave(w, false);
        EXPECT_FALSE(stick().alive);
        EXPECT_FALSE(rider().alive);
        EXPECT_TRUE(probe().missiles().missiles.empty());
        EXPECT_TRUE(blasts().empty());
        EXPECT_EQ(probe().missiles().spawnTimer, 1.2f);
        EXPECT_TRUE(probe().missiles().launching);
        EXPECT_EQ(probe().missiles().level, w > 2 ? w - 5 : 1);
        // The robot, the visitors and the escort carry over.
        EXPECT_TRUE(robot().alive);
        EXPECT_EQ(probe().randomEvents().actors.size(), 1u);
        EXPECT_TRUE(probe().wingman().active);
    }
    probe().setupWave(3, false);
    EXPECT_EQ(probe().missiles().level, 1); // intensity 1
}

TEST_F(GameThreats, WhatHoldsAWaveOpen) {
    struct Case {
        const char* name;
        int wave;
        std::function<void(GameThreats&)> place;
        bool open;
    };
    const Case cases[] = {
        {"nothing", 13, [](GameThreats&) {}, false},
        {"the stick figure", 5,
         [](GameThreats& t) {
             t.placeStick({100.f, 100.f});
         },
         true},
        {"a stick figure in a wave without one", 4,
         [](GameThreats& t) {
             t.placeStick({100.f, 100.f});
         },
         false},
        {"the cyclist", 6,
         [](GameThreats& t) {
             t.placeRider({100.f, 100.f});
         },
         true},
        {"a cyclist in a wave without one", 5,
         [](GameThreats& t) {
             t.placeRider({100.f, 100.f});
         },
         false},
        {"a missile", 3, [](GameThreats& t) { t.probe().missiles().missiles.resize(1); }, true},
        {"a blast", 3,
         [](GameThreats& t) {
             t.addBlast({1.f, 1.f}, 1.f);
         },
         true},
        {"a blast in a wave without missiles", 2,
         [](GameThreats& t) {
             t.addBlast({1.f, 1.f}, 1.f);
         },
         false},
        {"the robot", 13,
         [](GameThreats& t) {
             t.placeRobot({100.f, 100.f});
         },
         false},
        {"a visitor", 13,
         [](GameThreats& t) {
             t.addVisitor(WeirdId::PoliceBox, {100.f, 100.f});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyRun(c.wave);
        c.place(*this);
        EXPECT_EQ(probe().stageThreatsRemaining(), c.open);
    }
}

// The robot alone never keeps a wave from being cleared, and it stays on
// the field into the next wave.
TEST_F(GameThreats, TheRobotStaysIntoTheNextWave) {
    emptyRun(1);
    placeRobot({500.f, 250.f});
    for (int i = 0; i < 40 && probe().wave() == 1; ++i)
        frame();
    EXPECT_EQ(probe().wave(), 2);
    EXPECT_EQ(probe().score(), 500);
    EXPECT_TRUE(robot().alive);
}

// The battery launches while anything but the missiles is left, stands still
// while the stage flies in, and gives each blast its effects once.
TEST_F(GameThreats, MissileBatteryRule) {
    emptyRun(3);
    Invader& invader = addInvader({100.f, 60.f});
    probe().missiles().launching = false;
    frame();
    EXPECT_TRUE(probe().missiles().launching);
    invader.alive = false;
    aliens().push_back(aliens()[0]); // dead, kept: the formation is all dead
    placeStick({600.f, 300.f});      // not in wave 3's kinds: does not count
    frame();
    EXPECT_FALSE(probe().missiles().launching);

    // A rock still gliding in holds the battery.
    emptyRun(3);
    addInvader({100.f, 60.f});
    addRock({-100.f, 100.f}).beginEntry({100.f, 100.f}, 100.f);
    probe().missiles().spawnTimer = 0.5f;
    probe().missiles().launching = false;
    frame();
    EXPECT_FLOAT_EQ(probe().missiles().spawnTimer, 0.5f);
    EXPECT_FALSE(probe().missiles().launching);

    // Each blast's megaBoom and sound come once.
    emptyRun(3);
    addBlast({100.f, 100.f}, 5.f);
    addBlast({200.f, 100.f}, 5.f).fxSpawned = true;
    addBlast({300.f, 100.f}, 5.f).alive = false;
    probe().spawnExplosionFx();
    EXPECT_EQ(probe().particles().particles.size(), 249u);
    EXPECT_TRUE(blasts()[0].fxSpawned);
    EXPECT_FALSE(blasts()[2].fxSpawned);
    EXPECT_EQ(lastSound(probe().sfx()), SoundFx::Explode);
    probe().spawnExplosionFx();
    EXPECT_EQ(probe().particles().particles.size(), 249u);
}

// ---------------------------------------------------------------------------
// points and drops

// Each row: what a hit scores, the drop roll that follows its effects (the
// pickup lying where the row says), and the effects that come before it.
TEST_F(GameThreats, PointsAndDrops) {
    const sf::Vector2f at(200.f, 150.f);
    using Place = std::function<void(GameThreats&)>;
    using Hit = std::function<void(GameThreats&)>;
    const Hit shot = [](GameThreats& t) { t.probe().resolveCollisions(); };
    const Hit blast = [](GameThreats& t) { t.probe().applyExplosionDamage(); };
    const Hit beam = [](GameThreats& t) { t.probe().applyRobotBeamDamage(); };
    struct Row {
        const char* name;
        int wave;
        Place place;
        Hit hit;
        int points;
        int chance; // -1: no drop roll
        std::function<void(ParticleSystem&)> effects;
        sf::Vector2f dropAt;
    };
    const sf::Vector2f head(at.x, at.y - 20.f);
    const Row rows[] = {
        {"shot on the stick figure", 5,
         [at](GameThreats& t) {
             t.placeStick(at);
             t.addShot(at + sf::Vector2f(9.5f, 0.f)); // 1.5 + 8 away
         },
         shot, 750, 25, [at](ParticleSystem& p) { p.megaBoom(at); }, at},
        {"shot on the cyclist", 6,
         [at](GameThreats& t) {
             t.placeRider(at);
             t.addShot(at + sf::Vector2f(0.f, 11.5f));
         },
         shot, 900, 30,
         [at](ParticleSystem& p) {
             p.megaBoom(at);
             p.confetti(at, 40);
         },
         at},
        {"shot on the robot's head", 1,
         [head, at](GameThreats& t) {
             t.placeRobot(at);
             t.beamAcross({0.f, 0.f}, {90.f, 0.f}); // firing when it is shot
             t.addShot(head + sf::Vector2f(0.f, -8.5f));
         },
         shot, 1200, 35,
         [head, at](ParticleSystem& p) {
             p.megaBoom(head);
             p.rockSmash(at);
             p.confetti(head, 35);
         },
         head},
        {"shot on the robot's body", 1,
         [at](GameThreats& t) {
             t.placeRobot(at);
             t.addShot(at + sf::Vector2f(16.5f, 0.f));
         },
         shot, 1200, 35,
         [head, at](ParticleSystem& p) {
             p.megaBoom(head);
             p.rockSmash(at);
             p.confetti(head, 35);
         },
         head},
        {"blast on a large rock", 3,
         [at](GameThreats& t) {
             t.addRock(at);
             t.addBlast(at + sf::Vector2f(26.f, 0.f), 10.f); // 16 + 10 away
         },
         blast, 10, 10, [at](ParticleSystem& p) { p.rockSmash(at); }, at},
        {"blast on a saucer", 3,
         [at](GameThreats& t) {
             t.addRock(at, AsteroidSize::Medium, AsteroidKind::Saucer);
             t.addBlast(at, 10.f);
         },
         blast, 200, 10, [at](ParticleSystem& p) { p.rockSmash(at); }, at},
        {"blast on an invader", 3,
         [at](GameThreats& t) {
             t.addInvader(at);
             t.addBlast(at + sf::Vector2f(14.9f, 0.f), 10.f); // within 0.45 x 11 + 10
         },
         blast, 75, 18, [at](ParticleSystem& p) { p.alienPop(at); }, at},
        {"blast on the stick figure", 5,
         [at](GameThreats& t) {
             t.placeStick(at);
             t.addBlast(at + sf::Vector2f(18.f, 0.f), 10.f);
         },
         blast, 375, -1, [at](ParticleSystem& p) { p.megaBoom(at); }, at},
        {"blast on the cyclist", 6,
         [at](GameThreats& t) {
             t.placeRider(at);
             t.addBlast(at + sf::Vector2f(0.f, 20.f), 10.f);
         },
         blast, 450, -1,
         [at](ParticleSystem& p) {
             p.megaBoom(at);
             p.confetti(at, 30);
         },
         at},
        {"beam on an invader", 1,
         [at](GameThreats& t) {
             t.addInvader(at);
             t.placeRobot({500.f, 300.f});
             t.beamAcross(at + sf::Vector2f(-50.f, 7.5f), at + sf::Vector2f(50.f, 7.5f)); // 5.5 + 2 away
         },
         beam, 40, -1, [at](ParticleSystem& p) { p.alienPop(at); }, at},
        {"beam on a rock", 1,
         [at](GameThreats& t) {
             t.addRock(at, AsteroidSize::Small);
             t.placeRobot({500.f, 300.f});
             t.beamAcross(at + sf::Vector2f(-50.f, 7.f), at + sf::Vector2f(50.f, 7.f));
         },
         beam, 10, -1, [at](ParticleSystem& p) { p.rockSmash(at); }, at},
        {"beam on the stick figure", 5,
         [at](GameThreats& t) {
             t.placeStick(at);
             t.placeRobot({500.f, 300.f});
             t.beamAcross(at + sf::Vector2f(-50.f, 10.f), at + sf::Vector2f(50.f, 10.f));
         },
         beam, 0, -1, [at](ParticleSystem& p) { p.megaBoom(at); }, at},
        {"beam on the cyclist", 6,
         [at](GameThreats& t) {
             t.placeRider(at);
             t.placeRobot({500.f, 300.f});
             t.beamAcross(at + sf::Vector2f(-50.f, 12.f), at + sf::Vector2f(50.f, 12.f));
         },
         beam, 0, -1, [at](ParticleSystem& p) { p.megaBoom(at); }, at},
    };
    for (const Row& row : rows) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << row.name << " seed " << seed);
            emptyRun(row.wave);
            row.place(*this);
            const int effectParticles = particleCount(row.effects);
            std::srand(seed);
            ParticleSystem scratch;
            row.effects(scratch);
            const int roll = std::rand();
            const bool drops = row.chance >= 0 && roll % 100 < row.chance;

            std::srand(seed);
            row.hit(*this);
            EXPECT_EQ(probe().score(), row.points);
            ASSERT_EQ(probe().pickups().size(), drops ? 1u : 0u);
            if (drops) {
                EXPECT_EQ(probe().pickups()[0].pos, row.dropAt);
            }
            // The effects came first, the drop's burst of 12 after them.
            EXPECT_EQ(static_cast<int>(probe().particles().particles.size()),
                      effectParticles + (drops ? 12 : 0));
            EXPECT_FALSE(stick().alive);
            EXPECT_FALSE(rider().alive);
            if (row.points == 1200) {
                EXPECT_FALSE(robot().alive || robot().beamActive);
            }
            EXPECT_EQ(probe().lives(), 3);
        }
    }
}

// A shot that kills a walk-on is done for the frame; the stick figure comes
// before the cyclist, the robot and the invaders.
TEST_F(GameThreats, AShotTakesOneWalkOnFirstInOrder) {
    emptyRun(6);
    placeStick({200.f, 100.f});
    placeRider({205.f, 100.f});
    placeRobot({210.f, 120.f});
    addInvader({203.f, 100.f});
    Bullet& beam = addShot({202.f, 100.f});
    beam.piercing = true;
    beam.piercesLeft = 4;
    probe().resolveCollisions();
    EXPECT_FALSE(stick().alive);
    EXPECT_TRUE(rider().alive);
    EXPECT_TRUE(robot().alive);
    EXPECT_TRUE(aliens()[0].alive);
    EXPECT_TRUE(probe().bullets()[0].alive);
    EXPECT_EQ(probe().bullets()[0].piercesLeft, 3);
    probe().resolveCollisions(); // the next frame: the cyclist
    EXPECT_FALSE(rider().alive);
    EXPECT_TRUE(robot().alive);
}

// ---------------------------------------------------------------------------
// blasts and the beam

TEST_F(GameThreats, BlastsSplitRocksButNotThePiecesTheyMade) {
    emptyRun(3);
    addRock({100.f, 100.f});
    addRock({110.f, 100.f});
    addBlast({105.f, 100.f}, 5.f); // touches both
    probe().applyExplosionDamage();
    ASSERT_EQ(rocks().size(), 6u);
    EXPECT_FALSE(rocks()[0].alive || rocks()[1].alive);
    for (std::size_t i = 2; i < 6; ++i)
        EXPECT_TRUE(rocks()[i].alive) << i;
    EXPECT_EQ(probe().score(), 20);

    // A second blast of the same frame hits the pieces.
    emptyRun(3);
    addRock({100.f, 100.f});
    addBlast({100.f, 100.f}, 5.f);
    addBlast({100.f, 100.f}, 5.f);
    probe().applyExplosionDamage();
    ASSERT_EQ(rocks().size(), 7u); // parent, two medium pieces, their four small pieces
    EXPECT_EQ(probe().score(), 10 + 25 + 25);
    EXPECT_FALSE(rocks()[1].alive || rocks()[2].alive);
    for (std::size_t i = 3; i < 7; ++i)
        EXPECT_EQ(rocks()[i].size, AsteroidSize::Small);
}

// The blast that reaches the ship ends the damage pass for this frame.
TEST_F(GameThreats, TheBlastThatHitsTheShipStopsThePass) {
    struct Case {
        const char* name;
        bool shield, invulnerable;
        int lives;
        bool rockHit;
    };
    const Case cases[] = {
        {"no shield", false, false, 2, false},
        {"shield", true, false, 3, false},
        {"invulnerable: the ship is passed over", false, true, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyRun(3);
        ship().arsenal.shieldTime = c.shield ? 5.f : 0.f;
        ship().invulnerableTime = c.invulnerable ? 1.f : 0.f;
        addBlast({320.f, 330.f}, 4.f); // 6 + 4 away: touching
        addRock({100.f, 100.f});       // under the second blast
        addBlast({100.f, 100.f}, 10.f);
        probe().applyExplosionDamage();
        EXPECT_EQ(probe().lives(), c.lives);
        EXPECT_EQ(rocks()[0].alive, !c.rockHit);
    }
}

TEST_F(GameThreats, BeamPassesOverGlidingRocksAndHitsTheShip) {
    emptyRun(2);
    placeRobot({500.f, 300.f});
    addRock({100.f, 100.f}).beginEntry({100.f, 100.f}, 1.f);
    addRock({150.f, 100.f});
    beamAcross({50.f, 100.f}, {250.f, 100.f});
    probe().applyRobotBeamDamage();
    EXPECT_TRUE(rocks()[0].alive);
    EXPECT_FALSE(rocks()[1].alive);
    ASSERT_EQ(rocks().size(), 4u); // the pieces are not cut again in this pass
    EXPECT_TRUE(rocks()[2].alive && rocks()[3].alive);
    EXPECT_EQ(probe().score(), 10);
    EXPECT_EQ(probe().lives(), 3);

    beamAcross({320.f, 250.f}, {320.f, 312.f}); // 8 px from the ship's centre: 6 + 2
    probe().applyRobotBeamDamage();
    EXPECT_EQ(probe().lives(), 2);
}

// ---------------------------------------------------------------------------
// the ship

TEST_F(GameThreats, WalkOnBodiesCostALife) {
    struct Case {
        const char* name;
        std::function<void(GameThreats&, float)> place; // at a distance from the ship
        float reach;
    };
    const sf::Vector2f s(320.f, 320.f);
    const Case cases[] = {
        {"stick figure", [s](GameThreats& t, float d) { t.placeStick(s + sf::Vector2f(d, 0.f)); }, 14.f},
        {"cyclist", [s](GameThreats& t, float d) { t.placeRider(s + sf::Vector2f(0.f, -d)); }, 16.f},
        {"robot's head",
         [s](GameThreats& t, float d) {
             t.placeRobot(s + sf::Vector2f(d, 20.f + 40.f)); // the body far off
             t.robot().head = s + sf::Vector2f(d, 0.f);
         },
         13.f},
        {"robot's body", [s](GameThreats& t, float d) { t.placeRobot(s + sf::Vector2f(-d, 0.f)); }, 21.f},
    };
    for (const Case& c : cases) {
        for (const float d : {c.reach, c.reach + 0.1f}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << d);
            emptyRun(6);
            c.place(*this, d);
            probe().resolveCollisions();
            EXPECT_EQ(probe().lives(), d <= c.reach ? 2 : 3);
        }
    }
}

// Visitors in the arcade step: a friendly shot on one scores 200; one
// touching the ship is a hit (the shield takes it), not while invulnerable.
TEST_F(GameThreats, VisitorsAreShotAndTouchTheShip) {
    emptyRun(1);
    addInvader({600.f, 40.f});
    addVisitor(WeirdId::PoliceBox, {100.f, 200.f});
    addShot({100.f, 200.f});
    frame();
    EXPECT_EQ(probe().score(), 200);
    EXPECT_TRUE(probe().randomEvents().actors.empty() || !probe().randomEvents().actors[0].alive);

    struct Case {
        const char* name;
        float shield, invulnerable;
        int lives;
    };
    for (const Case c :
         {Case{"bare", 0.f, 0.f, 2}, Case{"shield", 5.f, 0.f, 3}, Case{"invulnerable", 0.f, 1.f, 3}}) {
        SCOPED_TRACE(c.name);
        emptyRun(1);
        addInvader({600.f, 40.f});
        addVisitor(WeirdId::PoliceBox, ship().pos + sf::Vector2f(13.f, 0.f)); // within 6 + 8
        ship().arsenal.shieldTime = c.shield;
        ship().invulnerableTime = c.invulnerable;
        frame();
        EXPECT_EQ(probe().lives(), c.lives);
        if (c.shield > 0.f) {
            EXPECT_EQ(ship().arsenal.shieldTime, 0.f);
            EXPECT_EQ(lastSound(probe().sfx()), SoundFx::Thud);
        }
    }
}

TEST_F(GameThreats, HomingTargetsIncludeTheWalkOnsAndTheRobotsHead) {
    emptyRun(6);
    const sf::Vector2f from(300.f, 300.f);
    addInvader({300.f, 200.f}); // 100 away
    EXPECT_EQ(probe().findHomingTarget(from), sf::Vector2f(300.f, 200.f));
    placeStick({300.f, 400.f}); // as near: the invader came first
    EXPECT_EQ(probe().findHomingTarget(from), sf::Vector2f(300.f, 200.f));
    placeRider({380.f, 300.f});
    EXPECT_EQ(probe().findHomingTarget(from), sf::Vector2f(380.f, 300.f));
    placeRobot({300.f, 270.f}); // its head at 250
    EXPECT_EQ(probe().findHomingTarget(from), sf::Vector2f(300.f, 250.f));
    addVisitor(WeirdId::RubberDuck, {301.f, 301.f}); // never a target
    EXPECT_EQ(probe().findHomingTarget(from), sf::Vector2f(300.f, 250.f));
    robot().alive = false;
    rider().alive = false;
    aliens()[0].alive = false;
    EXPECT_EQ(probe().findHomingTarget(from), sf::Vector2f(300.f, 400.f));
}

// ---------------------------------------------------------------------------
// the escort

TEST_F(GameThreats, EscortPickupSummonsTheTwinAndItHunts) {
    emptyRun(2);
    addInvader({320.f, 150.f});
    probe().pickups().push_back(PowerPickup{PowerType::AiTwin, ship().pos, 0.f, 5.f, true});
    probe().collectPickups();
    EXPECT_TRUE(probe().wingman().active);
    EXPECT_EQ(probe().wingman().timeLeft, 7.f);
    EXPECT_EQ(probe().score(), 150);
    // It flies and shoots the formation's invader from the shot list.
    bool fired = false;
    for (int i = 0; i < 120 && !fired; ++i) {
        ship().invulnerableTime = 1e6f;
        frame();
        for (const Bullet& b : probe().bullets())
            fired = fired || b.friendly; // the ship holds its fire
    }
    EXPECT_TRUE(fired);
    // Summoned again while active: back to an edge with 7 s.
    probe().wingman().timeLeft = 2.f;
    probe().pickups().push_back(PowerPickup{PowerType::AiTwin, ship().pos, 0.f, 5.f, true});
    probe().collectPickups();
    EXPECT_EQ(probe().wingman().timeLeft, 7.f);
    EXPECT_EQ(probe().wingman().state, 0);
}

TEST_F(GameThreats, EscortLineOnTheHud) {
    struct Case {
        float timeLeft;
        bool power;
        const char* text;
        float y;
    };
    const Case cases[] = {{7.f, false, "AI TWIN:7", 30.f},
                          {6.5f, false, "AI TWIN:7", 30.f},
                          {6.4f, true, "AI TWIN:6", 42.f},
                          {0.3f, false, "AI TWIN:0", 30.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        emptyRun(1);
        probe().wingman().active = true;
        probe().wingman().pos = {100.f, 100.f};
        probe().wingman().timeLeft = c.timeLeft;
        ship().arsenal.shieldTime = c.power ? 5.f : 0.f;
        const auto records = recordDraw();
        const VectorFont::DrawRecord* line = findText(records, c.text);
        ASSERT_NE(line, nullptr);
        EXPECT_FLOAT_EQ(line->pos.x, 6.f);
        EXPECT_FLOAT_EQ(line->pos.y, c.y);
        EXPECT_FLOAT_EQ(line->size, 9.f);
        EXPECT_EQ(line->color, sf::Color(90, 230, 255, 255));
    }
    emptyRun(1);
    for (const VectorFont::DrawRecord& r : recordDraw())
        EXPECT_EQ(r.text.rfind("AI TWIN", 0), std::string::npos);
}

// ---------------------------------------------------------------------------
// the death sequence and the drawing

TEST_F(GameThreats, DeathSequenceMovesOnlyTheShipMissilesAndBlasts) {
    emptyRun(5);
    SkyMissile m;
    m.start = m.pos = {100.f, 50.f};
    m.target = {500.f, 300.f};
    m.speed = 60.f;
    probe().missiles().missiles.push_back(m);
    addBlast({300.f, 100.f}, 3.f).fxSpawned = false;
    blasts()[0].maxRadius = 20.f;
    blasts()[0].age = 0.1f;
    placeStick({200.f, 200.f});
    stick().vel = {50.f, 0.f};
    addVisitor(WeirdId::RubberDuck, {400.f, 200.f});
    probe().randomEvents().actors[0].vel = {30.f, 0.f};
    probe().loseLife();
    ASSERT_GT(probe().deathTimer(), 0.f);
    frame();
    EXPECT_NE(probe().missiles().missiles[0].pos, sf::Vector2f(100.f, 50.f));
    EXPECT_GT(blasts()[0].age, 0.1f);
    EXPECT_TRUE(blasts()[0].fxSpawned);
    EXPECT_EQ(stick().pos, sf::Vector2f(200.f, 200.f));
    EXPECT_EQ(probe().randomEvents().actors[0].pos, sf::Vector2f(400.f, 200.f));
}

// The field draws the threats between the formation and the ship; the
// game-over screen shows them frozen, without the escort, and the missiles
// only in a missile wave. Each probe compares the picture with the same
// frame drawn without the threats (the starfield lies under both).
TEST_F(GameThreats, FieldAndFrozenSceneDrawTheThreats) {
    const auto changed = [](const sf::Image& with, const sf::Image& without, unsigned x, unsigned y) {
        const sf::Color a = with.getPixel(x, y);
        const sf::Color b = without.getPixel(x, y);
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
    };
    for (const int w : {2, 6}) {
        SCOPED_TRACE(w);
        for (const bool over : {false, true}) {
            SCOPED_TRACE(over ? "game over" : "arcade");
            emptyRun(w);
            if (over)
                probe().enterGameOver(false);
            const sf::Image without = pictureOver(sf::Color::Black);
            placeStick({100.5f, 100.5f});
            placeRider({200.5f, 100.5f});
            placeRobot({300.5f, 200.5f});
            addVisitor(WeirdId::RubberDuck, {400.5f, 100.5f});
            SkyMissile m;
            m.start = {500.5f, 20.5f};
            m.pos = {500.5f, 60.5f};
            m.target = {500.f, 300.f};
            probe().missiles().missiles.push_back(m);
            probe().wingman().active = true;
            probe().wingman().pos = {560.5f, 250.5f};
            probe().wingman().heading = 0.f;
            const sf::Image with = pictureOver(sf::Color::Black);
            EXPECT_TRUE(changed(with, without, 100, 100));      // stick figure
            EXPECT_TRUE(changed(with, without, 207, 104));      // the cyclist's front hub
            EXPECT_TRUE(changed(with, without, 300, 200));      // robot
            EXPECT_TRUE(changed(with, without, 400, 100));      // duck
            EXPECT_EQ(changed(with, without, 500, 60), w > 2);  // missile head
            EXPECT_EQ(changed(with, without, 564, 250), !over); // escort hull
        }
    }
}

// Held fire and hyperspace in the thick of it: four visitors, six missiles
// in their blasts, the robot's beam sweeping, the escort flying.
TEST_F(GameThreats, HeldFireAndHyperspaceInTheThickOfIt) {
    frame();
    probe().startGame(false);
    probe().wave() = 13;
    probe().setupWave(13, true);
    for (int i = 0; i < 4; ++i)
        addVisitor(static_cast<WeirdId>(3 + i * 5), {100.f + 120.f * static_cast<float>(i), 200.f});
    probe().randomEvents().spawnTimer = 0.f;
    for (int i = 0; i < 6; ++i)
        probe().missiles().spawnMissile(640.f, 360.f);
    placeRobot({320.f, 200.f});
    beamAcross({320.f, 178.f}, {500.f, 178.f});
    robot().beamTime = 0.7f;
    robot().life = 30.f;
    probe().wingman().summon(ship().pos, 640.f, 360.f);
    pad.keys[sf::Keyboard::Space] = true;
    pad.keys[sf::Keyboard::LShift] = true;
    pad.keys[sf::Keyboard::LControl] = true;
    std::srand(8);
    for (int i = 0; i < 400; ++i) {
        game().update(0.05f);
        if (probe().screen() != Screen::Arcade)
            break;
        ASSERT_LE(probe().randomEvents().actors.size(), 4u);
        ASSERT_LE(probe().missiles().liveMissileCount(), 6);
        ASSERT_LE(blasts().size(), 72u);
        ASSERT_GE(probe().lives(), 0);
        if (robot().beamActive) {
            ASSERT_GE(vectorLength(robot().beamEnd - robot().beamStart), 80.f - 1e-3f);
        }
    }
    pad = PadDeviceState();
}

// ---------------------------------------------------------------------------
// soak

namespace {

bool finite(sf::Vector2f v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// What a run looks like at one moment, to tell two runs apart.
struct RunDigest {
    int score = 0, lives = 0, wave = 0, runs = 0;
    std::size_t shots = 0, rocks = 0, visitors = 0, blasts = 0, particles = 0;
    float x = 0.f, y = 0.f;
    bool operator==(const RunDigest& o) const {
        return score == o.score && lives == o.lives && wave == o.wave && runs == o.runs && shots == o.shots &&
               rocks == o.rocks && visitors == o.visitors && blasts == o.blasts && particles == o.particles &&
               x == o.x && y == o.y;
    }
};

} // namespace

class GameThreatsSoak : public GameThreats {
protected:
    void startFromWaveThirteen() {
        probe().startGame(false);
        probe().wave() = 13;
        probe().setupWave(13, true);
    }

    // `frames` frames of 0.05 s from wave 13 after srand(seed), with random
    // keys, pad buttons, sticks and plugging, and now and then an escort
    // pickup on the ship; a run that ends starts again from wave 13. Draws
    // every `drawEvery` frames; checks the invariants on every frame.
    RunDigest soak(unsigned seed, int frames, int drawEvery) {
        game_.reset();
        pad = PadDeviceState();
        frame();
        std::srand(seed);
        startFromWaveThirteen();
        const sf::Keyboard::Key keys[] = {
            sf::Keyboard::Left,     sf::Keyboard::Right,    sf::Keyboard::Up,
            sf::Keyboard::Down,     sf::Keyboard::Space,    sf::Keyboard::LShift,
            sf::Keyboard::LControl, sf::Keyboard::RControl, sf::Keyboard::V};
        PadDeviceState::Joystick& js = pad.joysticks[0];
        js.buttonCount = 11;
        js.hasAxis[sf::Joystick::X] = true;
        js.hasAxis[sf::Joystick::Y] = true;
        RunDigest d;
        int lastScore = 0;
        std::deque<int> recentBursts; // main blasts first seen in each of the last 24 frames
        for (int f = 0; f < frames; ++f) {
            std::vector<sf::Event> events;
            const int actions = std::rand() % 3;
            for (int a = 0; a < actions; ++a) {
                const int kind = std::rand() % 12;
                if (kind < 6) {
                    const sf::Keyboard::Key key = keys[std::rand() % 9];
                    const bool down = std::rand() % 3 != 0;
                    pad.keys[key] = down;
                    if (down)
                        events.push_back(keyEvent(key, pad.keys[sf::Keyboard::LControl]));
                } else if (kind < 9) {
                    // A (fire), X, Y (hyperspace), the shoulder buttons; never a back button.
                    const unsigned pick[5] = {0, 2, 3, 4, 5};
                    const unsigned button = pick[std::rand() % 5];
                    const bool down = js.connected && std::rand() % 2 == 0;
                    js.buttons[button] = down;
                    if (down)
                        events.push_back(buttonEvent(button));
                } else if (kind < 11) {
                    const int axis = std::rand() % 2;
                    const int value = std::rand() % 201;
                    js.axis[axis == 0 ? sf::Joystick::X : sf::Joystick::Y] = static_cast<float>(value - 100);
                } else if (std::rand() % 10 == 0) {
                    js.connected = !js.connected;
                    sf::Event plug;
                    plug.type = js.connected ? sf::Event::JoystickConnected : sf::Event::JoystickDisconnected;
                    plug.joystickConnect.joystickId = 0;
                    events.push_back(plug);
                }
            }
            if (std::rand() % 300 == 0)
                probe().pickups().push_back(PowerPickup{PowerType::AiTwin, ship().pos, 0.f, 5.f, true});
            for (const sf::Event& e : events)
                game().handleEvent(e);
            game().update(0.05f);
            if (drawEvery > 0 && f % drawEvery == 0)
                static_cast<void>(recordDraw());

            if (probe().screen() != Screen::Arcade) {
                EXPECT_EQ(probe().screen(), Screen::GameOver) << "frame " << f;
                EXPECT_GE(probe().lives(), 0);
                ++d.runs;
                startFromWaveThirteen();
                lastScore = 0;
                continue;
            }
            // lives and score
            if (probe().lives() < 0 || probe().score() < lastScore) {
                ADD_FAILURE() << "frame " << f << ": lives " << probe().lives() << " score "
                              << probe().score() << " after " << lastScore;
                break;
            }
            lastScore = probe().score();
            // the lists stay bounded
            const MissileBattery& battery = probe().missiles();
            int newMain = 0;
            for (const SkyExplosion& e : battery.explosions)
                newMain += e.age == 0.05f && e.chains >= 2 ? 1 : 0;
            recentBursts.push_back(newMain);
            if (recentBursts.size() > 24)
                recentBursts.pop_front();
            int window = 0;
            for (const int n : recentBursts)
                window += n;
            const bool bounded = battery.liveMissileCount() <= 6 &&
                                 static_cast<int>(battery.explosions.size()) <= 12 * window &&
                                 probe().randomEvents().actors.size() <= 4;
            const AngryRockRobot& r = robot();
            const bool beamLongEnough =
                !r.beamActive || vectorLength(r.beamEnd - r.beamStart) >= 80.f - 1e-3f;
            // everything finite
            bool ok = finite(ship().pos) && finite(ship().vel) && finite(stick().pos) &&
                      finite(rider().pos) && finite(r.pos) && finite(r.beamEnd) &&
                      finite(probe().wingman().pos);
            for (const Bullet& b : probe().bullets())
                ok = ok && finite(b.pos) && finite(b.vel);
            for (const Asteroid& a : rocks())
                ok = ok && finite(a.pos);
            for (const Invader& v : aliens())
                ok = ok && finite(v.pos);
            for (const RandomEvents::WeirdActor& a : probe().randomEvents().actors)
                ok = ok && finite(a.pos) && finite(a.vel);
            for (const SkyMissile& m : battery.missiles)
                ok = ok && finite(m.pos);
            for (const SkyExplosion& e : battery.explosions)
                ok = ok && finite(e.pos) && std::isfinite(e.radius);
            if (f % 50 == 0)
                for (const Particle& p : probe().particles().particles)
                    ok = ok && finite(p.pos);
            if (!bounded || !beamLongEnough || !ok) {
                ADD_FAILURE() << "frame " << f << ": missiles " << battery.liveMissileCount() << " blasts "
                              << battery.explosions.size() << " for " << window << " bursts, visitors "
                              << probe().randomEvents().actors.size() << ", beam ok " << beamLongEnough
                              << ", finite " << ok;
                break;
            }
            d.visitors = std::max(d.visitors, probe().randomEvents().actors.size());
            d.blasts = std::max(d.blasts, battery.explosions.size());
        }
        d.score = probe().score();
        d.lives = probe().lives();
        d.wave = probe().wave();
        d.shots = probe().bullets().size();
        d.rocks = rocks().size();
        d.particles = probe().particles().particles.size();
        d.x = ship().pos.x;
        d.y = ship().pos.y;
        pad = PadDeviceState();
        return d;
    }
};

// Long play from wave 13 with everything the threat cast brings: every list
// bounded, every actor finite, lives never below 0, the score never falling
// within a run.
TEST_F(GameThreatsSoak, HundredThousandFramesFromWaveThirteen) {
    const RunDigest d = soak(2024, soakFrames(100000), 97);
    // Runs ended and started again; several visitors at once and chains of
    // blasts came about (a wave-13 run is short: four visitors at once are
    // the visitors' own long run's to show).
    EXPECT_GT(d.runs, 0);
    if (kSoakDivisor == 1) { // the sanitizer build's tenth is too short to show them
        EXPECT_GE(d.visitors, 3u);
        EXPECT_GT(d.blasts, 20u);
    }
}

TEST_F(GameThreatsSoak, TheSameSeedGivesTheSameRun) {
    const RunDigest a = soak(77, soakFrames(6000), 0);
    const RunDigest b = soak(77, soakFrames(6000), 0);
    EXPECT_TRUE(a == b) << a.score << " vs " << b.score;
    const RunDigest c = soak(78, soakFrames(6000), 0);
    EXPECT_FALSE(a == c);
}
