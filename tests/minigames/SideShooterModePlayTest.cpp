/*
 * Drives Side Shooter runs through seeded, hand-built situations and checks the state that each
 * step leaves behind. A test usually starts from a run already in play, overwrites the few fields
 * it needs, then calls either the full update or a single step such as the ship's, the shots' or
 * the pickups'. Single steps take the frame time as given, while the full update limits it, and a
 * time of zero tests reach without movement. Random results are pinned by seeding right before the
 * call that draws, and sounds are read back from a voice index remembered beforehand. Held input
 * counts only after the pad has been sampled, which the fixture's frame driver does before it
 * updates.
 */
#include "minigames/SideShooterMode.h"

#include "SideShooterKit.h"
#include "services/SoundFx.h"
#include "support/RandTrace.h"
#include "support/SoundLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

// Side Shooter's run: the frame, the phases and waves in time, the ship,
// its shots and the enemies' shots, drops and pickups.

namespace {

const float kFrame = 1.f / 60.f;

// The sound bank, built once before any test seeds rand() (its noise draws
// from it).
SoundFx& bank() {
    // A function-local static is built at the first call and then shared, so tests that seed call
    // this first. Because the bank is shared, sounds are counted from a remembered voice index and
    // not from zero.
    static SoundFx sfx;
    return sfx;
}

// The enemy count of each wave, in wave order.
const int kWaveSizes[16] = {11, 21, 11, 18, 15, 17, 15, 22, 26, 40, 17, 26, 22, 25, 19, 38};

// Adds nothing to the pad fixture; it only gives these tests their own suite name.
class SideShooterPlay : public SideShooterPadTest {};

// A shot with every flag off.
Bullet shotAt(sf::Vector2f pos, bool friendly, float radius = 2.f, sf::Vector2f vel = {0.f, 0.f}) {
    // Two seconds of life outlast these short tests. With the default radius of 2 the shot reaches
    // 9 px to the ship's centre and 10 px to an enemy's.
    return friendly ? friendlyShot(pos, vel, radius, 2.f) : hostileShot(pos, vel, radius, 2.f);
}

} // namespace

// ---------------------------------------------------------------------------
// the frame

TEST_F(SideShooterPlay, BuiltParkedWithItsDefaults) {
    const SideShooterMode m;
    EXPECT_FALSE(m.active);
    EXPECT_FALSE(m.finished);
    EXPECT_FALSE(m.won);
    EXPECT_EQ(m.phase, SidePhase::Intro);
    EXPECT_EQ(m.scrollSpeed, 55.f);
    EXPECT_EQ(m.segmentCount, 0);
    EXPECT_EQ(m.ceilingWalk, 48.f);
    EXPECT_EQ(m.floorWalk, 48.f);
    EXPECT_EQ(m.playerRadius, 7.f);
    EXPECT_FALSE(m.invulnerable);
    EXPECT_EQ(m.lives, 3);
    EXPECT_EQ(m.score, 0);
    EXPECT_EQ(m.wave, 0);
    EXPECT_FALSE(m.waveActive);
    EXPECT_TRUE(m.segments.empty() && m.enemies.empty() && m.bullets.empty() && m.pickups.empty());
    EXPECT_TRUE(m.stars.empty());
}

// Dirties the run's fields first, so that a value begin forgets to reset shows up as a leftover.
// The second half does the same for dismiss.
TEST_F(SideShooterPlay, BeginStartsOverAndDismissEmptiesTheRun) {
    auto m = playingRun();
    m->scrollX = 900.f;
    m->scrollSpeed = 99.f;
    m->wave = 7;
    m->waveActive = true;
    m->enemiesSpawned = 12;
    m->clock = 40.f;
    m->fireCooldown = 0.2f;
    m->arsenal.beamTime = 9.f;
    m->enemies.push_back(enemyAt(SideKind::Brute, {300.f, 180.f}));
    m->bullets.push_back(shotAt({100.f, 100.f}, true));
    m->pickups.push_back({PowerType::Beam, {10.f, 10.f}, 0.f, 10.f, true});
    m->particles.burst({10.f, 10.f}, 5, sf::Color::Red);
    m->score = 800;
    m->finished = true;

    // The seed comes right before begin because the corridor is drawn from rand(). The second mode
    // further down is seeded the same way and must get the same ceilings.
    std::srand(4);
    m->begin(2);
    EXPECT_TRUE(m->active);
    EXPECT_FALSE(m->finished);
    EXPECT_EQ(m->lives, 2);
    EXPECT_EQ(m->score, 0);
    EXPECT_EQ(m->phase, SidePhase::Intro);
    EXPECT_EQ(m->phaseTimer, 0.f);
    EXPECT_EQ(m->clock, 0.f);
    EXPECT_EQ(m->scrollX, 0.f);
    EXPECT_EQ(m->scrollSpeed, 55.f);
    EXPECT_EQ(m->wave, 0);
    EXPECT_FLOAT_EQ(m->waveTimer, 1.2f);
    EXPECT_FALSE(m->waveActive);
    EXPECT_EQ(m->enemiesSpawned, 0);
    EXPECT_EQ(m->arsenal.hudLine(), "");
    EXPECT_TRUE(m->enemies.empty() && m->bullets.empty() && m->pickups.empty());
    EXPECT_TRUE(m->particles.particles.empty());
    EXPECT_TRUE(m->invulnerable);
    EXPECT_FLOAT_EQ(m->invulnerableTimer, 2.f);
    EXPECT_EQ(m->fireCooldown, 0.f);
    EXPECT_EQ(m->playerPos, sf::Vector2f(80.f, 180.f));
    EXPECT_EQ(m->playerVel, sf::Vector2f(0.f, 0.f));
    // 160 segments of 16 px are 2560 px, four screens of corridor before the first scroll.
    EXPECT_EQ(m->segmentCount, 160);
    EXPECT_EQ(m->stars.size(), 90u);
    // The same seed makes the same corridor.
    SideShooterMode fresh;
    std::srand(4);
    fresh.begin(2);
    for (std::size_t i = 0; i < 160; ++i)
        ASSERT_EQ(m->segments[i].ceiling, fresh.segments[i].ceiling) << i;

    // Won, lives and score must survive dismiss so that the caller can still read the result,
    // while the lists and the corridor are emptied.
    m->won = true;
    m->score = 300;
    m->enemies.push_back(enemyAt(SideKind::Dart, {300.f, 180.f}));
    m->bullets.push_back(shotAt({100.f, 100.f}, true));
    m->pickups.push_back({PowerType::Beam, {10.f, 10.f}, 0.f, 10.f, true});
    m->particles.burst({10.f, 10.f}, 5, sf::Color::Red);
    m->dismiss();
    EXPECT_FALSE(m->active);
    EXPECT_FALSE(m->finished);
    EXPECT_TRUE(m->won);
    EXPECT_EQ(m->lives, 2);
    EXPECT_EQ(m->score, 300);
    EXPECT_EQ(m->segmentCount, 0);
    EXPECT_TRUE(m->segments.empty() && m->enemies.empty() && m->bullets.empty() && m->pickups.empty());
    EXPECT_TRUE(m->stars.empty() && m->particles.particles.empty());
}

