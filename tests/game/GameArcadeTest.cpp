/*
 * Checks the arcade mode by putting the game into a known state through probe(), running one game
 * call or a number of frames, and reading the state back. Tests of random spawns seed std::rand,
 * take the same numbers from randSequence, and recompute each spawn from them, so they pin the
 * order of the draws as well as the ranges. Input goes in through the shared pad state, whose keys
 * and buttons stay held until a test releases them, with events passed alongside where the game
 * needs them. Tests that loop over several cases with a new game call game_.reset() between them.
 * The soak at the end plays random input for many frames, checks invariants after each update, and
 * compares digests of two runs with the same seed.
 */
#include "game/GameProbe.h"

#include "support/PadRig.h"
#include "support/RandTrace.h"
#include "support/Soak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Runs and waves: the run start, each wave's set-up, the rocks and saucers
// that come in, the spawn timers, the level clear, the invasion, hyperspace
// and the input an arcade frame meets.

namespace {

class GameArcade : public GameFixture {
protected:
    // Every invader at its slot and every rock at its target.
    void landStage() {
        for (Invader& invader : probe().invaders().invaders) {
            invader.pos = invader.home;
            invader.entering = false;
        }
        probe().invaders().entering = false;
        for (Asteroid& rock : probe().asteroids()) {
            if (rock.entering) {
                rock.pos = rock.entryTarget;
                rock.vel = rock.savedVel;
                rock.entering = false;
            }
        }
    }
};

// Runs one effect on a fresh particle system and returns how many particles it made, so a test can
// use the measured count instead of a fixed number. The plain function pointer accepts a lambda
// only if it captures nothing.
int particlesOf(void (*effect)(ParticleSystem&)) {
    ParticleSystem p;
    effect(p);
    return static_cast<int>(p.particles.size());
}

} // namespace

// ---------------------------------------------------------------------------
// waves

TEST_F(GameArcade, WaveTable) {
    struct Case {
        int wave;
        int invaders, columns, rocks;
        float speed;
        int intensity;
        bool rocksFlag, missiles, saucers, spinner, cyclist;
        float saucerTimer, spinnerTimer, cyclistTimer;
        bool extraLife;
    };
    // The expected numbers follow from wave and intensity. Speed is 8 + 0.8 x wave + 2.5 x
    // (intensity - 1), so wave 7 gives 8 + 5.6 + 2.5 = 16.1. The timers are 4 / intensity + 2.5, 8
    // / intensity + 3 and 7 / intensity + 3 in real division, so intensity 2 gives 4.5, 7 and 6.5.
    const Case cases[] = {
        {1, 6, 6, 0, 8.8f, 1, false, false, false, false, false, 6.5f, 11.f, 10.f, true},
        {2, 12, 6, 2, 9.6f, 1, true, false, false, false, false, 6.5f, 11.f, 10.f, true},
        {4, 12, 6, 2, 11.2f, 1, true, true, true, false, false, 6.5f, 11.f, 10.f, false},
        {7, 21, 7, 4, 16.1f, 2, true, true, true, true, true, 4.5f, 7.f, 6.5f, false},
        {8, 32, 8, 6, 19.4f, 3, true, true, true, true, true, 4.f / 3.f + 2.5f, 8.f / 3.f + 3.f,
         7.f / 3.f + 3.f, false},
        {12, 96, 12, 14, 32.6f, 7, true, true, true, true, true, 4.f / 7.f + 2.5f, 8.f / 7.f + 3.f, 4.f,
         false},
        {13, 96, 12, 15, 35.9f, 8, true, true, true, true, true, 3.f, 4.f, 7.f / 8.f + 3.f, false},
        {15, 96, 12, 15, 42.5f, 10, true, true, true, true, true, 2.9f, 3.8f, 3.7f, false},
    };
    frame();
    probe().startGame(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        const WaveConfig config = probe().configForWave(c.wave);
        EXPECT_EQ(config.intensity, c.intensity);
        EXPECT_EQ(config.rocks, c.rocksFlag);
        EXPECT_EQ(config.missiles, c.missiles);
        EXPECT_EQ(config.saucers, c.saucers);
        EXPECT_EQ(config.spinner, c.spinner);
        EXPECT_EQ(config.cyclist, c.cyclist);

        // Leftovers planted before every set-up: a bullet, a pickup and two running timers.
        // Without them the checks at the end of the loop would pass even if setupWave cleared
        // nothing.
        probe().bullets().push_back(Bullet());
        probe().pickups().push_back(PowerPickup{PowerType::Rapid, {1.f, 1.f}, 0.f, 5.f, true});
        probe().deathTimer() = 0.3f;
        probe().levelClearTimer() = 0.2f;
        probe().setupWave(c.wave, false);
        EXPECT_EQ(probe().waveConfig().intensity, c.intensity);
        EXPECT_EQ(static_cast<int>(probe().invaders().invaders.size()), c.invaders);
        const std::vector<Invader>& grid = probe().invaders().invaders;
        // Invaders are stored row by row, so index columns - 1 is the end of the first row and
        // index columns the start of the second, 11 px lower. Wave 1 has a single row of 6, and
        // the size check keeps the second read inside the vector.
        const std::size_t columns = static_cast<std::size_t>(c.columns);
        EXPECT_FLOAT_EQ(grid[columns - 1].home.y, 24.f); // the last of the first row
        if (grid.size() > columns) {
            EXPECT_FLOAT_EQ(grid[columns].home.y, 35.f);
        }
        EXPECT_NEAR(probe().invaders().speed, c.speed, 1e-4f);
        EXPECT_EQ(static_cast<int>(probe().asteroids().size()), c.rocks);
        EXPECT_FLOAT_EQ(probe().saucerTimer(), c.saucerTimer);
        EXPECT_FLOAT_EQ(probe().spinnerTimer(), c.spinnerTimer);
        EXPECT_FLOAT_EQ(probe().cyclistTimer(), c.cyclistTimer);
        EXPECT_EQ(probe().nextDropExtraLife(), c.extraLife);
        EXPECT_TRUE(probe().bullets().empty());
        EXPECT_TRUE(probe().pickups().empty());
        EXPECT_FLOAT_EQ(probe().deathTimer(), 0.f);
        // A level-clear timer of -1 means no pause is running; 0 would not do as the idle value
        // here.
        EXPECT_FLOAT_EQ(probe().levelClearTimer(), -1.f);
    }
    // Wave 200 still caps the rocks at 15 and the formation at 12 x 8.
    probe().setupWave(200, false);
    EXPECT_EQ(probe().asteroids().size(), 15u);
    EXPECT_EQ(probe().invaders().invaders.size(), 96u);
    // Wave 200 has intensity 195, so the speed is 8 + 0.8 x 200 + 2.5 x 194 = 653 px/s. Unlike the
    // rock and invader counts, the speed has no cap at this wave.
    EXPECT_NEAR(probe().invaders().speed, 194.f * 2.5f + 8.f + 160.f, 1e-3f);
}

