#include "game/Game.h"
#include "game/GameProbe.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <benchmark/benchmark.h>

// Building the whole game object: both files read, the sound bank
// synthesised, the music player set up, the starfield laid out. A texture
// held for the whole run keeps SFML's shared GL context alive, as the
// program's window does: without it every Game (whose Kart Cup holds
// textures) would load the GL driver and make that context anew, a cost the
// program pays once at start, whichever comes first.
static void BM_GameConstruct(benchmark::State& state) {
    const sf::Texture sharedContext;
    for (auto _ : state) {
        Game game;
        benchmark::DoNotOptimize(game.quitRequested);
    }
}
BENCHMARK(BM_GameConstruct)->Unit(benchmark::kMillisecond);

namespace {

// Frames on the root menu: update, then draw into the 640x360 playfield. With
// `finish` the picture is read back, so the GPU work ends before the clock
// stops.
void runMenuFrames(benchmark::State& state, bool finish) {
    Game game;
    GameProbe(game).finishIntro();
    sf::RenderTexture playfield;
    if (!playfield.create(640, 360)) {
        state.SkipWithError("no render texture");
        return;
    }
    for (auto _ : state) {
        game.update(1.f / 60.f);
        game.draw(playfield);
        playfield.display();
        if (finish) {
            const sf::Image image = playfield.getTexture().copyToImage();
            benchmark::DoNotOptimize(image.getPixelsPtr());
        }
    }
}

} // namespace

// One frame on the root menu.
static void BM_MenuFrame(benchmark::State& state) {
    runMenuFrames(state, false);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the GPU work finished before the clock stops.
static void BM_MenuFrameFinished(benchmark::State& state) {
    runMenuFrames(state, true);
}
BENCHMARK(BM_MenuFrameFinished)->Unit(benchmark::kMicrosecond);
