/*
 * Puts shots, rocks, invaders, pickups and the ship at exact spots through GameProbe, runs one
 * collision or pickup step, and checks score, lives, lists, effects and sounds afterwards. Each
 * test begins with the empty run from SetUp, and the tables that can cost the ship a life call
 * freshRun for each row so that no loss leaks into the next one. Tests of the death delay, the
 * shield's second of grace and homing go through frame(), which also moves time on. Most positions
 * lie just on either side of a limit, so the results show whether mere touching counts.
 */
#include "game/GameProbe.h"

#include "actors/VectorMath.h"
#include "support/RandTrace.h"

#include <gtest/gtest.h>

#include <vector>

// What a hit does: shots against rocks, saucers and invaders, the ship
// against hostile shots and bodies, shield, lives, the death sequence, drops,
// pickups and the homing target.

namespace {

class GameCollisions : public GameFixture {
protected:
    // A run with an empty field, the ship at rest at (320, 320), hittable.
    void SetUp() override {
        GameFixture::SetUp();
        freshRun();
    }
    void freshRun() {
        startEmptyRun();
        // Setting up one of the first waves raises this flag. Left on, the next drop would be an
        // extra life without a roll for its type.
        probe().nextDropExtraLife() = false;
        // Hits are ignored while this is above zero, so without the reset the first hit of a test
        // would cost nothing.
        probe().player().invulnerableTime = 0.f;
    }

    Player& ship() { return probe().player(); }
    // The accessors return references to the game's own lists, so writes through them change the
    // running game. A reference to a single element is only good until its vector grows, which is
    // why the tests index the list again after a step.
    std::vector<Bullet>& shots() { return probe().bullets(); }
    std::vector<Asteroid>& rocks() { return probe().asteroids(); }
    std::vector<Invader>& aliens() { return probe().invaders().invaders; }

};

} // namespace

TEST_F(GameCollisions, CircleHitCountsTouching) {
    struct Case {
        float ra, rb;
        bool hit;
    };
    // The centres are 3 and 4 px apart on the two axes, so exactly 5 px apart. Radii of 2 + 3 = 5
    // touch and count as a hit, while 2 + 2.99 = 4.99 falls short.
    const Case cases[] = {{2.f, 3.f, true}, {2.f, 2.99f, false}, {2.f, 3.01f, true}, {0.f, 0.f, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameProbe::circleHit({10.f, 10.f}, c.ra, {13.f, 14.f}, c.rb), c.hit) << c.ra + c.rb;
    }
    // Two points without any radius still hit when they coincide, because a distance of 0 is not
    // greater than a sum of 0.
    EXPECT_TRUE(GameProbe::circleHit({10.f, 10.f}, 0.f, {10.f, 10.f}, 0.f));
}

TEST_F(GameCollisions, ShotAndInvaderBoxesMustOverlapNotJustTouch) {
    // Invader box 94.5..105.5 x 96.5..103.5; a 1.5 shot's box is 3 x 3.
    struct Case {
        float x;
        bool hit;
    };
    // At x = 107 the shot's box starts at 105.5, right on the invader's edge, and misses. At 106.9
    // it starts at 105.4 and overlaps by 0.1. On the left, 93 ends at 94.5 and misses, while 93.1
    // ends at 94.6 and hits.
    const Case cases[] = {{107.f, false}, {106.9f, true}, {93.f, false}, {93.1f, true}};
    for (const Case& c : cases) {
        // The step marks what was hit as dead but leaves it in its list. Both lists are emptied
        // for each row so that index 0 is the new invader and the new shot.
        aliens().clear();
        shots().clear();
        addInvader({100.f, 100.f});
        addShot({c.x, 100.f}, true);
        probe().score() = 0;
        probe().resolveCollisions();
        EXPECT_EQ(!aliens()[0].alive, c.hit) << c.x;
        EXPECT_EQ(!shots()[0].alive, c.hit) << c.x;
        EXPECT_EQ(probe().score(), c.hit ? 150 : 0) << c.x;
    }
    EXPECT_EQ(lastSound(probe().sfx()), SoundFx::Alien);
}

