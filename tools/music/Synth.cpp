/*
 * Renders notes and drum hits into floating-point stereo buses and turns the finished buses into
 * 16-bit audio. renderNote and renderDrum add their samples to a Mix, which keeps the dry signal
 * apart from what is sent to the reverb and the delay. Mixes can be summed with addMix before
 * master runs echo and reverb over the sends, levels the whole and limits it. master therefore
 * comes last, once all parts are in. Noise comes from the Rng the caller passes in, so the order
 * of the drum calls decides which random values a hit gets.
 */
#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace music {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.f * kPi;
constexpr float kSr = static_cast<float>(kSampleRate);
constexpr int kFilterStride = 16;   // samples between filter coefficient updates
constexpr float kDrumLevel = 0.35f; // drums against the pitched instruments

// Note 69 is 440 Hz and 12 notes double the frequency: 81 gives 880 Hz, 57 gives 220 Hz.
float midiToHz(float note) {
    return 440.f * std::pow(2.f, (note - 69.f) / 12.f);
}

// Correction that removes the aliasing step of a saw or pulse edge.
float polyBlep(float t, float dt) {
    // t is the phase from 0 to 1 and dt the phase step per sample, so only the samples within one
    // step of the edge change. Just after it the correction runs from -1 at t = 0 to 0 at t = dt.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.f;
    }
    // Just before the edge it climbs from 0 to 1. A saw, which subtracts it, thus arrives at 1 - 1
    // = 0 and leaves at -1 + 1 = 0 instead of jumping from 1 to -1.
    if (t > 1.f - dt) {
        t = (t - 1.f) / dt;
        return t * t + t + t + 1.f;
    }
    return 0.f;
}

// The wave rises at phase 0 and falls at phase duty, and both edges need the correction. t2 is the
// phase counted from the falling edge: with duty 0.25, t = 0.25 gives t2 = 0.
float pulse(float t, float dt, float duty) {
    float v = t < duty ? 1.f : -1.f;
    v += polyBlep(t, dt);
    float t2 = t + 1.f - duty;
    t2 -= std::floor(t2);
    v -= polyBlep(t2, dt);
    return v;
}

// Expects t already wrapped into 0 to 1. The triangle has no jump and so needs no edge correction;
// it runs from -1 at t = 0 to 1 at t = 0.5.
float oscillator(Wave wave, float t, float dt) {
    switch (wave) {
    case Wave::Sine:
    case Wave::Fm:
        return std::sin(kTwoPi * t);
    case Wave::Triangle:
        return 1.f - 4.f * std::fabs(t - 0.5f);
    case Wave::Saw:
        return 2.f * t - 1.f - polyBlep(t, dt);
    case Wave::Square:
        return pulse(t, dt, 0.5f);
    case Wave::Pulse25:
        return pulse(t, dt, 0.25f);
    case Wave::Pulse12:
        return pulse(t, dt, 0.125f);
    }
    return 0.f;
}

// Zero-delay-feedback state-variable filter.
struct Svf {
    // ic1 and ic2 are the signal memory carried from sample to sample; the other fields are
    // coefficients. With these starting coefficients the low and band outputs stay at 0, so set or
    // copyCoefficients has to run before process.
    float ic1 = 0.f;
    float ic2 = 0.f;
    float a1 = 1.f;
    float a2 = 0.f;
    float a3 = 0.f;
    float k = 2.f;

