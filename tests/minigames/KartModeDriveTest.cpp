// One kart's frame: the player's controls and physics, hops and drifts, and
// the computer karts' driving along their lines.
#include "minigames/KartTestKit.h"

#include "actors/VectorMath.h"
#include "support/PadRig.h"
#include "support/RandTrace.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

// The player alone on the track: the computer karts parked, no coins or
// boxes in the way, racing.
class KartDrive : public KartTest {
protected:
    // The order matters: the race has to exist and its countdown be over before the karts can be
    // parked and the track emptied. Coins have to go because each one held raises the top speed,
    // which would shift the exact speeds the tests compare.
    void SetUp() override {
        KartTest::SetUp();
        beginSeeded(6);
        runCountdown();
        parkRivals();
        mode.trackCoins.clear();
        mode.itemBoxes.clear();
    }
    // The player on the centre of a long open stretch of road, heading along it.
    void onRoad(float speed) {
        // Sets place, heading and speed and nothing else. Timers, drift flags, coins and held keys
        // carry over from whatever ran before, so a test that loops over cases has to reset those
        // itself.
        Kart& p = player();
        p.pos = mode.waypoint(20);
        const sf::Vector2f d = mode.waypoint(21) - p.pos;
        p.heading = std::atan2(d.y, d.x);
        p.speed = speed;
    }
    // A key stays as set until it is changed again. Tests that call updatePlayerInput or
    // updateKart directly run Pad::update first, so that the new key state is the one being read.
    void hold(sf::Keyboard::Key key, bool down = true) { pad.keys[key] = down; }
};