TEST_F(GameArcade, FreshRunResetsTheShipAndANextWaveKeepsIt) {
    frame();
    probe().startGame(false);
    Player& ship = probe().player();
    EXPECT_EQ(ship.pos, sf::Vector2f(320.f, 320.f));
    EXPECT_FLOAT_EQ(ship.rotation, -90.f);
    EXPECT_FLOAT_EQ(ship.invulnerableTime, 2.f);

    // Values a fresh ship would not have, so that each one still present after nextWave() was kept
    // and not set again. Invulnerability is the exception: it goes from 0 to 1.2 s, shorter than
    // the 2 s of a new run.
    ship.pos = {100.f, 200.f};
    ship.arsenal.homingTime = 9.f;
    ship.hyperspaceCooldown = 2.f;
    ship.invulnerableTime = 0.f;
    probe().nextWave();
    EXPECT_EQ(probe().wave(), 2);
    EXPECT_EQ(ship.pos, sf::Vector2f(100.f, 200.f));
    EXPECT_FLOAT_EQ(ship.arsenal.homingTime, 9.f);
    EXPECT_FLOAT_EQ(ship.hyperspaceCooldown, 2.f);
    EXPECT_FLOAT_EQ(ship.invulnerableTime, 1.2f);

    // The second argument of setupWave asks for a fresh ship: the position returns to the centre
    // and the homing time to 0, though the wave number is not 1.
    probe().setupWave(5, true);
    EXPECT_EQ(ship.pos, sf::Vector2f(320.f, 320.f));
    EXPECT_FLOAT_EQ(ship.arsenal.homingTime, 0.f);
}

TEST_F(GameArcade, StartGameDrawsTheRobotTimerTheVisitorsTheAlertThenTheWave) {
    for (const bool virus : {false, true}) {
        frame();
        // Every field here gets a value a finished run could leave behind, so the checks after
        // startGame show that each was reset and did not merely start out right.
        probe().score() = 700;
        probe().lives() = 0;
        probe().wave() = 9;
        probe().lastLifeKaboom() = true;
        probe().particles().burst({5.f, 5.f}, 30, sf::Color::Red);
        probe().robot().alive = true;
        probe().robot().beamActive = true;
        probe().randomEvents().actors.resize(2);
        probe().wingman().active = true;
        const unsigned seed = 31;
        // r holds the expected draws in order: r[0] the robot timer, r[1] the visitors' timer,
        // then the virus alert in a virus run only, then the formation's entry style. An added or
        // moved draw in startGame shifts the later ones and fails the checks.
        const std::vector<int> r = randSequence(seed, 4);
        std::srand(seed);
        probe().startGame(virus);
        EXPECT_EQ(probe().screen(), Screen::Arcade);
        EXPECT_EQ(probe().runKind(), virus ? RunKind::Virus : RunKind::Standard);
        EXPECT_EQ(probe().virusMode(), virus);
        EXPECT_EQ(probe().score(), 0);
        EXPECT_EQ(probe().lives(), 3);
        EXPECT_EQ(probe().wave(), 1);
        EXPECT_FALSE(probe().lastLifeKaboom());
        EXPECT_FALSE(probe().robot().alive || probe().robot().beamActive);
        // The remainder is 0 to 7, so the robot comes after 2 to 9 whole seconds.
        EXPECT_FLOAT_EQ(probe().robotTimer(), static_cast<float>(2 + r[0] % 8));
        EXPECT_TRUE(probe().randomEvents().actors.empty());
        EXPECT_FLOAT_EQ(probe().randomEvents().spawnTimer, 2.f + 4.f * unitOf(r[1]));
        EXPECT_FALSE(probe().wingman().active);
        // A virus run sets the alert 28 to 72 s ahead and spends a draw on it. A standard run gets
        // 1e9 s, which no run reaches, and draws nothing, which is why the style below is r[2]
        // there and r[3] in a virus run.
        EXPECT_FLOAT_EQ(probe().virusAlertTimer(), virus ? static_cast<float>(28 + r[2] % 45) : 1e9f);
        // Then the wave: the formation's entry style is the next draw.
        const int style = (virus ? r[3] : r[2]) % 3;
        const Invader& first = probe().invaders().invaders[0];
        // Style 0 enters from above, style 1 from the left and style 2 from the right; the first
        // invader's start, 20 or 30 px outside the 640 px wide field, tells them apart.
        if (style == 0) {
            EXPECT_FLOAT_EQ(first.pos.y, -20.f);
        } else {
            EXPECT_FLOAT_EQ(first.pos.x, style == 1 ? -30.f : 670.f);
        }
        // The old effects went before the wave's confetti and burst.
        EXPECT_EQ(probe().particles().particles.size(), 44u);
        game_.reset();
    }
}