TEST_F(SideShooterPlay, OddFrameTimesAndOtherEvents) {
    auto m = playingRun();
    // Gives the run enemies, so that a frame time that slips through would show in a position as
    // well as in the timers.
    m->spawnWave(1);
    m->update(kFrame, nullptr);
    const float timer = m->phaseTimer;
    const float scroll = m->scrollX;
    const sf::Vector2f first = m->enemies[0].pos;
    // NaN, infinite and negative frame times count as no time at all.
    for (const float dt : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), -1.f}) {
        // Exact equality is meant here: a rejected frame time must add nothing, not merely a
        // little. One NaN added to a timer would stay in it for the rest of the run.
        m->update(dt, nullptr);
        EXPECT_EQ(m->phaseTimer, timer) << dt;
        EXPECT_EQ(m->scrollX, scroll) << dt;
        EXPECT_EQ(m->enemies[0].pos, first) << dt;
    }
    // A long frame counts as 0.05 s.
    m->update(0.7f, nullptr);
    EXPECT_FLOAT_EQ(m->phaseTimer, timer + 0.05f);
    // The cap applies to movement as well as to the timer: 55 px/s over 0.05 s is 2.75 px, where
    // 0.7 s would have given 38.5.
    EXPECT_FLOAT_EQ(m->scrollX, scroll + 55.f * 0.05f);

    // Events other than cancel change nothing, in any number.
    sf::Event text;
    text.type = sf::Event::TextEntered;
    text.text.unicode = 'x';
    sf::Event moved;
    moved.type = sf::Event::JoystickMoved;
    moved.joystickMove = {0, sf::Joystick::X, 100.f};
    const float before = m->phaseTimer;
    for (const sf::Event& e : {sideKeyPressed(sf::Keyboard::Space), sideKeyPressed(sf::Keyboard::Enter),
                               sideKeyPressed(sf::Keyboard::Left), text, moved}) {
        m->handleEvent(e);
    }
    EXPECT_FALSE(m->finished);
    EXPECT_EQ(m->phaseTimer, before);
    EXPECT_TRUE(m->bullets.empty());

    // Calls while parked do nothing.
    SideShooterMode parked;
    // The frame time is valid here, so it is the parked state alone that stops the update.
    parked.update(kFrame, &bank());
    parked.handleEvent(sideKeyPressed(sf::Keyboard::Escape));
    parked.dismiss();
    EXPECT_FALSE(parked.active || parked.finished);
    EXPECT_EQ(parked.phaseTimer, 0.f);
}

// ---------------------------------------------------------------------------
// phases and waves in time

TEST_F(SideShooterPlay, AtThirtyMillisecondsPlayComesAtUpdate47AndTheFirstWaveAt64) {
    // The three latches below keep the first update at which something happened. At 0.03 s each,
    // update 47 is 1.41 s where 46 is only 1.38; the wave follows 17 updates later, and the start
    // protection ends at 2.01 s.
    SoundFx& sfx = bank();
    std::srand(11);
    SideShooterMode m;
    m.begin(3);
    // Marks where the sound log starts for this test; what earlier tests played lies before it.
    const int voice = sfx.nextVoice;
    int playAt = 0;
    int waveAt = 0;
    int visibleAt = 0;
    for (int update = 1; update <= 80; ++update) {
        frame(m, 0.03f, &sfx);
        if (playAt == 0 && m.phase == SidePhase::Play)
            playAt = update;
        if (waveAt == 0 && m.waveActive) {
            waveAt = update;
            EXPECT_EQ(m.enemies.size(), 11u);
            EXPECT_EQ(m.enemiesSpawned, 11);
        }
        if (visibleAt == 0 && !m.invulnerable)
            visibleAt = update;
        // Checked only until play begins, so the intro must neither scroll nor extend the corridor
        // in any of its updates.
        if (playAt == 0) {
            EXPECT_EQ(m.scrollX, 0.f) << "nothing moves in the intro";
            EXPECT_EQ(m.segmentCount, 160);
        }
    }
    EXPECT_EQ(playAt, 47);
    EXPECT_EQ(waveAt, 64);
    EXPECT_EQ(visibleAt, 67) << "the 2 s from begin run through the intro";
    EXPECT_TRUE(soundsPlayedSince(sfx, voice).empty()) << "the first wave comes without a sound";
    EXPECT_FALSE(m.finished);
}

TEST_F(SideShooterPlay, EachClearedWavePaysSpeedsUpAndBringsTheNextAtOnce) {
    SoundFx& sfx = bank();
    for (int n = 0; n < 15; ++n) {
        SCOPED_TRACE(n);
        std::srand(3);
        auto m = playingRun();
        m->wave = n;
        // An active wave with no enemies in the list is what the update takes as cleared, so no
        // kill has to be staged.
        m->waveActive = true; // its last enemy left the list in this frame
        m->scrollX = 1000.f;
        const int voice = sfx.nextVoice;
        m->update(kFrame, &sfx);
        // The bonus grows with the wave index: 100 for the first wave, and 25 * 14 + 100 = 450 for
        // the fifteenth.
        EXPECT_EQ(m->score, 25 * n + 100);
        EXPECT_EQ(m->wave, n + 1);
        // The speed depends on the number of waves cleared: 59 after the first, 115 after the
        // fifteenth.
        EXPECT_EQ(m->scrollSpeed, 55.f + 4.f * static_cast<float>(n + 1));
        EXPECT_TRUE(m->waveActive);
        // The next wave's full count is there within the same update, so there is no frame without
        // enemies between two waves.
        EXPECT_EQ(m->enemiesSpawned, kWaveSizes[n + 1]);
        EXPECT_EQ(m->enemies.size(), static_cast<std::size_t>(kWaveSizes[n + 1]));
        // The corridor is kept 3200 px ahead plus 24 spare segments. Near scroll 1001 that is 263
        // + 24 = 287, far more than the 160 from begin, so this update has to extend it.
        EXPECT_GE(m->segmentCount, static_cast<int>(std::ceil((m->scrollX + 3200.f) / 16.f)) + 24);
        EXPECT_EQ(soundsPlayedSince(sfx, voice), std::vector<SoundFx::Id>{SoundFx::Wave});
        EXPECT_EQ(m->particles.particles.size(), 36u) << "the shockwave ring";
        EXPECT_EQ(m->phase, SidePhase::Play);
    }
}