TEST_F(KartDrive, SteeringScalesWithSpeed) {
    struct Case {
        const char* name;
        float speed;
        bool drifting;
        float storm;
        bool left, right;
        float rate; // rad/s, signed: positive turns toward +y
    };
    const Case cases[] = {
        {"at rest 35 %", 0.f, false, 0.f, false, true, 3.1f * 0.35f},
        {"at 67.5 two thirds", 67.5f, false, 0.f, false, true, 3.1f * (0.5f * 0.65f + 0.35f)},
        {"at 135 the full rate", 135.f, false, 0.f, true, false, -3.1f},
        {"above 135 no more", 300.f, false, 0.f, true, false, -3.1f},
        {"drifting", 135.f, true, 0.f, false, true, 4.495f},
        {"under a STORM", 135.f, false, 1.f, false, true, 3.565f},
        {"drifting under a STORM", 135.f, true, 1.f, true, false, -5.16925f},
        {"left and right cancel", 135.f, false, 0.f, true, true, 0.f},
        {"neither", 135.f, false, 0.f, false, false, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onRoad(c.speed);
        Kart& p = player();
        // A drift in progress goes on while the hop control stays held.
        p.drifting = c.drifting;
        // Well under the 0.55 s that earns a boost, so ending a drift here cannot start one and
        // change the following case.
        p.driftCharge = 0.1f;
        // Marks the control as already down, so holding shift is not taken for a fresh press and
        // no new hop begins.
        p.hopHeld = true;
        p.stormTimer = c.storm;
        hold(sf::Keyboard::A, c.left);
        hold(sf::Keyboard::D, c.right);
        hold(sf::Keyboard::LShift, c.drifting);
        const float before = p.heading;
        Pad::update();
        // Called directly instead of through frame(), so just the controls act on the kart for one
        // step, without the motion and resistance of a whole frame.
        mode.updatePlayerInput(p, kFrame, nullptr);
        EXPECT_NEAR(p.heading - before, c.rate * kFrame, 1e-6f);
    }
}

// Gas adds 95 per second, 133 while boosting (1.4 times as much), and the brake takes 180. In one
// frame of 1/60 s the brake removes 3 units, so a speed of 1 would end at -2 and is held at 0. Gas
// and brake do not exclude each other: from 50 the two together give 50 + 1.583 - 3 = 48.583.
TEST_F(KartDrive, GasAndBrake) {
    struct Case {
        const char* name;
        bool gas, brake;
        float boost;
        float speed, want;
    };
    const Case cases[] = {
        {"gas", true, false, 0.f, 50.f, 50.f + 95.f * kFrame},
        {"gas boosting", true, false, 1.f, 50.f, 50.f + 133.f * kFrame},
        {"brake", false, true, 0.f, 50.f, 50.f - 180.f * kFrame},
        {"brake never below 0", false, true, 0.f, 1.f, 0.f},
        {"gas and brake both apply", true, true, 0.f, 50.f, 50.f + 95.f * kFrame - 180.f * kFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onRoad(c.speed);
        // The boost has to be written for each case, zero included. The last case leaves it at 0,
        // and the pad loop below needs that to expect the plain 95.
        player().boostTimer = c.boost;
        hold(sf::Keyboard::W, c.gas);
        hold(sf::Keyboard::S, c.brake);
        Pad::update();
        mode.updatePlayerInput(player(), kFrame, nullptr);
        EXPECT_NEAR(player().speed, c.want, 1e-4f);
    }
    // The pad: A and the right trigger are gas, B brakes.
    hold(sf::Keyboard::W, false);
    // The last case left both W and S down; still held, they would add to what the pad does.
    hold(sf::Keyboard::S, false);
    PadDeviceState::Joystick& js = plugXboxPad(pad);
    for (const int input : {0, 1, 2}) {
        onRoad(50.f);
        js.buttons[0] = input == 0;
        // The trigger is an axis from -100 to 100 and rests at -100, so letting go means -100 and
        // not 0.
        js.axis[sf::Joystick::R] = input == 1 ? 100.f : -100.f;
        js.buttons[1] = input == 2;
        Pad::update();
        mode.updatePlayerInput(player(), kFrame, nullptr);
        EXPECT_NEAR(player().speed, input == 2 ? 50.f - 180.f * kFrame : 50.f + 95.f * kFrame, 1e-4f)
            << input;
    }
}

// A hop starts on a press, and hopHeld remembers that this press has been spent. Speed is 0
// throughout, so no drift starts and the kart stays where it is while the frames pass.
TEST_F(KartDrive, HopNeedsTheControlReleasedFirst) {
    onRoad(0.f);
    Kart& p = player();
    hold(sf::Keyboard::LShift);
    frame();
    EXPECT_TRUE(p.hopHeld);
    EXPECT_GT(p.hopTimer, 0.f);
    // Kept held through the hop and after it: no second hop.
    for (int i = 0; i < 40; ++i)
        frame();
    // 40 frames are about 0.67 s, more than twice the 0.28 s of a hop, so a second hop from the
    // held key would have shown by now.
    EXPECT_EQ(p.hopTimer <= 0.f, true);
    EXPECT_EQ(p.hopHeight, 0.f);
    // Released, pressed again: a new hop. Control keys hop too.
    hold(sf::Keyboard::LShift, false);
    frame();
    // One frame with the control up is what clears hopHeld and makes the next press count.
    EXPECT_FALSE(p.hopHeld);
    for (const sf::Keyboard::Key key :
         {sf::Keyboard::RShift, sf::Keyboard::LControl, sf::Keyboard::RControl}) {
        hold(key);
        frame();
        EXPECT_GT(p.hopTimer, 0.f) << key;
        hold(key, false);
        // 20 frames are 0.33 s: the 0.28 s hop is over and the release has been seen before the
        // next key is tried. Without the wait the next press would fall inside the running hop.
        for (int i = 0; i < 20; ++i)
            frame();
    }

    // Pressed during a hop: nothing then; kept held, it hops when that hop
    // is over.
    p.hopTimer = 0.55f;
    // Puts the kart in the air for the length of a HOP item, 0.55 s, without going through the
    // controls.
    p.hopHeight = 1.f;
    hold(sf::Keyboard::LShift);
    frame();
    // A press in the air is not marked as spent. That is what lets the same held key start a hop
    // after landing.
    EXPECT_FALSE(p.hopHeld);
    int frames = 1;
    while (!p.hopHeld && frames < 60) {
        frame();
        ++frames;
    }
    EXPECT_TRUE(p.hopHeld);
    // The old hop takes 33 frames to run out and the new one starts on the frame after, about 34
    // in all. The tolerance of one and a half frames absorbs rounding in the repeated subtraction.
    EXPECT_NEAR(static_cast<float>(frames) * kFrame, 0.55f + kFrame, 1.5f * kFrame);
    // The new hop of 0.28 s has already lost one frame, so the controls are read before the hop
    // timer is counted down within the same frame.
    EXPECT_NEAR(p.hopTimer, 0.28f - kFrame, 1e-5f);
}

// A drift begins together with a hop when the kart is fast enough and steering, and it charges
// while the control stays held. Letting go after at least 0.55 s pays 0.55 s of boost plus 0.35 of
// the extra charge: 90 frames are 1.5 s, so 0.55 + 0.95 x 0.35 = 0.8825 s. The cases of 32 and 34
// frames, 0.533 s and 0.567 s, sit on either side of the limit.
TEST_F(KartDrive, DriftAndItsBoost) {
    struct Case {
        const char* name;
        float speed;
        bool steer;
        int heldFrames; // the frame the hop starts counts as the first
        bool drifts, boosts;
    };
    const Case cases[] = {
        {"no drift at 40", 40.f, true, 10, false, false},
        {"no drift without steering", 120.f, false, 10, false, false},
        {"released before 0.55 s", 120.f, true, 32, true, false},
        {"held past 0.55 s", 120.f, true, 34, true, true},
        {"held long", 120.f, true, 90, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onRoad(c.speed);
        Kart& p = player();
        // The previous case leaves a spent press, perhaps a running hop, and a boost. Any of these
        // would keep the new press from starting a hop or spoil the boost check.
        p.hopHeld = false;
        p.hopTimer = 0.f;
        p.hopHeight = 0.f;
        p.drifting = false;
        p.boostTimer = 0.f;
        hold(sf::Keyboard::W); // keeps the speed up
        hold(sf::Keyboard::D, c.steer);
        hold(sf::Keyboard::LShift);
        float charge = 0.f;
        for (int i = 0; i < c.heldFrames; ++i) {
            frame();
            // Copied after each frame because the release below sets the charge back to 0, and the
            // expected boost is worked out from it.
            charge = p.driftCharge;
            if (i == 0) {
                EXPECT_EQ(p.drifting, c.drifts);
            }
        }
        EXPECT_NEAR(charge, c.drifts ? c.heldFrames * kFrame : 0.f, 1e-4f);
        hold(sf::Keyboard::LShift, false);
        frame();
        EXPECT_FALSE(p.drifting);
        EXPECT_EQ(p.driftCharge, 0.f);
        if (c.boosts) {
            // The full amount is still there after the release frame: the boost is paid out after
            // that frame's countdown of the boost timer.
            EXPECT_NEAR(p.boostTimer, 0.55f + (charge - 0.55f) * 0.35f, 1e-4f);
        } else {
            EXPECT_EQ(p.boostTimer, 0.f);
        }
        hold(sf::Keyboard::W, false);
        hold(sf::Keyboard::D, false);
    }
    // Charged without steering the drift builds a quarter faster.
    onRoad(120.f);
    Kart& p = player();
    p.hopHeld = false;
    p.hopTimer = 0.f;
    hold(sf::Keyboard::D);
    hold(sf::Keyboard::LShift);
    // This frame has to steer, since a hop begun with the wheel straight starts no drift. Only
    // then is the steering let go to see the faster charging.
    frame();
    ASSERT_TRUE(p.drifting);
    hold(sf::Keyboard::D, false);
    const float before = p.driftCharge;
    frame();
    EXPECT_NEAR(p.driftCharge - before, 1.25f * kFrame, 1e-5f);
}

TEST_F(KartDrive, OffRoadCapAndSlowDown) {
    const std::optional<sf::Vector2f> grass = openGrass(25);
    // The search may find no such spot on the track; the test has to stop here, before the
    // optional is read.
    ASSERT_TRUE(grass);
    Kart& p = player();
    p.pos = *grass;
    p.heading = 0.f;
    p.speed = 135.f;
    p.coins = 2;
    const float top = 135.f + 2.5f * 2.f;
    // Gas held: the road's resistance, and the cap of 0.42 of the top speed.
    hold(sf::Keyboard::W);
    frame();
    EXPECT_FLOAT_EQ(p.speed, 0.42f * top);
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_FLOAT_EQ(p.speed, 0.42f * top);
    // From a standstill the gas still gets it going (95 against 55).
    p.speed = 0.f;
    frame();
    EXPECT_NEAR(p.speed, (95.f - 55.f) * kFrame, 1e-4f);
    // Coasting it slows by 170 per second, 93.5 drifting.
    p.speed = 50.f;
    hold(sf::Keyboard::W, false);
    frame();
    EXPECT_NEAR(p.speed, 50.f - 170.f * kFrame, 1e-4f);
    p.drifting = true;
    // With the control marked as held and shift down the drift goes on; otherwise this frame would
    // end it or start a hop.
    p.hopHeld = true;
    hold(sf::Keyboard::LShift);
    frame();
    EXPECT_NEAR(p.speed, 50.f - 170.f * kFrame - 93.5f * kFrame, 1e-4f);
    hold(sf::Keyboard::LShift, false);
    // A boost ignores the surface.
    p.speed = 135.f;
    // At 135 an unboosted kart would be cut to 58.8 at once. Boosted it loses only 55 / 60 = 0.917
    // in the frame.
    p.boostTimer = 1.f;
    frame();
    EXPECT_NEAR(p.speed, 135.f - 55.f * kFrame, 1e-4f);
    // On road the plain cap and resistance.
    onRoad(200.f);
    // The boost left from above would raise the cap to 140 x 1.22 = 170.8, so it has to be cleared
    // for the plain 140.
    p.boostTimer = 0.f;
    frame();
    EXPECT_FLOAT_EQ(p.speed, top);
}

// A blocked kart stays exactly where it was, keeps 0.35 of its speed after resistance (0.35 x
// 99.083 = 34.68) and gets a random new heading within 0.4 rad of zero. The test predicts that
// heading from the same seed.
TEST_F(KartDrive, WallStopsAGroundedKartDrivingIntoIt) {
    const std::optional<sf::Vector2f> road = roadBeforeWall();
    ASSERT_TRUE(road);
    Kart& p = player();
    const unsigned seed = 77;
    for (int i = 0; i < 3; ++i) {
        p.pos = *road;
        p.heading = 0.f;
        p.speed = 100.f;
        const std::vector<int> draws = randSequence(seed, 1);
        // Seeding right before the update makes the kart's first draw equal draws[0]. Anything
        // that draws between here and the check would break the prediction.
        std::srand(seed);
        Pad::update();
        mode.updateKart(p, kFrame, false, nullptr);
        EXPECT_EQ(p.pos, *road);
        EXPECT_NEAR(p.speed, 0.35f * (100.f - 55.f * kFrame), 1e-4f);
        EXPECT_NEAR(p.heading, unitOf(draws[0]) * 0.8f - 0.4f, 1e-6f);
        EXPECT_LE(std::fabs(p.heading), 0.4f);
    }
    // Airborne it hops over.
    p.pos = *road;
    p.heading = 0.f;
    p.speed = 100.f;
    // A running hop timer alone counts as being in the air; the height is left alone.
    p.hopTimer = 0.2f;
    Pad::update();
    mode.updateKart(p, kFrame, false, nullptr);
    EXPECT_GT(p.pos.x, road->x);
    EXPECT_EQ(mode.cellAt(p.pos), Cell::Barrier);
    // Standing in the wall band, it drives on, out of it.
    p.hopTimer = 0.f;
    p.hopHeight = 0.f;
    for (int i = 0; i < 30 && mode.cellAt(p.pos) == Cell::Barrier; ++i) {
        const sf::Vector2f before = p.pos;
        // The speed is renewed each frame so that resistance cannot end the drive early. The wall
        // test applies to entering the band: a kart that landed inside it must be able to leave,
        // or it would be stuck for the rest of the race.
        p.speed = 100.f;
        Pad::update();
        mode.updateKart(p, kFrame, false, nullptr);
        EXPECT_GT(p.pos.x, before.x);
    }
    EXPECT_NE(mode.cellAt(p.pos), Cell::Barrier);
}

TEST_F(KartDrive, KartsStayInsideTheWorld) {
    Kart& p = player();
    p.pos = {9.f, 1190.f};
    p.heading = kPi * 0.75f; // toward -x, +y
    p.speed = 300.f;
    // The boost lifts the off-road cap, which would otherwise cut the speed and with it the step
    // toward the two edges.
    p.boostTimer = 10.f;
    frame();
    // Each axis is clamped by itself and to an exact value, so a kart driven into a corner ends on
    // both limits at once.
    EXPECT_EQ(p.pos.x, 8.f);
    EXPECT_EQ(p.pos.y, 1192.f);
}

TEST_F(KartDrive, HopHeightsStayBetweenZeroAndOne) {
    // The player's HOP item: low at first, the full arc in its last 0.28 s.
    onRoad(0.f);
    Kart& p = player();
    p.item = KartItem::Hop;
    mode.tryUseItem(p, false, nullptr);
    // The timer is checked before any frame runs. The height is not, because using the item sets
    // it to 1 and the first frame replaces that with a value worked out from the timer.
    ASSERT_EQ(p.hopTimer, 0.55f);
    float highest = 0.f;
    float time = 0.f;
    while (p.hopTimer > 0.f && time < 1.f) {
        frame();
        time += kFrame;
        ASSERT_GE(p.hopHeight, 0.f);
        ASSERT_LE(p.hopHeight, 1.f);
        // 0.27 s is what lies before the arc: 0.55 - 0.28. During it the kart may lift a little
        // but has to stay below half height.
        if (time < 0.27f) {
            EXPECT_LT(p.hopHeight, 0.5f) << time;
        }
        highest = std::max(highest, p.hopHeight);
    }
    // The height is sampled once a frame, so the very top may fall between two samples; above 0.99
    // is close enough to prove the full arc.
    EXPECT_GT(highest, 0.99f);
    EXPECT_EQ(p.hopHeight, 0.f);

    // A computer kart's HOP stays on the ground until the arc begins.
    Kart& k = mode.karts[2];
    // A parked kart counts as finished, and a finished kart cannot use an item.
    k.finished = false;
    k.pos = mode.aiPathPoint(2, 10);
    // The distance along the line has to agree with the position. Otherwise the first update would
    // move the kart to wherever its old distance lies.
    k.aiPathDist = mode.nearestPathDist(2, k.pos);
    k.item = KartItem::Hop;
    mode.tryUseItem(k, false, nullptr);
    time = 0.f;
    highest = 0.f;
    while (k.hopTimer > 0.f && time < 1.f) {
        mode.updateKart(k, kFrame, true, nullptr);
        time += kFrame;
        ASSERT_GE(k.hopHeight, 0.f);
        ASSERT_LE(k.hopHeight, 1.f);
        highest = std::max(highest, k.hopHeight);
    }
    EXPECT_GT(highest, 0.99f);
}

// Each coin adds 2.5 up to ten coins, so 18 coins give 160 just as 10 do. The timers matter only
// by running or not, and their factors multiply: with all four and no coins it is 135 x 1.18 x
// 1.22 x 0.55 x 0.35, about 37.4.
TEST_F(KartDrive, TopSpeed) {
    struct Case {
        int coins;
        float aura, boost, storm, squash;
        float want;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 135.f},
        {4, 0, 0, 0, 0, 145.f},
        {10, 0, 0, 0, 0, 160.f},
        {18, 0, 0, 0, 0, 160.f},
        {10, 1, 0, 0, 0, 160.f * 1.18f},
        {10, 0, 1, 0, 0, 160.f * 1.22f},
        {10, 0, 0, 1, 0, 160.f * 0.55f},
        {10, 0, 0, 0, 1, 160.f * 0.35f},
        {0, 1, 1, 1, 1, 135.f * 1.18f * 1.22f * 0.55f * 0.35f},
    };
    for (const Case& c : cases) {
        Kart k;
        k.coins = c.coins;
        k.auraTimer = c.aura;
        k.boostTimer = c.boost;
        k.stormTimer = c.storm;
        k.squashTimer = c.squash;
        EXPECT_NEAR(mode.topSpeedFor(k), c.want, 1e-3f) << c.coins;
    }
}

TEST_F(KartDrive, TimersAndStandstills) {
    onRoad(80.f);
    Kart& p = player();
    // A spin: it turns, stops, then stands still recovering, protected.
    mode.applySpin(p, nullptr);
    hold(sf::Keyboard::W);
    float t = 0.f;
    // The 2 s limit ends the loop if the spin never stops. The gas is held all along to show that
    // it has no effect until recovery is over.
    while (p.spinning && t < 2.f) {
        const float h = p.heading;
        frame();
        t += kFrame;
        EXPECT_NEAR(p.heading - h, 12.f * kFrame, 1e-4f);
    }
    EXPECT_NEAR(t, 1.f, 1.5f * kFrame);
    // Recovery begins in the frame the spin ends and has not been counted down yet, so it is the
    // full 0.85 s.
    EXPECT_NEAR(p.recoverTimer, 0.85f, 1e-5f);
    EXPECT_NEAR(p.invulnTimer, 0.6f, 1e-5f);
    const sf::Vector2f at = p.pos;
    // 50 frames are 0.833 s, just short of the 0.85 s of recovery; the ten frames further down
    // carry it past the end.
    for (int i = 0; i < 50; ++i)
        frame();
    EXPECT_EQ(p.pos, at);
    EXPECT_EQ(p.speed, 0.f);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_GT(p.speed, 0.f); // recovered, the gas works again
    // Squashed: no motion while it lasts.
    p.squashTimer = 0.1f;
    frame();
    EXPECT_EQ(p.speed, 0.f);
    // The aura keeps the protection up while it runs.
    p.auraTimer = 0.5f;
    p.invulnTimer = 0.f;
    frame();
    // Protection is lifted to what the aura has left after this frame's countdown, so the two run
    // out together.
    EXPECT_NEAR(p.invulnTimer, 0.5f - kFrame, 1e-5f);
    hold(sf::Keyboard::W, false);
}

// Item use is triggered by the control going down, not by its being down. Items are written
// straight into the kart here, so no roulette has to run out first.
TEST_F(KartDrive, ItemControlNeedsAFreshPress) {
    onRoad(50.f);
    Kart& p = player();
    p.item = KartItem::Boost;
    hold(sf::Keyboard::Space);
    frame();
    EXPECT_EQ(p.item, KartItem::None);
    EXPECT_GT(p.boostTimer, 1.f);
    // Held on: another item waits for a new press.
    p.item = KartItem::Coin;
    // 30 frames are 0.5 s, twice the 0.25 s cooldown after a use. The coin is therefore kept
    // because the key was never released, not because the kart is still cooling down.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(p.item, KartItem::Coin);
    hold(sf::Keyboard::Space, false);
    frame();
    hold(sf::Keyboard::Enter);
    frame();
    EXPECT_EQ(p.item, KartItem::None);
    hold(sf::Keyboard::Enter, false);
    // The pad's X and RB use items too.
    PadDeviceState::Joystick& js = plugXboxPad(pad);
    for (const unsigned button : {2u, 5u}) {
        // Lets the game see the button up once, so that setting it below is a new press.
        frame();
        p.item = KartItem::Coin;
        // The use just before left 0.25 s of cooldown, which would refuse this one.
        p.itemCooldown = 0.f;
        js.buttons[button] = true;
        frame();
        EXPECT_EQ(p.item, KartItem::None) << button;
        js.buttons[button] = false;
    }
}

TEST_F(KartDrive, AnItemPressHeldFromBeforeTheStartIsNoPress) {
    beginSeeded(6);
    hold(sf::Keyboard::Enter); // the press that started the minigame
    runCountdown();
    player().item = KartItem::Boost;
    // This is the first racing frame and Enter is already down, so it must be taken as an old
    // press.
    frame();
    EXPECT_EQ(player().item, KartItem::Boost);
    hold(sf::Keyboard::Enter, false);
    // A frame with the key up is needed between the two, or the second hold would look like one
    // long press.
    frame();
    hold(sf::Keyboard::Enter);
    frame();
    EXPECT_EQ(player().item, KartItem::None);
}

TEST_F(KartDrive, UnpluggedPadStopsSteeringAndTheHintTurnsToTheKeyboard) {
    PadDeviceState::Joystick& js = plugXboxPad(pad);
    onRoad(100.f);
    js.axis[sf::Joystick::X] = 100.f;
    frame();
    const float turned = player().heading;
    frame();
    EXPECT_GT(player().heading, turned);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(640, 360));
    std::vector<VectorFont::DrawRecord> records;
    // From here the font writes each text it draws into this vector. The recorder keeps a pointer
    // to a local, so it has to be switched off before the test returns.
    VectorFont::setRecorder(&records);
    mode.drawHud(target);
    ASSERT_FALSE(records.empty());
    // The control hint is the last text the HUD draws, which is why the last record is compared.
    EXPECT_EQ(records.back().text, "Stick steer  A/RT gas  B brake  LB hop  X/RB item  Start bail");

    // The axis value stays at 100, so a stick reading of 0 can come only from the pad being gone.
    js.connected = false;
    frame();
    EXPECT_EQ(Pad::stickX(), 0.f);
    const float still = player().heading;
    frame();
    EXPECT_EQ(player().heading, still);
    records.clear();
    mode.drawHud(target);
    VectorFont::setRecorder(nullptr);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().text, "A/D steer  W gas  S brake/drop  Shift hop/slide  Space item  Esc bail");
}