TEST_F(GameCollisions, AShotTakesTheFirstLiveRockOnlyAndSplitsIt) {
    // This rock lies exactly under the shot, so it would be taken first if dead rocks were not
    // skipped. The next two are both 2 px away, which leaves the order in the list to decide
    // between them.
    addRock({200.f, 100.f}).alive = false;
    addRock({202.f, 100.f});
    addRock({198.f, 100.f});
    rocks().shrink_to_fit(); // the split moves the list while it is walked
    addShot({200.f, 100.f}, true);
    probe().resolveCollisions();
    // Three rocks and two pieces make five. The dead ones are still there, so the indices from
    // before the step remain valid.
    ASSERT_EQ(rocks().size(), 5u);
    EXPECT_FALSE(rocks()[1].alive);
    EXPECT_TRUE(rocks()[2].alive);
    EXPECT_EQ(probe().score(), 20);
    EXPECT_FALSE(shots()[0].alive);
    // Pieces are appended behind the existing rocks and start at the place of the rock that was
    // hit, not at that of the shot.
    for (std::size_t i = 3; i < 5; ++i) {
        EXPECT_EQ(rocks()[i].size, AsteroidSize::Medium);
        EXPECT_EQ(rocks()[i].pos, sf::Vector2f(202.f, 100.f));
    }
    EXPECT_EQ(lastSound(probe().sfx()), SoundFx::Hit);
}

TEST_F(GameCollisions, PointsForRocksAndSaucersBySize) {
    struct Case {
        AsteroidSize size;
        AsteroidKind kind;
        int points;
        std::size_t pieces;
    };
    // The last row has the same size as the second but is a saucer. It pays 400 instead of 50 and
    // leaves no pieces, so the kind counts before the size.
    const Case cases[] = {
        {AsteroidSize::Large, AsteroidKind::Rock, 20, 2},
        {AsteroidSize::Medium, AsteroidKind::Rock, 50, 2},
        {AsteroidSize::Small, AsteroidKind::Rock, 100, 0},
        {AsteroidSize::Medium, AsteroidKind::Saucer, 400, 0},
    };
    for (const Case& c : cases) {
        rocks().clear();
        shots().clear();
        probe().score() = 0;
        addRock({300.f, 50.f}, c.size, c.kind);
        addShot({300.f, 50.f}, true);
        probe().resolveCollisions();
        EXPECT_EQ(probe().score(), c.points);
        // The 1 is the target itself, which stays in the list after its death. A Large rock thus
        // gives 1 + 2 = 3 entries, a Small one 1 + 0.
        EXPECT_EQ(rocks().size(), 1 + c.pieces);
    }
}

// Pieces split off by one shot are targets for the next shot in the frame.
TEST_F(GameCollisions, LaterShotsHitPiecesSplitOffThisFrame) {
    addRock({300.f, 50.f});
    addShot({300.f, 50.f}, true);
    addShot({300.f, 50.f}, true);
    // The first shot kills the Large rock for 20 points and appends two Medium pieces. The second
    // finds that rock dead, takes the piece at index 1 for 50 and appends two Small ones, which
    // gives 1 + 2 + 2 entries.
    probe().resolveCollisions();
    EXPECT_EQ(probe().score(), 20 + 50);
    EXPECT_FALSE(rocks()[1].alive); // the first Medium piece
    EXPECT_EQ(rocks().size(), 5u);  // the rock, two Medium, two Small
}