// Replays the draws of spawnAsteroids with the index n and rebuilds every rock from them. The
// index must move exactly as the game draws, since one rock read wrongly puts all the later ones
// out of step.
TEST_F(GameArcade, RocksGlideInFromTheirSidesInDrawOrder) {
    frame();
    probe().startGame(false);
    const unsigned seed = 5;
    const std::vector<int> r = randSequence(seed, 200);
    std::srand(seed);
    probe().spawnAsteroids(6, true);
    ASSERT_EQ(probe().asteroids().size(), 6u);
    std::size_t n = 0;
    int saucers = 0;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const float fk = static_cast<float>(k);
        const int angle = r[n++] % 360;
        // A plain rock drifts at 12 to 29 px/s. For a saucer this draw is still spent, but its
        // value is replaced by a later one of 28 to 52.
        int speed = 12 + r[n++] % 18;
        // The two reads use r[n] and r[n + 1], with n moved afterwards, because C++ does not fix
        // the order in which constructor arguments in parentheses are evaluated. The target lies
        // at x 40 to 359 and y 35 to 124, in the upper part of the field.
        const sf::Vector2f target(static_cast<float>(40 + r[n] % 320),
                                  static_cast<float>(35 + r[n + 1] % 90));
        n += 2;
        const int side = r[n++] % 4;
        const bool saucer = r[n++] % 6 == 0;
        if (saucer) {
            // This draw happens only for a saucer, so a saucer uses eight draws and a rock seven
            // when saucers are allowed.
            speed = 28 + r[n++] % 25;
            ++saucers;
        }
        const int spin = r[n++];
        // Start points by side: top, bottom, left, right. Each later rock starts further out: from
        // the top, rock 0 is at y -25 and rock 2 at -25 - 24 = -49. The coordinate along the edge
        // is the target's, so a rock glides in on a straight line.
        const sf::Vector2f starts[4] = {{target.x, -25.f - 12.f * fk},
                                        {target.x, 385.f + 8.f * fk},
                                        {-25.f - 14.f * fk, target.y},
                                        {665.f + 14.f * fk, target.y}};
        const Asteroid& a = probe().asteroids()[static_cast<std::size_t>(k)];
        EXPECT_EQ(a.pos, starts[side]);
        EXPECT_EQ(a.entryTarget, target);
        EXPECT_FLOAT_EQ(a.entryDelay, 0.12f * fk);
        EXPECT_TRUE(a.entering);
        // While gliding, a rock's own velocity is zero and its drift waits in savedVel; the angle
        // and speed draws must therefore show up there and not in vel.
        EXPECT_EQ(a.vel, sf::Vector2f(0.f, 0.f));
        const float rad = static_cast<float>(angle) * 3.1415927f / 180.f;
        EXPECT_NEAR(a.savedVel.x, static_cast<float>(speed) * std::cos(rad), 1e-3f);
        EXPECT_NEAR(a.savedVel.y, static_cast<float>(speed) * std::sin(rad), 1e-3f);
        EXPECT_EQ(a.kind, saucer ? AsteroidKind::Saucer : AsteroidKind::Rock);
        EXPECT_EQ(a.size, saucer ? AsteroidSize::Medium : AsteroidSize::Large);
        // A saucer spins at -40 to 39 and a rock at -90 to 89, both from the same single draw.
        EXPECT_FLOAT_EQ(a.spinRate, static_cast<float>(saucer ? spin % 80 - 40 : spin % 180 - 90));
    }
    // The number of draws must equal the n reached above. This catches a surplus draw after the
    // last rock, which the position checks could not see.
    EXPECT_EQ(drawsUsed(seed, [&] { probe().spawnAsteroids(6, true); }), static_cast<int>(n));

    // Without saucers no saucer roll is drawn; more than 15 asked gives 15.
    std::srand(seed);
    probe().spawnAsteroids(40, false);
    EXPECT_EQ(probe().asteroids().size(), 15u);
    // The six draws are angle, speed, target x, target y, side and spin.
    EXPECT_EQ(drawsUsed(seed, [&] { probe().spawnAsteroids(1, false); }), 6);
    // Each call replaces the old rocks and does not add to them, so asking for none empties the
    // list.
    probe().spawnAsteroids(0, true);
    EXPECT_TRUE(probe().asteroids().empty());
}

TEST_F(GameArcade, SaucerRaidDrawsItsSideFromTheLowBitAndIsCapped) {
    startEmptyWave(8); // intensity 3: three saucers a raid, the cap is 20 live rocks
    // The trail's own use of std::rand is measured here, because every saucer of a raid leaves a
    // trail and those draws fall between one saucer and the next.
    const int trail = drawsUsed(1, [] {
        ParticleSystem p;
        p.sparkleTrail({0.f, 0.f});
    });
    const unsigned seed = 12;
    const std::vector<int> r = randSequence(seed, 60);
    std::srand(seed);
    probe().trySpawnSaucer();
    ASSERT_EQ(probe().asteroids().size(), 3u);
    std::size_t n = 0;
    for (const Asteroid& saucer : probe().asteroids()) {
        // An odd draw brings the saucer in from the right, moving left, and an even one from the
        // left, moving right. Height is 30 to 149, speed 40 to 74, and vertical drift -12 to 11.
        const bool right = (r[n] & 1) != 0;
        const float y = static_cast<float>(30 + r[n + 1] % 120);
        const int speed = 40 + r[n + 2] % 35;
        const float vy = static_cast<float>(r[n + 3] % 24 - 12);
        EXPECT_EQ(saucer.pos, sf::Vector2f(right ? 652.f : -12.f, y));
        EXPECT_EQ(saucer.vel, sf::Vector2f(static_cast<float>(right ? -speed : speed), vy));
        EXPECT_EQ(saucer.kind, AsteroidKind::Saucer);
        // Raid saucers fly at full speed from the start. Were they marked as entering, every raid
        // would count as the stage still coming in and would hold the spawn timers.
        EXPECT_FALSE(saucer.entering);
        n += 5 + static_cast<std::size_t>(trail); // the spin, then the sparkle trail
    }
    EXPECT_EQ(probe().particles().particles.size(), 3u);

    // The cap counts every live rock and saucer, gliding ones too.
    struct Case {
        int live, dead;
        bool raids;
    };
    // The raid is refused only above 20 live rocks, so exactly 20 still lets all three in and ends
    // at 23. The third row has 25 entries but 20 live ones, and still raids.
    const Case cases[] = {{20, 0, true}, {21, 0, false}, {20, 5, true}};
    for (const Case& c : cases) {
        probe().asteroids().clear();
        for (int i = 0; i < c.live + c.dead; ++i) {
            probe().asteroids().push_back(
                Asteroid({300.f, 100.f}, {0.f, 0.f}, AsteroidSize::Large, AsteroidKind::Rock));
            // The live rocks come first and the dead ones after them; every second one is marked
            // as gliding, so a count that skipped gliding rocks would let the 21 case through.
            probe().asteroids().back().alive = i < c.live;
            probe().asteroids().back().entering = i % 2 == 0;
        }
        probe().trySpawnSaucer();
        EXPECT_EQ(static_cast<int>(probe().asteroids().size()), c.live + c.dead + (c.raids ? 3 : 0))
            << c.live;
    }

    // Not before wave 4.
    startEmptyWave(3);
    probe().trySpawnSaucer();
    EXPECT_TRUE(probe().asteroids().empty());
}