// Computer karts, driven one at a time with dt 0 where only their rules,
// not their motion, are looked at.
class KartAi : public KartDrive {
protected:
    // Kart `lane` on its own line at `dist`, every other kart parked.
    Kart& alone(int lane, float dist) {
        Kart& k = mode.karts[static_cast<std::size_t>(lane)];
        k.finished = false;
        // Distance, position and heading are set to agree, so the first update does not re-snap
        // the kart.
        k.aiPathDist = dist;
        mode.sampleAiPath(lane, dist, k.pos, k.heading);
        k.speed = 0.f;
        // With 4 coins, skill 1 and second place the target speed is 1.5 x 4 + 135 = 141, the
        // value the tests below build on.
        k.coins = 4;
        k.aiSkill = 1.f;
        k.place = 2;
        k.boostTimer = k.auraTimer = k.stormTimer = 0.f;
        return k;
    }
    // The speed a kart far too fast is brought to in one frame: its target
    // plus 10 when nothing holds it back, else the target held back.
    float brakedTo(Kart& k) {
        // 5000 is far more than one frame of braking could remove, so what comes back is the limit
        // and not the braking rate.
        k.speed = 5000.f;
        mode.updateAi(k, kFrame, nullptr);
        return k.speed;
    }
};

// A computer kart pushed off its line is put back on it by each update. Up to 20 units it keeps
// its distance along the line; beyond that it takes the nearest point as its new distance. With dt
// 0 nothing else moves it, so the result can be compared exactly.
TEST_F(KartAi, ReSnapsBeyondTwentyUnits) {
    for (const float off : {15.f, 25.f}) {
        Kart& k = alone(2, 400.f);
        // The heading turned by a quarter turn, so the push goes straight sideways off the line.
        const sf::Vector2f side(-std::sin(k.heading), std::cos(k.heading));
        k.pos += off * side;
        // Has to be measured before the update, which puts the kart back on the line.
        const float nearest = mode.nearestPathDist(2, k.pos);
        mode.updateAi(k, 0.f, nullptr);
        EXPECT_FLOAT_EQ(k.aiPathDist, off > 20.f ? nearest : 400.f) << off;
        sf::Vector2f onLine;
        float heading = 0.f;
        mode.sampleAiPath(2, k.aiPathDist, onLine, heading);
        EXPECT_EQ(k.pos, onLine);
        EXPECT_EQ(k.heading, heading);
        EXPECT_EQ(k.waypointIndex, mode.nearestWaypoint(k.pos));
    }
}

