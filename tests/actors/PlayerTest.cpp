/*
 * Drives a Player one frame at a time with faked keys and stick values and checks motion,
 * cooldowns, shots and life state against worked numbers. Input goes from the fixture's device
 * state through Pad into handleInput, which changes rotation, velocity and timers and appends to
 * the bullet list; update then moves the ship and runs its powers down. Pad has to be given the
 * device state before a test and let go of it afterwards. Timers are often written right after
 * reset or explode, because those calls set them too. The drawing test renders a Player to an
 * image and probes single pixels.
 */
#include "actors/Player.h"

#include "services/PadInput.h"
#include "support/RandTrace.h"
#include "support/RenderImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The ship driven frame by frame through Pad's device seam.

namespace {

// The raw axis position that Pad shapes into the stick value v (dead zone 28,
// then linear to 100).
float rawAxis(float v) {
    // Inverse of the shaping: v = 0.3 gives (0.216 + 0.28) * 100 = 49.6 and v = 1 gives 100. v = 0
    // gives 28, the edge of the dead zone rather than a raw 0.
    const float magnitude = (std::fabs(v) * 0.72f + 0.28f) * 100.f;
    return v < 0.f ? -magnitude : magnitude;
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pad::setDeviceState(&pad);
        Pad::resetForTest();
    }
    void TearDown() override {
        // Pad holds a pointer to a member of this fixture, so it is detached before the fixture is
        // destroyed. The reset then drops stick values that would otherwise carry over into the
        // next test.
        Pad::setDeviceState(nullptr);
        Pad::resetForTest();
    }

    // A pad with both sticks at the given shaped values, chosen by Pad.
    void stick(float x, float y) {
        PadDeviceState::Joystick& js = pad.joysticks[0];
        js.connected = true;
        js.buttonCount = 11;
        js.hasAxis[sf::Joystick::X] = true;
        js.hasAxis[sf::Joystick::Y] = true;
        js.axis[sf::Joystick::X] = rawAxis(x);
        js.axis[sf::Joystick::Y] = rawAxis(y);
        // Comes last because the axes must be in place when Pad takes them over as stick values.
        // The cases that use keys alone get by without this call.
        Pad::update();
    }

    // A flying ship at rest in the middle of the field, pointing up.
    Player ship() {
        Player p;
        // reset also gives 2 s of invulnerability, so a test about hits has to clear that time
        // first or the hit is ignored.
        p.reset({320.f, 180.f});
        return p;
    }

    PadDeviceState pad;
    std::vector<Bullet> bullets;
};

} // namespace

