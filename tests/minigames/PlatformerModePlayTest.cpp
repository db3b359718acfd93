/*
 * Drives PlatformerMode through a run, from the crash-landing over play to victory or the last
 * life, and compares its state with numbers worked out from the rules. Keys and pad are simulated;
 * tests either run whole frames, with gun, mobs and camera, or single physics steps that isolate
 * the runner. Held keys belong to the fixture and outlive a PlatformerMode, so a test that builds
 * several of them must release its keys in between. Level building and effects draw from the
 * shared std::rand sequence, so seeding has to come directly before the call whose draws matter.
 */
#include "minigames/PlatformerMode.h"

#include "PlatformerKit.h"
#include "support/PadRig.h"
#include "support/RandTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// One frame of this length is exactly one physics step, because longer frames are split into steps
// of at most 1/60 s. Gravity of 720 px/s^2 therefore adds 12 px/s per frame, a figure many
// expectations below rest on.
const float kFrame = 1.f / 60.f;
using Phase = PlatformerMode::Phase;

// Offers two ways to move time on: whole frames, and step, which runs the runner's physics alone.
// Use step where the camera, the mobs or the gun would blur the numbers being checked.
class PlatformerPlay : public PlatformerPadTest {
protected:
    // A press of one frame and its release on the next.
    void tap(PlatformerMode& m, sf::Keyboard::Key key) {
        hold(key);
        frame(m);
        // The release needs a frame of its own, or the next tap would look like the same key still
        // held and not count as a new press. A tap thus costs two frames, and gravity has acted
        // twice when it returns.
        hold(key, false);
        frame(m);
    }
    // One physics step with the input sampled first, as update does it.
    void step(PlatformerMode& m, float dt = kFrame) {
        // Sampling must come before the physics, since a press is recognised by the change from
        // one sample to the next; without it the step would act on the previous input.
        Pad::update();
        m.resolvePlayerPhysics(dt);
    }
};

} // namespace

// The run is first filled with values that differ from what begin should leave, so a field that
// begin forgets to reset shows up as a failure.
TEST_F(PlatformerPlay, BeginResetsTheRunAndDropsTheShipOnANewLevel) {
    std::srand(3);
    PlatformerMode m;
    m.begin(3);
    // A run well under way, then begun again.
    m.phase = Phase::Victory;
    m.phaseTimer = 1.f;
    m.playTime = 40.f;
    m.cameraX = 900.f;
    m.arsenal.beamTime = 9.f;
    m.bullets.push_back({});
    m.missiles.push_back({});
    m.crashSparks.push_back({});
    m.particles.burst({10.f, 10.f}, 5, sf::Color::Red);
    m.crashed = true;
    m.ducking = true;
    m.facingRight = false;
    m.fireCooldown = 0.2f;
    m.transformProgress = 1.f;
    m.crashShake = 0.5f;
    m.crashTimer = 3.f;
    m.runPhase = 7.f;
    m.jumpBuffer = 0.1f;
    m.jumpHeld = true;
    m.doubleJumpReady = true;
    m.mobSpawnTimer = 0.1f;
    m.missileTimer = 0.1f;
    m.score = 700;
    m.finished = true;

    // Seeding again right before begin makes this level comparable with the one the fresh object
    // builds from the same seed further down.
    std::srand(3);
    m.begin(2);
    EXPECT_TRUE(m.active);
    EXPECT_FALSE(m.finished);
    EXPECT_EQ(m.lives, 2);
    EXPECT_EQ(m.score, 0);
    EXPECT_EQ(m.phase, Phase::Intro);
    EXPECT_EQ(m.phaseTimer, 0.f);
    EXPECT_EQ(m.playTime, 0.f);
    EXPECT_EQ(m.cameraX, 0.f);
    EXPECT_EQ(m.arsenal.hudLine(), "");
    EXPECT_TRUE(m.bullets.empty());
    EXPECT_TRUE(m.missiles.empty());
    EXPECT_TRUE(m.crashSparks.empty());
    EXPECT_TRUE(m.particles.particles.empty());
    EXPECT_FALSE(m.crashed);
    EXPECT_FALSE(m.onGround);
    EXPECT_FALSE(m.ducking);
    EXPECT_TRUE(m.facingRight);
    EXPECT_TRUE(m.invulnerable);
    EXPECT_FLOAT_EQ(m.invulnerableTimer, 1.5f);
    EXPECT_EQ(m.fireCooldown, 0.f);
    EXPECT_EQ(m.transformProgress, 0.f);
    EXPECT_EQ(m.crashShake, 0.f);
    EXPECT_EQ(m.crashTimer, 0.f);
    EXPECT_EQ(m.runPhase, 0.f);
    EXPECT_EQ(m.jumpBuffer, 0.f);
    EXPECT_FALSE(m.jumpHeld);
    EXPECT_FALSE(m.doubleJumpReady);
    EXPECT_FLOAT_EQ(m.mobSpawnTimer, 1.5f);
    EXPECT_FLOAT_EQ(m.missileTimer, 1.f);
    // 40 is the centre of column 2, (2 + 0.5) * 16, and -28 lies above the top row, so the ship
    // enters from outside the picture with a downward speed of 140.
    EXPECT_EQ(m.playerPos, sf::Vector2f(40.f, -28.f));
    EXPECT_EQ(m.playerVel, sf::Vector2f(0.f, 140.f));
    EXPECT_EQ(m.playerSize, sf::Vector2f(10.f, 18.f));
    EXPECT_EQ(m.motes.size(), 120u);

    // The same seed builds the same level; the list of the old run is gone.
    PlatformerMode fresh;
    // The sequence has to restart here because the first begin(2) already used draws from it.
    // Leftovers of the old run would make the lists of m longer than those of an object that never
    // ran.
    std::srand(3);
    fresh.begin(2);
    EXPECT_EQ(m.tiles, fresh.tiles);
    EXPECT_EQ(m.mobs.size(), fresh.mobs.size());
    EXPECT_EQ(m.pickups.size(), fresh.pickups.size());
    EXPECT_EQ(m.traps.size(), fresh.traps.size());
    EXPECT_EQ(m.decor.size(), fresh.decor.size());
}

// These are the values before any begin, and some differ from those begin sets: the body is 16 px
// high instead of 18, and the two timers hold 2 and 1.2 s instead of 1.5 and 1.
TEST_F(PlatformerPlay, BuiltWithTheDefaultsOfAParkedRun) {
    const PlatformerMode m;
    EXPECT_FALSE(m.active || m.finished || m.won);
    EXPECT_EQ(m.lives, 3);
    EXPECT_EQ(m.playerSize, sf::Vector2f(10.f, 16.f));
    EXPECT_TRUE(m.facingRight);
    EXPECT_FLOAT_EQ(m.mobSpawnTimer, 2.f);
    EXPECT_FLOAT_EQ(m.missileTimer, 1.2f);
    EXPECT_EQ(m.gridWidth, 0);
    EXPECT_TRUE(m.tiles.empty());
}

