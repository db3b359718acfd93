#include "services/SoundFx.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// The whole bank as Game builds it at start-up: eleven effects synthesised
// and handed to the audio library. Run with ALSOFT_DRIVERS=null. One buffer
// stays alive across iterations so the audio device is opened only once.
static void BM_SoundBankSynthesis(benchmark::State& state) {
    const sf::SoundBuffer keepDeviceOpen = SoundFx::makeTone(440.f, 0.01f, 0.1f, false, 0.f);
    for (auto _ : state) {
        std::srand(1);
        SoundFx sfx;
        benchmark::DoNotOptimize(sfx.ready);
    }
    state.SetItemsProcessed(state.iterations() * SoundFx::kEffectCount);
}
BENCHMARK(BM_SoundBankSynthesis)->Unit(benchmark::kMillisecond);

// One effect alone, the longest tone (Wave, 0.4 s, 8820 samples).
static void BM_SynthesiseLongestTone(benchmark::State& state) {
    const sf::SoundBuffer keepDeviceOpen = SoundFx::makeTone(440.f, 0.01f, 0.1f, false, 0.f);
    for (auto _ : state) {
        sf::SoundBuffer b = SoundFx::makeSweep(300.f, 700.f, 0.40f, 0.50f);
        benchmark::DoNotOptimize(b.getSampleCount());
    }
}
BENCHMARK(BM_SynthesiseLongestTone)->Unit(benchmark::kMicrosecond);
