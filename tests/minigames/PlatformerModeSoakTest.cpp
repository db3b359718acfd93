/*
 * Drives a PlatformerMode through one long, seeded sequence of random input and frame times,
 * checking after each update that its public state stays within bounds. Each pass of the loop
 * changes keys and pad, may move the player to the goal, picks a time step, polls the pad, updates
 * the mode and then asserts. A snapshot taken just before the update shows whether a finished run
 * stays frozen. The run counter, last score and castle flag are shared across the loop and must be
 * adjusted together whenever a run begins.
 */
#include "minigames/PlatformerMode.h"

#include "PlatformerKit.h"
#include "support/PadRig.h"
#include "support/Soak.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

namespace {

using Phase = PlatformerMode::Phase;

bool finite(sf::Vector2f v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

struct Snapshot {
    bool finished, won;
    int lives, score;
    Phase phase;
    float phaseTimer, playTime;
    sf::Vector2f pos;
    std::size_t mobs, bullets, missiles;
    // Floats are compared exactly, since a frozen run must not drift at all. A NaN in any of them
    // would make a snapshot unequal even to itself.
    bool operator==(const Snapshot& o) const {
        return finished == o.finished && won == o.won && lives == o.lives && score == o.score &&
               phase == o.phase && phaseTimer == o.phaseTimer && playTime == o.playTime && pos == o.pos &&
               mobs == o.mobs && bullets == o.bullets && missiles == o.missiles;
    }
};

Snapshot snapshotOf(const PlatformerMode& m) {
    // Filled by position, so the order here must follow the member order of Snapshot.
    return {m.finished, m.won,       m.lives,       m.score,          m.phase,          m.phaseTimer,
            m.playTime, m.playerPos, m.mobs.size(), m.bullets.size(), m.missiles.size()};
}

// The soak picks an index with script() % 12, so that number must change along with this list.
const sf::Keyboard::Key kKeys[] = {sf::Keyboard::Left,  sf::Keyboard::Right, sf::Keyboard::A,
                                   sf::Keyboard::D,     sf::Keyboard::Down,  sf::Keyboard::S,
                                   sf::Keyboard::Space, sf::Keyboard::Enter, sf::Keyboard::Up,
                                   sf::Keyboard::W,     sf::Keyboard::X,     sf::Keyboard::LShift};

class PlatformerSoak : public PlatformerPadTest {};

} // namespace

// Random keys, pad buttons and sticks, a pad plugged in and out, odd frame
// times, cancels and restarts over many seeded runs; some runs are moved up
// to the castle so that they end in a celebration.
TEST_F(PlatformerSoak, RandomRunsKeepTheirInvariants) {
    std::srand(20240611);
    // The script has its own generator, so calls to std::rand elsewhere cannot shift the input
    // sequence. With both seeds fixed, the frame number in a failure can be replayed.
    std::minstd_rand script(99);
    // True about once in n calls. Each call uses up a draw, so adding or removing one changes
    // everything that follows in the run.
    const auto chance = [&](int n) { return script() % static_cast<unsigned>(n) == 0; };
    sf::RenderTexture texture;
    ASSERT_TRUE(texture.create(640, 360));

    PlatformerMode m;
    m.begin(3);
    int runs = 1;
    int won = 0;
    int lost = 0;
    int lastScore = 0;
    bool sentToCastle = false;
    std::size_t mostMissiles = 0;
    int lifeLosses = 0;
    const int total = soakFrames(50000);
    for (int f = 0; f < total; ++f) {
        // input
        if (chance(5)) {
            const sf::Keyboard::Key k = kKeys[script() % 12];
            // Flips the key, and sends an event only when it has just gone down; a release shows
            // up through polling alone.
            hold(k, !pad.keys[static_cast<std::size_t>(k)]);
            if (pad.keys[static_cast<std::size_t>(k)])
                m.handleEvent(keyEvent(k));
        }
        if (chance(400)) {
            if (pad.joysticks[0].connected) {
                pad.joysticks[0] = {};
            } else {
                plugPad();
            }
            sf::Event plug;
            plug.type =
                pad.joysticks[0].connected ? sf::Event::JoystickConnected : sf::Event::JoystickDisconnected;
            plug.joystickConnect.joystickId = 0;
            Pad::handleEvent(plug);
            m.handleEvent(plug);
        }
        if (pad.joysticks[0].connected) {
            if (chance(20)) {
                // Button 0 is favoured: 1/6 + 5/6 * 1/11 is about 24%, against about 8% for each
                // of the others.
                const unsigned b = script() % 6 == 0 ? 0u : script() % 11;
                pad.joysticks[0].buttons[b] = !pad.joysticks[0].buttons[b];
                // B, Back and Start end the run only now and then.
                if (pad.joysticks[0].buttons[b] && (b != 1 && b != 6 && b != 7 ? true : chance(20)))
                    m.handleEvent(buttonEvent(b));
            }
            // The cast to int comes before the subtraction because the draw is unsigned: 0 - 100
            // would wrap instead of giving -100.
            if (chance(15))
                pad.joysticks[0].axis[sf::Joystick::X] =
                    static_cast<float>(static_cast<int>(script() % 201) - 100);
            if (chance(15))
                pad.joysticks[0].axis[sf::Joystick::Y] =
                    static_cast<float>(static_cast<int>(script() % 201) - 100);
            if (chance(30))
                pad.joysticks[0].axis[sf::Joystick::R] = chance(2) ? 100.f : -100.f;
        }
        if (chance(3000))
            m.handleEvent(keyEvent(sf::Keyboard::Escape));

        // some runs go to the castle
        if (!sentToCastle && runs % 3 == 1 && m.phase == Phase::Play && m.playTime > 2.f) {
            // Happens once per run, in runs 1, 4, 7 and so on, after two seconds of play.
            m.playerPos = {m.castleGoalX - 8.f, 48.f}; // the door column: the goal
            m.playerVel = {0.f, 0.f};
            sentToCastle = true;
        }

        float dt = 1.f / 60.f;
        if (chance(10))
            dt = static_cast<float>(script() % 81) / 1000.f;
        if (chance(500)) {
            const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(), -0.02f, 0.5f, 0.f};
            dt = odd[script() % 5];
        }

        // Has to come after the input changes and before the update, so that the mode polls this
        // frame's state.
        Pad::update();
        // Read before the update, so the frame in which a run finishes is not itself held to the
        // freeze check.
        const bool wasFinished = m.finished;
        const Snapshot before = snapshotOf(m);
        m.update(dt, nullptr);
        if (wasFinished) {
            ASSERT_TRUE(snapshotOf(m) == before) << "frozen once finished, frame " << f;
        }

        // invariants
        ASSERT_GE(m.lives, 0) << f;
        ASSERT_GE(m.score, lastScore) << "the score never falls in a run, frame " << f;
        lastScore = m.score;
        ASSERT_LE(m.missiles.size(), 5u) << f;
        mostMissiles = std::max(mostMissiles, m.missiles.size());
        // Adds 0 or 1 per frame, however many lives went.
        lifeLosses += before.lives > m.lives && !wasFinished;
        ASSERT_TRUE(finite(m.playerPos) && finite(m.playerVel)) << f;
        ASSERT_TRUE(std::isfinite(m.cameraX) && std::isfinite(m.phaseTimer)) << f;
        if (m.phase != Phase::Intro) {
            // Keeps the player 8 units inside both ends of the level: 100 columns allow x from 8
            // to 1592.
            ASSERT_GE(m.playerPos.x, 8.f) << f;
            ASSERT_LE(m.playerPos.x, static_cast<float>(m.gridWidth) * 16.f - 8.f) << f;
            ASSERT_LE(m.playerPos.y, 400.f) << f;
        }
        for (const PlatformerMode::Mob& mob : m.mobs) {
            ASSERT_TRUE(finite(mob.pos) && mob.pos.y <= 400.f) << f;
        }
        for (const Bullet& b : m.bullets) {
            ASSERT_TRUE(finite(b.pos)) << f;
        }
        for (const PlatformerMode::RainMissile& r : m.missiles) {
            ASSERT_TRUE(finite(r.pos) && r.radius <= 28.f) << f;
        }

        // No pixels are compared; this only runs the drawing code on many different states, 200
        // times in 50000 frames.
        if (f % 250 == 0) {
            texture.clear();
            m.draw(texture);
            texture.display();
        }

        // over: one more frame must change nothing, then a new run
        if (m.finished && chance(4)) {
            // Tallied before dismiss and begin can change the result. A run cancelled with lives
            // left counts as neither won nor lost.
            won += m.won;
            lost += !m.won && m.lives == 0;
            m.dismiss();
            ASSERT_FALSE(m.active);
            m.begin(1 + static_cast<int>(script() % 4));
            ++runs;
            // Without this reset, the new run's lower score would fail the check that scores never
            // fall.
            lastScore = 0;
            sentToCastle = false;
        } else if (!m.finished && chance(20000)) {
            m.begin(3); // starts over mid-run
            ++runs;
            lastScore = 0;
            sentToCastle = false;
        }
    }
    // Checked for short soaks too, so they must still be long enough for the first run to reach
    // its win.
    EXPECT_GE(won, 1) << "the first run is sent to the door";
    if (total >= 50000) {
        // Coverage of the full soak (the sanitizer build runs a tenth of it).
        EXPECT_GE(runs, 10);
        EXPECT_GT(mostMissiles, 0u) << "some runs last into the missile rain";
        EXPECT_GT(lifeLosses, 0);
    }
    RecordProperty("runs", runs);
    RecordProperty("won", won);
    RecordProperty("lost", lost);
}