    void set(float cutoff, float resonance) {
        // tan grows without bound as the cutoff nears half the sample rate, so the cutoff stops at
        // 0.45 of the rate.
        cutoff = std::clamp(cutoff, 20.f, kSr * 0.45f);
        const float g = std::tan(kPi * cutoff / kSr);
        // k is the damping: resonance 0 gives 2 and resonance 1 gives 0.04. It stays above 0, so
        // the filter rings but its ringing dies away.
        k = 2.f - 1.96f * std::clamp(resonance, 0.f, 1.f);
        a1 = 1.f / (1.f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // returns low-pass; band- and high-pass through the pointers when asked
    float process(float v0, float* band = nullptr, float* high = nullptr) {
        // v1 and v2 must both be worked out from the old ic1 and ic2 before those are updated
        // below. Each call moves the filter on by one sample.
        const float v3 = v0 - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.f * v1 - ic1;
        ic2 = 2.f * v2 - ic2;
        if (band)
            *band = v1;
        if (high)
            *high = v0 - k * v1 - v2;
        return v2;
    }
    // Leaves ic1 and ic2 alone, so two channels share one setting, and the cost of one tan, while
    // each keeps its own signal memory.
    void copyCoefficients(const Svf& other) {
        a1 = other.a1;
        a2 = other.a2;
        a3 = other.a3;
        k = other.k;
    }
    // This and bandPass each run a whole process step, so calling both on one filter for the same
    // sample would advance it twice.
    float highPass(float v0) {
        float h = 0.f;
        process(v0, nullptr, &h);
        return h;
    }
    float bandPass(float v0) {
        float b = 0.f;
        process(v0, &b, nullptr);
        return b;
    }
};

float noiseSample(Rng& rng) {
    return rng.uniform() * 2.f - 1.f;
}

std::size_t toFrame(double seconds) {
    // Fractions of a frame are dropped and negative times become frame 0.
    return static_cast<std::size_t>(std::max(0.0, seconds) * kSampleRate);
}

// Freeverb-style room: eight damped combs into four allpasses per side.
class Reverb {
public:
    // Delay lengths are in samples. The right side's are 23 longer (1116 left, 1139 right), which
    // makes the two sides differ although they get the same input.
    Reverb(float room, float damp) {
        static constexpr std::array<int, 8> kCombs{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static constexpr std::array<int, 4> kAllpasses{556, 441, 341, 225};
        for (int side = 0; side < 2; ++side) {
            for (std::size_t c = 0; c < kCombs.size(); ++c)
                combs_[side][c].buffer.assign(static_cast<std::size_t>(kCombs[c] + side * 23), 0.f);
            for (std::size_t a = 0; a < kAllpasses.size(); ++a)
                allpasses_[side][a].buffer.assign(static_cast<std::size_t>(kAllpasses[a] + side * 23), 0.f);
        }
        // Feedback runs from 0.7 to 0.98, always below 1, so the tail dies out even in the largest
        // room.
        feedback_ = 0.7f + 0.28f * std::clamp(room, 0.f, 1.f);
        damp_ = 0.4f * std::clamp(damp, 0.f, 1.f);
    }

    void process(float inLeft, float inRight, float& outLeft, float& outRight) {
        // Input is summed to mono and turned down strongly because eight resonating combs per side
        // add up.
        const float input = (inLeft + inRight) * 0.015f;
        float out[2] = {0.f, 0.f};
        for (int side = 0; side < 2; ++side) {
            for (Comb& comb : combs_[side]) {
                // The cell is read before it is overwritten, which makes the delay the full buffer
                // length. store is a one-pole low-pass in the loop, so high frequencies fade
                // sooner than low ones.
                float& cell = comb.buffer[comb.pos];
                const float y = cell;
                comb.store = y * (1.f - damp_) + comb.store * damp_;
                cell = input + comb.store * feedback_;
                if (++comb.pos >= comb.buffer.size())
                    comb.pos = 0;
                out[side] += y;
            }
            for (Allpass& ap : allpasses_[side]) {
                float& cell = ap.buffer[ap.pos];
                const float b = cell;
                // The cell needs the incoming out[side], so it is written before the next line
                // replaces that value with this allpass's output, the input of the next one.
                cell = out[side] + b * 0.5f;
                out[side] = b - out[side];
                if (++ap.pos >= ap.buffer.size())
                    ap.pos = 0;
            }
        }
        outLeft = out[0] * 3.f;
        outRight = out[1] * 3.f;
    }

private:
    struct Comb {
        std::vector<float> buffer;
        std::size_t pos = 0;
        float store = 0.f;
    };
    struct Allpass {
        std::vector<float> buffer;
        std::size_t pos = 0;
    };
    std::array<std::array<Comb, 8>, 2> combs_;
    std::array<std::array<Allpass, 4>, 2> allpasses_;
    float feedback_ = 0.84f;
    float damp_ = 0.2f;
};

// Ping-pong delay with a darkening feedback path.
class PingPong {
public:
    // At least one cell is kept, so that a delay of 0 seconds still leaves pos_ something to
    // index. Feedback stops at 0.9 so that the echoes fade.
    PingPong(float seconds, float feedback)
        : left_(std::max<std::size_t>(1, toFrame(seconds)), 0.f), right_(left_.size(), 0.f),
          feedback_(std::clamp(feedback, 0.f, 0.9f)) {}

    void process(float inLeft, float inRight, float& outLeft, float& outRight) {
        // Input enters the left line only, and each line feeds the other. With a delay of 0.3 s a
        // hit sounds left at 0.3 s, right at 0.6 s and left again at 0.9 s, duller and quieter
        // each time.
        outLeft = left_[pos_];
        outRight = right_[pos_];
        toneLeft_ += 0.35f * (outRight - toneLeft_);
        toneRight_ += 0.35f * (outLeft - toneRight_);
        left_[pos_] = (inLeft + inRight) * 0.5f + toneLeft_ * feedback_;
        right_[pos_] = toneRight_ * feedback_;
        if (++pos_ >= left_.size())
            pos_ = 0;
    }

private:
    // Must stay declared before right_, whose size the constructor takes from it.
    std::vector<float> left_;
    std::vector<float> right_;
    std::size_t pos_ = 0;
    float feedback_;
    float toneLeft_ = 0.f;
    float toneRight_ = 0.f;
};

float softLimit(float x) {
    constexpr float kKnee = 0.6f;
    constexpr float kRoom = 0.28f; // the output never exceeds kKnee + kRoom
    const float a = std::fabs(x);
    if (a <= kKnee)
        return x;
    // The curve leaves the knee with slope 1, so there is no kink, and flattens towards 0.88: an
    // input of 0.88 gives 0.6 + 0.28 * tanh(1), about 0.81.
    const float y = kKnee + kRoom * std::tanh((a - kKnee) / kRoom);
    return x < 0.f ? -y : y;
}

} // namespace

std::uint32_t Rng::next() {
    // A state of 0 would stay 0 through these shifts, so the generator needs a non-zero state.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<std::uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
}

float Rng::uniform() {
    // Only 24 bits are kept because a float holds them exactly; the result therefore stays below 1
    // and cannot round up to it.
    return static_cast<float>(next() >> 8) / 16777216.f;
}

float Rng::range(float a, float b) {
    return a + (b - a) * uniform();
}

int Rng::below(int n) {
    // For n of 1 or less no value is drawn, so the random sequence does not move on.
    return n <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(n));
}

bool Rng::chance(float p) {
    return uniform() < p;
}

Mix::Mix(std::size_t frames) {
    // All six channels get the same length, which lets addStereo cover them with one bounds check.
    for (StereoBuffer* b : {&dry, &reverbSend, &delaySend}) {
        b->left.assign(frames, 0.f);
        b->right.assign(frames, 0.f);
    }
}

void Mix::add(std::size_t i, float value, float pan, float reverb, float delay) {
    // Equal-power panning: -1 gives angle 0 and left only, 0 gives about 0.707 on both sides, 1
    // gives right only, so loudness holds steady across the field.
    const float angle = (std::clamp(pan, -1.f, 1.f) + 1.f) * 0.25f * kPi;
    addStereo(i, value * std::cos(angle), value * std::sin(angle), reverb, delay);
}

void Mix::addStereo(std::size_t i, float left, float right, float reverb, float delay) {
    // Samples past the end are dropped, so a voice may ring beyond the mix without its caller
    // checking.
    if (i >= frames())
        return;
    dry.left[i] += left;
    dry.right[i] += right;
    reverbSend.left[i] += left * reverb;
    reverbSend.right[i] += right * reverb;
    delaySend.left[i] += left * delay;
    delaySend.right[i] += right * delay;
}

void Mix::addMix(const Mix& other, float gain) {
    // The shorter mix sets the length. The sends are summed apart from the dry signal because
    // master has yet to run the effects on them.
    const std::size_t n = std::min(frames(), other.frames());
    const std::array<std::pair<StereoBuffer*, const StereoBuffer*>, 3> pairs{
        {{&dry, &other.dry}, {&reverbSend, &other.reverbSend}, {&delaySend, &other.delaySend}}};
    for (const auto& [to, from] : pairs) {
        for (std::size_t i = 0; i < n; ++i) {
            to->left[i] += from->left[i] * gain;
            to->right[i] += from->right[i] * gain;
        }
    }
}

void Mix::clear() {
    for (StereoBuffer* b : {&dry, &reverbSend, &delaySend}) {
        std::fill(b->left.begin(), b->left.end(), 0.f);
        std::fill(b->right.begin(), b->right.end(), 0.f);
    }
}

float Mix::activeRms() const {
    // The level is measured over sounding blocks only, so rests do not lower it: one block at a
    // steady 0.1 and one silent block give 0.1, not 0.07. Only the dry signal counts. An entirely
    // silent mix returns 0, which a caller must check before dividing by it.
    constexpr std::size_t kBlock = 4096;
    constexpr double kSilent = 1e-8; // mean square of a block counted as silence (-80 dB)
    double sum = 0.0;
    std::size_t counted = 0;
    for (std::size_t start = 0; start < frames(); start += kBlock) {
        const std::size_t end = std::min(frames(), start + kBlock);
        double block = 0.0;
        for (std::size_t i = start; i < end; ++i)
            block += static_cast<double>(dry.left[i]) * dry.left[i] +
                     static_cast<double>(dry.right[i]) * dry.right[i];
        if (block / static_cast<double>(2 * (end - start)) > kSilent) {
            sum += block;
            counted += 2 * (end - start);
        }
    }
    return counted == 0 ? 0.f : static_cast<float>(std::sqrt(sum / static_cast<double>(counted)));
}

// Adds one note to the mix: detuned oscillator voices and a sub-oscillator go through one filter
// per side, then the envelope sets the level. The note sounds for its held time plus a release
// tail.
void renderNote(Mix& mix, const Patch& patch, double startSeconds, double lengthSeconds, float midiNote,
                float velocity) {
    const std::size_t start = toFrame(startSeconds);
    const float held = static_cast<float>(std::max(lengthSeconds, 0.01));
    // After four release times the level is down to exp(-4), about 2 percent; the short ramp in
    // the release takes it the rest of the way to zero.
    const float tail = std::max(patch.release * 4.f, 0.01f);
    const std::size_t count = toFrame(held + tail);
    const float baseHz = midiToHz(midiNote);
    const int voices = std::max(patch.unison, 1);
    // Detuned voices add up in power rather than amplitude, hence the square root: four voices are
    // scaled by 0.5.
    const float voiceGain = 1.f / std::sqrt(static_cast<float>(voices));
    // With keyTrack 1 the cutoff doubles for each octave above note 69, with 0 it ignores the
    // pitch.
    const float keyScale = std::pow(2.f, patch.keyTrack * (midiNote - 69.f) / 12.f);
    const float angleBase = (std::clamp(patch.pan, -1.f, 1.f) + 1.f) * 0.25f * kPi;

    std::array<float, 8> phase{};
    std::array<float, 8> ratio{};
    std::array<float, 8> panLeft{};
    std::array<float, 8> panRight{};
    // The arrays hold eight voices, so a larger unison is cut here.
    const int n = std::min(voices, 8);
    for (int v = 0; v < n; ++v) {
        // Spreads the voices evenly from -1 to 1 (three give -1, 0, 1); a single voice sits at 0,
        // which also avoids dividing by zero.
        const float spread = n == 1 ? 0.f : static_cast<float>(v) / static_cast<float>(n - 1) * 2.f - 1.f;
        // detune is the distance in cents between the outermost voices: 20 puts them at -10 and
        // +10.
        ratio[static_cast<std::size_t>(v)] = std::pow(2.f, spread * patch.detune * 0.5f / 1200.f);
        // Fixed, uneven starting phases (0, 0.37, 0.74, 0.11 and so on) keep the voices from
        // starting in step while every render stays the same.
        phase[static_cast<std::size_t>(v)] =
            static_cast<float>(v) * 0.37f - std::floor(static_cast<float>(v) * 0.37f);
        // Outside 0 to a quarter turn the cosine or sine would go negative and flip one side's
        // polarity.
        const float angle = std::clamp(angleBase + spread * patch.width * 0.25f * kPi, 0.f, 0.5f * kPi);
        panLeft[static_cast<std::size_t>(v)] = std::cos(angle);
        panRight[static_cast<std::size_t>(v)] = std::sin(angle);
    }
    float subPhase = 0.f;
    float modPhase = 0.f;
    const float attack = std::max(patch.attack, 0.001f);
    const float decay = std::max(patch.decay, 0.001f);
    // Level while the key is down: a straight rise to 1, then an exponential fall towards sustain.
    auto holdLevel = [&](float at) {
        if (at < attack)
            return at / attack;
        return patch.sustain + (1.f - patch.sustain) * std::exp(-(at - attack) / decay);
    };
    Svf filterLeft;
    Svf filterRight;
    float releaseFrom = -1.f;

    for (std::size_t s = 0; s < count; ++s) {
        const std::size_t frame = start + s;
        // Frames only go up from here, so nothing later in the note could land in the mix either.
        if (frame >= mix.frames())
            break;
        const float t = static_cast<float>(s) / kSr;

        // amplitude envelope
        float env;
        if (t < held) {
            env = holdLevel(t);
        } else {
            // The release starts from the level reached at key-up and computes it once. A note
            // held 0.05 s with a 0.1 s attack fades from 0.5, with no jump to full level.
            if (releaseFrom < 0.f)
                releaseFrom = holdLevel(held);
            env = releaseFrom * std::exp(-(t - held) / std::max(patch.release, 0.001f));
            const float left = held + tail - t;
            if (left < 0.005f)
                env *= left / 0.005f;
        }

        // pitch
        float semis = 0.f;
        if (patch.vibratoDepth > 0.f && t > patch.vibratoDelay) {
            // Vibrato fades in over 0.3 s after its delay, so the pitch does not lurch.
            const float ramp = std::min((t - patch.vibratoDelay) / 0.3f, 1.f);
            semis += patch.vibratoDepth * ramp * std::sin(kTwoPi * patch.vibratoRate * t);
        }
        // The offset is in semitones and dies away: a pitchDrop of 12 starts an octave high and is
        // down to about 4.4 after one pitchTime.
        if (patch.pitchDrop != 0.f)
            semis += patch.pitchDrop * std::exp(-t / std::max(patch.pitchTime, 0.001f));
        const float hz = baseHz * (semis == 0.f ? 1.f : std::pow(2.f, semis / 12.f));

        // oscillators
        float left = 0.f;
        float right = 0.f;
        if (patch.wave == Wave::Fm) {
            // The modulation depth falls from fmIndex to fmFloor, giving a bright start that
            // mellows. One modulator serves all voices.
            const float index =
                patch.fmFloor + (patch.fmIndex - patch.fmFloor) * std::exp(-t / patch.fmDecay);
            modPhase += hz * patch.fmRatio / kSr;
            // Keeping only the fraction stops the phase from growing and losing float precision in
            // long notes.
            modPhase -= std::floor(modPhase);
            const float mod = index * std::sin(kTwoPi * modPhase);
            for (int v = 0; v < n; ++v) {
                const std::size_t vi = static_cast<std::size_t>(v);
                phase[vi] += hz * ratio[vi] / kSr;
                phase[vi] -= std::floor(phase[vi]);
                const float x = std::sin(kTwoPi * phase[vi] + mod);
                left += x * panLeft[vi];
                right += x * panRight[vi];
            }
        } else {
            for (int v = 0; v < n; ++v) {
                const std::size_t vi = static_cast<std::size_t>(v);
                // Each voice has its own step, which also tells oscillator how wide its edge
                // correction must be.
                const float dt = hz * ratio[vi] / kSr;
                phase[vi] += dt;
                phase[vi] -= std::floor(phase[vi]);
                const float x = oscillator(patch.wave, phase[vi], dt);
                left += x * panLeft[vi];
                right += x * panRight[vi];
            }
        }
        left *= voiceGain;
        right *= voiceGain;
        if (patch.subLevel > 0.f) {
            // A sine one octave down, added after voiceGain so that its level does not depend on
            // the number of voices, and placed at the patch's pan without the spread.
            subPhase += hz * 0.5f / kSr;
            subPhase -= std::floor(subPhase);
            const float sub = patch.subLevel * std::sin(kTwoPi * subPhase);
            left += sub * std::cos(angleBase);
            right += sub * std::sin(angleBase);
        }

        // filter: one coefficient set per stride, the same settings on both sides
        if (s % kFilterStride == 0) {
            // Sample 0 comes through here, so both filters have their coefficients before their
            // first process call.
            const float sweep = std::exp(-t / std::max(patch.filterDecay, 0.001f));
            // With cutoff 800 and cutoffEnv 2000 the filter opens at 2800 Hz and is near 1536 Hz
            // after one filterDecay, before key scaling.
            float cutoff = (patch.cutoff + patch.cutoffEnv * sweep) * keyScale;
            if (patch.sweepDepth > 0.f) {
                // the phase runs on track time, so consecutive notes continue one slow movement
                const double at = startSeconds + static_cast<double>(t);
                const double turn = at * static_cast<double>(patch.sweepRate);
                // The whole turns are removed while the value is still a double; a float would
                // lose the fraction late in a long track.
                const float wave = std::sin(kTwoPi * static_cast<float>(turn - std::floor(turn)));
                // sweepDepth counts octaves: 1 swings the cutoff between half and double.
                cutoff *= std::pow(2.f, patch.sweepDepth * wave);
            }
            filterLeft.set(cutoff, patch.resonance);
            filterRight.copyCoefficients(filterLeft);
        }
        const float amp = env * velocity * patch.gain;
        mix.addStereo(frame, filterLeft.process(left) * amp, filterRight.process(right) * amp, patch.reverb,
                      patch.delay);
    }
}

// Adds one drum hit to the mix. tune multiplies the built-in pitch of Kick, Snare, Rim and
// ChipSnare, but is itself the pitch in Hz for Tom, Timpani, Block, Bubble and Boing; the other
// drums ignore it.
void renderDrum(Mix& mix, Drum drum, double startSeconds, float velocity, float tune, float pan, Rng& noise) {
    const std::size_t start = toFrame(startSeconds);
    float length = 0.3f;
    float reverb = 0.1f;
    float delay = 0.f;
    switch (drum) {
    case Drum::Kick:
        length = 0.5f;
        reverb = 0.03f;
        break;
    case Drum::Snare:
        length = 0.35f;
        reverb = 0.22f;
        break;
    case Drum::ClosedHat:
        length = 0.09f;
        reverb = 0.08f;
        break;
    case Drum::OpenHat:
        length = 0.6f;
        reverb = 0.12f;
        break;
    case Drum::Clap:
        length = 0.4f;
        reverb = 0.3f;
        break;
    case Drum::Tom:
        length = 0.6f;
        reverb = 0.25f;
        break;
    case Drum::Timpani:
        length = 2.2f;
        reverb = 0.45f;
        break;
    case Drum::Crash:
        length = 2.8f;
        reverb = 0.3f;
        break;
    case Drum::Shaker:
        length = 0.12f;
        reverb = 0.15f;
        break;
    case Drum::Block:
        length = 0.12f;
        reverb = 0.2f;
        delay = 0.15f;
        break;
    case Drum::Bubble:
        length = 0.16f;
        reverb = 0.4f;
        delay = 0.4f;
        break;
    case Drum::Boing:
        length = 0.32f;
        reverb = 0.2f;
        delay = 0.1f;
        break;
    case Drum::Rim:
        length = 0.06f;
        reverb = 0.3f;
        break;
    case Drum::ChipSnare:
        length = 0.18f;
        reverb = 0.1f;
        break;
    case Drum::ChipHat:
        length = 0.05f;
        reverb = 0.05f;
        break;
    }
    const std::size_t count = toFrame(length);
    Svf filter;
    Svf filter2;
    float phase = 0.f;
    float phase2 = 0.f;
    float held = 0.f; // sample-and-hold noise for the chip drums
    // These cutoffs hold for the whole hit, so they are set once before the loop, not every few
    // samples as in renderNote.
    switch (drum) {
    case Drum::Snare:
        filter.set(1800.f, 0.2f);
        break;
    case Drum::ClosedHat:
        filter.set(7500.f, 0.3f);
        break;
    case Drum::OpenHat:
        filter.set(6500.f, 0.3f);
        break;
    case Drum::Clap:
        filter.set(1300.f, 0.5f);
        break;
    case Drum::Crash:
        filter.set(4200.f, 0.1f);
        filter2.set(9000.f, 0.4f);
        break;
    case Drum::Shaker:
        filter.set(5500.f, 0.4f);
        break;
    case Drum::Rim:
        filter.set(2200.f, 0.7f);
        break;
    case Drum::Timpani:
        filter.set(400.f, 0.2f);
        break;
    case Drum::Block:
        filter.set(tune * 2.f, 0.8f);
        break;
    default:
        break;
    }

    for (std::size_t s = 0; s < count; ++s) {
        const float t = static_cast<float>(s) / kSr;
        // Stays at 1 until the last 10 ms, then falls in a straight line so that cutting the hit
        // at length makes no click.
        const float fade = std::min(1.f, (length - t) / 0.01f);
        float x = 0.f;
        switch (drum) {
        case Drum::Kick: {
            // The pitch drops from 155 Hz towards 45 Hz at tune 1. Phase is summed step by step
            // because the frequency changes from sample to sample.
            const float hz = (45.f + 110.f * std::exp(-t / 0.035f)) * tune;
            phase += hz / kSr;
            x = std::sin(kTwoPi * phase) * std::exp(-t / 0.32f);
            x += noiseSample(noise) * 0.25f * std::exp(-t / 0.003f);
            x = std::tanh(1.6f * x);
            break;
        }
        case Drum::Snare: {
            phase += 190.f * tune * (1.f + 0.3f * std::exp(-t / 0.01f)) / kSr;
            const float tone = std::sin(kTwoPi * phase) * std::exp(-t / 0.05f) * 0.55f;
            // The noise decays more slowly than the tone (0.11 against 0.05 s), so the hit ends as
            // rattle.
            const float rattle = filter.highPass(noiseSample(noise)) * std::exp(-t / 0.11f);
            x = tone + rattle * 0.9f;
            break;
        }
        case Drum::ClosedHat:
            x = filter.highPass(noiseSample(noise)) * std::exp(-t / 0.025f) * 0.8f;
            break;
        case Drum::OpenHat:
            x = filter.highPass(noiseSample(noise)) * std::exp(-t / 0.18f) * 0.6f;
            break;
        case Drum::Clap: {
            const float n = filter.bandPass(noiseSample(noise)) * 2.5f;
            float env = std::exp(-t / 0.12f) * 0.7f;
            // Three short bursts 11 ms apart imitate several hands; when the second starts, the
            // first has fallen to about 0.16. The slower decay above is the tail behind them.
            for (float at : {0.f, 0.011f, 0.022f})
                if (t >= at)
                    env += std::exp(-(t - at) / 0.006f);
            x = n * env * 0.45f;
            break;
        }
        case Drum::Tom: {
            phase += tune * (1.f + 0.6f * std::exp(-t / 0.05f)) / kSr;
            x = std::sin(kTwoPi * phase) * std::exp(-t / 0.22f);
            x += filter2.bandPass(noiseSample(noise)) * 0.1f * std::exp(-t / 0.02f);
            break;
        }
        case Drum::Timpani: {
            phase += tune * (1.f + 0.08f * std::exp(-t / 0.08f)) / kSr;
            // phase is left unwrapped here: the partials at 1.505 and 1.99 times p are not whole
            // multiples, so a wrap would make them jump.
            const float p = kTwoPi * phase;
            x = (std::sin(p) + 0.5f * std::sin(1.505f * p) * std::exp(-t / 0.4f) +
                 0.3f * std::sin(1.99f * p) * std::exp(-t / 0.3f)) *
                std::exp(-t / 0.7f) * 0.7f;
            x += filter.process(noiseSample(noise)) * std::exp(-t / 0.05f) * 0.6f;
            break;
        }
        case Drum::Crash: {
            // One noise value feeds both filters, so the two layers colour the same noise and a
            // sample draws from the Rng once.
            const float n = noiseSample(noise);
            x = (filter.highPass(n) * 0.5f + filter2.bandPass(n) * 0.6f) * std::exp(-t / 0.9f) * 0.5f;
            break;
        }
        case Drum::Shaker: {
            // A 12 ms rise, then the decay; max holds the decay at 1 until the rise is over.
            const float env = std::min(t / 0.012f, 1.f) * std::exp(-std::max(t - 0.012f, 0.f) / 0.035f);
            x = filter.bandPass(noiseSample(noise)) * env * 0.9f;
            break;
        }
        case Drum::Block: {
            phase += tune / kSr;
            x = std::sin(kTwoPi * phase) * std::exp(-t / 0.025f) * 0.8f;
            x += filter.bandPass(noiseSample(noise)) * std::exp(-t / 0.006f) * 0.5f;
            break;
        }
        case Drum::Bubble: {
            // a drop: a sine rising quickly in pitch while it fades
            const float hz = tune * (1.f + 2.2f * t / 0.1f);
            // At tune 400 the pitch passes 1280 Hz after 0.1 s, as 1 + 2.2 is 3.2 times the start.
            phase += hz / kSr;
            const float env = std::min(t / 0.004f, 1.f) * std::exp(-t / 0.045f);
            x = std::sin(kTwoPi * phase) * env * 0.7f;
            break;
        }
        case Drum::Boing: {
            // a spring: the pitch bends up over the hit with a fast wobble
            const float bend = std::pow(2.f, (t / length) * 1.2f - 0.4f);
            // bend runs from about 0.76 to 1.74 times tune over the hit; the wobble adds 6 percent
            // either way, 18 times a second.
            const float wobble = 1.f + 0.06f * std::sin(kTwoPi * 18.f * t);
            phase += tune * bend * wobble / kSr;
            const float env = std::min(t / 0.003f, 1.f) * std::exp(-t / 0.12f);
            x = (1.f - 4.f * std::fabs(phase - std::floor(phase) - 0.5f)) * env * 0.6f;
            break;
        }
        case Drum::Rim: {
            phase += 1700.f * tune / kSr;
            x = std::sin(kTwoPi * phase) * std::exp(-t / 0.008f) * 0.5f;
            x += filter.bandPass(noiseSample(noise)) * std::exp(-t / 0.01f) * 1.2f;
            break;
        }
        case Drum::ChipSnare: {
            // noise held for several samples, like an old sound chip's noise channel
            phase2 += 9000.f / kSr;
            // At 44100 Hz a new value comes about every 4.9 samples. Subtracting 1 instead of
            // resetting to 0 keeps the remainder, so the average rate is exact.
            if (phase2 >= 1.f) {
                phase2 -= 1.f;
                held = noiseSample(noise);
            }
            phase += 220.f * tune * std::exp(-t / 0.02f) / kSr;
            x = held * std::exp(-t / 0.06f) * 0.6f +
                (phase - std::floor(phase) < 0.5f ? 0.3f : -0.3f) * std::exp(-t / 0.02f);
            break;
        }
        case Drum::ChipHat:
            phase2 += 20000.f / kSr;
            if (phase2 >= 1.f) {
                phase2 -= 1.f;
                held = noiseSample(noise);
            }
            x = held * std::exp(-t / 0.015f) * 0.4f;
            break;
        }
        // add drops what lies past the end, and this loop runs on regardless, so a hit draws the
        // same number of noise values wherever it falls.
        mix.add(start + s, x * velocity * kDrumLevel * std::max(fade, 0.f), pan, reverb, delay);
    }
}

// Works in two passes because the gain depends on the level of the whole track: the first applies
// the effects and measures, the second scales, fades, limits and interleaves left and right.
std::vector<std::int16_t> master(Mix& mix, const MasterSettings& settings) {
    const std::size_t frames = mix.frames();
    Reverb reverb(settings.reverbRoom, settings.reverbDamp);
    PingPong echo(settings.delaySeconds, settings.delayFeedback);
    std::vector<float> left(frames);
    std::vector<float> right(frames);
    float dcInL = 0.f, dcOutL = 0.f, dcInR = 0.f, dcOutR = 0.f;
    constexpr float kDc = 0.9972f; // about 20 Hz
    double sumSquares = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        float dl = 0.f, dr = 0.f;
        // The echo runs before the reverb because 30 percent of its output also goes into the
        // room.
        echo.process(mix.delaySend.left[i], mix.delaySend.right[i], dl, dr);
        float rl = 0.f, rr = 0.f;
        reverb.process(mix.reverbSend.left[i] + dl * 0.3f, mix.reverbSend.right[i] + dr * 0.3f, rl, rr);
        const float l = mix.dry.left[i] + dl * settings.delayWet + rl * settings.reverbWet;
        const float r = mix.dry.right[i] + dr * settings.delayWet + rr * settings.reverbWet;
        // Passes changes but lets a constant offset, such as that of the narrow pulse waves, die
        // away. It needs the previous input, so dcInL is updated only afterwards.
        dcOutL = l - dcInL + kDc * dcOutL;
        dcInL = l;
        dcOutR = r - dcInR + kDc * dcOutR;
        dcInR = r;
        left[i] = dcOutL;
        right[i] = dcOutR;
        sumSquares += static_cast<double>(dcOutL) * dcOutL + static_cast<double>(dcOutR) * dcOutR;
    }
    const double rms = frames == 0 ? 0.0 : std::sqrt(sumSquares / (2.0 * static_cast<double>(frames)));
    // A track at 0.05 with a target of 0.15 gets gain 3. A silent or empty one keeps 1, which
    // avoids dividing by zero.
    const float gain = rms > 1e-9 ? static_cast<float>(settings.targetRms / rms) : 1.f;

    const std::size_t fadeFrames = std::min(frames, toFrame(settings.fadeOutSeconds));
    std::vector<std::int16_t> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        float g = gain;
        // With four fade frames the factors are 1, 0.75, 0.5 and 0.25. Without a fade the test
        // fails throughout, as frames - i is at least 1, so nothing is divided by zero.
        if (frames - i <= fadeFrames)
            g *= static_cast<float>(frames - i) / static_cast<float>(fadeFrames);
        // Limiting comes after the gain. Its ceiling of 0.88 keeps the rounded value within about
        // 28835, which fits 16 bits.
        out[2 * i] = static_cast<std::int16_t>(std::lround(softLimit(left[i] * g) * 32767.f));
        out[2 * i + 1] = static_cast<std::int16_t>(std::lround(softLimit(right[i] * g) * 32767.f));
    }
    return out;
}

} // namespace music