// The crash-landing at 0.03 s a frame: the fall at 972 px/s^2 up to 520 px/s,
// the impact on the ground row, the turn into the runner from 0.4 s after
// it over 1.15 s, and play 1.7 s after it.
TEST_F(PlatformerPlay, IntroTimelineAtThirtyMillisecondsAFrame) {
    // A frame is cut at 0.05 s, so 0.03 passes in full. It is longer than a physics step, and the
    // fall is still expected to advance once per frame with the whole 0.03 s.
    const float dt = 0.03f;
    std::srand(11);
    PlatformerMode m;
    m.begin(3);

    // The fall, frame by frame, as the rules give it.
    float y = -28.f;
    float v = 140.f;
    int impactFrame = 0;
    for (int f = 1; f < 100; ++f) {
        // Speed is updated before position, and the order matters for the frame count. Frame 1
        // gives v = 140 + 29.16 = 169.16 and y = -22.93; the cap of 520 is reached in frame 14,
        // and frame 26 ends near y 309, past the ground at 304, so impactFrame is 26.
        v = std::min(520.f, v + 972.f * dt);
        y += v * dt;
        if (y >= 304.f) {
            impactFrame = f;
            break;
        }
    }
    ASSERT_GT(impactFrame, 0);

    // Stops one frame short of the impact, so that the crash can be pinned to exactly the next
    // frame.
    for (int f = 1; f < impactFrame; ++f) {
        frame(m, dt);
        ASSERT_FALSE(m.crashed) << f;
        EXPECT_EQ(m.phase, Phase::Intro);
        EXPECT_LE(m.playerVel.y, 520.f);
        EXPECT_EQ(m.transformProgress, 0.f);
    }
    EXPECT_GT(m.crashSparks.size(), 0u) << "sparks trail the falling ship";
    frame(m, dt);
    ASSERT_TRUE(m.crashed);
    EXPECT_TRUE(m.onGround);
    // The fall overshoots to about 309 in this frame, so the ship has to be set back to the
    // surface of row 19, which is 19 * 16 = 304.
    EXPECT_EQ(m.playerPos.y, 304.f);
    EXPECT_EQ(m.playerVel, sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(m.crashShake, 1.f);
    EXPECT_EQ(m.crashTimer, 0.f);
    EXPECT_GE(m.crashSparks.size(), 42u) << "the impact's 42 sparks";
    EXPECT_GT(m.particles.particles.size(), 684u) << "a kaboom and a boom";

    // The crash timer is still 0 at the end of the impact frame, so counting begins with the frame
    // after it. It is summed up in floats as the game does, and passes 1.7 in the 57th frame, at
    // 1.71 s.
    float crashTimer = 0.f;
    for (int f = 1; f < 200; ++f) {
        frame(m, dt);
        crashTimer += dt;
        if (crashTimer > 1.7f) {
            EXPECT_EQ(m.phase, Phase::Play) << f;
            EXPECT_EQ(m.phaseTimer, 0.f);
            EXPECT_EQ(m.transformProgress, 1.f);
            EXPECT_EQ(m.crashShake, 0.f);
            break;
        }
        ASSERT_EQ(m.phase, Phase::Intro) << f;
        EXPECT_FLOAT_EQ(m.crashShake, std::max(0.f, 1.f - crashTimer / 0.55f)) << f;
        // After 20 frames the timer is 0.6, which gives (0.6 - 0.4) / 1.15 = 0.174. The turn is
        // complete at 1.55 s, before play starts, and the min holds it at 1 for the frames left
        // until then.
        const float expected = crashTimer > 0.4f ? std::min(1.f, (crashTimer - 0.4f) / 1.15f) : 0.f;
        EXPECT_FLOAT_EQ(m.transformProgress, expected) << f;
        EXPECT_EQ(m.playerPos.y, 304.f) << "the wreck stays put";
    }
    // The intro took 26 frames of falling and 57 on the ground, about 2.49 s in all, and the
    // protection given by begin counts down during that time too.
    EXPECT_FALSE(m.invulnerable) << "the 1.5 s ran out during the intro";
    EXPECT_EQ(m.playTime, 0.f);
}

TEST_F(PlatformerPlay, AShipWithNoGroundUnderItIsCaughtBelowTheField) {
    std::srand(12);
    PlatformerMode m;
    m.begin(3);
    // Column 2 is the one below the ship at x 40. It is emptied after begin, so the generated
    // level is otherwise unchanged.
    setColumn(m, 2, 19, 21, Tile::Empty);
    // Caught in the first frame whose fall takes it past y 380.
    float y = -28.f;
    float v = 140.f;
    int catchFrame = 0;
    // The same fall as in the timeline test, only with no ground to stop it: frame 30 ends near y
    // 371 and frame 31 near 387, so the catch is due in frame 31.
    while (y <= 380.f) {
        v = std::min(520.f, v + 972.f * 0.03f);
        y += v * 0.03f;
        ++catchFrame;
    }
    for (int f = 1; f < catchFrame; ++f) {
        frame(m, 0.03f);
        ASSERT_FALSE(m.crashed) << f;
    }
    frame(m, 0.03f);
    ASSERT_TRUE(m.crashed);
    EXPECT_EQ(m.playerPos.y, 304.f);
    EXPECT_TRUE(m.onGround);
    // This is what sets the catch apart from a real impact, which starts the shake at 1.
    EXPECT_EQ(m.crashShake, 0.f) << "caught without the shake";
}

TEST_F(PlatformerPlay, OneJumpPerPressWhileTheGunKeepsFiring) {
    PlatformerMode m;
    startPlayOnFlatWorld(m);
    hold(sf::Keyboard::Space);
    int jumps = 0;
    float lastVy = 0.f;
    for (int f = 0; f < 120; ++f) {
        frame(m);
        // A jump is counted when the speed crosses -200 upwards. A ground jump shows as -304 + 12
        // = -292 after its first step and a mid-air jump as -215 + 12 = -203, so an unwanted
        // second jump of either kind would be counted.
        if (m.playerVel.y < -200.f && lastVy >= -200.f)
            ++jumps;
        lastVy = m.playerVel.y;
    }
    EXPECT_EQ(jumps, 1) << "held: one jump";
    // A bullet lives 0.9 s, so with a shot every 0.22 s about four are in flight at a time, and
    // old ones have already been removed after these two seconds.
    EXPECT_GE(m.bullets.size(), 3u) << "held: the gun fires every 0.22 s";
    EXPECT_TRUE(m.onGround);

    hold(sf::Keyboard::Space, false);
    // One frame must see the key up, otherwise the following hold would only continue the old
    // press.
    frame(m);
    hold(sf::Keyboard::Space);
    frame(m);
    EXPECT_LT(m.playerVel.y, -200.f) << "a new press jumps again";
}

TEST_F(PlatformerPlay, ThePressThatStartedTheRunIsNoJump) {
    // Enter is held from the menu into the run; the game spends the press.
    hold(sf::Keyboard::Enter);
    Pad::update();
    // Only the press is spent here; the key itself stays down. That difference lets held Enter
    // fire the gun later without making the runner jump.
    Pad::consumePresses();
    std::srand(4);
    PlatformerMode m;
    m.begin(3);
    bool jumped = false;
    // 300 frames are five seconds, enough for the fall, the 1.7 s after the impact and some play
    // in which a wrong jump would show.
    for (int f = 0; f < 300; ++f) {
        frame(m);
        jumped = jumped || (m.phase == Phase::Play && m.playerVel.y < -100.f);
    }
    ASSERT_EQ(m.phase, Phase::Play);
    EXPECT_FALSE(jumped);
    EXPECT_FALSE(m.bullets.empty()) << "held Enter fires";
    hold(sf::Keyboard::Enter, false);
    frame(m);
    hold(sf::Keyboard::Enter);
    frame(m);
    EXPECT_LT(m.playerVel.y, -100.f) << "pressed again, it jumps";
}

TEST_F(PlatformerPlay, AJumpPressedJustBeforeLandingHappensOnLanding) {
    // The runner drops from 64 px above the ground with no mid-air jump armed.
    const auto dropRun = [&](int pressFrame, int* landingFrame) {
        PlatformerMode m;
        startPlayOnFlatWorld(m);
        m.playerPos.y = 240.f;
        m.onGround = false;
        hold(sf::Keyboard::Space, false);
        // A first frame with the key up makes the later press a new one even in the run that
        // presses early.
        frame(m);
        bool jumped = false;
        for (int f = 0; f < 60; ++f) {
            // The key is down for the single frame pressFrame; -1 never matches and gives the run
            // without a press.
            hold(sf::Keyboard::Space, f == pressFrame);
            const bool wasInAir = !m.onGround;
            frame(m);
            // Records the first landing only, so a later hop cannot overwrite it. Runs that only
            // ask whether a jump happened pass no pointer.
            if (wasInAir && m.onGround && landingFrame && *landingFrame < 0)
                *landingFrame = f;
            jumped = jumped || m.playerVel.y < -200.f;
        }
        return jumped;
    };
    int landing = -1;
    EXPECT_FALSE(dropRun(-1, &landing));
    // Keeps landing - 9 a frame inside the run. With a negative number no key would be pressed,
    // and the last expectation would hold without testing anything.
    ASSERT_GT(landing, 10);
    // The press is kept 0.12 s: 6 frames before the landing it is still
    // there on the frame after it, 9 frames before it has run out.
    EXPECT_TRUE(dropRun(landing - 5, nullptr));
    // The press is needed in the frame after the landing, which is 7 frames or 0.117 s later and
    // just inside 0.12 s. Pressed at landing - 9 it would have to last 10 frames, 0.167 s.
    EXPECT_TRUE(dropRun(landing - 6, nullptr));
    EXPECT_FALSE(dropRun(landing - 9, nullptr));
}

TEST_F(PlatformerPlay, TheMidAirJumpNeedsAGroundJumpAndItsWindow) {
    struct Case {
        float vy;
        bool ready;
        bool jumps;
    };
    // The window is tested on the speed before gravity: -36 to 55 px/s.
    const Case cases[] = {
        {-36.f, true, true}, {-36.5f, true, false}, {0.f, true, true},
        {55.f, true, true},  {55.5f, true, false},  {0.f, false, false},
    };
    for (const Case& c : cases) {
        PlatformerMode m;
        startPlayOnFlatWorld(m);
        m.playerPos.y = 200.f;
        m.onGround = false;
        m.playerVel.y = c.vy;
        m.doubleJumpReady = c.ready;
        hold(sf::Keyboard::Space, false);
        // This step samples the key as up, so the next one sees a fresh press. It also applies
        // gravity, which is why the speed is set again before the press.
        step(m);
        m.playerVel.y = c.vy;
        hold(sf::Keyboard::Space);
        step(m);
        // A jump replaces the speed with -215 and gravity is added in the same step, giving -203.
        // Without a jump the speed is just the old one plus 12.
        EXPECT_EQ(m.playerVel.y == -215.f + 720.f * kFrame, c.jumps) << c.vy << " ready " << c.ready;
        // A press outside the window must not use up the mid-air jump; it stays armed for a later
        // press.
        EXPECT_EQ(m.doubleJumpReady, c.ready && !c.jumps) << c.vy;
    }

    // After a ground jump: a press while rising fast is spent before the
    // window opens; the next press in the window jumps; a third does nothing.
    PlatformerMode m;
    startPlayOnFlatWorld(m);
    hold(sf::Keyboard::Space, false);
    frame(m);
    tap(m, sf::Keyboard::Space);
    EXPECT_TRUE(m.doubleJumpReady);
    tap(m, sf::Keyboard::Space);
    EXPECT_TRUE(m.doubleJumpReady);
    // Gravity adds 12 a frame, so the loop ends with a speed between -30 and -18, inside the
    // window of -36 to 55 when the next press is tested.
    while (m.playerVel.y < -30.f)
        frame(m);
    tap(m, sf::Keyboard::Space);
    EXPECT_FALSE(m.doubleJumpReady);
    // The jump gives -203 in its first frame and the release frame of the tap adds 12, leaving
    // about -191.
    EXPECT_LT(m.playerVel.y, -180.f);
    const float vy = m.playerVel.y;
    tap(m, sf::Keyboard::Space);
    // Two frames of gravity take the speed from -191 to about -167, while another jump would have
    // put it back at -191.
    EXPECT_GT(m.playerVel.y, vy) << "no third jump";
}

TEST_F(PlatformerPlay, WalkingOffALedgeGivesNoMidAirJump) {
    PlatformerMode m;
    startPlayOnFlatWorld(m, 100.f);
    // A ledge of ground two rows up from column 0 to 8.
    for (int x = 0; x <= 8; ++x)
        setColumn(m, x, 17, 18, Tile::Ground);
    // 272 is the top of row 17, and x 130 lies in column 8, the last one of the ledge, so the edge
    // at 144 is only a few steps away.
    m.playerPos = {130.f, 272.f};
    hold(sf::Keyboard::Right);
    // The body holds on by its edge until its left probe leaves the ledge.
    for (int f = 0; f < 100 && m.playerVel.y < 30.f; ++f)
        frame(m);
    // The loop ended at the first speed of 30 or more, which is below 42 and so inside the mid-air
    // window. If the press below does nothing, it is because no ground jump armed it, not because
    // of the speed. The height check makes sure the ground is not yet near.
    ASSERT_FALSE(m.onGround);
    ASSERT_LT(m.playerPos.y, 290.f);
    hold(sf::Keyboard::Right, false);
    EXPECT_FALSE(m.doubleJumpReady);
    hold(sf::Keyboard::Space);
    frame(m);
    EXPECT_GT(m.playerVel.y, 0.f) << "still falling";
}

TEST_F(PlatformerPlay, RunningAndJumpingWithAndWithoutSpeed) {
    struct Case {
        bool speed;
        float accel, top, jump, airJump;
    };
    // The speed power multiplies acceleration and top speed by 1.35, as in 130 * 1.35 = 175.5, but
    // both jumps only by 1.08, as in 304 * 1.08 = 328.32.
    const Case cases[] = {{false, 900.f, 130.f, -304.f, -215.f}, {true, 1215.f, 175.5f, -328.32f, -232.2f}};
    for (const Case& c : cases) {
        PlatformerMode m;
        startPlayOnFlatWorld(m);
        m.arsenal.speedTime = c.speed ? 100.f : 0.f;
        hold(sf::Keyboard::Right);
        step(m);
        EXPECT_FLOAT_EQ(m.playerVel.x, c.accel * kFrame) << c.speed;
        for (int i = 0; i < 60; ++i)
            step(m);
        // The first step gives 15 px/s, or 20.25 with the power, so the top speed is reached in
        // nine steps in both cases and must then hold exactly.
        EXPECT_FLOAT_EQ(m.playerVel.x, c.top) << c.speed;
        EXPECT_TRUE(m.facingRight);

        hold(sf::Keyboard::Space);
        step(m);
        EXPECT_FLOAT_EQ(m.playerVel.y, c.jump + 720.f * kFrame) << c.speed;
        hold(sf::Keyboard::Space, false);
        // Waiting for the top of the arc brings the speed to between 0 and 12, where the mid-air
        // jump is allowed; the key is up meanwhile, so the next press is a new one.
        while (m.playerVel.y < 0.f)
            step(m);
        hold(sf::Keyboard::Space);
        step(m);
        EXPECT_FLOAT_EQ(m.playerVel.y, c.airJump + 720.f * kFrame) << c.speed;
        // Released for the next case, which starts with a new runner but the same keyboard.
        hold(sf::Keyboard::Space, false);
        hold(sf::Keyboard::Right, false);
    }
}

TEST_F(PlatformerPlay, BothDirectionsOrNeitherBrakeWithoutPassingZero) {
    for (const bool both : {false, true}) {
        PlatformerMode m;
        startPlayOnFlatWorld(m);
        // Braking takes 13 px/s off per step, so -100 would turn into +4 in the eighth step. The
        // speed has to stop at 0 there instead of swinging to and fro around it.
        m.playerVel.x = -100.f;
        hold(sf::Keyboard::A, both);
        hold(sf::Keyboard::Right, both);
        step(m);
        EXPECT_FLOAT_EQ(m.playerVel.x, -100.f + 780.f * kFrame) << both;
        EXPECT_TRUE(m.facingRight) << "braking keeps the facing";
        for (int i = 0; i < 20; ++i)
            step(m);
        EXPECT_EQ(m.playerVel.x, 0.f) << both;
    }
    PlatformerMode left;
    startPlayOnFlatWorld(left);
    // The last pass above left A and Right held, and with both down the runner would brake instead
    // of turning left.
    hold(sf::Keyboard::Right, false);
    hold(sf::Keyboard::A);
    step(left);
    EXPECT_FALSE(left.facingRight);
    EXPECT_FLOAT_EQ(left.playerVel.x, -900.f * kFrame);
}

TEST_F(PlatformerPlay, DuckingLowersTheBodyOnTheGroundOnly) {
    PlatformerMode m;
    startPlayOnFlatWorld(m, 100.f);
    // A beam of ground at row 17 over columns 8 to 12: 286 px, the standing
    // runner's top, is inside it; 294.1, the ducking runner's, is below it.
    for (int x = 8; x <= 12; ++x)
        m.setTile(x, 17, Tile::Ground);
    hold(sf::Keyboard::Down);
    step(m);
    EXPECT_TRUE(m.ducking);
    EXPECT_FLOAT_EQ(m.playerBody().height, 0.55f * 18.f);
    // The point lies half of the full 18 px above the feet, 304 - 9 = 295. Ducking shrinks the
    // body used against tiles, but does not move the point.
    EXPECT_EQ(m.playerHitPoint(), sf::Vector2f(100.f, 295.f)) << "the hit point keeps the full height";

    hold(sf::Keyboard::Right);
    for (int i = 0; i < 90; ++i)
        step(m);
    // 208 is the right edge of the beam's last column, so the runner has passed all five columns
    // of it.
    EXPECT_GT(m.playerPos.x, 13.f * 16.f) << "ducked under the beam";

    PlatformerMode standing;
    startPlayOnFlatWorld(standing, 100.f);
    for (int x = 8; x <= 12; ++x)
        standing.setTile(x, 17, Tile::Ground);
    // Down is still held from the first runner and must go, or this one would duck under the beam
    // as well.
    hold(sf::Keyboard::Down, false);
    hold(sf::Keyboard::Right);
    for (int i = 0; i < 90; ++i)
        step(standing);
    EXPECT_LT(standing.playerPos.x, 8.f * 16.f - 4.5f) << "stopped by it: the probe lies 0.5 px inside";

    PlatformerMode air;
    startPlayOnFlatWorld(air);
    air.playerPos.y = 200.f;
    air.onGround = false;
    hold(sf::Keyboard::Down);
    step(air);
    EXPECT_FALSE(air.ducking);
}

// Columns 28 to 34 are a pit around x 500. A fall costs a life unless the runner is invulnerable,
// and in both cases it is put back at y 48, at rest and protected.
TEST_F(PlatformerPlay, FallingOutOfTheWorld) {
    struct Case {
        bool invulnerable;
        int livesAfter;
    };
    const Case cases[] = {{false, 2}, {true, 3}};
    for (const Case& c : cases) {
        PlatformerMode m;
        startPlayOnFlatWorld(m, 500.f);
        for (int x = 28; x <= 34; ++x)
            setColumn(m, x, 19, 21, Tile::Empty);
        // The frames move the camera on to 500 - 224 = 276 before the runner is lost, so the
        // respawn is expected at 276 + 40 = 316, not at 340.
        m.cameraX = 300.f;
        m.invulnerable = c.invulnerable;
        m.invulnerableTimer = c.invulnerable ? 5.f : 0.f;
        for (int f = 0; f < 200 && m.playerPos.y != 48.f; ++f)
            frame(m);
        EXPECT_EQ(m.lives, c.livesAfter) << c.invulnerable;
        EXPECT_EQ(m.playerPos.y, 48.f) << c.invulnerable;
        EXPECT_EQ(m.playerVel, sf::Vector2f(0.f, 0.f));
        EXPECT_TRUE(m.invulnerable);
        if (c.invulnerable) {
            EXPECT_FLOAT_EQ(m.playerPos.x, 500.f) << "drops again where it fell";
        } else {
            // Respawned 40 px right of the camera's left edge (x - 224).
            EXPECT_FLOAT_EQ(m.playerPos.x, 500.f - 224.f + 40.f);
            EXPECT_FLOAT_EQ(m.invulnerableTimer, 2.f);
        }
    }
}

TEST_F(PlatformerPlay, TheFallSpeedStopsGrowingAt420) {
    PlatformerMode m;
    startPlayOnFlatWorld(m, 500.f);
    for (int x = 28; x <= 34; ++x)
        setColumn(m, x, 19, 21, Tile::Empty);
    m.playerPos.y = 48.f;
    m.onGround = false;
    float fastest = 0.f;
    // At 12 px/s per step the cap is reached after about 35 steps and some 126 px of fall, so the
    // remaining steps show that the speed stays there.
    for (int f = 0; f < 60 && m.playerPos.y < 390.f; ++f) {
        step(m);
        fastest = std::max(fastest, m.playerVel.y);
    }
    EXPECT_EQ(fastest, 420.f);
    EXPECT_EQ(m.playerVel.y, 420.f);
}

// Where a respawn puts the runner and what it clears: the surface row is 19
// where the runner can stand there, else the first standable row from the
// top of the column; platforms and blocks above it go in the column and its
// two neighbours, and a neighbour with no tile on that row is filled with
// ground from it down.
TEST_F(PlatformerPlay, PlacingTheRunnerAboveTheGround) {
    struct Case {
        const char* what;
        std::vector<std::string> before, after; // columns 19 to 21, rows 12 to 21
    };
    // In the second case the block in row 18 takes the head room over row 19, so the search from
    // the top finds the platform in row 13. Its neighbours have no tile there and become ground
    // down to row 18, while the blocks in rows 17 and 18 lie below the new surface and stay.
    const Case cases[] = {
        {"ground at row 19",
         {"...", "..=", "...", "...", "...", "B..", "B..", "###", "###", "###"},
         {"...", "...", "...", "...", "...", "...", "...", "###", "###", "###"}},
        {"a block stack under a platform: the platform's row, from the top",
         {"...", ".=.", "...", "...", "...", ".B.", ".B.", "###", "###", "###"},
         {"...", "#=#", "#.#", "#.#", "#.#", "#B#", "#B#", "###", "###", "###"}},
        {"nothing to stand on: ground from row 19",
         {"...", "...", "...", "...", "...", "...", "...", "...", "...", "..."},
         {"...", "...", "...", "...", "...", "...", "...", "###", "###", "###"}},
    };
    for (const Case& c : cases) {
        PlatformerMode m;
        makeWorld(m, 40, false);
        paint(m, 19, 12, c.before);
        // 20.5 * 16 = 328 is the middle of column 20, so the painted columns 19 to 21 are that
        // column and its two neighbours.
        m.placePlayerAboveGround(20.5f * 16.f);
        EXPECT_EQ(picture(m, 19, 12, 3, 10), c.after) << c.what;
        EXPECT_EQ(m.playerPos, sf::Vector2f(328.f, -28.f)) << c.what;
        EXPECT_EQ(m.playerVel, sf::Vector2f(0.f, 0.f)) << c.what;
        EXPECT_FALSE(m.onGround) << c.what;
    }
}

TEST_F(PlatformerPlay, TheRunnerStaysInsideTheWorld) {
    PlatformerMode m;
    startPlayOnFlatWorld(m, 20.f, 100);
    hold(sf::Keyboard::Left);
    for (int i = 0; i < 60; ++i)
        step(m);
    // The runner's centre stays 8 px, half a column, inside either end: 8 on the left, and 100 *
    // 16 - 8 = 1592 on the right.
    EXPECT_FLOAT_EQ(m.playerPos.x, 8.f);
    hold(sf::Keyboard::Left, false);
    hold(sf::Keyboard::Right);
    m.playerPos.x = 1590.f;
    for (int i = 0; i < 60; ++i)
        step(m);
    EXPECT_FLOAT_EQ(m.playerPos.x, 1592.f);
}

TEST_F(PlatformerPlay, FireTableByPowers) {
    struct Shot {
        float vx, vy;
    };
    struct Case {
        const char* what;
        float twin, triple, beam, bounce;
        std::vector<Shot> shots;
        float radius, life;
    };
    // The beam raises the speed to 280 for a single barrel only; twin shots stay at 240 and gain
    // just the size and the longer life. The sideways speed of a twin shot is 0.08 * 240 = 19.2.
    const Case cases[] = {
        {"one barrel", 0, 0, 0, 0, {{240.f, 0.f}}, 1.6f, 0.9f},
        {"one barrel, beam", 0, 0, 9, 0, {{280.f, 0.f}}, 2.4f, 1.2f},
        {"twin gun", 9, 0, 0, 0, {{240.f, -19.2f}, {240.f, 19.2f}}, 1.6f, 0.9f},
        {"twin gun, beam", 9, 0, 9, 0, {{240.f, -19.2f}, {240.f, 19.2f}}, 2.4f, 1.2f},
        {"triple gun", 0, 9, 0, 9, {{250.f, 0.f}, {230.f, -46.f}, {230.f, 46.f}}, 1.6f, 0.9f},
    };
    for (const bool right : {true, false}) {
        for (const Case& c : cases) {
            PlatformerMode m;
            startPlayOnFlatWorld(m);
            m.facingRight = right;
            m.arsenal.twinGunTime = c.twin;
            m.arsenal.tripleGunTime = c.triple;
            m.arsenal.beamTime = c.beam;
            m.arsenal.bounceTime = c.bounce;
            m.firePlayer();
            ASSERT_EQ(m.bullets.size(), c.shots.size()) << c.what;
            const float dir = right ? 1.f : -1.f;
            for (std::size_t i = 0; i < c.shots.size(); ++i) {
                const Bullet& b = m.bullets[i];
                EXPECT_EQ(b.vel, sf::Vector2f(dir * c.shots[i].vx, c.shots[i].vy)) << c.what << " " << i;
                // Shots leave at the front edge of the body, 5 px from its centre, and 8.1 px
                // above the feet, so facing left mirrors the start as well as the speed.
                EXPECT_EQ(b.pos, sf::Vector2f(200.f + dir * 5.f, 304.f - 0.45f * 18.f)) << c.what;
                EXPECT_TRUE(b.friendly && b.alive);
                EXPECT_FLOAT_EQ(b.radius, c.radius) << c.what;
                EXPECT_FLOAT_EQ(b.life, c.life) << c.what;
                EXPECT_EQ(b.piercing, c.beam > 0) << c.what;
                EXPECT_EQ(b.piercesLeft, c.beam > 0 ? 3 : 0) << c.what;
                EXPECT_EQ(b.bouncing, c.bounce > 0) << c.what;
                EXPECT_EQ(b.bouncesLeft, c.bounce > 0 ? 3 : 0) << c.what;
                EXPECT_FALSE(b.homing || b.missile);
            }
            EXPECT_FLOAT_EQ(m.fireCooldown, m.arsenal.fireCooldown()) << c.what;
            EXPECT_EQ(m.particles.particles.size(), 6 * c.shots.size()) << "six muzzle sparks a shot";

            // The cooldown is checked inside firePlayer itself, so calling it twice in a row is
            // harmless to the bullet count.
            m.firePlayer();
            EXPECT_EQ(m.bullets.size(), c.shots.size()) << "not again before the cooldown, " << c.what;
        }
    }

    // Homing shots: each draws whether it is a missile (one in three), the
    // draw coming before its muzzle sparks.
    PlatformerMode m;
    startPlayOnFlatWorld(m);
    m.arsenal.homingTime = 9.f;
    const std::vector<int> seq = randSequence(21, 1);
    // Seeded after the setup, so that the first number of the sequence is the shot's own missile
    // draw.
    std::srand(21);
    m.firePlayer();
    ASSERT_EQ(m.bullets.size(), 1u);
    EXPECT_TRUE(m.bullets[0].homing);
    EXPECT_EQ(m.bullets[0].missile, seq[0] % 3 == 0);

    PlatformerMode intro;
    std::srand(2);
    intro.begin(3);
    intro.firePlayer();
    EXPECT_TRUE(intro.bullets.empty()) << "no gun before Play";
}

TEST_F(PlatformerPlay, ShieldLifeLossRespawnAndTheLastLife) {
    PlatformerMode m;
    startPlayOnFlatWorld(m, 600.f);
    m.cameraX = 380.f;
    m.arsenal.shieldTime = 5.f;
    // One hit uses up the whole shield, however much time it had left, and grants 1.2 s of
    // protection, which the second hit then runs into.
    m.tryKillPlayer(nullptr);
    EXPECT_EQ(m.lives, 3) << "the shield takes the hit";
    EXPECT_EQ(m.arsenal.shieldTime, 0.f);
    EXPECT_TRUE(m.invulnerable);
    EXPECT_FLOAT_EQ(m.invulnerableTimer, 1.2f);
    m.tryKillPlayer(nullptr);
    EXPECT_EQ(m.lives, 3) << "ignored while invulnerable";

    m.invulnerable = false;
    m.invulnerableTimer = 0.f;
    m.playerVel = {50.f, 30.f};
    m.doubleJumpReady = true;
    // A platform over the respawn column goes; the ground under it is made.
    m.setTile(26, 14, Tile::Platform);
    setColumn(m, 25, 19, 21, Tile::Empty);
    m.tryKillPlayer(nullptr);
    EXPECT_EQ(m.lives, 2);
    // The camera stands at 380 because no frame has run, so the runner returns at 380 + 40 = 420.
    // That is column 26, whose neighbour 25 is the one that lost its ground.
    EXPECT_EQ(m.playerPos, sf::Vector2f(420.f, 32.f));
    EXPECT_EQ(m.playerVel, sf::Vector2f(0.f, 0.f));
    EXPECT_FALSE(m.doubleJumpReady);
    EXPECT_TRUE(m.invulnerable);
    EXPECT_FLOAT_EQ(m.invulnerableTimer, 2.f);
    EXPECT_EQ(m.tileAt(26, 14), Tile::Empty);
    EXPECT_EQ(m.tileAt(25, 19), Tile::Ground);
    EXPECT_FALSE(m.finished);

    m.invulnerable = false;
    m.lives = 1;
    m.tryKillPlayer(nullptr);
    EXPECT_TRUE(m.finished);
    EXPECT_FALSE(m.won);
    EXPECT_EQ(m.lives, 0);

    PlatformerMode intro;
    std::srand(1);
    intro.begin(3);
    intro.invulnerable = false;
    intro.tryKillPlayer(nullptr);
    EXPECT_EQ(intro.lives, 3) << "no hit outside Play";
}

// The play rules' random draws, replayed from the sequence with the effects'
// own draws made on a spare ParticleSystem in between: the falling ship's
// spark after the thruster's streaks, the impact's offset boom and its 42
// sparks, a volley's missile draw (one per shot, before its muzzle flash,
// only while homing), and a timed mob drop (its next time, then its x, then
// the mob's own three).
TEST_F(PlatformerPlay, PlayDrawsInTheirWrittenOrder) {
    // The falling ship, over seeds that do and do not make a spark.
    int sparks = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        PlatformerMode m;
        std::srand(seed);
        m.begin(3);
        m.crashSparks.clear();
        // begin has drawn many numbers, so the seed is set again to make the frame's first draw
        // the first of the sequence.
        std::srand(seed);
        m.update(kFrame, nullptr);
        // One more number is taken right after the code under test. If the replay's next number is
        // equal, both used the same count of draws; an extra or missing one would shift it.
        const int after = std::rand();

        std::srand(seed);
        ParticleSystem spare;
        // The effect's own draws have to be used up before the spark roll. Running the same effect
        // on a spare system does that without knowing how many it makes.
        spare.thruster({40.f, m.playerPos.y - 10.f}, {0.f, 1.f});
        const int roll = std::rand();
        if (roll % 100 < 70) {
            ++sparks;
            const float ox = unitOf(std::rand());
            const float vx = unitOf(std::rand());
            const float vy = unitOf(std::rand());
            const float life = 0.15f + unitOf(std::rand()) * 0.25f;
            const float size = 1.5f + unitOf(std::rand()) * 2.f;
            const int tint = std::rand();
            ASSERT_EQ(m.crashSparks.size(), 1u) << seed;
            const PlatformerMode::CrashSpark& s = m.crashSparks[0];
            EXPECT_FLOAT_EQ(s.pos.x, 40.f + ox * 6.f - 3.f) << seed;
            EXPECT_FLOAT_EQ(s.pos.y, m.playerPos.y - 8.f) << seed;
            EXPECT_FLOAT_EQ(s.vel.x, vx * 40.f - 20.f) << seed;
            EXPECT_FLOAT_EQ(s.vel.y, vy * 120.f - 180.f) << seed;
            // The new spark still has its full life and its starting place, so it is not aged or
            // moved in the frame that makes it.
            EXPECT_FLOAT_EQ(s.life, life) << seed;
            EXPECT_FLOAT_EQ(s.maxLife, life) << seed;
            EXPECT_FLOAT_EQ(s.size, size) << seed;
            EXPECT_EQ(s.color, (tint & 1) ? sf::Color(255, 200, 80) : sf::Color(255, 90, 30)) << seed;
        } else {
            EXPECT_TRUE(m.crashSparks.empty()) << seed;
        }
        EXPECT_EQ(after, std::rand()) << seed;
    }
    // With a chance of 70 in 100, the twelve seeds must include both outcomes, or one branch above
    // would go untested.
    EXPECT_TRUE(sparks > 0 && sparks < 12) << "both outcomes of the spark roll";

    // The impact: the kaboom, the boom at the drawn offset, then each spark's
    // angle, speed, lift, life, size and colour.
    {
        const sf::Vector2f p(200.f, 298.f);
        PlatformerMode m;
        std::srand(5);
        m.burstCrashExplosion(p);
        const int after = std::rand();

        std::srand(5);
        ParticleSystem spare;
        spare.playerKaboom(p);
        // Both offsets are drawn before the boom, because the boom draws numbers of its own for
        // its particles.
        const float ox = unitOf(std::rand());
        const float oy = unitOf(std::rand());
        spare.megaBoom({p.x + ox * 12.f - 6.f, p.y + oy * 8.f - 4.f});
        ASSERT_EQ(m.particles.particles.size(), spare.particles.size());
        for (std::size_t i = 0; i < spare.particles.size(); ++i) {
            ASSERT_EQ(m.particles.particles[i].pos, spare.particles[i].pos) << i;
        }
        const sf::Color colours[3] = {{255, 240, 120}, {255, 140, 40}, {255, 60, 20}};
        ASSERT_EQ(m.crashSparks.size(), 42u);
        for (const PlatformerMode::CrashSpark& s : m.crashSparks) {
            const float angle = unitOf(std::rand()) * 6.28318f;
            const float speed = 40.f + unitOf(std::rand()) * 180.f;
            const float lift = 40.f + unitOf(std::rand()) * 80.f;
            const float life = 0.35f + unitOf(std::rand()) * 0.55f;
            const float size = 1.5f + unitOf(std::rand()) * 3.f;
            const int tint = std::rand() % 3;
            EXPECT_EQ(s.pos, p);
            EXPECT_FLOAT_EQ(s.vel.x, std::cos(angle) * speed);
            // y grows downwards, so subtracting the lift throws the whole ring of sparks upwards.
            EXPECT_FLOAT_EQ(s.vel.y, std::sin(angle) * speed - lift);
            EXPECT_FLOAT_EQ(s.life, life);
            EXPECT_FLOAT_EQ(s.size, size);
            EXPECT_EQ(s.color, colours[tint]);
        }
        EXPECT_EQ(after, std::rand());
    }

    // A triple volley with and without homing.
    for (const bool homing : {false, true}) {
        PlatformerMode m;
        startPlayOnFlatWorld(m, 300.f);
        m.arsenal.tripleGunTime = 5.f;
        m.arsenal.homingTime = homing ? 5.f : 0.f;
        std::srand(7);
        m.firePlayer();
        const int after = std::rand();

        std::srand(7);
        ParticleSystem spare;
        ASSERT_EQ(m.bullets.size(), 3u);
        for (const Bullet& b : m.bullets) {
            // Without homing the && skips the draw, just as the game must; otherwise each
            // following spark would read a number too late.
            const bool missile = homing && std::rand() % 3 == 0;
            EXPECT_EQ(b.missile, missile) << homing;
            spare.burst(b.pos, 6, sf::Color(255, 220, 120));
        }
        EXPECT_EQ(after, std::rand()) << homing;
    }

    // A timed mob drop: its x comes from the camera the frame starts with
    // (the camera follows the runner only after the drop); one at or right of
    // castleGoalX - 40 draws its time and x but makes no mob. A frac of 0
    // puts x at cameraX + 660.
    const unsigned atEdge = seedWhere([](const std::vector<int>& s) { return s[1] % 1000 == 0; });
    struct Drop {
        unsigned seed;
        float goalX;
        bool mob;
    };
    // The last two drops share x 760 and differ only in the limit: 800.5 - 40 = 760.5 lies right
    // of it and lets the mob in, while 800 - 40 = 760 is met exactly and refuses it.
    const Drop drops[] = {{3, 1.0e9f, true}, {atEdge, 800.5f, true}, {atEdge, 800.f, false}};
    for (const Drop& c : drops) {
        PlatformerMode m;
        startPlayOnFlatWorld(m, 500.f);
        m.cameraX = 100.f; // this frame moves it on to 276
        m.castleGoalX = c.goalX;
        m.mobSpawnTimer = 0.001f;
        Pad::update();
        std::srand(c.seed);
        m.update(kFrame, nullptr);
        const int after = std::rand();
        EXPECT_FLOAT_EQ(m.cameraX, 276.f);

        std::srand(c.seed);
        const float nextTime = 2.5f + unitOf(std::rand()) * 2.f;
        const float x = 100.f + 660.f + unitOf(std::rand()) * 60.f;
        EXPECT_FLOAT_EQ(m.mobSpawnTimer, nextTime) << c.seed;
        ASSERT_EQ(m.mobs.size(), c.mob ? 1u : 0u) << c.seed;
        if (c.mob) {
            const int kind = std::rand() % 20;
            const float sign = (std::rand() & 1) ? 1.f : -1.f;
            const float speed = 30.f + unitOf(std::rand()) * 40.f;
            EXPECT_EQ(m.mobs[0].kind, kind);
            EXPECT_FLOAT_EQ(m.mobs[0].pos.x, x);
            EXPECT_FLOAT_EQ(m.mobs[0].pos.y, 128.f);
            EXPECT_FLOAT_EQ(m.mobs[0].vel.x, sign * speed);
        }
        // A refused drop has used two draws and a made one five, so this also shows that refusing
        // happens after the x draw and before the mob's own.
        EXPECT_EQ(after, std::rand()) << c.seed;
    }
}