TEST_F(GameArcade, SpawnTimersWaitForTheStageAndReArmAfterEveryAttempt) {
    startEmptyWave(8);
    addInvader({320.f, 100.f});
    // A rock still gliding in holds the timers.
    probe().asteroids().push_back(
        Asteroid({-30.f, 60.f}, {5.f, 0.f}, AsteroidSize::Large, AsteroidKind::Rock));
    probe().asteroids().back().beginEntry({100.f, 60.f}, 0.f);
    // 0.01 s is less than the 0.05 s step, so a running timer would expire in this call. Finding
    // it unchanged shows that it was held and not just counted down.
    probe().saucerTimer() = 0.01f;
    probe().updateSpawnTimers(0.05f);
    EXPECT_FLOAT_EQ(probe().saucerTimer(), 0.01f);
    EXPECT_TRUE(probe().stageEntering());
    probe().asteroids().back().entering = false;
    EXPECT_FALSE(probe().stageEntering());

    // Expired with a live invader: a raid, then the re-arm drawn after it,
    // in real division (5 / 3), also when the raid adds nothing.
    const int raidDraws = drawsUsed(1, [&] { probe().trySpawnSaucer(); });
    for (const bool full : {false, true}) {
        probe().asteroids().erase(probe().asteroids().begin() + 1, probe().asteroids().end());
        if (full) {
            // 25 live copies of the landed rock are above the cap of 20, so the raid is refused. A
            // refused raid draws nothing, and the re-arm is then the very first draw.
            probe().asteroids().resize(25, probe().asteroids()[0]);
        }
        const std::size_t before = probe().asteroids().size();
        // Searches for a seed whose re-arm draw has remainder 0, so the expected time is one fixed
        // number. That draw sits at index raidDraws after a raid and at index 0 after a refused
        // one.
        const unsigned seed = seedWhere(
            [&](const std::vector<int>& s) {
                return s[static_cast<std::size_t>(full ? 0 : raidDraws)] % 6 == 0;
            },
            raidDraws + 2);
        std::srand(seed);
        probe().saucerTimer() = 0.01f;
        probe().updateSpawnTimers(0.05f);
        // Intensity 3 with a remainder of 0 gives 5 / 3 = 1.667 s; integer division would give 1
        // and fail here.
        EXPECT_NEAR(probe().saucerTimer(), 5.f / 3.f, 1e-5f) << full;
        EXPECT_EQ(probe().asteroids().size(), before + (full ? 0u : 3u));
    }

    // With the formation all dead an expired timer keeps counting and
    // nothing comes.
    probe().invaders().invaders[0].alive = false;
    probe().asteroids().erase(probe().asteroids().begin() + 1, probe().asteroids().end());
    probe().saucerTimer() = 0.01f;
    probe().updateSpawnTimers(0.05f);
    probe().updateSpawnTimers(0.05f);
    // 0.01 - 0.05 - 0.05 = -0.09: the timer runs on below zero and is not re-armed while no
    // invader lives.
    EXPECT_NEAR(probe().saucerTimer(), -0.09f, 1e-6f);
    EXPECT_EQ(probe().asteroids().size(), 1u);

    // A wave without saucers leaves its timer alone.
    startEmptyWave(3);
    // A live invader on an entered stage fulfils the other conditions for a raid, so only the
    // wave's own saucer setting can keep the timer still.
    addInvader({320.f, 100.f});
    const float start = probe().saucerTimer();
    probe().updateSpawnTimers(0.05f);
    EXPECT_FLOAT_EQ(probe().saucerTimer(), start);
}

// Flips one flag at a time and asks both questions after each change, since the two differ: a live
// rock that has finished gliding keeps the wave open but no longer counts as entering.
TEST_F(GameArcade, StageEnteringAndThreatsRemaining) {
    startEmptyWave(2);
    EXPECT_FALSE(probe().stageEntering());
    EXPECT_FALSE(probe().stageThreatsRemaining());

    // An entering formation counts only while some invader lives.
    addInvader({320.f, 100.f});
    probe().invaders().entering = true;
    EXPECT_TRUE(probe().stageEntering());
    EXPECT_TRUE(probe().stageThreatsRemaining());
    probe().invaders().invaders[0].alive = false;
    EXPECT_FALSE(probe().stageEntering());
    EXPECT_FALSE(probe().stageThreatsRemaining());

    // A dead rock counts for nothing; a live one, gliding or not, holds the
    // wave open; only a gliding one makes the stage enter.
    probe().asteroids().push_back(Asteroid({100.f, 100.f}, {}, AsteroidSize::Small, AsteroidKind::Rock));
    probe().asteroids().back().entering = true;
    probe().asteroids().back().alive = false;
    EXPECT_FALSE(probe().stageEntering());
    EXPECT_FALSE(probe().stageThreatsRemaining());
    probe().asteroids().back().alive = true;
    EXPECT_TRUE(probe().stageEntering());
    EXPECT_TRUE(probe().stageThreatsRemaining());
    probe().asteroids().back().entering = false;
    EXPECT_FALSE(probe().stageEntering());
    EXPECT_TRUE(probe().stageThreatsRemaining());
}

