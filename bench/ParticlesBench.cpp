// One frame of 2,000 live particles: the update, the drawing into the
// 640x360 playfield texture (batched, and one shape per particle as it was
// drawn before), and update and drawing together. Drawing needs an X display
// (run the benchmarks under xvfb-run). glFinish makes the timing include the
// rasteriser's work, not only the queuing of draw calls.
#include "actors/Particles.h"
#include "support/ParticleShapes.h"

#include "BenchPlayfield.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

const std::size_t kLive = 2000;
const float kFrame = 1.f / 60.f;

// 2,000 particles of the game's own effects in a mix of all four shapes,
// every one still alive after the benchmarked frame.
const std::vector<Particle>& livingParticles() {
    static const std::vector<Particle> particles = [] {
        std::srand(1);
        ParticleSystem s;
        std::vector<Particle> kept;
        int round = 0;
        while (kept.size() < kLive) {
            const sf::Vector2f at(static_cast<float>(40 + (round * 97) % 560),
                                  static_cast<float>(40 + (round * 53) % 280));
            s.clear();
            s.megaBoom(at);
            s.rockSmash(at);
            s.alienPop(at);
            s.thruster(at, {0.f, -1.f});
            for (const Particle& p : s.particles)
                if (p.life > 2.f * kFrame && kept.size() < kLive)
                    kept.push_back(p);
            ++round;
        }
        return kept;
    }();
    return particles;
}

void drawFrame(const ParticleSystem& s) {
    sf::RenderTexture& target = benchPlayfield();
    target.clear(sf::Color::Black);
    s.draw(target, 0.f);
    target.display();
    glFinish();
}

// The same frame drawn one SFML shape per particle, as before the batching.
void drawFrameOneShapeEach(const ParticleSystem& s) {
    sf::RenderTexture& target = benchPlayfield();
    target.clear(sf::Color::Black);
    drawParticlesOneShapeEach(s, target, 0.f);
    target.display();
    glFinish();
}

} // namespace

// Copying the 2,000 particles back in, as the other two do every iteration.
static void BM_Particles2000Restore(benchmark::State& state) {
    ParticleSystem s;
    for (auto _ : state) {
        s.particles = livingParticles();
        benchmark::DoNotOptimize(s.particles.data());
    }
}
BENCHMARK(BM_Particles2000Restore);

static void BM_Particles2000Update(benchmark::State& state) {
    ParticleSystem s;
    for (auto _ : state) {
        s.particles = livingParticles();
        s.update(kFrame);
        benchmark::DoNotOptimize(s.particles.data());
    }
    state.counters["live"] = static_cast<double>(s.particles.size());
}
BENCHMARK(BM_Particles2000Update);

static void BM_Particles2000Draw(benchmark::State& state) {
    ParticleSystem s;
    s.particles = livingParticles();
    s.update(kFrame);
    for (auto _ : state)
        drawFrame(s);
    state.counters["live"] = static_cast<double>(s.particles.size());
}
BENCHMARK(BM_Particles2000Draw)->Unit(benchmark::kMillisecond);

static void BM_Particles2000DrawOneShapeEach(benchmark::State& state) {
    ParticleSystem s;
    s.particles = livingParticles();
    s.update(kFrame);
    for (auto _ : state)
        drawFrameOneShapeEach(s);
    state.counters["live"] = static_cast<double>(s.particles.size());
}
BENCHMARK(BM_Particles2000DrawOneShapeEach)->Unit(benchmark::kMillisecond);

static void BM_Particles2000Frame(benchmark::State& state) {
    ParticleSystem s;
    for (auto _ : state) {
        s.particles = livingParticles();
        s.update(kFrame);
        drawFrame(s);
    }
    state.counters["live"] = static_cast<double>(s.particles.size());
}
BENCHMARK(BM_Particles2000Frame)->Unit(benchmark::kMillisecond);