// The frame that takes the last life takes nothing more: a second mob, an
// extra life picked up, or the goal in the same frame change nothing.
TEST_F(PlatformerPlay, TheLastLifeEndsTheFrame) {
    enum Extra { SecondMob, ExtraLifePickup, Goal };
    for (const Extra extra : {SecondMob, ExtraLifePickup, Goal}) {
        PlatformerMode m;
        startPlayOnFlatWorld(m, 300.f);
        m.lives = 1;
        const sf::Vector2f hit = m.playerHitPoint();
        m.mobs.push_back({0, {hit.x, hit.y + 6.f}, {0.f, 0.f}, true});
        if (extra == SecondMob)
            m.mobs.push_back({0, {hit.x + 2.f, hit.y + 6.f}, {0.f, 0.f}, true});
        if (extra == ExtraLifePickup)
            m.spawnPickup(hit.x, hit.y, PowerType::ExtraLife);
        // With the goal at 300 the test would already pass from x 292, so the runner is within
        // reach of it when it dies.
        if (extra == Goal)
            m.castleGoalX = 300.f;
        frame(m);
        EXPECT_TRUE(m.finished) << extra;
        EXPECT_FALSE(m.won) << extra;
        EXPECT_EQ(m.lives, 0) << extra;
        EXPECT_EQ(m.score, 0) << extra;
        EXPECT_EQ(m.phase, Phase::Play) << extra;
    }
}