// ---------------------------------------------------------------------------
// level clear and invasion

TEST_F(GameArcade, ClearedWaveOnePausesThenPaysFiveHundredAndBringsWaveTwo) {
    startEmptyWave(1);
    probe().player().pos = {100.f, 300.f};
    probe().player().arsenal.rapidTime = 10.f;
    probe().score() = 150;
    frame();
    // The first frame on an empty field only sets the pause to its full 0.55 s; counting down
    // starts with the next frame.
    EXPECT_FLOAT_EQ(probe().levelClearTimer(), 0.55f);
    EXPECT_EQ(probe().wave(), 1);
    int frames = 1;
    // The limit of 100 frames ends the loop if the wave never changes, so a failure shows up in
    // the checks and not as a hang.
    while (probe().wave() == 1 && frames < 100) {
        frame();
        ++frames;
    }
    // The frame that starts the pause, then 0.55 s of 1/60 s frames.
    EXPECT_GE(frames, 34);
    EXPECT_LE(frames, 35);
    EXPECT_EQ(probe().wave(), 2);
    // 150 before the clear plus 500 x wave 1. The bonus uses the number of the wave just cleared,
    // so wave 3 pays 1500.
    EXPECT_EQ(probe().score(), 650);
    EXPECT_FLOAT_EQ(probe().levelClearTimer(), -1.f);
    EXPECT_EQ(probe().invaders().invaders.size(), 12u);
    EXPECT_EQ(probe().asteroids().size(), 2u);
    EXPECT_TRUE(probe().nextDropExtraLife());
    EXPECT_GT(probe().player().arsenal.rapidTime, 9.f); // kept into the new wave
    // Almost no tolerance: the frame that brings the new wave must not already count down the 1.2
    // s it has just given.
    EXPECT_NEAR(probe().player().invulnerableTime, 1.2f, 1e-6f);

    // After wave 3 the bonus is 1500 and wave 4 starts without the extra-life
    // drop.
    clearField();
    probe().wave() = 3;
    probe().score() = 0;
    probe().nextDropExtraLife() = true;
    for (int i = 0; i < 40 && probe().wave() == 3; ++i) {
        frame();
    }
    EXPECT_EQ(probe().wave(), 4);
    EXPECT_EQ(probe().score(), 1500);
    EXPECT_FALSE(probe().nextDropExtraLife());
}

TEST_F(GameArcade, ALiveRockHoldsTheWaveAndANewThreatCancelsThePause) {
    startEmptyWave(2);
    probe().asteroids().push_back(Asteroid({100.f, 60.f}, {}, AsteroidSize::Small, AsteroidKind::Rock));
    // 120 frames are 2 s, more than three times the pause, so a wave wrongly taken as cleared
    // would have moved on by now.
    for (int i = 0; i < 120; ++i) {
        frame();
    }
    EXPECT_FLOAT_EQ(probe().levelClearTimer(), -1.f);
    EXPECT_EQ(probe().wave(), 2);

    probe().asteroids().clear();
    frame();
    frame();
    EXPECT_LT(probe().levelClearTimer(), 0.55f);
    EXPECT_GT(probe().levelClearTimer(), 0.f);
    probe().asteroids().push_back(Asteroid({100.f, 60.f}, {}, AsteroidSize::Small, AsteroidKind::Rock));
    frame();
    // The pause goes back to -1 and is not merely halted, so the next clear starts again from the
    // full 0.55 s.
    EXPECT_FLOAT_EQ(probe().levelClearTimer(), -1.f);
    EXPECT_EQ(probe().wave(), 2);
}

TEST_F(GameArcade, InvadersLandingAt352EndTheRunAtOnce) {
    struct Case {
        float y;
        bool over;
    };
    // The limit is met at 348.5, 3.5 px above 352. The row at 348.4 sits just short of it and must
    // leave the run going.
    const Case cases[] = {{348.4f, false}, {348.5f, true}, {349.f, true}};
    for (const Case& c : cases) {
        startEmptyWave(1);
        probe().lives() = 3;
        // Set beforehand so that the end screen would read KABOOM if the invasion did not clear
        // it. The three lives stay as they are, since the invasion ends the run without spending
        // them.
        probe().lastLifeKaboom() = true;
        addInvader({320.f, c.y});
        frame();
        EXPECT_EQ(probe().screen(), c.over ? Screen::GameOver : Screen::Arcade) << c.y;
        if (c.over) {
            EXPECT_EQ(probe().gameOverCursor(), 0);
            EXPECT_FALSE(probe().lastLifeKaboom());
            EXPECT_EQ(probe().lives(), 3);
            EXPECT_FLOAT_EQ(probe().deathTimer(), 0.f);
            const auto records = recordDraw();
            EXPECT_NE(findText(records, "GAME OVER"), nullptr);
            EXPECT_EQ(findText(records, "KABOOM"), nullptr);
        }
        game_.reset();
    }
}

// ---------------------------------------------------------------------------
// hyperspace and input