TEST_F(GameCollisions, APiercingShotSurvivesThreeHitsAndDiesOnTheFourth) {
    Bullet& beam = addShot({100.f, 100.f}, true, 2.5f);
    beam.piercing = true;
    // This counts the hits the shot can still make, the last one included. It goes 4, 3, 2, 1, 0,
    // and the shot dies on reaching 0.
    beam.piercesLeft = 4;
    for (int i = 0; i < 4; ++i) {
        addRock({100.f, 100.f}, AsteroidSize::Small);
    }
    for (int hit = 1; hit <= 4; ++hit) {
        // All four rocks lie under the beam, yet each call takes just one. The score therefore
        // climbs 100, 200, 300, 400 instead of jumping to 400 at once.
        probe().resolveCollisions(); // one rock a frame
        EXPECT_EQ(shots()[0].alive, hit < 4) << hit;
        EXPECT_EQ(shots()[0].piercesLeft, 4 - hit) << hit;
        EXPECT_EQ(probe().score(), 100 * hit) << hit;
    }

    // In one frame one rock and then one more target.
    rocks().clear();
    shots().clear();
    probe().score() = 0;
    Bullet& bolt = addShot({200.f, 100.f}, true, 2.5f);
    bolt.piercing = true;
    bolt.piercesLeft = 4;
    addRock({200.f, 100.f}, AsteroidSize::Small);
    addRock({200.f, 100.f}, AsteroidSize::Small);
    addInvader({200.f, 100.f});
    addInvader({200.f, 100.f});
    // The bolt takes the first rock and the first invader, which uses up two of its four hits and
    // pays 100 + 150. The second of each pair stays alive although it lies on the same spot.
    probe().resolveCollisions();
    EXPECT_EQ(probe().score(), 100 + 150);
    EXPECT_EQ(shots()[0].piercesLeft, 2);
    EXPECT_TRUE(rocks()[1].alive);
    EXPECT_TRUE(aliens()[1].alive);
}

TEST_F(GameCollisions, ShipTakesOneHitAFrameFirstTheHostileShot) {
    // Only 2 px from the ship, this rock would cost the life itself if the hostile shots were not
    // tested first.
    addRock({322.f, 320.f});
    addShot({325.f, 320.f}, false, 2.f); // 5 px off: within 2 + 6
    addShot({318.f, 320.f}, false, 2.f); // a second one, erased with the life
    addShot({300.f, 300.f}, true);       // friendly, kept
    addInvader({320.f, 325.f});
    probe().resolveCollisions();
    // The shots, the rock and the invader all overlap the ship, but the step takes a single life
    // from the three.
    EXPECT_EQ(probe().lives(), 2);
    EXPECT_FLOAT_EQ(probe().deathTimer(), 0.45f);
    EXPECT_FALSE(ship().alive);
    EXPECT_FLOAT_EQ(ship().explosionTime, 0.6f);
    // Losing the life erases the hostile shots and keeps the friendly one, which moves from index
    // 2 to index 0.
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_TRUE(shots()[0].friendly);
    EXPECT_TRUE(rocks()[0].alive);                         // flying into a rock leaves it whole
    EXPECT_TRUE(aliens()[0].alive);                        // not tested after the first hit
    EXPECT_EQ(probe().particles().particles.size(), 684u); // the ship's kaboom
    EXPECT_EQ(lastSound(probe().sfx()), SoundFx::Explode);
}

TEST_F(GameCollisions, EachBodyAloneCostsALife) {
    struct Case {
        const char* name;
        int which; // 0 hostile shot, 1 rock, 2 gliding rock, 3 invader
        sf::Vector2f at;
        bool hit;
    };
    // Circles hit when they touch, so 8 px for the shot and 22 px for the rock still count. The
    // boxes need a real overlap: the ship's box ends at y = 326, and an invader at 329.5 begins
    // exactly there, while one at 329.4 begins at 325.9.
    const Case cases[] = {
        {"hostile shot at 8", 0, {328.f, 320.f}, true},
        {"hostile shot at 8.1", 0, {328.1f, 320.f}, false},
        {"rock at 22", 1, {342.f, 320.f}, true},
        {"rock at 22.1", 1, {342.1f, 320.f}, false},
        {"gliding rock", 2, {330.f, 320.f}, true},
        {"invader box overlapping", 3, {320.f, 329.4f}, true},
        {"invader box on the edge", 3, {320.f, 329.5f}, false},
    };
    for (const Case& c : cases) {
        // A hit leaves two lives and a dying ship that cannot be hit again, so every row needs a
        // new run.
        freshRun();
        switch (c.which) {
        case 0:
            addShot(c.at, false, 2.f);
            break;
        case 1:
            addRock(c.at);
            break;
        case 2:
            addRock({-100.f, 320.f}).beginEntry(c.at, 5.f);
            // The place is written after beginEntry and no frame runs in between, so the rock is
            // tested 10 px from the ship with its glide not yet over.
            rocks()[0].pos = c.at;
            break;
        default:
            addInvader(c.at);
            break;
        }
        probe().resolveCollisions();
        EXPECT_EQ(probe().lives(), c.hit ? 2 : 3) << c.name;
    }
}