// The target is 1.5 per coin plus 135 x skill x place factor, and boost, aura and STORM then
// multiply the whole sum. In first place with skill 1.1 it is 6 + 148.5 x 0.94 = 145.59, so the
// speed is held to 155.59. The boost and aura factors differ from the player's 1.22 and 1.18.
TEST_F(KartAi, TargetSpeedByPlace) {
    struct Case {
        int place;
        float boost, aura, storm;
        float factor;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0.94f}, {2, 0, 0, 0, 1.f},   {3, 0, 0, 0, 1.06f}, {4, 0, 0, 0, 1.1f},
        {2, 1, 0, 0, 1.2f},  {2, 0, 1, 0, 1.12f}, {2, 0, 0, 1, 0.55f},
    };
    for (const Case& c : cases) {
        Kart& k = alone(1, 300.f);
        k.place = c.place;
        k.boostTimer = c.boost;
        k.auraTimer = c.aura;
        k.stormTimer = c.storm;
        k.aiSkill = 1.1f;
        const float placeFactor = c.place == 1 ? 0.94f : c.place == 3 ? 1.06f : c.place == 4 ? 1.1f : 1.f;
        float want = 1.5f * 4.f + 135.f * 1.1f * placeFactor;
        if (c.boost > 0.f)
            want *= 1.2f;
        if (c.aura > 0.f)
            want *= 1.12f;
        if (c.storm > 0.f)
            want *= 0.55f;
        EXPECT_NEAR(brakedTo(k), want + 10.f, 1e-3f) << c.place << " " << c.factor;
    }
    // Up by 109.25 per second below it, down by 99 above it plus 6.
    Kart& k = alone(1, 300.f);
    const float v = 6.f + 135.f;
    k.speed = 100.f;
    mode.updateAi(k, kFrame, nullptr);
    EXPECT_NEAR(k.speed, 100.f + 109.25f * kFrame, 1e-4f);
    // k already refers to this kart, so the assignment copies it onto itself; what counts is that
    // alone() sets it up afresh.
    k = alone(1, 300.f);
    k.speed = v + 8.f;
    mode.updateAi(k, kFrame, nullptr);
    EXPECT_NEAR(k.speed, v + 8.f - 99.f * kFrame, 1e-4f);
    k = alone(1, 300.f);
    // 5 above the target lies inside the band of 6 where the kart neither brakes nor speeds up, so
    // the speed stays the same.
    k.speed = v + 5.f;
    mode.updateAi(k, kFrame, nullptr);
    EXPECT_NEAR(k.speed, v + 5.f, 1e-4f);
    // It moves along its line by its speed.
    k = alone(1, 300.f);
    k.speed = 120.f;
    mode.updateAi(k, kFrame, nullptr);
    // k.speed is read after the update: the step along the line uses the new speed, 121.82, not
    // the 120 it started with.
    EXPECT_NEAR(k.aiPathDist, 300.f + k.speed * kFrame, 1e-3f);
}