TEST_F(PlatformerPlay, CameraFollowsTheRunnerInsideTheWorld) {
    struct Case {
        float x, camera;
    };
    // The camera keeps the runner 224 px from its left edge: 500 gives 276. It stops at 0, and at
    // 1920 - 640 = 1280 on the right, where 1900 would ask for 1676.
    const Case cases[] = {{100.f, 0.f}, {224.f, 0.f}, {500.f, 276.f}, {1900.f, 1920.f - 640.f}};
    for (const Case& c : cases) {
        PlatformerMode m;
        startPlayOnFlatWorld(m, c.x);
        frame(m);
        EXPECT_FLOAT_EQ(m.cameraX, c.camera) << c.x;
    }
}

TEST_F(PlatformerPlay, TheGoalCelebratesForOnePointEightSecondsThenPays) {
    PlatformerMode m;
    startPlayOnFlatWorld(m, 300.f);
    m.castleGoalX = 316.f; // goal test at x >= 308
    m.score = 90;
    frame(m);
    EXPECT_EQ(m.phase, Phase::Play) << "300 is short of 308";
    m.playerPos.x = 308.f;
    frame(m);
    ASSERT_EQ(m.phase, Phase::Victory);
    EXPECT_EQ(m.phaseTimer, 0.f);
    const sf::Vector2f at = m.playerPos;
    int expected = 0;
    // The frames are counted by adding floats as the timer does. 1.8 s is 108 frames on paper,
    // right on the limit, so rounding decides which frame is first past it.
    for (float t = 0.f; t <= 1.8f; t += kFrame)
        ++expected;
    // Held to show that input no longer moves the runner during the celebration.
    hold(sf::Keyboard::Right);
    int count = 0;
    while (!m.finished && count < 200) {
        frame(m);
        ++count;
        EXPECT_EQ(m.playerPos, at) << "the runner stands still";
    }
    EXPECT_EQ(count, expected) << "the first frame past 1.8 s";
    EXPECT_TRUE(m.won);
    // The goal pays 500 on top of the 90, and only when the celebration has run its full time.
    EXPECT_EQ(m.score, 590);

    // A cancel while celebrating: no bonus.
    PlatformerMode cancelled;
    startPlayOnFlatWorld(cancelled, 308.f);
    cancelled.castleGoalX = 316.f;
    frame(cancelled);
    ASSERT_EQ(cancelled.phase, Phase::Victory);
    frames(cancelled, 60);
    cancelled.handleEvent(keyEvent(sf::Keyboard::Escape));
    EXPECT_TRUE(cancelled.finished);
    // Together with the 60 frames before, this is well past 1.8 s, so a timer still running after
    // the cancel would pay the bonus here.
    frames(cancelled, 120);
    EXPECT_FALSE(cancelled.won);
    EXPECT_EQ(cancelled.score, 0);
}

