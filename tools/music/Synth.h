#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The music generator's instruments: band-limited oscillators with envelopes
// and a resonant filter, synthesised drums, and the master bus with a stereo
// delay, a room reverb and a soft limiter. Everything is deterministic: the
// only randomness comes from Rng, seeded by the caller.
namespace music {

constexpr int kSampleRate = 44100;

// xorshift64*: the same sequence on every platform and standard library.
struct Rng {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;

    explicit Rng(std::uint64_t seed) : state(seed * 0x2545F4914F6CDD1Dull + 0x9E3779B97F4A7C15ull) {}
    std::uint32_t next();
    float uniform();               // 0 <= u < 1
    float range(float a, float b); // a <= x < b
    int below(int n);              // 0 .. n-1
    bool chance(float p);
};

enum class Wave : int { Sine, Triangle, Saw, Square, Pulse25, Pulse12, Fm };

// One pitched instrument. Times are in seconds, levels 0..1, frequencies in Hz.
struct Patch {
    Wave wave = Wave::Saw;
    int unison = 1;             // detuned copies of the oscillator
    float detune = 0.f;         // cents between the outermost copies
    float width = 0.f;          // stereo spread of the copies, 0..1
    float subLevel = 0.f;       // sine one octave below
    float attack = 0.005f;      // s
    float decay = 0.2f;         // s, time constant towards the sustain level
    float sustain = 0.6f;       // level
    float release = 0.08f;      // s, time constant after the note ends
    float cutoff = 18000.f;     // Hz, low-pass base
    float cutoffEnv = 0.f;      // Hz added at the note start, fading with filterDecay
    float filterDecay = 0.2f;   // s, time constant of the cutoff envelope
    float keyTrack = 0.f;       // cutoff multiplier per octave above A4
    float resonance = 0.1f;     // 0..1
    float sweepDepth = 0.f;     // octaves the cutoff swings by, over the whole track
    float sweepRate = 0.1f;     // Hz of that swing
    float vibratoDepth = 0.f;   // semitones
    float vibratoRate = 5.f;    // Hz
    float vibratoDelay = 0.25f; // s after the note start before the vibrato fades in
    float pitchDrop = 0.f;      // semitones above (or below, when negative) the note at its start
    float pitchTime = 0.02f;    // s, time constant of that slide
    float fmRatio = 2.f;        // modulator frequency / carrier frequency
    float fmIndex = 0.f;        // modulation index at the note start
    float fmFloor = 0.f;        // modulation index the start value decays to
    float fmDecay = 0.3f;       // s
    float gain = 0.3f;          // level
    float pan = 0.f;            // -1 left .. 1 right
    float reverb = 0.2f;        // send level
    float delay = 0.f;          // send level
};

enum class Drum : int {
    Kick,
    Snare,
    ClosedHat,
    OpenHat,
    Clap,
    Tom,
    Timpani,
    Crash,
    Shaker,
    Block,
    Bubble,
    Boing,
    Rim,
    ChipSnare,
    ChipHat,
};

struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;
};

// Dry signal plus the two effect sends, all of one length.
struct Mix {
    StereoBuffer dry;
    StereoBuffer reverbSend;
    StereoBuffer delaySend;

    explicit Mix(std::size_t frames);
    std::size_t frames() const { return dry.left.size(); }
    // adds one mono sample at frame i with the given pan and sends
    void add(std::size_t i, float value, float pan, float reverb, float delay);
    void addStereo(std::size_t i, float left, float right, float reverb, float delay);
    // adds another mix of the same length, scaled by gain
    void addMix(const Mix& other, float gain);
    void clear();
    // loudness of the dry signal where it sounds: the RMS over the blocks that are not silent
    float activeRms() const;
};

void renderNote(Mix& mix, const Patch& patch, double startSeconds, double lengthSeconds, float midiNote,
                float velocity);
// tune scales the drum's pitch (1 = its usual pitch; for Tom, Timpani,
// Bubble, Boing and Block it is a frequency in Hz)
void renderDrum(Mix& mix, Drum drum, double startSeconds, float velocity, float tune, float pan, Rng& noise);

struct MasterSettings {
    float reverbRoom = 0.8f;     // 0..1, size of the room
    float reverbDamp = 0.4f;     // 0..1, high-frequency loss in the room
    float reverbWet = 0.3f;      // level of the reverb return
    float delaySeconds = 0.375f; // s between echoes
    float delayFeedback = 0.35f; // share of each echo fed back, at most 0.9
    float delayWet = 0.35f;      // level of the delay return
    float targetRms = 0.14f;     // loudness the mix is brought to before limiting
    float fadeOutSeconds = 1.5f; // linear fade at the very end
};

// Runs the effects, removes DC, brings the mix to its loudness, limits the
// peaks below full scale and fades the last moments out. Returns interleaved stereo 16-bit samples.
std::vector<std::int16_t> master(Mix& mix, const MasterSettings& settings);

} // namespace music