TEST_F(GameArcade, HyperspaceOnePerPressWithItsEffectsEvenWhenRefused) {
    startEmptyWave(1);
    const int ring = particlesOf([](ParticleSystem& p) { p.shockwaveRing({0.f, 0.f}); });
    struct Press {
        const char* name;
        sf::Keyboard::Key key;
        bool padY;
    };
    const Press presses[] = {
        {"left Control", sf::Keyboard::LControl, false},
        {"right Control", sf::Keyboard::RControl, false},
        {"pad Y", sf::Keyboard::Unknown, true},
    };
    plugPad();
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        startEmptyWave(1);
        Player& ship = probe().player();
        // Binds to either the pad button or the key, so the same steps below drive all three
        // inputs. Button 3 is the pad's Y.
        bool& held = press.padY ? pad.joysticks[0].buttons[3] : pad.keys[static_cast<std::size_t>(press.key)];
        held = true;
        frame();
        EXPECT_NE(ship.pos, sf::Vector2f(320.f, 320.f));
        EXPECT_FLOAT_EQ(ship.hyperspaceCooldown, 3.f - 1.f / 60.f); // set, then counted in handleInput
        // A lower bound, as other effects may add particles in the same frame: 40 from the burst
        // plus the measured ring.
        EXPECT_GE(static_cast<int>(probe().particles().particles.size()), 40 + ring);
        EXPECT_EQ(lastSound(probe().sfx()), SoundFx::Hyperspace);
        EXPECT_TRUE(probe().hyperspaceLatch());

        // Held on: no second jump and no second burst.
        const sf::Vector2f landed = ship.pos;
        probe().particles().clear();
        // 30 frames are half a second, so about 2.5 s of the cooldown are left when the key is
        // pressed again further down, and that press must be refused.
        for (int i = 0; i < 30; ++i) {
            frame();
        }
        EXPECT_EQ(ship.pos, landed);
        EXPECT_LT(probe().particles().particles.size(), 40u);

        // Released and pressed again inside the 3 s cooldown: the effects
        // come, the jump does not.
        held = false;
        // A frame has to run while the key is up, because the latch is cleared only when the game
        // sees it released. Letting go and pressing again between two frames would look like one
        // long press.
        frame();
        EXPECT_FALSE(probe().hyperspaceLatch());
        held = true;
        probe().particles().clear();
        frame();
        EXPECT_EQ(ship.pos, landed);
        EXPECT_GE(static_cast<int>(probe().particles().particles.size()), 40 + ring);
        held = false;
    }
}

TEST_F(GameArcade, HeldInputsAcrossStartDeathAndRespawn) {
    // Enter is also fire: the press that starts the run shoots in its first
    // frame, and the held key fires on at the cooldown rate.
    pad.keys[sf::Keyboard::Enter] = true;
    startRun();
    ASSERT_EQ(probe().screen(), Screen::Arcade);
    EXPECT_EQ(probe().bullets().size(), 1u);
    // The second shot is due after 0.22 s: 13 more frames are only 0.217 s, the 14th makes 0.233
    // s.
    for (int i = 0; i < 14; ++i) {
        frame();
    }
    EXPECT_EQ(probe().bullets().size(), 2u); // 0.22 s apart
    pad.keys[sf::Keyboard::Enter] = false;

    // Fire and Control held through a death: no shot and no jump while the
    // ship is dead, and after the respawn still no jump for the same press.
    pad.keys[sf::Keyboard::Space] = true;
    pad.keys[sf::Keyboard::LControl] = true;
    frame();
    const sf::Vector2f afterJump = probe().player().pos;
    probe().player().invulnerableTime = 0.f;
    // Removes the shots already in flight, so that any bullet seen during the death must have been
    // fired by the dead ship.
    probe().bullets().clear();
    probe().loseLife();
    int dying = 0;
    while (probe().deathTimer() > 0.f) {
        frame();
        ++dying;
        // The frame in which the timer runs out already brings the ship back and may fire, so it
        // is left out of the check.
        if (probe().deathTimer() > 0.f) {
            EXPECT_TRUE(probe().bullets().empty());
        }
    }
    // Shows that Control did cause a jump before the death. Without it, a ship that never jumps
    // would also pass the check below that it stays at the centre.
    EXPECT_NE(afterJump, sf::Vector2f(320.f, 320.f));
    EXPECT_TRUE(probe().player().alive);
    EXPECT_EQ(probe().player().pos, sf::Vector2f(320.f, 320.f));
    frame();
    EXPECT_EQ(probe().player().pos.x, 320.f); // Control still held: no jump
    EXPECT_FALSE(probe().bullets().empty());  // fire held: shooting again
}

TEST_F(GameArcade, PadUnpluggedMidRunReadsACentredStickAndIsPickedAgain) {
    plugPad();
    startRun();
    // The axis is left at -100 through the whole test. While the pad is unplugged only its
    // connection state can make the stick read as centred, and after plugging in again the same
    // value must turn the ship once more.
    pad.joysticks[0].axis[sf::Joystick::X] = -100.f; // full left
    frame();
    const float turning = probe().player().rotation;
    EXPECT_LT(turning, -90.f);

    pad.joysticks[0].connected = false;
    sf::Event gone;
    gone.type = sf::Event::JoystickDisconnected;
    gone.joystickConnect.joystickId = 0;
    frame({gone});
    // Read after the frame that handled the event, so the comparison covers a frame that ran
    // wholly without the pad.
    const float still = probe().player().rotation;
    frame();
    EXPECT_FLOAT_EQ(probe().player().rotation, still);
    EXPECT_EQ(probe().screen(), Screen::Arcade);
    EXPECT_FALSE(Pad::connected());

    pad.joysticks[0].connected = true;
    sf::Event back;
    back.type = sf::Event::JoystickConnected;
    back.joystickConnect.joystickId = 0;
    frame({back});
    EXPECT_TRUE(Pad::connected());
    frame();
    EXPECT_LT(probe().player().rotation, still);
}