// On a generated level the runner walks from the ground in front of the
// castle through the gateway into the door column.
TEST_F(PlatformerPlay, TheDoorIsReachedOnFootThroughTheGateway) {
    for (const unsigned seed : {1u, 2u, 3u, 77u}) {
        std::srand(seed);
        PlatformerMode m;
        m.begin(3);
        m.phase = Phase::Play;
        m.mobs.clear();
        // The mobs are cleared and the protection outlasts the 300 frames, so a failure here
        // points to the way through the gateway and not to a hit.
        m.invulnerable = true;
        m.invulnerableTimer = 100.f;
        m.playerPos = {(static_cast<float>(m.castleCol) + 0.5f) * 16.f, 304.f};
        m.onGround = true;
        hold(sf::Keyboard::Right);
        for (int f = 0; f < 300 && m.phase == Phase::Play; ++f)
            frame(m);
        EXPECT_EQ(m.phase, Phase::Victory) << seed;
        EXPECT_EQ(m.playerPos.y, 304.f) << "on the ground, " << seed;
        hold(sf::Keyboard::Right, false);
    }
}

TEST_F(PlatformerPlay, OddFrameTimes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each of these counts as a frame of no time. An infinite one is not cut to 0.05 s like a
    // merely long one, and NaN needs its own care because every ordering comparison with it is
    // false.
    for (const float dt : {nan, inf, -inf, -0.1f, 0.f}) {
        PlatformerMode m;
        startPlayOnFlatWorld(m);
        m.playerVel = {100.f, -100.f};
        m.playerPos.y = 200.f;
        m.onGround = false;
        m.fireCooldown = 0.1f;
        const sf::Vector2f pos = m.playerPos;
        frame(m, dt);
        EXPECT_EQ(m.playerPos, pos) << dt;
        EXPECT_EQ(m.playTime, 0.f) << dt;
        EXPECT_EQ(m.phaseTimer, 0.f) << dt;
        EXPECT_FLOAT_EQ(m.fireCooldown, 0.1f) << dt;
    }
    PlatformerMode longFrame;
    startPlayOnFlatWorld(longFrame);
    frame(longFrame, 0.2f);
    EXPECT_FLOAT_EQ(longFrame.playTime, 0.05f);
}

