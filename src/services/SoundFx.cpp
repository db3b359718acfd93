#include "services/SoundFx.h"

#include "services/AudioOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kAttack = 0.01f;  // s, linear rise from 0 to the level
constexpr float kRelease = 0.08f; // s, linear fall at the end
constexpr float kFullScale = 32000.f;
constexpr float kVoiceVolume = 70.f; // of 100

struct Effect {
    bool noise = false;
    float from = 0.f; // Hz at the start
    float to = 0.f;   // Hz at the end
    float seconds = 0.f;
    float level = 0.f; // 0..1
};

// In SoundFx::Id order.
const Effect kEffects[SoundFx::kEffectCount] = {
    {false, 880.f, 680.f, 0.06f, 0.35f},  // Shoot
    {false, 220.f, 90.f, 0.22f, 0.40f},   // Missile
    {true, 0.f, 0.f, 0.35f, 0.70f},       // Explode
    {false, 400.f, 900.f, 0.20f, 0.45f},  // Powerup
    {false, 523.f, 1046.f, 0.35f, 0.50f}, // Life
    {true, 0.f, 0.f, 0.08f, 0.50f},       // Hit
    {false, 140.f, 220.f, 0.25f, 0.45f},  // Beam
    {false, 320.f, -80.f, 0.07f, 0.40f},  // Alien
    {false, 300.f, 700.f, 0.40f, 0.50f},  // Wave
    {false, 100.f, 1200.f, 0.30f, 0.40f}, // Hyperspace
    {true, 0.f, 0.f, 0.12f, 0.55f},       // Thud
};

float envelope(float t, float seconds, float level) {
    if (t < kAttack)
        return level * t / kAttack;
    if (t > seconds - kRelease)
        return level * std::max((seconds - t) / kRelease, 0.f);
    return level;
}

// The samples of one effect. Noise takes one rand() per sample, in order.
std::vector<sf::Int16> synthesise(const Effect& fx) {
    const int n = static_cast<int>(static_cast<float>(SoundFx::kSampleRate) * fx.seconds);
    std::vector<sf::Int16> samples(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(SoundFx::kSampleRate);
        float x = 0.f;
        if (fx.noise) {
            const int r = std::rand();
            x = static_cast<float>(r % 2000) / 1000.f - 1.f;
        } else {
            // The phase is w t at the current frequency, not its integral,
            // so the heard pitch slides twice as fast as f.
            const float f = fx.from + (fx.to - fx.from) * t / fx.seconds;
            const float w = 2.f * kPi * f;
            x = std::sin(w * t) + 0.25f * std::sin(2.f * w * t);
        }
        const float s = envelope(t, fx.seconds, fx.level) * x * kFullScale;
        samples[static_cast<std::size_t>(i)] = static_cast<sf::Int16>(std::clamp(s, -kFullScale, kFullScale));
    }
    return samples;
}

// Builds one effect into `out`. An effect of no samples leaves an empty
// buffer and counts as built. False when the samples cannot be made or the
// audio library refuses them.
[[nodiscard]] bool build(const Effect& fx, sf::SoundBuffer& out) {
    try {
        const std::vector<sf::Int16> samples = synthesise(fx);
        if (samples.empty()) {
            out = sf::SoundBuffer();
            return true;
        }
        return out.loadFromSamples(samples.data(), samples.size(), 1, SoundFx::kSampleRate);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

sf::SoundBuffer made(const Effect& fx) {
    sf::SoundBuffer buffer;
    if (!build(fx, buffer))
        return sf::SoundBuffer();
    return buffer;
}

} // namespace

SoundFx::SoundFx() {
    for (int i = 0; i < kEffectCount; ++i) {
        if (!build(kEffects[i], buffers[static_cast<std::size_t>(i)]))
            return; // `ready` stays false: the bank stays silent
    }
    // Without an audio device the buffers exist only on our side and every
    // play would fail inside the library: keep the bank silent instead.
    ready = AudioOutput::available();
}

void SoundFx::play(Id id) {
    if (!enabled || !ready)
        return;
    if (id < 0 || id >= kEffectCount)
        return;
    const int v = nextVoice;
    nextVoice = (v + 1) % kVoiceCount;
    sf::Sound& voice = voices[static_cast<std::size_t>(v)];
    voice.setBuffer(buffers[static_cast<std::size_t>(id)]); // cuts off what it was playing
    voice.setVolume(kVoiceVolume);
    voice.play();
}

void SoundFx::playShoot() {
    play(Shoot);
}
void SoundFx::playMissile() {
    play(Missile);
}
void SoundFx::playExplode() {
    play(Explode);
}
void SoundFx::playPowerup() {
    play(Powerup);
}
void SoundFx::playLife() {
    play(Life);
}
void SoundFx::playHit() {
    play(Hit);
}
void SoundFx::playBeam() {
    play(Beam);
}
void SoundFx::playAlien() {
    play(Alien);
}
void SoundFx::playWave() {
    play(Wave);
}
void SoundFx::playHyperspace() {
    play(Hyperspace);
}
void SoundFx::playThud() {
    play(Thud);
}

sf::SoundBuffer SoundFx::makeTone(float freq, float seconds, float level, bool noise, float slide) {
    return made({noise, freq, freq + slide, seconds, level});
}

sf::SoundBuffer SoundFx::makeNoiseBurst(float seconds, float level) {
    return made({true, 0.f, 0.f, seconds, level});
}

sf::SoundBuffer SoundFx::makeSweep(float from, float to, float seconds, float level) {
    return made({false, from, to, seconds, level});
}
