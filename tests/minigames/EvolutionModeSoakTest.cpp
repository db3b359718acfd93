#include "minigames/EvolutionMode.h"

#include "EvolutionKit.h"

#include "support/RandomInput.h"
#include "support/Soak.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using Key = sf::Keyboard::Key;

bool finite(sf::Vector2f v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// What an update of a finished run must leave as it was.
struct Snapshot {
    bool finished, won;
    int lives, score;
    float clock, playerRadius;
    sf::Vector2f playerPos;
    std::size_t organisms, particles;
    bool operator==(const Snapshot& o) const {
        return finished == o.finished && won == o.won && lives == o.lives && score == o.score &&
               clock == o.clock && playerRadius == o.playerRadius && playerPos == o.playerPos &&
               organisms == o.organisms && particles == o.particles;
    }
};

Snapshot snapshotOf(const EvolutionMode& m) {
    return {m.finished,
            m.won,
            m.lives,
            m.score,
            m.clock,
            m.playerRadius,
            m.playerPos,
            m.organisms.size(),
            m.particles.particles.size()};
}

// Holds the keys that steer toward the nearest organism the player can eat
// and away from any near one that could eat it (the arrow keys let go), so
// that some runs grow to the target.
void seek(const EvolutionMode& m, PadDeviceState& pad) {
    sf::Vector2f pull;
    float nearest = 1e9f;
    for (const Organism& o : m.organisms) {
        if (!o.alive)
            continue;
        const sf::Vector2f d = o.pos - m.playerPos;
        const float dist = std::sqrt(d.x * d.x + d.y * d.y);
        if (o.radius < 0.95f * m.playerRadius && dist < nearest) {
            nearest = dist;
            pull = d / (dist + 1.f);
        }
    }
    for (const Organism& o : m.organisms) {
        const sf::Vector2f d = o.pos - m.playerPos;
        const float dist = std::sqrt(d.x * d.x + d.y * d.y);
        if (o.alive && o.radius > 1.05f * m.playerRadius && dist < o.radius + m.playerRadius + 40.f)
            pull -= 4.f * d / (dist + 1.f);
    }
    for (const Key k : {Key::Left, Key::Right, Key::Up, Key::Down})
        pad.keys[k] = false;
    pad.keys[Key::A] = pull.x < -0.2f;
    pad.keys[Key::D] = pull.x > 0.2f;
    pad.keys[Key::W] = pull.y < -0.2f;
    pad.keys[Key::S] = pull.y > 0.2f;
}

class EvolutionSoak : public EvolutionTest {};

} // namespace