TEST_F(SideShooterPlay, TheSixteenthWaveCelebratesForTwoPointTwoSecondsThenPays) {
    SoundFx& sfx = bank();
    std::srand(8);
    auto m = playingRun();
    // The last wave has index 15, so clearing it pays 25 * 15 + 100 = 475 and leaves the field at
    // 16.
    m->wave = 15;
    m->waveActive = true;
    m->score = 1000;
    const int voice = sfx.nextVoice;
    m->update(0.03f, &sfx);
    EXPECT_EQ(m->phase, SidePhase::Victory);
    // The phase timer restarts at zero, so the time of the celebration is counted from the next
    // update.
    EXPECT_EQ(m->phaseTimer, 0.f);
    EXPECT_FALSE(m->waveActive);
    EXPECT_EQ(m->wave, 16);
    EXPECT_EQ(m->score, 1000 + 475);
    EXPECT_TRUE(m->enemies.empty());
    EXPECT_EQ(m->particles.particles.size(), 36u + 249u + 50u) << "ring, big boom, confetti";
    EXPECT_EQ(soundsPlayedSince(sfx, voice), std::vector<SoundFx::Id>{SoundFx::Life});

    // Six confetti pieces at (320, 144) every sixth of a second; nothing else
    // moves, the ship holds no gun.
    m->particles.clear();
    pad.keys[sf::Keyboard::Space] = true;
    pad.keys[sf::Keyboard::Right] = true;
    const sf::Vector2f ship = m->playerPos;
    const float scroll = m->scrollX;
    std::size_t pieces = 0;
    for (int update = 1; update <= 20; ++update) {
        frame(*m, 0.03f, &sfx);
        // The bursts follow multiples of a sixth of a second: 0.18, 0.36 and 0.51 s are the first
        // updates past 0.167, 0.333 and 0.5. A timer restarted at each burst would fire at 18
        // instead of 17.
        if (update == 6 || update == 12 || update == 17) {
            ASSERT_EQ(m->particles.particles.size(), pieces + 6) << update;
            EXPECT_EQ(m->particles.particles.back().pos, sf::Vector2f(320.f, 144.f));
            pieces += 6;
        } else {
            // This also requires that no piece expires during these 20 updates, since an expiry
            // would lower the count.
            ASSERT_EQ(m->particles.particles.size(), pieces) << update;
        }
    }
    EXPECT_EQ(m->playerPos, ship);
    EXPECT_EQ(m->scrollX, scroll);
    EXPECT_TRUE(m->bullets.empty());

    // A cancel now ends the run not won, and the 800 never come.
    SideShooterMode bailed = *m;
    bailed.handleEvent(sideKeyPressed(sf::Keyboard::Escape));
    for (int f = 0; f < 100; ++f)
        bailed.update(0.03f, nullptr);
    EXPECT_TRUE(bailed.finished);
    EXPECT_FALSE(bailed.won);
    EXPECT_EQ(bailed.score, 1475);

    // Otherwise: over at update 74, 2.22 s in.
    for (int update = 21; update <= 73; ++update)
        frame(*m, 0.03f, &sfx);
    // 73 updates are 2.19 s, just short of the end; the next one makes 2.22 s.
    EXPECT_FALSE(m->finished);
    EXPECT_EQ(m->score, 1475);
    frame(*m, 0.03f, &sfx);
    EXPECT_TRUE(m->finished);
    EXPECT_TRUE(m->won);
    EXPECT_EQ(m->score, 1475 + 800);
    EXPECT_EQ(m->lives, 3);
}

// ---------------------------------------------------------------------------
// the ship

TEST_F(SideShooterPlay, KeysAndStickSteerAtFullSpeed) {
    // Each row gives the held keys, the raw stick axes and the velocity that should come out. Both
    // devices feed one direction, which is then brought to full speed.
    struct Case {
        const char* name;
        std::vector<sf::Keyboard::Key> keys;
        float stickX, stickY; // axis positions, -100..100
        bool speed;
        sf::Vector2f vel;
    };
    const float d = 160.f / std::sqrt(2.f);
    // A held right key counts 1 on x and the half-pushed stick 0.5 on y. The length is the root of
    // 1.25, so the velocity becomes about (143.1, 71.6).
    const float k1 = 160.f / std::sqrt(1.25f);
    const float k2 = 80.f / std::sqrt(1.25f);
    // Of two opposite keys, right and down win. A key also overrides the stick on its own axis but
    // leaves the other axis to the stick. Since the direction is normalised, a half-pushed stick
    // flies as fast as a key, and a diagonal is no faster than a straight line.
    const Case cases[] = {
        {"nothing", {}, 0.f, 0.f, false, {0.f, 0.f}},
        {"right", {sf::Keyboard::Right}, 0.f, 0.f, false, {160.f, 0.f}},
        {"left", {sf::Keyboard::Left}, 0.f, 0.f, false, {-160.f, 0.f}},
        {"up", {sf::Keyboard::Up}, 0.f, 0.f, false, {0.f, -160.f}},
        {"down (S)", {sf::Keyboard::S}, 0.f, 0.f, false, {0.f, 160.f}},
        {"left and right", {sf::Keyboard::Left, sf::Keyboard::Right}, 0.f, 0.f, false, {160.f, 0.f}},
        {"up and down", {sf::Keyboard::W, sf::Keyboard::Down}, 0.f, 0.f, false, {0.f, 160.f}},
        {"all four",
         {sf::Keyboard::A, sf::Keyboard::D, sf::Keyboard::W, sf::Keyboard::S},
         0.f,
         0.f,
         false,
         {d, d}},
        {"right and up", {sf::Keyboard::Right, sf::Keyboard::Up}, 0.f, 0.f, false, {d, -d}},
        {"left and down", {sf::Keyboard::Left, sf::Keyboard::Down}, 0.f, 0.f, false, {-d, d}},
        {"stick half right", {}, 64.f, 0.f, false, {160.f, 0.f}},
        {"stick half down-right", {}, 64.f, 64.f, false, {d, d}},
        {"stick inside its dead zone", {}, 20.f, -20.f, false, {0.f, 0.f}},
        {"stick left, right key", {sf::Keyboard::Right}, -64.f, 0.f, false, {160.f, 0.f}},
        {"stick down, right key", {sf::Keyboard::Right}, 0.f, 64.f, false, {k1, k2}},
        {"stick right, up key", {sf::Keyboard::Up}, 64.f, 0.f, false, {k2, -k1}},
        {"Speed, right", {sf::Keyboard::Right}, 0.f, 0.f, true, {224.f, 0.f}},
        {"Speed, diagonal", {sf::Keyboard::Right, sf::Keyboard::Down}, 0.f, 0.f, true, {1.4f * d, 1.4f * d}},
    };
    plugXboxPad(pad);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pad state outlives each row, so the keys of the previous one must be released first.
        pad.keys.fill(false);
        for (const sf::Keyboard::Key k : c.keys)
            pad.keys[k] = true;
        pad.joysticks[0].axis[sf::Joystick::X] = c.stickX;
        pad.joysticks[0].axis[sf::Joystick::Y] = c.stickY;
        // Steering reads the sampled pad, so without this call the row would run on the previous
        // row's input.
        Pad::update();
        auto m = playingRun();
        if (c.speed)
            m->arsenal.speedTime = 5.f;
        // Called directly, so the 0.05 s limit of the full update does not apply: 0.1 s at 160
        // px/s moves the ship 16 px.
        m->updatePlayer(0.1f, nullptr);
        EXPECT_NEAR(m->playerVel.x, c.vel.x, 0.01f);
        EXPECT_NEAR(m->playerVel.y, c.vel.y, 0.01f);
        EXPECT_NEAR(m->playerPos.x, 200.f + 0.1f * c.vel.x, 0.01f);
        EXPECT_NEAR(m->playerPos.y, 180.f + 0.1f * c.vel.y, 0.01f);
    }

    // With Speed the velocity is the unit direction x 160, then x 1.4, in
    // that order: for many stick directions this is not the same float as
    // the direction x 224.
    pad.keys.fill(false);
    for (const sf::Vector2f axes : {sf::Vector2f(64.f, 30.f), sf::Vector2f(-41.f, 77.f),
                                    sf::Vector2f(90.f, -55.f), sf::Vector2f(33.f, 100.f)}) {
        pad.joysticks[0].axis[sf::Joystick::X] = axes.x;
        pad.joysticks[0].axis[sf::Joystick::Y] = axes.y;
        Pad::update();
        // Read back after sampling, so the reference starts from the same dead-zone-corrected
        // values that the ship sees, not from the raw axis numbers.
        float dx = Pad::stickX();
        float dy = Pad::stickY();
        const float n = std::sqrt(dx * dx + dy * dy);
        dx /= n;
        dy /= n;
        auto m = playingRun();
        m->arsenal.speedTime = 5.f;
        m->updatePlayer(0.1f, nullptr);
        // Multiplication runs left to right, so 160 comes before 1.4 as in the rule above. The
        // comparison is exact and fails if the two factors are folded into one.
        EXPECT_EQ(m->playerVel.x, dx * 160.f * 1.4f) << axes.x << "," << axes.y;
        EXPECT_EQ(m->playerVel.y, dy * 160.f * 1.4f) << axes.x << "," << axes.y;
    }

    // Pulled out mid-run: the stick reads 0 and the keys still steer.
    pad.keys.fill(false);
    // The axis is left at full deflection while the pad is disconnected, so a reading that ignored
    // the connection would push the ship right.
    pad.joysticks[0].axis[sf::Joystick::X] = 100.f;
    pad.joysticks[0].connected = false;
    Pad::update();
    auto m = playingRun();
    m->updatePlayer(0.1f, nullptr);
    EXPECT_EQ(m->playerVel, sf::Vector2f(0.f, 0.f));
}