// 600 updates with a frame time of zero and again with 0.05 s, which is 30 s of play. A division
// by the frame time would show up as an infinite or undefined position.
TEST_F(GameArcade, ZeroAndCappedFrameTimesKeepEveryActorFinite) {
    const auto finite = [](sf::Vector2f v) { return std::isfinite(v.x) && std::isfinite(v.y); };
    for (const float dt : {0.f, 0.05f}) {
        SCOPED_TRACE(dt);
        frame();
        probe().startGame(false);
        // Wave 13 has missiles, saucers, the spinner and the cyclist all switched on, and with a
        // fully armed ship that fires and thrusts as many kinds of actor as possible get updated.
        probe().setupWave(13, true);
        probe().player().invulnerableTime = 1e6f;
        probe().player().arsenal.armFully(1e6f);
        pad.keys[sf::Keyboard::Space] = true;
        pad.keys[sf::Keyboard::LShift] = true;
        pad.keys[sf::Keyboard::Up] = true;
        const sf::Vector2f start = probe().invaders().invaders[0].pos;
        for (int i = 0; i < 600; ++i) {
            // Renewed before every update, so that the ship cannot be hit and the run stays in the
            // arcade for the whole loop.
            probe().player().invulnerableTime = 1e6f;
            game().update(dt);
        }
        EXPECT_EQ(probe().screen(), Screen::Arcade);
        EXPECT_TRUE(finite(probe().player().pos));
        EXPECT_TRUE(finite(probe().player().vel));
        for (const Bullet& b : probe().bullets()) {
            EXPECT_TRUE(finite(b.pos) && finite(b.vel));
        }
        for (const Asteroid& a : probe().asteroids()) {
            EXPECT_TRUE(finite(a.pos) && finite(a.vel));
        }
        for (const Invader& v : probe().invaders().invaders) {
            EXPECT_TRUE(finite(v.pos));
        }
        for (const Particle& p : probe().particles().particles) {
            EXPECT_TRUE(finite(p.pos));
        }
        if (dt == 0.f) {
            // Time stands still: nothing flies in, nothing is pushed along.
            EXPECT_EQ(probe().invaders().invaders[0].pos, start);
            EXPECT_EQ(probe().player().pos, sf::Vector2f(320.f, 320.f));
        }
        game_.reset();
        // The held keys live in the shared pad state and not in the game, so resetting the game
        // alone would carry them into the next pass.
        pad = PadDeviceState();
    }
}

TEST_F(GameArcade, WaveTwoHundredRunsWithItsRaidsCapped) {
    frame();
    probe().startGame(false);
    probe().wave() = 200;
    probe().setupWave(200, false);
    std::srand(77);
    std::size_t most = 0;
    // 15 s, before the block, marching at 653 px/s, steps down to the ground.
    for (int i = 0; i < 300; ++i) {
        probe().player().invulnerableTime = 1e6f;
        game().update(0.05f);
        most = std::max(most, probe().asteroids().size());
        ASSERT_EQ(probe().screen(), Screen::Arcade) << i;
    }
    // The cap is 2 x 195 + 14 live rocks before a raid of 195 saucers.
    EXPECT_LE(most, static_cast<std::size_t>(2 * 195 + 14 + 195));
    EXPECT_GT(most, 15u); // raids came
}

// ---------------------------------------------------------------------------
// soak

namespace {

// What a soak saw: a running digest of the run state, the game overs, the
// highest wave, and the frames each invariant failed in (none expected).
struct SoakTrace {
    std::uint64_t digest = 1469598103934665603ull;
    int runs = 0;
    int gameOvers = 0;
    int highestWave = 0;
    int failures = 0;