// A long frame runs the runner and the mobs in steps of at most 1/60 s: a
// fall at full speed lands on the ground instead of sinking into it.
TEST_F(PlatformerPlay, LongFramesLandOnTheGround) {
    PlatformerMode m;
    startPlayOnFlatWorld(m);
    m.playerPos.y = 300.f;
    m.playerVel.y = 420.f;
    m.onGround = false;
    m.mobs.push_back({0, {600.f, 300.f}, {0.f, 420.f}, true});
    // 0.05 s is three steps. In one piece, 420 px/s would carry the runner 21 px to y 321, beyond
    // the ground's top row. A step moves it 7 px to 307, still inside row 19, from where it is set
    // back to 304.
    frame(m, 0.05f);
    EXPECT_EQ(m.playerPos.y, 304.f);
    EXPECT_TRUE(m.onGround);
    EXPECT_EQ(m.mobs[0].pos.y, 304.f);

    // At 60 frames a second the frame is one step.
    PlatformerMode a;
    startPlayOnFlatWorld(a);
    a.playerVel = {60.f, -200.f};
    a.onGround = false;
    // Copied before either one moves, so the two start equal and any difference comes from what
    // the frame does to the runner beyond one physics step.
    PlatformerMode b = a;
    frame(a);
    b.resolvePlayerPhysics(kFrame);
    EXPECT_EQ(a.playerPos, b.playerPos);
    EXPECT_EQ(a.playerVel, b.playerVel);
}