TEST_F(GameCollisions, ShieldTakesTheHitAndTheNextWithinASecondIsIgnored) {
    addInvader({100.f, 60.f}); // holds the wave open
    ship().arsenal.shieldTime = 8.f;
    addShot({320.f, 322.f}, false, 2.f);
    probe().resolveCollisions();
    EXPECT_EQ(probe().lives(), 3);
    EXPECT_FALSE(shots()[0].alive); // spent on the shield
    // One hit uses up the whole shield, however much time was left. The 8 s drop to 0 and a single
    // second of invulnerability takes their place.
    EXPECT_FLOAT_EQ(ship().arsenal.shieldTime, 0.f);
    EXPECT_FLOAT_EQ(ship().invulnerableTime, 1.f);
    EXPECT_EQ(probe().particles().particles.size(), 28u);
    EXPECT_EQ(lastSound(probe().sfx()), SoundFx::Thud);

    // A second shot in the next frames passes through while invulnerable.
    shots().clear();
    addShot({320.f, 320.f}, false, 2.f);
    // Fifty frames are 0.83 s, so about 0.17 s of the second is left at the end and the ship still
    // cannot be hit.
    for (int i = 0; i < 50; ++i) {
        frame();
    }
    EXPECT_EQ(probe().lives(), 3);
    EXPECT_LE(ship().invulnerableTime, 1.f - 50.f / 60.f + 1e-4f);
    EXPECT_TRUE(ship().alive);
    // A fresh one once the second is up lands.
    for (int i = 0; i < 20 && probe().lives() == 3; ++i) {
        shots().clear();
        // The shot is placed on the ship anew in each frame, so that a hit cannot fail because one
        // of them has moved.
        addShot(ship().pos, false, 2.f);
        frame();
    }
    EXPECT_EQ(probe().lives(), 2);
}