// Behind another kart the target is scaled down, to no less than 0.2 of itself, and the extra 10
// is no longer allowed. The gap is judged along the line and also straight ahead, and the player
// is followed more closely than a computer kart: half speed comes at 22.1 units instead of 26.
TEST_F(KartAi, CautionHoldsBackBehindOthers) {
    const float v = 6.f + 135.f;
    const float length = mode.aiPathLength(1);
    struct Case {
        const char* name;
        int other;          // kart ahead
        float lineGap;      // units of line between their progress values
        float spatialAhead; // units straight ahead of k (0: far away)
        float want;         // the speed it is held to
    };
    const Case cases[] = {
        {"a computer kart 26 ahead on the line", 2, 26.f, 0.f, 0.5f * v},
        {"a computer kart 5 ahead: at least 0.2", 3, 5.f, 0.f, 0.2f * v},
        {"a computer kart 60 ahead: free", 2, 60.f, 0.f, v + 10.f},
        {"the player 22.1 ahead", 0, 22.1f, 0.f, 0.5f * v},
        {"the player 50 ahead: free", 0, 50.f, 0.f, v + 10.f},
        {"close ahead at 20", 2, 300.f, 20.f, 0.5f * v},
        {"close ahead at 4: at least 0.2", 2, 300.f, 4.f, 0.2f * v},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kart& k = alone(1, 500.f);
        k.progress = 0.3f;
        Kart& o = mode.karts[static_cast<std::size_t>(c.other)];
        o.finished = false;
        o.spinning = false;
        // Progress is a fraction of the line, so a gap in units has to be divided by its length:
        // 26 units become 26 / length.
        o.progress = 0.3f + c.lineGap / length;
        // One gap is tested at a time. The line cases put the other kart about 707 units away in
        // space; the spatial cases leave 300 units between them on the line.
        o.pos = c.spatialAhead > 0.f ? k.pos + c.spatialAhead * headingVector(k.heading)
                                     : k.pos + sf::Vector2f(500.f, 500.f);
        if (c.other == 0)
            o.isPlayer = true;
        EXPECT_NEAR(brakedTo(k), c.want, 0.02f);
        // Parked again, or this kart would go on holding k back in the next case.
        o.finished = true;
        o.pos = {-2000.f, -2000.f};
    }
}