TEST_F(SideShooterPlay, TheShipStaysInTheLeftOfTheField) {
    struct Case {
        sf::Vector2f from;
        std::vector<sf::Keyboard::Key> keys;
        sf::Vector2f to;
    };
    // One second of flight overshoots each limit that is tested: 300 + 160 = 460 is brought back
    // to 352. Together the rows pin x to 24 to 352 and y to 16 to 344.
    const Case cases[] = {
        {{30.f, 20.f}, {sf::Keyboard::Left, sf::Keyboard::Up}, {24.f, 16.f}},
        {{350.f, 340.f}, {sf::Keyboard::Right, sf::Keyboard::Down}, {352.f, 344.f}},
        {{300.f, 180.f}, {sf::Keyboard::Right}, {352.f, 180.f}},
    };
    for (const Case& c : cases) {
        pad.keys.fill(false);
        for (const sf::Keyboard::Key k : c.keys)
            pad.keys[k] = true;
        auto m = playingRun();
        m->invulnerable = true; // the walls may overlap it
        m->invulnerableTimer = 5.f;
        m->playerPos = c.from;
        m->updatePlayer(1.f, nullptr);
        EXPECT_EQ(m->playerPos, c.to);
        EXPECT_EQ(m->lives, 3);
    }
}

TEST_F(SideShooterPlay, TheWallSquareOfTheShipTouchingAWallIsNoHit) {
    // The wall test uses a square smaller than the ship's circle: 0.85 * 7 = 5.95 px to each side,
    // so from y 174.05 to 185.95.
    const float half = 0.85f * 7.f;
    const float top = 180.f - half; // the square's edges as the wall test makes them
    // Written as the top edge plus the full height, because 180 + half could round to a different
    // float and turn an exact touch into a tiny overlap or gap.
    const float bottom = (180.f - half) + 2.f * half;
    struct Case {
        const char* name;
        float ceiling, floor;
        bool hit;
    };
    const Case cases[] = {
        {"ceiling touching", top, 40.f, false},
        {"ceiling 0.01 px in", top + 0.01f, 40.f, true},
        {"floor touching", 40.f, 360.f - bottom, false},
        {"floor 0.01 px in", 40.f, 360.f - bottom + 0.01f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = playingRun();
        flatCorridor(*m, c.ceiling, c.floor);
        m->updatePlayer(kFrame, nullptr);
        EXPECT_EQ(m->lives, c.hit ? 2 : 3);
        // Invulnerable, it may sit in the rock.
        auto safe = playingRun();
        // A ceiling down to y 200 covers the whole ship at y 180, so only the invulnerability can
        // save it.
        flatCorridor(*safe, 200.f, 40.f);
        safe->invulnerable = true;
        safe->invulnerableTimer = 1.f;
        safe->updatePlayer(kFrame, nullptr);
        EXPECT_EQ(safe->lives, 3);
    }
}

TEST_F(SideShooterPlay, FireTableByPowers) {
    // Expected velocities for one gun setup. The twin shots fly at speed 320, and the outer shots
    // of the triple at 310, in mirrored pairs.
    struct Volley {
        int barrels;
        std::vector<sf::Vector2f> vels;   // without Beam
        std::vector<sf::Vector2f> beamed; // with Beam
    };
    // Beam raises the speed of the single barrel only, from 320 to 360; the twin and triple rows
    // are the same with and without it.
    const Volley volleys[] = {
        {1, {{320.f, 0.f}}, {{360.f, 0.f}}},
        {2, {{317.72f, -38.13f}, {317.72f, 38.13f}}, {{317.72f, -38.13f}, {317.72f, 38.13f}}},
        {3,
         {{330.f, 0.f}, {302.76f, -66.61f}, {302.76f, 66.61f}},
         {{330.f, 0.f}, {302.76f, -66.61f}, {302.76f, 66.61f}}},
    };
    for (const Volley& v : volleys) {
        // The four low bits of the counter switch the four powers, so each gun setup is fired in
        // all 16 combinations.
        for (int flags = 0; flags < 16; ++flags) {
            const bool beam = flags & 1;
            const bool homing = flags & 2;
            const bool bounce = flags & 4;
            const bool drone = flags & 8;
            SCOPED_TRACE(std::to_string(v.barrels) + " barrels" + (beam ? " beam" : "") +
                         (homing ? " homing" : "") + (bounce ? " bounce" : "") + (drone ? " drone" : ""));
            auto m = playingRun();
            m->arsenal.twinGunTime = v.barrels == 2 ? 5.f : 0.f;
            m->arsenal.tripleGunTime = v.barrels == 3 ? 5.f : 0.f;
            m->arsenal.beamTime = beam ? 5.f : 0.f;
            m->arsenal.homingTime = homing ? 5.f : 0.f;
            m->arsenal.bounceTime = bounce ? 5.f : 0.f;
            m->arsenal.droneTime = drone ? 5.f : 0.f;
            m->arsenal.droneAngle = 90.f;
            m->firePlayer();
            // Beam slows the gun by 15 percent: 0.22 * 1.15 = 0.253 s.
            EXPECT_FLOAT_EQ(m->fireCooldown, beam ? 0.253f : 0.22f);
            const std::vector<sf::Vector2f>& vels = beam ? v.beamed : v.vels;
            // The drone adds one shot of its own behind the gun's shots, which is why the checks
            // below find it at the back of the list.
            ASSERT_EQ(m->bullets.size(), vels.size() + (drone ? 1u : 0u));
            for (std::size_t i = 0; i < vels.size(); ++i) {
                const Bullet& b = m->bullets[i];
                EXPECT_EQ(b.pos, sf::Vector2f(209.f, 180.f));
                EXPECT_NEAR(b.vel.x, vels[i].x, 0.01f) << i;
                EXPECT_NEAR(b.vel.y, vels[i].y, 0.01f) << i;
                EXPECT_TRUE(b.friendly && b.alive);
                EXPECT_EQ(b.homing, homing);
                // With Homing the missile flag depends on an unseeded roll here, so this loop only
                // demands that there is none without it. The seeded part below covers both
                // outcomes.
                EXPECT_TRUE(homing || !b.missile) << "no missile without Homing";
                // Beam decides the radius before the missile does, so a missile fired with Beam is
                // 2.6 wide and not 2.2.
                EXPECT_EQ(b.radius, beam ? 2.6f : (b.missile ? 2.2f : 1.6f));
                EXPECT_EQ(b.life, beam ? 1.3f : 0.95f);
                EXPECT_EQ(b.bouncing, bounce);
                EXPECT_EQ(b.bouncesLeft, bounce ? 3 : 0);
                EXPECT_EQ(b.piercing, beam);
                EXPECT_EQ(b.piercesLeft, beam ? 4 : 0);
            }
            // The drone's shot takes over none of the ship's powers, even when all of them are
            // running.
            if (drone) {
                const Bullet& b = m->bullets.back();
                EXPECT_NEAR(b.pos.x, 200.f, 1e-4f);
                EXPECT_NEAR(b.pos.y, 196.f, 1e-4f);
                EXPECT_EQ(b.vel, sf::Vector2f(272.f, 0.f));
                EXPECT_EQ(b.radius, 1.4f);
                EXPECT_EQ(b.life, 0.7f);
                EXPECT_TRUE(b.friendly && b.alive);
                EXPECT_FALSE(b.homing || b.bouncing || b.piercing || b.missile);
                EXPECT_EQ(b.bouncesLeft + b.piercesLeft, 0);
            }
            // Four muzzle sparks per gun shot, none for the drone.
            EXPECT_EQ(m->particles.particles.size(), 4u * vels.size());
        }
    }

    // With Homing, each gun shot first rolls for a missile: rand() % 3 == 0.
    for (const bool missile : {true, false}) {
        // The seed is chosen by its first value after srand, so this holds only while the missile
        // roll is the first draw that firing makes. A new draw placed before it would break the
        // test.
        const unsigned seed =
            seedWhere([&](const std::vector<int>& s) { return (s[0] % 3 == 0) == missile; });
        auto m = playingRun();
        m->arsenal.homingTime = 5.f;
        std::srand(seed);
        m->firePlayer();
        ASSERT_EQ(m->bullets.size(), 1u);
        EXPECT_EQ(m->bullets[0].missile, missile);
        EXPECT_EQ(m->bullets[0].radius, missile ? 2.2f : 1.6f);
    }
    // The rolls are one draw per gun shot, and none without Homing.
    for (const int barrels : {1, 2, 3}) {
        const auto fire = [&](bool homing) {
            auto m = playingRun();
            m->arsenal.twinGunTime = barrels == 2 ? 5.f : 0.f;
            m->arsenal.tripleGunTime = barrels == 3 ? 5.f : 0.f;
            m->arsenal.homingTime = homing ? 5.f : 0.f;
            m->arsenal.droneTime = 5.f;
            // The drone is switched on to show that its shot does not roll for a missile.
            return drawsUsed(21, [&] { m->firePlayer(); });
        };
        // The muzzle sparks draw numbers too. Subtracting the run without Homing cancels those and
        // leaves just the missile rolls, for example 3 for the triple gun.
        EXPECT_EQ(fire(true) - fire(false), barrels);
    }
}

TEST_F(SideShooterPlay, TheGunFiresWhileHeldAtItsRateOnlyInPlayAndSilently) {
    SoundFx& sfx = bank();
    // Not in the intro, and not before the gun has cooled.
    SideShooterMode intro;
    intro.begin(3);
    intro.firePlayer();
    EXPECT_TRUE(intro.bullets.empty());
    auto cooling = playingRun();
    // Even a hundredth of a second left on the cooldown must block the shot.
    cooling->fireCooldown = 0.01f;
    cooling->firePlayer();
    EXPECT_TRUE(cooling->bullets.empty());

    // Held for a second at 1/60 s: a volley every 0.22 s, 5 of them.
    auto m = playingRun();
    hold(sf::Keyboard::Space);
    const int voice = sfx.nextVoice;
    int shots = 0;
    // 0.22 s is 13.2 frames, so one volley at the start and four more fit into these 60 frames.
    for (int f = 0; f < 60; ++f) {
        const std::size_t before = m->bullets.size();
        frame(*m, kFrame, &sfx);
        shots += m->bullets.size() > before ? 1 : 0;
    }
    EXPECT_EQ(shots, 5);
    EXPECT_TRUE(soundsPlayedSince(sfx, voice).empty());
    // Every friendly shot in flight leaves a sparkle each frame.
    const std::size_t flying = m->bullets.size();
    // Clearing the particles and letting go of the trigger leaves the flight sparkles as the only
    // new ones; a volley would add muzzle sparks to the count.
    m->particles.clear();
    hold(sf::Keyboard::Space, false);
    frame(*m, kFrame, &sfx);
    EXPECT_EQ(m->particles.particles.size(), m->bullets.size());
    // Keeps the comparison above from passing as zero sparkles for zero shots.
    EXPECT_GT(flying, 0u);
}

TEST_F(SideShooterPlay, TheShieldTakesAHitSilentlyFromAShotAndWithAThudFromAWallOrABody) {
    SoundFx& sfx = bank();
    struct Case {
        const char* name;
        bool wall;  // the ship sits in the ceiling
        bool body;  // an enemy sits on the ship
        bool sound; // the thud plays
    };
    // Both other ways of being hit leave the life count alone as well; only the thud tells them
    // apart from a shot.
    const Case cases[] = {
        {"shot", false, false, false}, {"wall", true, false, true}, {"body", false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = playingRun();
        m->arsenal.shieldTime = 6.f;
        if (c.wall)
            m->playerPos = {200.f, 30.f};
        else if (c.body)
            m->enemies.push_back(enemyAt(SideKind::Brute, {200.f, 180.f}));
        else
            m->bullets.push_back(shotAt(m->playerPos, false));
        const int voice = sfx.nextVoice;
        m->update(kFrame, &sfx);
        EXPECT_EQ(m->lives, 3);
        // One hit uses up the shield whole, however much time was left on it: here all 6 s.
        EXPECT_EQ(m->arsenal.shieldTime, 0.f);
        EXPECT_TRUE(m->invulnerable);
        // Shorter than the 2 s after a lost life. The full 1.2 s is still there after the update,
        // so the hit comes after the timer's own countdown for the frame.
        EXPECT_FLOAT_EQ(m->invulnerableTimer, 1.2f);
        EXPECT_EQ(m->particles.particles.size(), 28u + 36u) << "burst and ring";
        const std::vector<SoundFx::Id> sounds = soundsPlayedSince(sfx, voice);
        EXPECT_EQ(sounds, c.sound ? std::vector<SoundFx::Id>{SoundFx::Thud} : std::vector<SoundFx::Id>{});
        EXPECT_TRUE(m->bullets.empty()) << "the shot is spent";
        if (c.body) {
            ASSERT_EQ(m->enemies.size(), 1u);
            EXPECT_TRUE(m->enemies[0].alive) << "the enemy flies on";
        }
    }
}

TEST_F(SideShooterPlay, ALostLifeRespawnsTheShipAndTheLastEndsTheRun) {
    SoundFx& sfx = bank();
    auto m = playingRun();
    // A running power, an enemy and a shot in flight are set up to show that losing a life moves
    // the ship but does not restart the field.
    m->arsenal.beamTime = 7.f;
    m->enemies.push_back(enemyAt(SideKind::Dart, {500.f, 100.f}));
    m->bullets.push_back(shotAt({500.f, 200.f}, true, 2.f, {-10.f, 0.f}));
    m->playerPos = {200.f, 30.f}; // in the ceiling
    int voice = sfx.nextVoice;
    m->update(kFrame, &sfx);
    EXPECT_EQ(m->lives, 2);
    EXPECT_EQ(m->playerPos, sf::Vector2f(80.f, 180.f));
    EXPECT_EQ(m->playerVel, sf::Vector2f(0.f, 0.f));
    EXPECT_TRUE(m->invulnerable);
    EXPECT_FLOAT_EQ(m->invulnerableTimer, 2.f);
    EXPECT_GT(m->arsenal.beamTime, 6.9f) << "the powers stay";
    EXPECT_EQ(m->enemies.size(), 1u);
    EXPECT_EQ(m->bullets.size(), 1u);
    EXPECT_GE(m->particles.particles.size(), 684u) << "the kaboom";
    EXPECT_EQ(soundsPlayedSince(sfx, voice), std::vector<SoundFx::Id>{SoundFx::Explode});

    // The last one: over at once, no respawn, and nothing moves after.
    m->lives = 1;
    // The respawn has just granted 2 s of protection, which must be taken away before the ceiling
    // can cost the last life.
    m->invulnerable = false;
    m->invulnerableTimer = 0.f;
    m->playerPos = {200.f, 30.f};
    voice = sfx.nextVoice;
    m->update(kFrame, &sfx);
    EXPECT_TRUE(m->finished);
    EXPECT_FALSE(m->won);
    EXPECT_EQ(m->lives, 0);
    // A respawn would have put the ship back at x 80.
    EXPECT_EQ(m->playerPos.x, 200.f);
    EXPECT_EQ(soundsPlayedSince(sfx, voice), std::vector<SoundFx::Id>{SoundFx::Explode});
    // A snapshot to compare with after ten more updates. Sizes and positions must match exactly,
    // since a finished run no longer advances.
    const SideShooterMode over = *m;
    for (int f = 0; f < 10; ++f)
        m->update(0.05f, &sfx);
    EXPECT_EQ(m->phaseTimer, over.phaseTimer);
    EXPECT_EQ(m->scrollX, over.scrollX);
    EXPECT_EQ(m->enemies[0].pos, over.enemies[0].pos);
    EXPECT_EQ(m->particles.particles.size(), over.particles.particles.size());
}

// Once the last life goes in an update, that update takes no further hit,
// collects no pickup and clears no wave; shots already flying still kill.
TEST_F(SideShooterPlay, TheLastLifeTakesNothingMoreInItsFrame) {
    struct Case {
        const char* name;
        bool secondShot;
        bool extraLife;
        bool clearedWave; // the wave's last enemy left the list in this frame
    };
    const Case cases[] = {
        {"two enemy shots", true, false, false},
        {"an enemy shot and an extra life", false, true, false},
        {"an enemy shot as the wave is cleared", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a single life, the first enemy shot in the list ends the run in the middle of the
        // update, before the rest of that frame's work.
        auto m = playingRun(1);
        m->bullets.push_back(shotAt(m->playerPos, false));
        if (c.secondShot)
            m->bullets.push_back(shotAt(m->playerPos + sf::Vector2f(3.f, 0.f), false));
        // A shot of the ship's own, later in the list, still downs its enemy.
        if (!c.clearedWave) {
            // This pair stands behind the fatal shot in the list, so the kill happens only if the
            // pass over the shots goes on after the run has ended.
            m->enemies.push_back(enemyAt(SideKind::Dart, {400.f, 180.f}));
            m->bullets.push_back(shotAt({400.f, 180.f}, true));
        }
        if (c.extraLife)
            m->pickups.push_back({PowerType::ExtraLife, m->playerPos, 0.f, 10.f, true});
        // In the third case an active wave meets an empty enemy list, which would normally pay 100
        // points and spawn the next wave.
        m->waveActive = c.clearedWave;
        m->update(kFrame, nullptr);
        EXPECT_TRUE(m->finished);
        EXPECT_FALSE(m->won);
        EXPECT_EQ(m->lives, 0);
        EXPECT_EQ(m->score, c.clearedWave ? 0 : 40) << "only the kill";
        EXPECT_EQ(m->wave, 0);
        EXPECT_EQ(m->phase, SidePhase::Play);
        EXPECT_TRUE(m->enemies.empty() || !m->enemies[0].alive) << "no next wave";
        if (c.extraLife) {
            // The kill may drop a pickup of its own behind the placed one, so only a minimum size
            // is required and the first entry is checked.
            ASSERT_GE(m->pickups.size(), 1u);
            EXPECT_EQ(m->pickups[0].type, PowerType::ExtraLife);
            EXPECT_TRUE(m->pickups[0].alive) << "not collected";
        }
    }
}

// ---------------------------------------------------------------------------
// shots

TEST_F(SideShooterPlay, ShotsInAWallBounceOffItPierceItOrDie) {
    struct Case {
        const char* name;
        bool bouncing;
        int bounces;
        bool piercing;
        bool survives;
    };
    const Case cases[] = {
        {"plain", false, 0, false, false},
        {"bouncing", true, 3, false, true},
        {"bouncing, none left", true, 0, false, false},
        {"piercing", false, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = playingRun();
        // The ceiling ends at y 40, so the shot starts inside the rock and is still there after
        // 0.01 s, at y 29.5.
        Bullet b = shotAt({200.f, 30.f}, true, 2.f, {100.f, -50.f});
        b.bouncing = c.bouncing;
        b.bouncesLeft = c.bounces;
        b.piercing = c.piercing;
        b.piercesLeft = c.piercing ? 4 : 0;
        m->bullets.push_back(b);
        m->updateBullets(0.01f);
        ASSERT_EQ(m->bullets.size(), c.survives ? 1u : 0u);
        if (!c.survives)
            continue;
        const Bullet& after = m->bullets[0];
        // A bounce turns the vertical speed round and spends one of the three bounces. Piercing
        // changes nothing: going through rock costs no pierce, as those are spent on enemies.
        EXPECT_EQ(after.vel.y, c.bouncing ? 50.f : -50.f);
        EXPECT_EQ(after.bouncesLeft, c.bouncing ? 2 : 0);
        EXPECT_EQ(after.piercesLeft, c.piercing ? 4 : 0);
    }

    // Inside the rock a bouncing shot turns every frame and spends a bounce
    // each time, then dies.
    auto m = playingRun();
    // The ceiling reaches y 200 and the shot sits at y 100 with no vertical speed, so turning
    // round never gets it out.
    flatCorridor(*m, 200.f, 40.f);
    Bullet b = shotAt({200.f, 100.f}, true, 2.f, {10.f, 0.f});
    b.bouncing = true;
    b.bouncesLeft = 3;
    m->bullets.push_back(b);
    for (int f = 0; f < 3; ++f) {
        m->updateBullets(0.01f);
        ASSERT_EQ(m->bullets.size(), 1u);
        // The count runs 2, 1, 0, and the shot is still alive with none left. The next frame in
        // the rock is the one that ends it.
        EXPECT_EQ(m->bullets[0].bouncesLeft, 2 - f);
    }
    m->updateBullets(0.01f);
    EXPECT_TRUE(m->bullets.empty());
}

TEST_F(SideShooterPlay, HitReachesCountTheirEdge) {
    // An enemy shot within its radius + 7 of the ship, equality included.
    for (const float x : {209.f, 209.01f}) {
        auto m = playingRun();
        m->bullets.push_back(shotAt({x, 180.f}, false));
        // A frame time of zero keeps the shot where it was placed, so the distance tested is
        // exact.
        m->updateBullets(0.f);
        EXPECT_EQ(m->lives, x == 209.f ? 2 : 3) << x;
        EXPECT_EQ(m->bullets.size(), x == 209.f ? 0u : 1u) << x;
    }
    // A friendly shot within its radius + 8 of an enemy, equality included.
    for (const float y : {188.f, 188.01f}) {
        auto m = playingRun();
        m->enemies.push_back(enemyAt(SideKind::Dart, {300.f, 180.f}));
        // Offsets of 6 and 8 make a distance of exactly 10, which is the shot's radius of 2 plus
        // 8, so the edge can be tested without rounding error.
        m->bullets.push_back(shotAt({306.f, y}, true));
        m->updateBullets(0.f);
        EXPECT_EQ(m->enemies[0].alive, y != 188.f) << y;
        EXPECT_EQ(m->score, y == 188.f ? 40 : 0) << y;
    }
    // A shot whose life runs out in this frame: an enemy's still hits the
    // ship, the ship's hits nothing.
    auto m = playingRun();
    m->enemies.push_back(enemyAt(SideKind::Dart, {300.f, 180.f}));
    // 0.005 s of life against a frame of 0.01 s: both shots expire within the same step, each
    // lying right on its target.
    m->bullets.push_back(hostileShot(m->playerPos, {0.f, 0.f}, 2.f, 0.005f));
    m->bullets.push_back(friendlyShot({300.f, 180.f}, {0.f, 0.f}, 2.f, 0.005f));
    m->updateBullets(0.01f);
    EXPECT_EQ(m->lives, 2);
    EXPECT_TRUE(m->enemies[0].alive);
    EXPECT_TRUE(m->bullets.empty());
}

TEST_F(SideShooterPlay, HitPointsKillValuesAndPiercing) {
    // A missile takes two hit points, any other shot one.
    for (const bool missile : {true, false}) {
        auto m = playingRun();
        m->enemies.push_back(enemyAt(SideKind::Brute, {300.f, 180.f}, {0.f, 0.f}, 2.f));
        Bullet b = shotAt({300.f, 180.f}, true);
        b.missile = missile;
        m->bullets.push_back(b);
        m->updateBullets(0.f);
        // A missile takes the Brute from 2 to exactly 0, and 0 counts as dead.
        EXPECT_EQ(m->enemies[0].hp, missile ? 0.f : 1.f);
        EXPECT_EQ(m->enemies[0].alive, !missile);
        EXPECT_TRUE(m->bullets.empty());
        EXPECT_EQ(m->score, missile ? 120 : 0);
    }

    // Indexed by the numeric value of the enemy kind, so reordering that enum means reordering
    // this table. The Brute, at index 4, pays most.
    const int points[9] = {40, 40, 40, 40, 120, 55, 70, 70, 55};
    for (int k = 0; k < 9; ++k) {
        auto m = playingRun();
        m->enemies.push_back(enemyAt(static_cast<SideKind>(k), {300.f, 180.f}));
        m->bullets.push_back(shotAt({300.f, 180.f}, true));
        m->updateBullets(0.f);
        EXPECT_EQ(m->score, points[k]) << k;
        EXPECT_EQ(SideShooterMode::killPoints(static_cast<SideKind>(k)), points[k]);
        // A minimum and not an exact count: 8 sparks for the hit and 54 pieces for the smallest
        // pop.
        EXPECT_GE(m->particles.particles.size(), 8u + 54u) << "hit sparks and the pop";
    }

    // Four pierces: five hits, in list order, skipping the dead.
    auto m = playingRun();
    m->enemies.push_back(enemyAt(SideKind::Dart, {300.f, 180.f}));
    // The dead enemy lies first and in the same place. If it counted as a hit, the beam would stop
    // one living enemy earlier.
    m->enemies[0].alive = false;
    for (int i = 0; i < 6; ++i)
        m->enemies.push_back(enemyAt(SideKind::Dart, {300.f, 180.f}));
    Bullet beam = shotAt({300.f, 180.f}, true, 2.6f);
    beam.piercing = true;
    // Each of the first four hits spends a pierce; the fifth finds none left and ends the shot, so
    // the sixth living enemy is spared.
    beam.piercesLeft = 4;
    m->bullets.push_back(beam);
    m->updateBullets(0.f);
    EXPECT_TRUE(m->bullets.empty());
    for (std::size_t i = 1; i <= 5; ++i)
        EXPECT_FALSE(m->enemies[i].alive) << i;
    EXPECT_TRUE(m->enemies[6].alive);
    EXPECT_EQ(m->score, 5 * 40);
}

TEST_F(SideShooterPlay, ShotsLeavingTheFieldDie) {
    struct Case {
        sf::Vector2f pos;
        bool alive;
    };
    // The field for shots reaches from x -20 to 700 and from y -20 to 380, limits included. The
    // rows at y -20 and 380 also show that the rock does not extend past the screen, since a plain
    // shot in rock would die.
    const Case cases[] = {{{-20.f, 180.f}, true},   {{-20.5f, 180.f}, false}, {{700.f, 180.f}, true},
                          {{700.5f, 180.f}, false}, {{300.f, -20.f}, true},   {{300.f, -20.5f}, false},
                          {{300.f, 380.f}, true},   {{300.f, 380.5f}, false}};
    for (const Case& c : cases) {
        auto m = playingRun();
        m->bullets.push_back(shotAt(c.pos, true));
        m->updateBullets(0.f);
        EXPECT_EQ(m->bullets.size(), c.alive ? 1u : 0u) << c.pos.x << "," << c.pos.y;
    }
}

TEST_F(SideShooterPlay, HomingShotsSteerForTheNearestEnemy) {
    auto m = playingRun();
    const sf::Vector2f from(200.f, 180.f);
    // With no target, the aim point lies 80 px to the right at the same height, so the shot keeps
    // flying level.
    EXPECT_EQ(m->findHomingTarget(from), sf::Vector2f(280.f, 180.f)) << "none: straight ahead";
    m->enemies.push_back(enemyAt(SideKind::Dart, {300.f, 100.f}));
    m->enemies.push_back(enemyAt(SideKind::Dart, {200.f, 130.f}));
    m->enemies.push_back(enemyAt(SideKind::Dart, {250.f, 180.f}));
    m->enemies.push_back(enemyAt(SideKind::Dart, {200.f, 230.f})); // as near as the second
    EXPECT_EQ(m->findHomingTarget(from), sf::Vector2f(200.f, 130.f)) << "the first of equally near";
    m->enemies[1].alive = false;
    // This enemy is also exactly 50 px away, as is the one at (200, 230). The earlier place in the
    // list decides again.
    EXPECT_EQ(m->findHomingTarget(from), sf::Vector2f(250.f, 180.f));

    // Only a homing friendly shot turns.
    m->enemies.clear();
    m->enemies.push_back(enemyAt(SideKind::Dart, {300.f, 80.f}));
    Bullet homing = shotAt(from, true, 2.f, {300.f, 0.f});
    homing.homing = true;
    // Copied with its homing flag still set, so it is the owner of the shot that prevents the
    // turn. It is moved 120 px away from the ship so that it hits nothing.
    Bullet hostile = homing;
    hostile.friendly = false;
    hostile.pos = {200.f, 300.f};
    m->bullets = {homing, hostile};
    m->updateBullets(0.05f);
    // The enemy is up and to the right, and up is negative y.
    EXPECT_LT(m->bullets[0].vel.y, 0.f);
    EXPECT_EQ(m->bullets[1].vel.y, 0.f);
}

// ---------------------------------------------------------------------------
// drops and pickups

TEST_F(SideShooterPlay, DropsComeOnSeededRolls) {
    struct Case {
        const char* name;
        // The first roll decides whether anything drops, below 28 of 100. The second makes it an
        // extra life below 8, and otherwise a third draw picks the weapon.
        int first, second; // rand() % 100 of the two rolls; -1: any
        bool drop;
        bool extraLife;
        int draws;
    };
    // The rows stand on both sides of each limit, 27 and 28, then 7 and 8. The number of draws
    // matters as well, since one draw more or less would shift each later random result of a
    // seeded run.
    const Case cases[] = {
        {"28: none", 28, -1, false, false, 1},
        {"27, 7: an extra life", 27, 7, true, true, 2},
        {"0, 8: a weapon", 0, 8, true, false, 3},
        {"27, 99: a weapon", 27, 99, true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned seed = seedWhere([&](const std::vector<int>& s) {
            return s[0] % 100 == c.first && (c.second < 0 || s[1] % 100 == c.second);
        });
        // The same seed gives the three values in advance, so the weapon can be predicted from the
        // third.
        const std::vector<int> seq = randSequence(seed, 3);
        auto m = playingRun();
        EXPECT_EQ(drawsUsed(seed, [&] { m->maybeDropPower({400.f, 120.f}); }), c.draws);
        ASSERT_EQ(m->pickups.size(), c.drop ? 1u : 0u);
        if (!c.drop)
            continue;
        const PowerPickup& p = m->pickups[0];
        EXPECT_EQ(p.type, c.extraLife ? PowerType::ExtraLife : static_cast<PowerType>(seq[2] % 9));
        EXPECT_EQ(p.pos, sf::Vector2f(400.f, 120.f));
        EXPECT_EQ(p.phase, 0.f);
        EXPECT_EQ(p.life, 10.f);
        EXPECT_TRUE(p.alive);
    }
}

TEST_F(SideShooterPlay, PickupsDriftExpireAndAreCollectedCloserThanSixteenPixels) {
    // Drift at 0.35 of the scroll, with the pickup's own bob and life.
    auto m = playingRun();
    m->scrollSpeed = 100.f;
    m->pickups.push_back({PowerType::Rapid, {300.f, 100.f}, 0.f, 10.f, true});
    m->updatePickups(0.05f);
    // 100 * 0.35 * 0.05 = 1.75 px to the left in this step.
    EXPECT_FLOAT_EQ(m->pickups[0].pos.x, 298.25f);
    EXPECT_FLOAT_EQ(m->pickups[0].phase, 0.25f);
    EXPECT_FLOAT_EQ(m->pickups[0].life, 9.95f);
    // Past x -20 it is gone.
    m->pickups[0].pos.x = -19.9f;
    // The step moves it by 0.35 px, from -19.9 to -20.25, just over the limit.
    m->updatePickups(0.01f);
    EXPECT_TRUE(m->pickups.empty());

    // 10 s of life.
    m->scrollSpeed = 0.f;
    m->pickups.push_back({PowerType::Rapid, {600.f, 300.f}, 0.f, 10.f, true});
    int frames = 0;
    // The frame limit keeps the loop from hanging if a pickup never expires. 10 s in steps of 0.05
    // s are 200 frames; the checks below allow one more or less for rounding in the repeated
    // subtraction.
    while (!m->pickups.empty() && frames < 1000) {
        m->updatePickups(0.05f);
        ++frames;
    }
    EXPECT_GE(frames, 199);
    EXPECT_LE(frames, 201);

    // Collected closer than 16 px, not at 16.
    for (const float x : {216.f, 215.99f}) {
        auto run = playingRun();
        run->scrollSpeed = 0.f;
        run->pickups.push_back({PowerType::Rapid, {x, 180.f}, 0.f, 10.f, true});
        run->updatePickups(0.f);
        EXPECT_EQ(run->pickups.size(), x == 216.f ? 1u : 0u) << x;
    }

    // What each type gives.
    for (int t = 0; t <= 9; ++t) {
        SCOPED_TRACE(t);
        auto run = playingRun();
        // A twin gun already running shows which pickups leave it alone and which one ends it.
        run->arsenal.twinGunTime = 3.f;
        run->scrollSpeed = 0.f;
        run->pickups.push_back({static_cast<PowerType>(t), run->playerPos, 0.f, 10.f, true});
        run->updatePickups(0.f);
        EXPECT_TRUE(run->pickups.empty());
        const bool life = t == 9;
        EXPECT_EQ(run->lives, life ? 4 : 3);
        EXPECT_EQ(run->score, life ? 100 : 50);
        EXPECT_EQ(run->particles.particles.size(), life ? 30u + 20u : 18u + 20u) << "confetti and burst";
        // Listed in the order of the type values, so that entry t is the timer that type t has to
        // start.
        const float times[9] = {run->arsenal.twinGunTime, run->arsenal.tripleGunTime, run->arsenal.homingTime,
                                run->arsenal.speedTime,   run->arsenal.shieldTime,    run->arsenal.droneTime,
                                run->arsenal.rapidTime,   run->arsenal.bounceTime,    run->arsenal.beamTime};
        for (int k = 0; k < 9; ++k) {
            if (k == t) {
                // The duration is only bounded, from 5 to 18.9 s, so the test does not fix its
                // exact length.
                EXPECT_GE(times[k], 5.f);
                EXPECT_LE(times[k], 18.9f);
            } else if (k == 0) {
                EXPECT_EQ(times[0], t == 1 ? 0.f : 3.f) << "the triple gun ends the twin gun";
            } else {
                EXPECT_EQ(times[k], 0.f) << k;
            }
        }
    }
}