// The blast's form of the hit procedure: a hit the shield takes bursts 30
// sparks with a ring and no thud; any other hit costs a life as usual.
TEST_F(GameCollisions, ExplosionHitAnswersTheShieldWithABurstAndARing) {
    struct Case {
        const char* name;
        bool shield;
        int lives;
        std::size_t particles;
        bool sound;
    };
    const Case cases[] = {
        {"shield", true, 3, 30u + 36u, false},
        {"no shield", false, 2, 684u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        ship().arsenal.shieldTime = c.shield ? 5.f : 0.f;
        // Playing a sound moves nextVoice on, so comparing it before and after tells whether there
        // was any sound at all.
        const int voice = probe().sfx().nextVoice;
        probe().gameOverFromExplosion();
        EXPECT_EQ(probe().lives(), c.lives);
        EXPECT_EQ(probe().particles().particles.size(), c.particles);
        if (c.shield) {
            // The ring is emitted after the burst, so the last particle belongs to it. The colour
            // is compared without its alpha.
            const sf::Color ring = probe().particles().particles.back().color; // the ring's pale streaks
            EXPECT_EQ(sf::Color(ring.r, ring.g, ring.b), sf::Color(255, 255, 200));
            EXPECT_FLOAT_EQ(ship().invulnerableTime, 1.f);
            EXPECT_FLOAT_EQ(probe().deathTimer(), 0.f);
        } else {
            EXPECT_FLOAT_EQ(probe().deathTimer(), 0.45f);
        }
        if (probe().sfx().ready) {
            EXPECT_EQ(probe().sfx().nextVoice != voice, c.sound);
        }
    }
}

TEST_F(GameCollisions, DeathSequenceMovesOnlyTheShipAndRespawnsAfter045) {
    Invader& alien = addInvader({100.f, 100.f});
    const sf::Vector2f alienAt = alien.pos;
    // The rock and the shot get a speed so that standing still during the death sequence proves
    // the freeze.
    addRock({500.f, 100.f}).vel = {30.f, 0.f};
    Bullet& friendly = addShot({400.f, 200.f}, true);
    friendly.vel = {0.f, -100.f};
    // The values are type, position, phase, life in seconds and the alive flag.
    probe().pickups().push_back(PowerPickup{PowerType::Rapid, {50.f, 50.f}, 0.f, 5.f, true});
    ship().arsenal.tripleGunTime = 9.f;
    // The ship dies away from the centre, so finding it at (320, 320) later shows that the respawn
    // moved it.
    ship().pos = {200.f, 300.f};
    probe().loseLife();
    ASSERT_FLOAT_EQ(probe().deathTimer(), 0.45f);

    float elapsed = 0.f;
    // The limit of 1 s turns a respawn that never comes into a failed check instead of an endless
    // loop. The field is checked before each frame, so the frame that brings the ship back is not
    // covered.
    while (!ship().alive && elapsed < 1.f) {
        EXPECT_EQ(aliens()[0].pos, alienAt);
        EXPECT_EQ(rocks()[0].pos, sf::Vector2f(500.f, 100.f));
        EXPECT_EQ(shots()[0].pos, sf::Vector2f(400.f, 200.f));
        EXPECT_FLOAT_EQ(probe().pickups()[0].life, 5.f);
        frame();
        elapsed += 1.f / 60.f;
    }
    // 0.45 s are 27 frames. The margin of one and a half frames allows for rounding in the timer
    // and in the sum kept here.
    EXPECT_NEAR(elapsed, 0.45f, 1.5f / 60.f);
    EXPECT_EQ(probe().screen(), Screen::Arcade);
    EXPECT_EQ(ship().pos, sf::Vector2f(320.f, 320.f));
    EXPECT_FLOAT_EQ(ship().invulnerableTime, 2.f);
    EXPECT_FLOAT_EQ(ship().arsenal.tripleGunTime, 0.f);
    EXPECT_EQ(probe().lives(), 2);
    EXPECT_EQ(probe().wave(), 1);
    // Play goes on from there.
    frame();
    // At 30 px a second the rock moves half a pixel in this frame, enough to differ from its
    // frozen place.
    EXPECT_NE(rocks()[0].pos, sf::Vector2f(500.f, 100.f));
}

TEST_F(GameCollisions, LastLifeEndsInKaboomAfter07) {
    probe().lives() = 1;
    probe().score() = 30000;
    probe().wave() = 12;
    addShot({320.f, 320.f}, false, 2.f);
    probe().resolveCollisions();
    EXPECT_EQ(probe().lives(), 0);
    EXPECT_TRUE(probe().lastLifeKaboom());
    EXPECT_FLOAT_EQ(probe().deathTimer(), 0.7f);
    float elapsed = 0.f;
    while (probe().screen() == Screen::Arcade && elapsed < 2.f) {
        frame();
        elapsed += 1.f / 60.f;
    }
    EXPECT_NEAR(elapsed, 0.7f, 1.5f / 60.f);
    EXPECT_EQ(probe().screen(), Screen::GameOver);
    EXPECT_EQ(probe().gameOverCursor(), 0);
    EXPECT_TRUE(probe().lastLifeKaboom());
    // Comparing whole lists also checks their order and fails on an additional entry.
    EXPECT_EQ(probe().achievements(), (std::vector<std::string>{"standard", "wave-12", "kaboom", "deep-space",
                                                                "veteran", "ten-k", "ace"}));
    frame();
    EXPECT_NE(findText(recordDraw(), "KABOOM"), nullptr);
}

TEST_F(GameCollisions, LoseLifeDoesNothingWhileDying) {
    probe().loseLife();
    // The count is taken after the first loss, so a second explosion would show even if the lives
    // stayed the same.
    const std::size_t effects = probe().particles().particles.size();
    probe().loseLife();
    EXPECT_EQ(probe().lives(), 2);
    EXPECT_EQ(probe().particles().particles.size(), effects);
    // A hit while dying is absorbed by nothing and costs nothing.
    ship().invulnerableTime = 0.f;
    EXPECT_FALSE(probe().tryPlayerHit());
    EXPECT_EQ(probe().lives(), 2);
}

TEST_F(GameCollisions, DropRollTypeAndLife) {
    const int burst = 12;
    struct Case {
        const char* name;
        bool extraLifeFlag;
        int chance;
    };
    const Case cases[] = {{"flagged", true, 12}, {"unflagged", false, 20}, {"certain", false, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const unsigned seed : {2u, 9u, 40u, 41u, 1234u}) {
            probe().pickups().clear();
            probe().particles().clear();
            probe().nextDropExtraLife() = c.extraLifeFlag;
            const std::vector<int> r = randSequence(seed, 4);
            // The same seed is set again, so the game draws exactly the numbers held in r. The
            // first decides whether anything drops, and the following ones go to the type and the
            // life.
            std::srand(seed);
            probe().maybeDropPower({50.f, 60.f}, c.chance);
            // With a chance of 12 the remainders 0 to 11 drop something and 12 to 99 do not. A
            // chance of 100 cannot fail.
            if (r[0] % 100 >= c.chance) {
                EXPECT_TRUE(probe().pickups().empty());
                EXPECT_EQ(probe().nextDropExtraLife(), c.extraLifeFlag); // a failed roll keeps the flag
                continue;
            }
            ASSERT_EQ(probe().pickups().size(), 1u);
            const PowerPickup& drop = probe().pickups()[0];
            // A flagged drop skips the type roll, so its life comes from the second number.
            std::size_t next = 1;
            PowerType type = PowerType::ExtraLife;
            if (!c.extraLifeFlag) {
                // The seed is replayed and the number used for the chance is thrown away, which
                // puts randomPowerType at the same point of the sequence as in the game.
                std::srand(static_cast<unsigned>(seed));
                static_cast<void>(std::rand());
                type = randomPowerType();
                // randomPowerType takes one number when the first is at most 7 of 100, and two
                // otherwise. The roll for the life follows at index 2 or 3.
                next = static_cast<std::size_t>(r[1] % 100 <= 7 ? 2 : 3);
            }
            EXPECT_EQ(drop.type, type);
            EXPECT_FALSE(probe().nextDropExtraLife());
            // Life runs from 10.0 to 14.9 s in steps of a tenth. A remainder of 37, for instance,
            // gives 13.7 s.
            EXPECT_FLOAT_EQ(drop.life, 10.f + static_cast<float>(r[next] % 50) / 10.f);
            EXPECT_EQ(drop.pos, sf::Vector2f(50.f, 60.f));
            EXPECT_FLOAT_EQ(drop.phase, 0.f);
            EXPECT_TRUE(drop.alive);
            ASSERT_EQ(static_cast<int>(probe().particles().particles.size()), burst);
        }
    }
    // The first drop of a wave 1 to 3 run is an extra life.
    probe().setupWave(2, false);
    EXPECT_TRUE(probe().nextDropExtraLife());
}

TEST_F(GameCollisions, PickupsTouchingTheShipApply) {
    struct Case {
        PowerType type;
        int points, lives;
        std::size_t effects; // confetti and burst (and ring)
    };
    const Case cases[] = {
        {PowerType::ExtraLife, 100, 4, 40 + 28},
        {PowerType::AiTwin, 150, 3, 50 + 36 + 36},
        {PowerType::Shield, 50, 3, 24 + 20},
        {PowerType::Beam, 50, 3, 24 + 20},
    };
    for (const Case& c : cases) {
        freshRun();
        // Ship box 314..326; a capsule box is 14 x 8.
        probe().pickups().push_back(PowerPickup{c.type, {320.f, 329.9f}, 0.f, 5.f, true}); // overlaps
        // Half a capsule is 7 px wide, so this one starts at x = 325.9 and overlaps the ship by
        // 0.1. The next starts at 326 and only touches.
        probe().pickups().push_back(PowerPickup{c.type, {332.9f, 320.f}, 0.f, 5.f, true}); // overlaps
        probe().pickups().push_back(PowerPickup{c.type, {333.f, 320.f}, 0.f, 5.f, true});  // edge only
        probe().collectPickups();
        EXPECT_EQ(probe().score(), 2 * c.points) << static_cast<int>(c.type);
        // Two capsules are collected in one call, so each gain counts twice. An extra life gives 3
        // + 2 x (4 - 3) = 5.
        EXPECT_EQ(probe().lives(), 3 + 2 * (c.lives - 3)) << static_cast<int>(c.type);
        EXPECT_FALSE(probe().pickups()[0].alive);
        EXPECT_FALSE(probe().pickups()[1].alive);
        EXPECT_TRUE(probe().pickups()[2].alive);
        EXPECT_EQ(probe().particles().particles.size(), 2 * c.effects);
        if (c.type == PowerType::Shield) {
            EXPECT_GT(ship().arsenal.shieldTime, 0.f);
        }
        if (c.type == PowerType::Beam) {
            EXPECT_GT(ship().arsenal.beamTime, 0.f);
        }
        const int sound = c.type == PowerType::ExtraLife ? SoundFx::Life : SoundFx::Powerup;
        EXPECT_EQ(lastSound(probe().sfx()), sound);
    }
    // In the arcade step, collected and dead pickups leave the list.
    freshRun();
    probe().pickups().push_back(PowerPickup{PowerType::Rapid, ship().pos, 0.f, 5.f, true});
    // 0.01 s is less than a frame of 1/60 s, so this pickup expires in the step below without
    // being collected.
    probe().pickups().push_back(PowerPickup{PowerType::Rapid, {50.f, 50.f}, 0.f, 0.01f, true});
    probe().pickups().push_back(PowerPickup{PowerType::Rapid, {80.f, 50.f}, 0.f, 5.f, true});
    frame();
    ASSERT_EQ(probe().pickups().size(), 1u);
    EXPECT_EQ(probe().pickups()[0].pos, sf::Vector2f(80.f, 50.f));
}

TEST_F(GameCollisions, HomingTargetIsTheNearestLiveOneOrAbove) {
    const sf::Vector2f from(300.f, 300.f);
    // With no target at all the answer is a point 40 px above the start, which keeps the shot
    // flying upwards.
    EXPECT_EQ(probe().findHomingTarget(from), sf::Vector2f(300.f, 260.f));
    addInvader({300.f, 200.f});
    addRock({300.f, 400.f}); // as near: the invader came first
    EXPECT_EQ(probe().findHomingTarget(from), sf::Vector2f(300.f, 200.f));
    addRock({250.f, 300.f}).entering = true; // gliding rocks count
    EXPECT_EQ(probe().findHomingTarget(from), sf::Vector2f(250.f, 300.f));
    // With the rock at 50 px and the invader dead, the live rock at 100 px is what remains.
    rocks()[1].alive = false;
    aliens()[0].alive = false;
    EXPECT_EQ(probe().findHomingTarget(from), sf::Vector2f(300.f, 400.f));
    // Nothing nearer than 1e9 squared px: the point above stays.
    rocks()[0].pos = {1e6f, 1e6f};
    EXPECT_EQ(probe().findHomingTarget(from), sf::Vector2f(300.f, 260.f));
}

TEST_F(GameCollisions, HomingShotsSteerAtTheNearestTarget) {
    addInvader({400.f, 100.f});
    Bullet& missile = addShot({300.f, 100.f}, true, 2.5f);
    // The shot flies straight up with its target to the right. Steering has to turn it without
    // changing its speed of 190.
    missile.vel = {0.f, -190.f};
    missile.homing = true;
    missile.missile = true;
    ship().pos = {100.f, 300.f};
    frame();
    EXPECT_GT(shots()[0].vel.x, 0.f);
    EXPECT_NEAR(vectorLength(shots()[0].vel), 190.f, 1e-2f);
}