// A resting peel close by costs one draw per update, and the kart hops when the draw modulo 100 is
// below 4. Sixty seeds give both outcomes, and each is compared with its own predicted draw, so
// the test does not hang on chance.
TEST_F(KartAi, HopsOverHazardsFourTimesInAHundred) {
    int hops = 0;
    int tries = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Kart& k = alone(2, 600.f);
        // alone() leaves the hop alone, so a hop from the previous seed would be taken for a new
        // one.
        k.hopTimer = 0.f;
        k.hopHeight = 0.f;
        mode.worldItems.clear();
        WorldItem peel;
        peel.item = KartItem::Peel;
        peel.pos = k.pos + sf::Vector2f(15.f, 15.f); // 21.2 units
        peel.resting = true;
        peel.life = 10.f;
        mode.worldItems.push_back(peel);
        const std::vector<int> draws = randSequence(seed, 1);
        std::srand(seed);
        mode.updateAi(k, 0.f, nullptr);
        const bool hopped = k.hopTimer > 0.f;
        EXPECT_EQ(hopped, draws[0] % 100 < 4) << seed;
        hops += hopped;
        ++tries;
        if (hopped) {
            EXPECT_EQ(k.hopTimer, 0.28f);
            EXPECT_EQ(k.hopHeight, 1.f);
        }
    }
    EXPECT_GT(hops, 0);
    EXPECT_LT(hops, tries);
    // A flying shell, or a peel 22 away, is no hazard: no draw at all.
    for (const bool shell : {true, false}) {
        Kart& k = alone(2, 600.f);
        mode.worldItems.clear();
        WorldItem w;
        w.item = shell ? KartItem::Bounce : KartItem::Peel;
        w.pos = k.pos + (shell ? sf::Vector2f(5.f, 0.f) : sf::Vector2f(22.f, 0.f));
        w.vel = shell ? sf::Vector2f(100.f, 0.f) : sf::Vector2f();
        w.life = 10.f;
        mode.worldItems.push_back(w);
        // Counting draws proves more than seeing no hop: a wasted draw would shift each later
        // random result of the race.
        EXPECT_EQ(drawsUsed(5, [&] { mode.updateAi(k, 0.f, nullptr); }), 0);
    }
}

