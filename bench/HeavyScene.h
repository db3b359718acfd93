#pragma once

#include "BenchPlayfield.h"
#include "DrawCalls.h"

#include "services/PadInput.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>

// A minigame's heaviest moment, built once with its input held in `pad`,
// which Pad reads for the scene's lifetime; the held input is sampled once.
template <class M> struct HeavyScene {
    PadDeviceState pad;
    M heavy;
    explicit HeavyScene(void (*build)(M&, PadDeviceState&)) {
        Pad::setDeviceState(&pad);
        Pad::resetForTest();
        build(heavy, pad);
        Pad::update();
    }
    ~HeavyScene() {
        Pad::setDeviceState(nullptr);
        Pad::resetForTest();
    }
    HeavyScene(const HeavyScene&) = delete;
    HeavyScene& operator=(const HeavyScene&) = delete;
};

// The timed loop of a whole heavy frame: the heavy state copied back in, one
// update of 1/60 s, then the drawing into the 640x360 playfield with the GPU
// work finished. Leaves the last frame's state in m and sets the counter
// "draw_calls" to the draw calls of one frame's drawing.
template <class M> void runHeavyFrames(benchmark::State& state, const HeavyScene<M>& scene, M& m) {
    sf::RenderTexture& target = benchPlayfield();
    long calls = 0;
    for (auto _ : state) {
        m = scene.heavy;
        m.update(1.f / 60.f, nullptr);
        target.clear(sf::Color::Black);
        drawCallCount() = 0;
        m.draw(target);
        calls = drawCallCount();
        target.display();
        glFinish();
    }
    state.counters["draw_calls"] = static_cast<double>(calls);
}
