// A seeded soak of Kart Cup: random keys, pad buttons, sticks and plugging,
// random frame times, ended runs begun again; the race's invariants hold in
// every frame.
#include "minigames/KartTestKit.h"

#include "support/RandomInput.h"
#include "support/Soak.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

const std::vector<sf::Keyboard::Key> kKeys = {
    sf::Keyboard::A,        sf::Keyboard::D,        sf::Keyboard::W,      sf::Keyboard::S,
    sf::Keyboard::Left,     sf::Keyboard::Right,    sf::Keyboard::Up,     sf::Keyboard::Down,
    sf::Keyboard::W,        sf::Keyboard::W,        sf::Keyboard::LShift, sf::Keyboard::RShift,
    sf::Keyboard::LControl, sf::Keyboard::RControl, sf::Keyboard::Space,  sf::Keyboard::Enter,
    sf::Keyboard::Escape,
};

// A frame time from 0 to 0.05 s; now and then one the frame must refuse.
float randomFrameTime() {
    const int r = std::rand() % 1000;
    if (r == 0)
        return std::numeric_limits<float>::quiet_NaN();
    if (r == 1)
        return -0.5f;
    if (r == 2)
        return 1.f;
    if (r == 3)
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(r % 51) / 1000.f;
}

} // namespace

class KartSoak : public KartTest {};

TEST_F(KartSoak, RandomPlayKeepsTheRaceWhole) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(640, 360));
    std::srand(20240601);
    mode.begin(3);
    int runs = 1;
    int results = 0;
    int lastScore = 0;
    int startLives = 3;
    const int frames = soakFrames(20000);
    const int stretch = std::max(frames / 12, 100);
    for (int f = 0; f < frames; ++f) {
        SCOPED_TRACE(f);
        const std::vector<sf::Event> events = randomInputFrame(pad, kKeys);
        Pad::update();
        for (const sf::Event& e : events) {
            Pad::handleEvent(e);
            mode.handleEvent(e);
        }
        // Now and then the player is put on the stripe at the end of its last
        // lap, so that races end, won or lost, and begin again.
        if (f % stretch == stretch - 1 && mode.state == RaceState::Racing && !mode.karts[0].finished) {
            Kart& p = mode.karts[0];
            p.laps = 2;
            p.pastHalfLap = true;
            p.progress = 2.97f;
            p.pos = mode.waypoint(0);
        }
        const RaceState before = mode.state;
        mode.update(randomFrameTime(), nullptr);
        if (before == RaceState::Racing && mode.state == RaceState::Result)
            ++results;

        ASSERT_TRUE(mode.active);
        ASSERT_GE(mode.lives, 0);
        ASSERT_LE(mode.lives, startLives);
        ASSERT_GE(mode.score, lastScore) << "score never falls within a run";
        lastScore = mode.score;
        ASSERT_EQ(mode.karts.size(), 4u);
        std::array<int, 5> places{};
        for (const Kart& k : mode.karts) {
            ASSERT_TRUE(std::isfinite(k.pos.x) && std::isfinite(k.pos.y));
            ASSERT_GE(k.pos.x, 0.f);
            ASSERT_GE(k.pos.y, 0.f);
            ASSERT_LE(k.pos.x, 1200.f);
            ASSERT_LE(k.pos.y, 1200.f);
            ASSERT_TRUE(std::isfinite(k.heading));
            ASSERT_GE(k.speed, 0.f);
            ASSERT_LE(k.speed, 400.f);
            ASSERT_GE(k.hopHeight, 0.f);
            ASSERT_LE(k.hopHeight, 1.f);
            ASSERT_GE(k.laps, 0);
            ASSERT_LE(k.laps, 3);
            ASSERT_GE(k.coins, 0);
            ASSERT_LE(k.coins, 18);
            ASSERT_GE(k.place, 1);
            ASSERT_LE(k.place, 4);
            ++places[static_cast<std::size_t>(k.place)];
        }
        for (int p = 1; p <= 4; ++p)
            ASSERT_EQ(places[static_cast<std::size_t>(p)], 1) << "places are a permutation";
        ASSERT_LE(mode.worldItems.size(), 64u);
        for (const WorldItem& w : mode.worldItems) {
            ASSERT_TRUE(w.active);
            ASSERT_GE(w.pos.x, 4.f);
            ASSERT_LE(w.pos.x, 1196.f);
            ASSERT_GE(w.bouncesLeft, 0);
        }
        ASSERT_LE(mode.particles.particles.size(), 5000u);

        if (f % 97 == 0) {
            target.clear();
            mode.draw(target);
            target.display();
        }
        if (mode.finished) {
            // A new run, with the lives the game would give it.
            const int r = std::rand();
            startLives = 1 + r % 3;
            mode.dismiss();
            mode.begin(startLives);
            lastScore = 0;
            ++runs;
        }
    }
    // The run covered the race's whole cycle.
    EXPECT_GT(results, 0);
    EXPECT_GT(runs, 1);
}