// Each update with a usable item makes one draw and uses the item when the draw modulo 100 is
// below its chance: 3 for most items, 2 for a peel, 5 for a shell with a rival in range. At 60
// updates a second a chance of 3 means a wait of about half a second on average.
TEST_F(KartAi, ItemDecision) {
    struct Case {
        KartItem item;
        int chance; // in a hundred
    };
    for (const Case c : {Case{KartItem::Boost, 3}, Case{KartItem::Aura, 3}, Case{KartItem::Storm, 3},
                         Case{KartItem::Hop, 3}, Case{KartItem::Coin, 3}, Case{KartItem::Peel, 2}}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            Kart& k = alone(3, 700.f);
            k.item = c.item;
            k.itemCooldown = 0.f;
            // A peel left by the last seed would lie 16 units away, inside the distance at which
            // the kart considers a hop, and that could take a draw of its own.
            mode.worldItems.clear();
            const std::vector<int> draws = randSequence(seed, 1);
            std::srand(seed);
            mode.updateAi(k, 0.f, nullptr);
            const bool used = k.item == KartItem::None;
            ASSERT_EQ(used, draws[0] % 100 < c.chance) << static_cast<int>(c.item) << " seed " << seed;
            if (used && c.item == KartItem::Peel) {
                // Dropped behind, lying still.
                ASSERT_EQ(mode.worldItems.size(), 1u);
                EXPECT_TRUE(mode.worldItems[0].resting);
                const sf::Vector2f back = k.pos - 16.f * headingVector(k.heading);
                EXPECT_NEAR(mode.worldItems[0].pos.x, back.x, 1e-3f);
                EXPECT_NEAR(mode.worldItems[0].pos.y, back.y, 1e-3f);
            }
        }
    }
    // Shells need a rival 20 to 260 ahead.
    for (const float ahead : {10.f, 100.f, 300.f}) {
        int uses = 0;
        for (unsigned seed = 1; seed <= 80; ++seed) {
            Kart& k = alone(3, 700.f);
            k.item = KartItem::Bounce;
            k.itemCooldown = 0.f;
            // The rival's progress is ahead of the kart's in all three rounds, so only the
            // distance decides whether the shell may be used.
            k.progress = 0.5f;
            Kart& rival = mode.karts[1];
            rival.finished = false;
            rival.progress = 0.6f;
            rival.pos = k.pos + ahead * headingVector(k.heading);
            mode.worldItems.clear();
            const std::vector<int> draws = randSequence(seed, 1);
            std::srand(seed);
            mode.updateAi(k, 0.f, nullptr);
            const bool used = k.item == KartItem::None;
            if (ahead == 100.f) {
                EXPECT_EQ(used, draws[0] % 100 < 5) << seed;
            } else {
                EXPECT_FALSE(used);
            }
            uses += used;
            rival.finished = true;
            rival.pos = {-2000.f, -2000.f};
        }
        if (ahead == 100.f) {
            EXPECT_GT(uses, 0);
        }
    }
    // A running roulette waits; one run out is stopped and waits a frame.
    mode.worldItems.clear();
    Kart& k = alone(3, 700.f);
    k.item = KartItem::Boost;
    k.rouletteActive = true;
    // The roulette is active with no time left. The update only stops it, without a draw, so the
    // item cannot be used before the next one.
    k.rouletteTimer = 0.f;
    EXPECT_EQ(drawsUsed(3, [&] { mode.updateAi(k, 0.f, nullptr); }), 0);
    EXPECT_FALSE(k.rouletteActive);
    EXPECT_EQ(k.item, KartItem::Boost);
}
