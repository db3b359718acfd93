#include "minigames/SideShooterMode.h"

#include "SideShooterKit.h"
#include "support/Soak.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

// A seeded soak of many Side Shooter runs: random keys, pad buttons and
// sticks, a pad plugged in and pulled out, odd frame times, now and then a
// jump to a later wave or a full set of powers, and a cancel once in a
// while. Every frame checks the run's invariants.

namespace {

const sf::Keyboard::Key kKeys[] = {sf::Keyboard::Left,  sf::Keyboard::Right,  sf::Keyboard::Up,
                                   sf::Keyboard::Down,  sf::Keyboard::A,      sf::Keyboard::D,
                                   sf::Keyboard::W,     sf::Keyboard::S,      sf::Keyboard::Space,
                                   sf::Keyboard::Enter, sf::Keyboard::LShift, sf::Keyboard::X};

bool finite(sf::Vector2f v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// What a frame of an over run must leave as it was.
struct Frozen {
    int score, lives;
    float phaseTimer, clock, scrollX;
    sf::Vector2f ship;
    std::size_t enemies, bullets, particles, pickups;
    explicit Frozen(const SideShooterMode& m)
        : score(m.score), lives(m.lives), phaseTimer(m.phaseTimer), clock(m.clock), scrollX(m.scrollX),
          ship(m.playerPos), enemies(m.enemies.size()), bullets(m.bullets.size()),
          particles(m.particles.particles.size()), pickups(m.pickups.size()) {}
    bool operator==(const Frozen& o) const {
        return score == o.score && lives == o.lives && phaseTimer == o.phaseTimer && clock == o.clock &&
               scrollX == o.scrollX && ship == o.ship && enemies == o.enemies && bullets == o.bullets &&
               particles == o.particles && pickups == o.pickups;
    }
};

} // namespace

TEST(SideShooterSoak, RandomRunsKeepTheirInvariants) {
    InputSeam seam;
    PadDeviceState& pad = seam.pad;
    std::minstd_rand script(20240); // the input, apart from the game's own rand()
    const auto chance = [&](int n) { return script() % static_cast<unsigned>(n) == 0; };
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(640, 360));

    std::srand(777);
    SideShooterMode m;
    m.begin(3);
    int lastScore = 0;
    int runs = 1;
    int victories = 0;
    int losses = 0;
    int highestWave = 0;
    const int frames = soakFrames(50000);
    for (int f = 0; f < frames; ++f) {
        // Keys held and released, now and then pressed as events too.
        if (chance(5)) {
            const sf::Keyboard::Key k = kKeys[script() % 12];
            pad.keys[k] = !pad.keys[k];
            if (pad.keys[k])
                m.handleEvent(sideKeyPressed(k));
        }
        // The pad: plugged in and pulled out, its stick, trigger and buttons.
        if (chance(700)) {
            if (pad.joysticks[0].connected)
                pad.joysticks[0].connected = false;
            else
                plugXboxPad(pad);
        }
        if (chance(9)) {
            pad.joysticks[0].axis[sf::Joystick::X] =
                static_cast<float>(static_cast<int>(script() % 201) - 100);
            pad.joysticks[0].axis[sf::Joystick::Y] =
                static_cast<float>(static_cast<int>(script() % 201) - 100);
            pad.joysticks[0].axis[sf::Joystick::R] = chance(3) ? 100.f : -100.f;
        }
        if (chance(11)) {
            const unsigned b = script() % 6 == 0 ? 2u : 0u;
            pad.joysticks[0].buttons[b] = !pad.joysticks[0].buttons[b];
        }
        // A jump to a later wave (its last enemy just gone), or every power.
        if (chance(1500) && m.phase == SidePhase::Play && !m.finished) {
            m.wave = static_cast<int>(script() % 16);
            m.enemies.clear();
            m.waveActive = true;
        }
        if (chance(2500))
            m.arsenal.armFully(8.f);
        // A cancel once in a while.
        if (chance(6000))
            m.handleEvent(sideKeyPressed(sf::Keyboard::Escape));

        float dt = 1.f / 60.f;
        if (chance(40))
            dt = static_cast<float>(script() % 1000) / 5000.f; // 0 to 0.2 s
        if (chance(500)) {
            const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(), -0.5f, 1e30f};
            dt = odd[script() % 4];
        }

        Pad::update();
        if (m.finished) {
            // Over: frozen, whatever comes.
            const Frozen before(m);
            m.update(dt, nullptr);
            ASSERT_TRUE(Frozen(m) == before) << "frame " << f;
            if (m.won)
                ++victories;
            else if (m.lives == 0)
                ++losses;
            m.begin(static_cast<int>(script() % 5));
            lastScore = 0;
            ++runs;
            continue;
        }
        const bool played = m.phase == SidePhase::Play;
        m.update(dt, nullptr);

        ASSERT_TRUE(m.active);
        ASSERT_GE(m.lives, 0) << "frame " << f;
        ASSERT_GE(m.score, lastScore) << "frame " << f;
        lastScore = m.score;
        ASSERT_GE(m.wave, 0);
        ASSERT_LE(m.wave, 16);
        ASSERT_EQ(m.wave == 16, m.phase == SidePhase::Victory) << "frame " << f;
        highestWave = std::max(highestWave, m.wave);

        ASSERT_TRUE(finite(m.playerPos) && finite(m.playerVel)) << "frame " << f;
        ASSERT_GE(m.playerPos.x, 24.f);
        ASSERT_LE(m.playerPos.x, 352.f);
        ASSERT_GE(m.playerPos.y, 16.f);
        ASSERT_LE(m.playerPos.y, 344.f);
        for (const SideShooterMode::Enemy& e : m.enemies) {
            ASSERT_TRUE(finite(e.pos) && finite(e.vel) && std::isfinite(e.hp)) << "frame " << f;
            if (e.kind == SideKind::Turret) {
                ASSERT_EQ(e.pos.y, m.groundYAtScreenX(e.pos.x, e.ceilingMounted)) << "frame " << f;
            } else if (e.kind == SideKind::Brute) {
                ASSERT_GE(e.pos.y, 40.f);
                ASSERT_LE(e.pos.y, 320.f);
            } else {
                ASSERT_GE(e.pos.y, 20.f);
                ASSERT_LE(e.pos.y, 340.f);
            }
            if (e.kind == SideKind::Chaser) {
                ASSERT_LE(std::fabs(e.vel.y), 140.f);
            }
        }
        for (const Bullet& b : m.bullets)
            ASSERT_TRUE(finite(b.pos) && finite(b.vel)) << "frame " << f;
        ASSERT_LT(m.bullets.size(), 3000u);
        ASSERT_LT(m.particles.particles.size(), 30000u);

        // The corridor keeps pace with the scroll, one segment per 16 px.
        ASSERT_EQ(m.segmentCount, static_cast<int>(m.segments.size()));
        const float corridor = 16.f * static_cast<float>(m.segmentCount);
        ASSERT_LE(corridor, std::max(2560.f, m.scrollX + 3600.f)) << "frame " << f;
        if (played) {
            ASSERT_GE(corridor, m.scrollX + 2900.f) << "frame " << f;
        }

        if (f % 37 == 0) {
            target.clear();
            m.draw(target);
            target.display();
        }
    }
    // What a full-length soak must have seen; the sanitizer build's tenth
    // checks the invariants only.
    if (kSoakDivisor == 1) {
        EXPECT_GT(runs, 10);
        EXPECT_GT(victories, 0);
        EXPECT_GT(losses, 0);
        EXPECT_GE(highestWave, 12);
    }
}