TEST_F(PlatformerPlay, ThePadMovesTheRunnerAndLeavesNothingHeldWhenUnplugged) {
    PlatformerMode m;
    startPlayOnFlatWorld(m);
    plugPad();
    pad.joysticks[0].axis[sf::Joystick::X] = 100.f;
    frames(m, 30);
    EXPECT_FLOAT_EQ(m.playerVel.x, 130.f);
    pad.joysticks[0].buttons[0] = true;
    frame(m);
    EXPECT_LT(m.playerVel.y, -200.f) << "pad A jumps";

    pad.joysticks[0].connected = false;
    sf::Event unplugged;
    unplugged.type = sf::Event::JoystickDisconnected;
    unplugged.joystickConnect.joystickId = 0;
    // The stick and the button stay set in the simulated pad, so the zero below has to come from
    // the lost connection and not from the values themselves.
    Pad::handleEvent(unplugged);
    m.handleEvent(unplugged);
    EXPECT_EQ(Pad::stickX(), 0.f);
    // Braking from 130 at 13 px/s per step takes ten frames; thirty leave room to see that the
    // runner then stays still.
    frames(m, 30);
    EXPECT_EQ(m.playerVel.x, 0.f) << "braked to a stop";
    EXPECT_FALSE(m.finished);
}

TEST_F(PlatformerPlay, OtherEventsChangeNothing) {
    PlatformerMode m;
    startPlayOnFlatWorld(m);
    const sf::Vector2f pos = m.playerPos;
    // Movement, jumps and shots come from sampled input, not from events, so a key event alone
    // must do nothing, unlike Escape, which ends the run.
    for (const sf::Keyboard::Key k : {sf::Keyboard::Space, sf::Keyboard::Enter, sf::Keyboard::Left})
        m.handleEvent(keyEvent(k));
    sf::Event moved;
    moved.type = sf::Event::JoystickMoved;
    moved.joystickMove = {0, sf::Joystick::X, 100.f};
    m.handleEvent(moved);
    EXPECT_EQ(m.playerPos, pos);
    EXPECT_EQ(m.playerVel, sf::Vector2f(0.f, 0.f));
    EXPECT_FALSE(m.finished);
    EXPECT_TRUE(m.bullets.empty());
}