    // The exclusive or comes before the multiplication, so the result depends on the order of the
    // values as well as on the values. The unsigned product wraps around by definition, so
    // overflow is harmless.
    void mix(long long v) {
        digest ^= static_cast<std::uint64_t>(v);
        digest *= 1099511628211ull;
    }
};

// Escape is not in this list, as toggling it as often as the others would end runs too early;
// soak() sends it separately and rarely.
const sf::Keyboard::Key kSoakKeys[] = {
    sf::Keyboard::Left,  sf::Keyboard::Right,  sf::Keyboard::Up,       sf::Keyboard::Down,
    sf::Keyboard::A,     sf::Keyboard::D,      sf::Keyboard::W,        sf::Keyboard::S,
    sf::Keyboard::Space, sf::Keyboard::LShift, sf::Keyboard::LControl, sf::Keyboard::RControl,
    sf::Keyboard::Enter, sf::Keyboard::X,
};

bool finite(sf::Vector2f v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

class GameArcadeSoak : public GameFixture {
protected:
    // Standard runs from the root menu to game over and again, `frames`
    // frames long: random keys, pad buttons, sticks and plugging through the
    // input seam while a run plays; the menus are walked back to a new
    // Standard run. Draws every `drawEvery` frames (0: never).
    SoakTrace soak(unsigned seed, int frames, int drawEvery) {
        game_.reset();
        pad = PadDeviceState();
        frame();
        std::srand(seed); // after the game seeded itself from the clock
        // The input has its own generator, so choosing keys takes no numbers from the std::rand
        // sequence the game uses. Its output for a given seed is fixed by the C++ standard.
        std::mt19937 input(seed);
        const auto chance = [&input](int perMille) { return static_cast<int>(input() % 1000) < perMille; };
        SoakTrace trace;
        int lastScore = 0;
        int idle = 0;
        Screen before = probe().screen();
        for (int f = 0; f < frames; ++f) {
            std::vector<sf::Event> events;
            if (probe().screen() == Screen::Arcade) {
                for (const sf::Keyboard::Key key : kSoakKeys) {
                    // 12 in 1000 per key and frame, so each key changes state about every 83
                    // frames on average. A press also sends an event, while a release is seen only
                    // through the held state.
                    if (chance(12)) {
                        bool& held = pad.keys[static_cast<std::size_t>(key)];
                        held = !held;
                        if (held) {
                            events.push_back(keyEvent(key));
                        }
                    }
                }
                PadDeviceState::Joystick& js = pad.joysticks[0];
                if (chance(3)) {
                    if (js.connected) {
                        js.connected = false;
                    } else {
                        plugXboxPad(pad);
                    }
                    // The event type is read from the connection flag after it was changed, so the
                    // event and the state the game polls agree.
                    sf::Event plug;
                    plug.type = js.connected ? sf::Event::JoystickConnected : sf::Event::JoystickDisconnected;
                    plug.joystickConnect.joystickId = 0;
                    events.push_back(plug);
                }
                if (js.connected && chance(40)) {
                    js.axis[sf::Joystick::X] = static_cast<float>(static_cast<int>(input() % 201) - 100);
                    js.axis[sf::Joystick::Y] = static_cast<float>(static_cast<int>(input() % 201) - 100);
                }
                if (js.connected && chance(30)) {
                    const unsigned button = input() % 6; // A, B, X, Y and the bumpers
                    js.buttons[button] = !js.buttons[button];
                    if (js.buttons[button] && button != 1) { // B would leave the run
                        events.push_back(buttonEvent(button));
                    }
                    // Button 1 is put back at once and sends no event, so picking it costs a
                    // random number and changes nothing else.
                    if (button == 1) {
                        js.buttons[1] = false;
                    }
                }
                if (input() % 40000 == 0) {
                    events.push_back(keyEvent(sf::Keyboard::Escape)); // leaves the run now and then
                }
                idle = 0;
            } else {
                // Off the arcade every input is let go and the menus are
                // walked back to a new Standard run.
                pad = PadDeviceState();
                ++idle;
                // One key press every 20 frames, counted from the moment the run was left: Escape
                // steps back until the root menu shows, and there Enter takes the first entry.
                if (idle % 20 == 0) {
                    if (probe().screen() == Screen::Menu && probe().menuPage() == MenuPage::Root) {
                        probe().menuCursor() = 0;
                        events.push_back(keyEvent(sf::Keyboard::Enter));
                    } else {
                        events.push_back(keyEvent(sf::Keyboard::Escape));
                    }
                }
            }

            const int pick = static_cast<int>(input() % 100);
            // Out of 100 picks, 2 give a frame of zero length, 4 a long one of 0.05 s and the
            // other 94 the usual 1/60 s.
            const float dt = pick < 2 ? 0.f : pick < 6 ? 0.05f : 1.f / 60.f;
            for (const sf::Event& e : events) {
                game().handleEvent(e);
            }
            game().update(dt);

            const Screen now = probe().screen();
            // A new run starts its score again, so lastScore must be taken afresh here; otherwise
            // the check that the score never falls would fail in every run after the first.
            if (now == Screen::Arcade && before != Screen::Arcade) {
                ++trace.runs;
                lastScore = probe().score();
            }
            if (now == Screen::GameOver && before == Screen::Arcade) {
                ++trace.gameOvers;
            }
            before = now;
            trace.highestWave = std::max(trace.highestWave, probe().wave());
            trace.mix(static_cast<int>(now));
            trace.mix(probe().score());
            trace.mix(probe().lives());
            trace.mix(probe().wave());
            trace.mix(static_cast<long long>(probe().bullets().size()));
            // Scaled by 16 before the cut to a whole number, so two runs whose ships differ by a
            // sixteenth of a pixel or more already give different digests.
            trace.mix(static_cast<long long>(probe().player().pos.x * 16.f));

            bool ok = probe().lives() >= 0;
            if (now == Screen::Arcade) {
                ok = ok && probe().score() >= lastScore;
                lastScore = probe().score();
                // Within a run the ship may be dead only while the death timer runs; a dead ship
                // with no timer would never come back.
                ok = ok && (probe().deathTimer() > 0.f || probe().player().alive);
            }
            ok = ok && finite(probe().player().pos) && finite(probe().player().vel);
            // Generous upper limits that normal play should stay far below; they catch lists that
            // grow because dead entries are never removed.
            ok = ok && probe().bullets().size() < 3000 && probe().asteroids().size() < 1000 &&
                 probe().pickups().size() < 500 && probe().particles().particles.size() < 40000;
            for (const Bullet& b : probe().bullets()) {
                ok = ok && finite(b.pos) && finite(b.vel);
            }
            for (const Asteroid& a : probe().asteroids()) {
                ok = ok && finite(a.pos);
            }
            for (const Invader& v : probe().invaders().invaders) {
                ok = ok && finite(v.pos);
            }
            if (!ok) {
                ++trace.failures;
                ADD_FAILURE() << "invariant broken in frame " << f;
                // Stops at the sixth broken frame, since one broken state tends to fail in every
                // frame after it and would flood the log.
                if (trace.failures > 5) {
                    break;
                }
            }
            // The test for a positive drawEvery comes first, which also avoids a remainder by
            // zero. With 97, frames 0, 97, 194 and so on are drawn.
            if (drawEvery > 0 && f % drawEvery == 0) {
                game().draw(texture());
                texture().display();
            }
        }
        return trace;
    }
};

} // namespace

TEST_F(GameArcadeSoak, RandomInputRunsToGameOverAndAgain) {
    const int frames = soakFrames(100000);
    const SoakTrace trace = soak(20240611u, frames, 97);
    EXPECT_EQ(trace.failures, 0);
    // Runs to game over and a run after it, past the first wave (also in
    // the shorter sanitizer soak).
    EXPECT_GE(trace.runs, 2);
    EXPECT_GE(trace.gameOvers, 1);
    EXPECT_GE(trace.highestWave, 2);

    // The same seed gives the same run, frame by frame.
    const SoakTrace first = soak(77u, soakFrames(20000), 0);
    const SoakTrace again = soak(77u, soakFrames(20000), 0);
    EXPECT_EQ(first.digest, again.digest);
    EXPECT_EQ(first.gameOvers, again.gameOvers);
}
