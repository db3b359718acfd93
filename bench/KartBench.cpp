// Kart Cup at its heaviest: the whole track build of begin over seeds 1 to
// 60 (mean and slowest), the racing frame with 40 world items (KartHeavy.h):
// its update alone, its drawing alone and both together into the 640x360
// playfield texture with the GPU work finished, with the number of draw
// calls.
//
// Drawing needs an X display (run the benchmarks under xvfb-run).
#include "KartHeavy.h"

#include "BeginSeeds.h"
#include "HeavyScene.h"

#include "actors/VectorMath.h"
#include "minigames/KartMode.h"
#include "services/PadInput.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const float kFrame = 1.f / 60.f;

// The parts of the race a frame changes; putting them back is much cheaper
// than copying the whole mode with its grid, image and textures.
struct RaceMoment {
    std::vector<KartMode::Kart> karts;
    std::vector<KartMode::WorldItem> worldItems;
    std::vector<KartMode::ItemBox> itemBoxes;
    std::vector<KartMode::TrackCoin> trackCoins;
    std::vector<Particle> particles;
    KartMode::RaceState state = KartMode::RaceState::Racing;
    float stateTimer = 0.f;
    float raceTime = 0.f;
    float flashTimer = 0.f;
    int score = 0;

    explicit RaceMoment(const KartMode& m)
        : karts(m.karts), worldItems(m.worldItems), itemBoxes(m.itemBoxes), trackCoins(m.trackCoins),
          particles(m.particles.particles), state(m.state), stateTimer(m.stateTimer), raceTime(m.raceTime),
          flashTimer(m.flashTimer), score(m.score) {}
    void putBack(KartMode& m) const {
        m.karts = karts;
        m.worldItems = worldItems;
        m.itemBoxes = itemBoxes;
        m.trackCoins = trackCoins;
        m.particles.particles = particles;
        m.state = state;
        m.stateTimer = stateTimer;
        m.raceTime = raceTime;
        m.flashTimer = flashTimer;
        m.score = score;
    }
};

void drawFrame(const KartMode& m, sf::RenderTexture& target) {
    target.clear(sf::Color::Black);
    m.draw(target);
    target.display();
    glFinish();
}

} // namespace

void buildHeaviestKartRace(KartMode& m, PadDeviceState& pad) {
    std::srand(5);
    m.begin(3);
    pad.keys[sf::Keyboard::W] = true;
    // Six seconds of racing behind the gas, steered at the line ahead.
    for (int f = 0; f < 60 * 20 && !(m.state == KartMode::RaceState::Racing && m.raceTime > 6.f); ++f) {
        const KartMode::Kart& p = m.karts[0];
        const sf::Vector2f to = m.waypoint(m.nearestWaypoint(p.pos) + 2) - p.pos;
        const float turn = std::remainder(std::atan2(to.y, to.x) - p.heading, 2.f * kPi);
        pad.keys[sf::Keyboard::A] = turn < -0.05f;
        pad.keys[sf::Keyboard::D] = turn > 0.05f;
        Pad::update();
        m.update(kFrame, nullptr);
    }
    pad.keys[sf::Keyboard::A] = false;
    pad.keys[sf::Keyboard::D] = false;

    // 40 items on the road ahead of the player, none within reach of a kart.
    m.worldItems.clear();
    const KartMode::Kart& p = m.karts[0];
    const int ahead = m.nearestWaypoint(p.pos) + 2;
    for (int i = 0; m.worldItems.size() < 40 && i < 400; ++i) {
        const sf::Vector2f w = m.waypoint(ahead + i / 6);
        const sf::Vector2f next = m.waypoint(ahead + i / 6 + 1);
        const sf::Vector2f along = (next - w) / (vectorLength(next - w) + 0.001f);
        const sf::Vector2f side(-along.y, along.x);
        const sf::Vector2f pos = w + (static_cast<float>(i % 6) - 2.5f) * 14.f * side;
        bool nearKart = !m.onRoad(pos);
        for (const KartMode::Kart& k : m.karts)
            nearKart = nearKart || vectorLength(k.pos - pos) < 30.f;
        if (nearKart)
            continue;
        KartMode::WorldItem item;
        item.pos = pos;
        item.owner = 1 + i % 3;
        switch (m.worldItems.size() % 3) {
        case 0:
            item.item = KartMode::KartItem::Peel;
            item.resting = true;
            item.life = 14.f;
            break;
        case 1:
            item.item = KartMode::KartItem::Bounce;
            item.vel = 175.f * along;
            item.life = 14.f;
            item.bouncesLeft = 5;
            break;
        default:
            item.item = KartMode::KartItem::Seeker;
            item.vel = 175.f * along;
            item.life = 5.f;
            item.target = 1 + i % 3;
            break;
        }
        m.worldItems.push_back(item);
    }
    for (KartMode::ItemBox& box : m.itemBoxes)
        box.active = true;
    m.particles.burst({320.f, 250.f}, 40, {255, 200, 80});
}

// The whole track build of begin over seeds 1 to 60, each seed once per
// iteration: mean and slowest single build.
static void BM_KartBeginSeeds(benchmark::State& state) {
    measureBeginOverSeeds<KartMode>(state, 60);
}
BENCHMARK(BM_KartBeginSeeds)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Putting the heavy moment back, as the update benchmarks do every iteration.
static void BM_KartHeavyRestore(benchmark::State& state) {
    HeavyScene<KartMode> scene(buildHeaviestKartRace);
    KartMode& race = scene.heavy;
    const RaceMoment moment(race);
    for (auto _ : state) {
        moment.putBack(race);
        benchmark::DoNotOptimize(race.karts.data());
    }
}
BENCHMARK(BM_KartHeavyRestore)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The racing frame's update with 40 world items (the restore included).
static void BM_KartHeavyUpdate(benchmark::State& state) {
    HeavyScene<KartMode> scene(buildHeaviestKartRace);
    KartMode& race = scene.heavy;
    const RaceMoment moment(race);
    for (auto _ : state) {
        moment.putBack(race);
        race.update(kFrame, nullptr);
        benchmark::DoNotOptimize(race.karts.data());
    }
    state.counters["world_items"] = static_cast<double>(moment.worldItems.size());
}
BENCHMARK(BM_KartHeavyUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The drawing alone, with the number of draw calls.
static void BM_KartHeavyDraw(benchmark::State& state) {
    HeavyScene<KartMode> scene(buildHeaviestKartRace);
    KartMode& race = scene.heavy;
    race.update(kFrame, nullptr);
    sf::RenderTexture& target = benchPlayfield();
    long calls = 0;
    for (auto _ : state) {
        const long before = drawCallCount();
        drawFrame(race, target);
        calls = drawCallCount() - before;
    }
    state.counters["draw_calls"] = static_cast<double>(calls);
}
BENCHMARK(BM_KartHeavyDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// One whole frame: update, then the drawing with the GPU work finished.
static void BM_KartHeavyFrame(benchmark::State& state) {
    HeavyScene<KartMode> scene(buildHeaviestKartRace);
    KartMode& race = scene.heavy;
    const RaceMoment moment(race);
    sf::RenderTexture& target = benchPlayfield();
    long calls = 0;
    for (auto _ : state) {
        moment.putBack(race);
        race.update(kFrame, nullptr);
        const long before = drawCallCount();
        drawFrame(race, target);
        calls = drawCallCount() - before;
    }
    state.counters["draw_calls"] = static_cast<double>(calls);
    state.counters["world_items"] = static_cast<double>(race.worldItems.size());
}
BENCHMARK(BM_KartHeavyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