// Seeded random keys, pad buttons and sticks, a pad plugged in and out,
// frame times from 0 to 0.05 s with now and then an odd one, cancels and
// restarts; every other run steers toward food, and every fourth starts
// near the target, so that runs are also won.
TEST_F(EvolutionSoak, RandomRunsKeepTheirInvariants) {
    std::srand(20240615);
    const std::vector<Key> keys = {Key::Left, Key::Right, Key::Up, Key::Down,  Key::A,
                                   Key::D,    Key::W,     Key::S,  Key::Space, Key::Escape};
    sf::RenderTexture texture;
    ASSERT_TRUE(texture.create(640, 360));

    int runs = 0;
    int won = 0;
    int lost = 0;
    int livesLost = 0;
    int refills = 0;
    std::size_t longest = 0;
    int startLives = 3;
    std::vector<float> radii;   // per organism: the size it had at the last frame
    std::vector<char> wasAlive; // per organism: alive at the last frame
    int lastScore = 0;
    bool grownUp = false;
    m->begin(startLives);

    const int total = soakFrames(36000);
    for (int f = 0; f < total; ++f) {
        if (m->finished) {
            won += m->won ? 1 : 0;
            lost += !m->won && m->lives == 0 ? 1 : 0;
            m->dismiss();
            ASSERT_TRUE(m->organisms.empty());
            startLives = 1 + std::rand() % 4;
            m->begin(startLives);
            ++runs;
            radii.clear();
            wasAlive.clear();
            grownUp = false;
            lastScore = 0;
        }

        for (const sf::Event& event : randomInputFrame(pad, keys)) {
            Pad::handleEvent(event);
            m->handleEvent(event);
        }
        if (runs % 2 == 1)
            seek(*m, pad);
        // Every fourth run is helped to a few meals short of the target.
        if (runs % 4 == 3 && m->clock > 2.f && m->playerRadius < 24.f && !grownUp) {
            m->playerRadius = 24.f;
            grownUp = true;
        }
        Pad::update();

        float dt = static_cast<float>(std::rand() % 51) / 1000.f;
        if (std::rand() % 400 == 0) {
            const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(), -0.02f, 0.4f};
            dt = odd[std::rand() % 4];
        }

        const bool wasFinished = m->finished;
        const Snapshot before = snapshotOf(*m); // after the help, if any
        const std::size_t listed = m->organisms.size();
        m->update(dt, nullptr);
        if (wasFinished) {
            ASSERT_TRUE(snapshotOf(*m) == before) << "an over run stands still, frame " << f;
            continue;
        }

        // lives and points
        ASSERT_GE(m->lives, 0) << f;
        ASSERT_LE(m->lives, std::max(startLives, 1)) << "the pond never gives a life, frame " << f;
        livesLost += before.lives - m->lives;
        ASSERT_GE(m->score, lastScore) << "the score never falls, frame " << f;
        lastScore = m->score;

        // the player
        ASSERT_TRUE(finite(m->playerPos) && finite(m->playerVel)) << f;
        ASSERT_GE(m->playerRadius, before.playerRadius) << f;
        ASSERT_LE(m->playerRadius, m->targetRadius + 2.f) << f;
        // Kept in the pond by the size it swam with (a meal later in the
        // frame may grow it past the edge until the next frame).
        const float swam = before.playerRadius;
        ASSERT_GE(m->playerPos.x, swam) << f;
        ASSERT_LE(m->playerPos.x, 640.f - swam) << f;
        ASSERT_GE(m->playerPos.y, swam) << f;
        ASSERT_LE(m->playerPos.y, 360.f - swam) << f;

        // the list: 32 and 8 per refill, the eaten kept, nobody shrinking
        ASSERT_GE(m->organisms.size(), listed) << f;
        ASSERT_EQ((m->organisms.size() - 32) % 8, 0u) << f;
        refills += static_cast<int>((m->organisms.size() - listed) / 8);
        longest = std::max(longest, m->organisms.size());
        for (std::size_t i = 0; i < m->organisms.size(); ++i) {
            const Organism& o = m->organisms[i];
            ASSERT_TRUE(finite(o.pos) && finite(o.vel)) << f;
            ASSERT_TRUE(std::isfinite(o.radius) && o.radius > 0.f) << f;
            if (i < radii.size()) {
                ASSERT_GE(o.radius, radii[i]) << "organism " << i << " shrank, frame " << f;
                ASSERT_TRUE(o.radius == radii[i] || o.radius <= m->targetRadius + 6.f) << f;
                ASSERT_TRUE(wasAlive[i] || !o.alive) << "the eaten stay eaten, frame " << f;
            }
        }
        radii.resize(m->organisms.size());
        wasAlive.resize(m->organisms.size());
        for (std::size_t i = 0; i < m->organisms.size(); ++i) {
            radii[i] = m->organisms[i].radius;
            wasAlive[i] = m->organisms[i].alive ? 1 : 0;
        }

        if (f % 120 == 0) {
            texture.clear(sf::Color::Magenta);
            m->draw(texture);
            texture.display();
        }
    }

    EXPECT_GE(runs, 2);
    if (total >= 36000) {
        // What the full soak reaches (the sanitizer build runs a tenth).
        EXPECT_GE(won, 1);
        EXPECT_GE(lost, 1);
        EXPECT_GE(refills, 5);
        EXPECT_GE(livesLost, 5);
    }
    RecordProperty("runs", runs);
    RecordProperty("won", won);
    RecordProperty("lost", lost);
    RecordProperty("refills", refills);
    RecordProperty("longest list", static_cast<int>(longest));
}