TEST_F(PlayerTest, TurnRateFollowsKeysAndStick) {
    struct Case {
        const char* name;
        bool leftKey, rightKey;
        float stickX; // 0: no pad
        float turned; // degrees after 0.1 s
    };
    // The full rate is 220 degrees per second, 22 in 0.1 s, negative to the left. A stick held
    // along with a key scales the key's turn: 0.3 gives 0.4 * 22 = 8.8, while inside 0.2 it counts
    // as absent. Without a key, 0.3 is too little to turn at all and 0.75 gives 0.75 * 22 = 16.5.
    const Case cases[] = {
        {"key alone turns at full rate", true, false, 0.f, -22.f},
        {"key with the stick at 0.3 turns at 0.4", true, false, -0.3f, -8.8f},
        {"key with the stick inside 0.2 turns at full rate", true, false, -0.15f, -22.f},
        {"stick at 0.75 turns at 0.75", false, false, -0.75f, -16.5f},
        {"stick right at full deflection", false, false, 1.f, 22.f},
        {"stick at 0.3 alone is no turn", false, false, -0.3f, 0.f},
        {"left and right together cancel", true, true, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        // Assigning in place keeps the address Pad was given in SetUp. Both resets are needed:
        // this one releases the keys and unplugs the joystick, the next drops the stick value Pad
        // took over in the case before.
        pad = PadDeviceState();
        Pad::resetForTest();
        pad.keys[sf::Keyboard::Left] = c.leftKey;
        pad.keys[sf::Keyboard::D] = c.rightKey;
        if (c.stickX != 0.f)
            stick(c.stickX, 0.f);
        Player p = ship();
        p.handleInput(0.1f, bullets, nullptr);
        EXPECT_NEAR(p.rotation, -90.f + c.turned, 1e-3f) << c.name;
        EXPECT_FALSE(p.thrusting) << c.name;
    }
}

TEST_F(PlayerTest, ThrustScaleReverseAndSpeedPower) {
    struct Case {
        const char* name;
        bool up, down;
        float stickY; // 0: no pad
        bool speedPower;
        float vy; // after 0.1 s from rest, pointing up
        bool flame;
    };
    // Thrust adds 140 px/s per second, so 14 in 0.1 s, and up is negative y. Speed power
    // multiplies that by 1.55 (21.7); reverse gives 0.65 * 14 = 9.1. Held together they add up:
    // -14 + 9.1 = -4.9. With the stick at -0.3 the forward part shrinks to 5.6 and reverse does
    // not, so -5.6 + 9.1 = 3.5: the ship slides backwards with its flame on.
    const Case cases[] = {
        {"up key", true, false, 0.f, false, -14.f, true},
        {"up key with the stick at -0.3 thrusts at 0.4", true, false, -0.3f, false, -5.6f, true},
        {"stick at -0.75 thrusts at 0.75", false, false, -0.75f, false, -10.5f, true},
        {"Speed power", true, false, 0.f, true, -21.7f, true},
        {"reverse is 0.65 of the thrust without flame", false, true, 0.f, false, 9.1f, false},
        {"reverse by stick is not scaled", false, false, 0.75f, false, 9.1f, false},
        {"up and down together: 0.35 forward, flame on", true, true, 0.f, false, -4.9f, true},
        {"up and down with the stick at -0.3: only the forward thrust is scaled", true, true, -0.3f, false,
         3.5f, true},
    };
    for (const Case& c : cases) {
        pad = PadDeviceState();
        Pad::resetForTest();
        pad.keys[sf::Keyboard::W] = c.up;
        pad.keys[sf::Keyboard::Down] = c.down;
        if (c.stickY != 0.f)
            stick(0.f, c.stickY);
        Player p = ship();
        p.arsenal.speedTime = c.speedPower ? 5.f : 0.f;
        p.handleInput(0.1f, bullets, nullptr);
        EXPECT_NEAR(p.vel.x, 0.f, 1e-4f) << c.name;
        EXPECT_NEAR(p.vel.y, c.vy, 1e-4f) << c.name;
        EXPECT_EQ(p.thrusting, c.flame) << c.name;
    }
}

TEST_F(PlayerTest, SpeedCapWithoutFriction) {
    Player p = ship();
    // The speed is 500, so the cap scales both parts by 160 / 500 = 0.32 and keeps the direction.
    // It acts in handleInput even when no key is down.
    p.vel = {300.f, 400.f};
    p.handleInput(0.05f, bullets, nullptr);
    EXPECT_NEAR(p.vel.x, 96.f, 1e-3f); // 160 along (0.6, 0.8)
    EXPECT_NEAR(p.vel.y, 128.f, 1e-3f);

    // No input, no friction: the drift stays.
    for (int i = 0; i < 40; ++i) {
        // Two seconds of full frames, so a slowdown in either call would show. The ship drifts 256
        // px down from y = 180 and wraps once, which must not touch its velocity.
        p.handleInput(0.05f, bullets, nullptr);
        p.update(0.05f, 640.f, 360.f);
    }
    EXPECT_NEAR(p.vel.x, 96.f, 1e-3f);
    EXPECT_NEAR(p.vel.y, 128.f, 1e-3f);

    // Held long enough, reverse drives the ship backwards up to the top speed.
    Player q = ship();
    // Reverse gains 0.65 * 140 = 91 px/s per second and so needs about 1.8 s to reach 160. The 10
    // s below leave plenty of frames in which the cap has to hold.
    pad.keys[sf::Keyboard::S] = true;
    for (int i = 0; i < 200; ++i)
        q.handleInput(0.05f, bullets, nullptr);
    EXPECT_NEAR(q.vel.y, 160.f, 1e-3f);
    EXPECT_NEAR(q.vel.x, 0.f, 1e-3f);
}

TEST_F(PlayerTest, CooldownsAreSetNotAdded) {
    struct Case {
        float rapid, beam, homing;
        float gun, missile; // cooldowns set by a shot
    };
    // Rapid multiplies the gun's 0.22 s by 0.45 and the missile's 0.55 s by 0.65. Beam lengthens
    // the gun's by 1.15 (0.253) and homing shortens the missile's by 0.85 (0.4675).
    const Case cases[] = {
        {0, 0, 0, 0.22f, 0.55f},
        {5, 0, 0, 0.099f, 0.3575f},
        {0, 5, 5, 0.253f, 0.4675f},
    };
    for (const Case& c : cases) {
        pad.keys[sf::Keyboard::Space] = true;
        pad.keys[sf::Keyboard::LShift] = true;
        Player p = ship();
        p.arsenal.rapidTime = c.rapid;
        p.arsenal.beamTime = c.beam;
        p.arsenal.homingTime = c.homing;
        p.gunCooldown = 0.03f; // 0.02 s overdue after this frame
        p.missileCooldown = 0.03f;
        bullets.clear();
        p.handleInput(0.05f, bullets, nullptr);
        // The overdue time is dropped: the gun stands at 0.22, not at 0.22 - 0.02 = 0.20.
        EXPECT_FLOAT_EQ(p.gunCooldown, c.gun);
        EXPECT_FLOAT_EQ(p.missileCooldown, c.missile);
        EXPECT_EQ(bullets.size(), c.homing > 0.f ? 3u : 2u); // one gun shot, one or two missiles

        // Held on, nothing more until the cooldown has run out.
        bullets.clear();
        // Even the shortest cooldown in the table, 0.099 s, has 0.049 s left after this frame.
        p.handleInput(0.05f, bullets, nullptr);
        EXPECT_TRUE(bullets.empty());
    }
}

TEST_F(PlayerTest, FreshDroneFiresInItsFirstFrame) {
    for (const bool rapid : {false, true}) {
        Player p = ship();
        p.arsenal.droneTime = 5.f;
        p.arsenal.rapidTime = rapid ? 5.f : 0.f;
        bullets.clear();
        // No fire key is down: the drone shoots by itself. Its timer is 0 after reset, so even a
        // 0.01 s frame finds it run out.
        p.handleInput(0.01f, bullets, nullptr);
        // An ASSERT, because the next lines read bullets[0]. The drone circles 16 px from the
        // ship's centre, which puts it at 320 + 16 = 336 for angle 0.
        ASSERT_EQ(bullets.size(), 1u);
        EXPECT_NEAR(bullets[0].vel.y, -220.f, 1e-3f); // along the heading, not the drone's angle
        EXPECT_NEAR(bullets[0].pos.x, 336.f, 1e-3f);  // the drone at angle 0
        EXPECT_FLOAT_EQ(p.droneTimer, rapid ? 0.18f : 0.35f);
        p.handleInput(0.01f, bullets, nullptr);
        EXPECT_EQ(bullets.size(), 1u);
        EXPECT_FLOAT_EQ(p.droneTimer, (rapid ? 0.18f : 0.35f) - 0.01f);
    }
}

TEST_F(PlayerTest, AShipThatIsNotAliveIgnoresInput) {
    for (const sf::Keyboard::Key key : {sf::Keyboard::Left, sf::Keyboard::Right, sf::Keyboard::Up,
                                        sf::Keyboard::Down, sf::Keyboard::Space, sf::Keyboard::LShift})
        pad.keys[key] = true;
    Player p = ship();
    // From here handleInput must leave everything as it is, cooldowns included. The drone is
    // switched on after the explosion with its timer at 0, so it would fire at once if the wreck
    // still took input.
    p.explode();
    p.arsenal.droneTime = 5.f;
    p.gunCooldown = 0.1f;
    p.missileCooldown = 0.1f;
    p.hyperspaceCooldown = 1.f;
    p.handleInput(0.05f, bullets, nullptr);
    EXPECT_TRUE(bullets.empty());
    EXPECT_FLOAT_EQ(p.rotation, -90.f);
    EXPECT_EQ(p.vel, sf::Vector2f(0.f, 0.f));
    EXPECT_FLOAT_EQ(p.gunCooldown, 0.1f);
    EXPECT_FLOAT_EQ(p.missileCooldown, 0.1f);
    EXPECT_FLOAT_EQ(p.hyperspaceCooldown, 1.f);
    EXPECT_FLOAT_EQ(p.droneTimer, 0.f);
}

TEST_F(PlayerTest, HyperspaceDrawsXThenYAndRefusesDuringItsCooldownOrWhenDead) {
    for (const unsigned seed : {3u, 11u, 2024u}) {
        const std::vector<int> r = randSequence(seed, 2);
        // Seeding again makes the jump draw the same two numbers as r. Nothing between here and
        // the jump may draw, or x would be built from r[1]. On this field x falls in 20 to 619 and
        // y in 40 to 339, and the jump keeps 0.3 of the velocity.
        std::srand(seed);
        Player p = ship();
        p.vel = {100.f, -50.f};
        p.hyperspace(640.f, 360.f);
        EXPECT_EQ(p.pos,
                  sf::Vector2f(static_cast<float>(20 + r[0] % 600), static_cast<float>(40 + r[1] % 300)))
            << seed;
        EXPECT_FLOAT_EQ(p.vel.x, 30.f);
        EXPECT_FLOAT_EQ(p.vel.y, -15.f);
        EXPECT_FLOAT_EQ(p.hyperspaceCooldown, 3.f);
        EXPECT_FLOAT_EQ(p.invulnerableTime, 1.2f);

        const Player before = p;
        // The refusal comes before any draw, so a jump that is not allowed leaves the random
        // sequence where it was.
        EXPECT_EQ(drawsUsed(seed, [&] { p.hyperspace(640.f, 360.f); }), 0);
        EXPECT_EQ(p.pos, before.pos);
        EXPECT_EQ(p.vel, before.vel);

        Player wreck = ship();
        wreck.explode();
        EXPECT_EQ(drawsUsed(seed, [&] { wreck.hyperspace(640.f, 360.f); }), 0);
        EXPECT_EQ(wreck.pos, sf::Vector2f(320.f, 180.f));
    }
    // The cooldown runs down in handleInput; a jump is allowed again after it.
    Player p = ship();
    p.hyperspace(640.f, 360.f);
    // 61 frames make 3.05 s against a cooldown of 3 s; the extra frame absorbs the rounding of
    // repeated subtraction.
    for (int i = 0; i < 61; ++i)
        p.handleInput(0.05f, bullets, nullptr);
    EXPECT_LE(p.hyperspaceCooldown, 0.f);
    EXPECT_EQ(drawsUsed(5, [&] { p.hyperspace(640.f, 360.f); }), 2);
}

TEST_F(PlayerTest, WrapsAtTheFieldEdgesWithNoMargin) {
    struct Case {
        sf::Vector2f pos, vel, want;
    };
    // Each ship moves 60 * 0.05 = 3 px. From x = 1 it reaches -2 and reappears at 638, from 639 it
    // reaches 642 and reappears at 2; the overshoot is kept instead of snapping to the edge.
    const Case cases[] = {
        {{1.f, 100.f}, {-60.f, 0.f}, {638.f, 100.f}}, {{639.f, 100.f}, {60.f, 0.f}, {2.f, 100.f}},
        {{637.f, 100.f}, {60.f, 0.f}, {0.f, 100.f}}, // exactly 640 becomes 0
        {{50.f, 1.f}, {0.f, -60.f}, {50.f, 358.f}},   {{50.f, 358.f}, {0.f, 60.f}, {50.f, 1.f}},
    };
    for (const Case& c : cases) {
        Player p = ship();
        p.pos = c.pos;
        p.vel = c.vel;
        p.update(0.05f, 640.f, 360.f);
        EXPECT_NEAR(p.pos.x, c.want.x, 1e-3f);
        EXPECT_NEAR(p.pos.y, c.want.y, 1e-3f);
        EXPECT_FLOAT_EQ(p.invulnerableTime, 1.95f);
    }
}

TEST_F(PlayerTest, ExplosionHoldsTheWreckWhilePowersRunDown) {
    Player p = ship();
    p.vel = {50.f, 0.f};
    p.arsenal.rapidTime = 1.f;
    p.explode();
    EXPECT_FALSE(p.alive);
    EXPECT_FLOAT_EQ(p.explosionTime, 0.6f);
    EXPECT_EQ(p.vel, sf::Vector2f(0.f, 0.f));
    // A wreck's update still runs the explosion and the powers down by 0.25 s but skips movement
    // and invulnerability.
    p.update(0.25f, 640.f, 360.f);
    EXPECT_FLOAT_EQ(p.explosionTime, 0.35f);
    EXPECT_FLOAT_EQ(p.arsenal.rapidTime, 0.75f);
    EXPECT_FLOAT_EQ(p.invulnerableTime, 2.f); // counts only while flying
    EXPECT_EQ(p.pos, sf::Vector2f(320.f, 180.f));
}

TEST_F(PlayerTest, PosesRevivalAndHits) {
    // keepGoing ends an explosion where the wreck lies, keeps the powers and
    // the hyperspace cooldown.
    Player p = ship();
    p.pos = {100.f, 50.f};
    p.arsenal.tripleGunTime = 4.f;
    p.hyperspaceCooldown = 2.f;
    p.gunCooldown = 0.2f;
    p.explode();
    // The 2 s of invulnerability left from reset are replaced by 1.2 s, not extended. Of the two
    // cooldowns only the gun's is cleared.
    p.keepGoing();
    EXPECT_TRUE(p.alive);
    EXPECT_FLOAT_EQ(p.explosionTime, 0.f);
    EXPECT_EQ(p.pos, sf::Vector2f(100.f, 50.f));
    EXPECT_EQ(p.vel, sf::Vector2f(0.f, 0.f));
    EXPECT_FLOAT_EQ(p.invulnerableTime, 1.2f);
    EXPECT_FLOAT_EQ(p.gunCooldown, 0.f);
    EXPECT_FLOAT_EQ(p.hyperspaceCooldown, 2.f);
    EXPECT_FLOAT_EQ(p.arsenal.tripleGunTime, 4.f);

    // setCinematic makes a flying, hittable ship at once and leaves the rest.
    p.explode();
    // Set after explode, which zeroes the velocity, so that setCinematic has something to clear.
    p.vel = {9.f, 9.f};
    p.setCinematic({272.f, 390.f}, -90.f, true);
    EXPECT_TRUE(p.alive);
    EXPECT_TRUE(p.thrusting);
    EXPECT_FLOAT_EQ(p.invulnerableTime, 0.f);
    EXPECT_FLOAT_EQ(p.explosionTime, 0.f);
    EXPECT_EQ(p.vel, sf::Vector2f(0.f, 0.f));
    EXPECT_FLOAT_EQ(p.hyperspaceCooldown, 2.f);
    EXPECT_FLOAT_EQ(p.arsenal.tripleGunTime, 4.f);

    // tryAbsorbHit: invulnerability first (the shield is kept), then the
    // shield (1 s of invulnerability), then the hit counts.
    Player q = ship();
    q.arsenal.shieldTime = 5.f;
    EXPECT_TRUE(q.tryAbsorbHit());
    EXPECT_FLOAT_EQ(q.arsenal.shieldTime, 5.f);
    // Each absorbed hit needs this again: the shield itself grants 1 s, which would swallow the
    // next hit before the shield or the ship is tested.
    q.invulnerableTime = 0.f;
    EXPECT_TRUE(q.tryAbsorbHit());
    EXPECT_FLOAT_EQ(q.arsenal.shieldTime, 0.f);
    EXPECT_FLOAT_EQ(q.invulnerableTime, 1.f);
    q.invulnerableTime = 0.f;
    EXPECT_FALSE(q.tryAbsorbHit());
    EXPECT_TRUE(q.alive); // the arcade explodes it

    // kill: ignored while invulnerable, then the shield, then the explosion.
    Player k = ship();
    k.arsenal.shieldTime = 5.f;
    k.kill();
    EXPECT_FLOAT_EQ(k.arsenal.shieldTime, 5.f);
    k.invulnerableTime = 0.f;
    k.kill();
    EXPECT_TRUE(k.alive);
    EXPECT_FLOAT_EQ(k.invulnerableTime, 1.f);
    k.invulnerableTime = 0.f;
    // With neither invulnerability nor shield left, kill explodes the ship itself, where
    // tryAbsorbHit only returns false and leaves that to its caller.
    k.kill();
    EXPECT_FALSE(k.alive);
    EXPECT_FLOAT_EQ(k.explosionTime, 0.6f);
}

TEST_F(PlayerTest, CinematicShotsUseNoCooldown) {
    Player p = ship();
    p.arsenal.homingTime = 2.f;
    p.gunCooldown = 5.f;
    // The 5 s left on the gun neither block this volley nor change. A wreck, as the second call
    // shows, adds no bullets.
    p.fireCinematic(bullets, nullptr);
    EXPECT_EQ(bullets.size(), 3u); // a gun shot and two homing missiles
    EXPECT_FLOAT_EQ(p.gunCooldown, 5.f);
    p.explode();
    p.fireCinematic(bullets, nullptr);
    EXPECT_EQ(bullets.size(), 3u);
}

TEST(PlayerDraw, BlinksWhileInvulnerableAndShowsTheExplosionRing) {
    struct Case {
        const char* name;
        float invulnerable;
        float explosion;
        sf::Vector2f probe;
        sf::Color want;
    };
    const sf::Color hull(180, 230, 200);
    // While invulnerable, the ship shows when int(10 * time) is odd: 0.15 gives 1, 0.25 gives 2
    // and 0.05 gives 0. The ring grows from radius 6 to 18 at half time while its alpha falls from
    // 200 to 100. Over black that scales the fill, so red 255 becomes 200, then 100. The probe at
    // 112 lies 12 px out, inside the ring only once it has grown; 122 lies 22 px out, beyond it.
    const Case cases[] = {
        {"flying", 0.f, 0.f, {100.f, 100.f}, hull},
        {"int(1.5) odd: shown", 0.15f, 0.f, {100.f, 100.f}, hull},
        {"int(2.5) even: hidden", 0.25f, 0.f, {100.f, 100.f}, sf::Color::Black},
        {"the last 0.1 s hidden", 0.05f, 0.f, {100.f, 100.f}, sf::Color::Black},
        {"ring at its start: radius 6, fill alpha 200", 0.f, 0.6f, {100.f, 100.f}, sf::Color(200, 125, 31)},
        {"half way: radius 18, fill alpha 100", 0.f, 0.3f, {112.f, 100.f}, sf::Color(100, 62, 15)},
        {"half way, beyond the ring", 0.f, 0.3f, {122.f, 100.f}, sf::Color::Black},
    };
    for (const Case& c : cases) {
        Player p;
        p.reset({100.5f, 100.5f});
        p.rotation = 0.f;
        // Has to follow reset, whose 2 s would give int(20), an even number, and hide the ship in
        // the flying case.
        p.invulnerableTime = c.invulnerable;
        if (c.explosion > 0.f) {
            // explode always starts at 0.6 s, so the wanted moment is written over it afterwards.
            p.explode();
            p.explosionTime = c.explosion;
        }
        const sf::Image image = renderImage(200, 200, [&](sf::RenderTarget& t) { p.draw(t); });
        const sf::Color got =
            image.getPixel(static_cast<unsigned>(c.probe.x), static_cast<unsigned>(c.probe.y));
        EXPECT_NEAR(got.r, c.want.r, 3) << c.name;
        EXPECT_NEAR(got.g, c.want.g, 3) << c.name;
        EXPECT_NEAR(got.b, c.want.b, 3) << c.name;
    }
}
