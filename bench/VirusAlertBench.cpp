// The fake desktop's heaviest frame: the double click, with the window, the
// seven icons, the cursor, the glitch bars and the scanlines, drawn into the
// 640x360 playfield texture (under xvfb-run; glFinish waits for the
// rasteriser).
#include "game/VirusAlert.h"

#include "BenchPlayfield.h"

#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>

#include <cstdlib>

static void BM_VirusAlertDrawDoubleClick(benchmark::State& state) {
    std::srand(1);
    VirusAlert alert;
    alert.begin();
    while (alert.phase < 4)
        alert.update(1.f / 60.f);
    alert.update(0.15f); // button down
    sf::RenderTexture& target = benchPlayfield();
    target.clear();
    for (auto _ : state) {
        alert.draw(target);
        target.display();
        glFinish();
    }
}
BENCHMARK(BM_VirusAlertDrawDoubleClick)->Unit(benchmark::kMillisecond)->UseRealTime();
