/*
 * Checks an effect bank from two sides: the samples it builds and the way it hands them to voices.
 * The expected samples come from a table of effects and a second calculation in double, which is
 * compared with the bank's buffers one by one. Noise on both sides comes from the process-wide
 * std::rand, so the tests seed it just before the code whose numbers matter, and one extra draw in
 * between would shift all noise after it. The playback tests read nextVoice, voices and buffers
 * directly to see which voice took which buffer.
 */
#include "services/SoundFx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// One expected effect. For noise rows from and to stay 0 and are not read; level is a fraction of
// the full scale of 32000.
struct EffectCase {
    SoundFx::Id id;
    const char* name;
    bool noise;
    double from; // Hz
    double to;   // Hz
    double seconds;
    // Length times 22050, cut to a whole number: 0.35 s gives 7717.5 and so 7717.
    std::size_t samples;
    double level;
};

// Rows stand in build order. Among the noise rows this order decides which random numbers each one
// gets, so Explode, Hit and Thud must not change places.
const EffectCase kCases[] = {
    {SoundFx::Shoot, "Shoot", false, 880, 680, 0.06, 1323, 0.35},
    {SoundFx::Missile, "Missile", false, 220, 90, 0.22, 4851, 0.40},
    {SoundFx::Explode, "Explode", true, 0, 0, 0.35, 7717, 0.70},
    {SoundFx::Powerup, "Powerup", false, 400, 900, 0.20, 4410, 0.45},
    {SoundFx::Life, "Life", false, 523, 1046, 0.35, 7717, 0.50},
    {SoundFx::Hit, "Hit", true, 0, 0, 0.08, 1764, 0.50},
    {SoundFx::Beam, "Beam", false, 140, 220, 0.25, 5512, 0.45},
    {SoundFx::Alien, "Alien", false, 320, -80, 0.07, 1543, 0.40},
    {SoundFx::Wave, "Wave", false, 300, 700, 0.40, 8820, 0.50},
    {SoundFx::Hyperspace, "Hyperspace", false, 100, 1200, 0.30, 6615, 0.40},
    {SoundFx::Thud, "Thud", true, 0, 0, 0.12, 2646, 0.55},
};

constexpr unsigned kSeed = 12345;

// The documented envelope, in double precision.
double envelopeAt(double t, double seconds, double level) {
    // The attack is tested first, so it wins where both ranges overlap. In an effect shorter than
    // 0.09 s the level then drops at once: Shoot (0.06 s) climbs to nearly 0.35 and continues at
    // about 0.22.
    if (t < 0.01)
        return level * t / 0.01;
    if (t > seconds - 0.08)
        return level * std::max((seconds - t) / 0.08, 0.0);
    return level;
}

// Reference samples of every effect in build order, the noise drawn from the
// generator after srand(seed). Computed in double; the bank works in float,
// so a few units of difference are expected on long tones.
std::vector<std::vector<double>> referenceBank(unsigned seed) {
    std::srand(seed);
    std::vector<std::vector<double>> bank;
    for (const EffectCase& c : kCases) {
        std::vector<double> s(c.samples);
        for (std::size_t i = 0; i < c.samples; ++i) {
            const double t = static_cast<double>(i) / 22050.0;
            double x = 0;
            if (c.noise) {
                const int r = std::rand();
                // The remainder 0..1999 maps to -1.0..0.999; a draw of 2500 leaves 500 and gives
                // -0.5.
                x = (r % 2000) / 1000.0 - 1.0;
            } else {
                // The frequency reached at t is multiplied by t itself, not summed up over time,
                // so the pitch heard moves twice as far as from and to suggest. A reference that
                // accumulated phase would not match. Alien passes through 0 Hz at 0.056 s, which
                // the formula takes without a special case.
                const double f = c.from + (c.to - c.from) * t / c.seconds;
                const double w = 2 * M_PI * f;
                x = std::sin(w * t) + 0.25 * std::sin(2 * w * t);
            }
            s[i] = envelopeAt(t, c.seconds, c.level) * x * 32000.0;
        }
        bank.push_back(s);
    }
    return bank;
}

// Copies the samples out, so buffers can be compared by value and a temporary buffer may end with
// the expression that made it.
std::vector<sf::Int16> samplesOf(const sf::SoundBuffer& b) {
    return std::vector<sf::Int16>(b.getSamples(), b.getSamples() + b.getSampleCount());
}

} // namespace

TEST(SoundFx, BuildsEveryEffectWithItsSampleCountAndShape) {
    const std::vector<std::vector<double>> ref = referenceBank(kSeed);
    // The reference has used up its draws, so the generator is set back for the bank to start at
    // the same number.
    std::srand(kSeed);
    const SoundFx sfx;
    ASSERT_TRUE(sfx.ready);
    for (std::size_t e = 0; e < std::size(kCases); ++e) {
        const EffectCase& c = kCases[e];
        SCOPED_TRACE(c.name);
        const sf::SoundBuffer& buffer = sfx.buffers[static_cast<std::size_t>(c.id)];
        EXPECT_EQ(buffer.getSampleRate(), 22050u);
        EXPECT_EQ(buffer.getChannelCount(), 1u);
        // Stops the test on a mismatch, because the loop below indexes the copy up to c.samples.
        ASSERT_EQ(buffer.getSampleCount(), c.samples);
        const std::vector<sf::Int16> got = samplesOf(buffer);
        // The attack starts at level 0, so even a noise effect begins with silence, although it
        // still draws a number for that sample.
        EXPECT_EQ(got[0], 0);
        // Noise is exact up to float rounding, so a noise sample whose value
        // lies clear of a whole number is its value truncated toward 0.
        // Tones drift by a few units where the phase grows large.
        const double tolerance = c.noise ? 1.0 : 8.0;
        int worst = 0;
        double worstDiff = 0;
        int peak = 0;
        int exactNegatives = 0;
        for (std::size_t i = 0; i < c.samples; ++i) {
            const double v = ref[e][i];
            const double diff = std::abs(got[i] - std::trunc(v));
            if (diff > worstDiff) {
                worstDiff = diff;
                worst = static_cast<int>(i);
            }
            // Values within 0.05 of a whole number are left out: 99.99 in double may become 100 in
            // float and then truncate differently. Negative values show the direction of the cut,
            // as -99.5 must give -99 and not -100.
            if (c.noise && std::abs(v - std::round(v)) > 0.05) {
                EXPECT_EQ(got[i], static_cast<int>(std::trunc(v))) << "at sample " << i << ", " << v;
                exactNegatives += v < 0;
            }
            peak = std::max(peak, std::abs(static_cast<int>(got[i])));
        }
        EXPECT_LE(worstDiff, tolerance) << "at sample " << worst;
        if (c.noise) {
            // About half of the draws are negative and a tenth is skipped above, so some 45
            // percent should count; a quarter leaves room for chance.
            EXPECT_GT(exactNegatives, static_cast<int>(c.samples) / 4) << "negative samples pinned";
        }
        EXPECT_LT(peak, 32000) << "no sample reaches the clamp";
        EXPECT_GT(peak, c.level * 32000 * 0.5) << "the effect is audible";
        // The last sample lies inside the release, close to silence.
        EXPECT_LT(std::abs(got.back()), c.level * 32000 * 0.01 * 1.3);
    }
}

TEST(SoundFx, ShortEffectsGoFromTheAttackStraightIntoTheRelease) {
    std::srand(kSeed);
    const SoundFx sfx;
    // Shoot at sample 221 (t just above 0.01 s): level 0.35 x (0.06 - t) / 0.08.
    const double t = 221 / 22050.0;
    const double e = 0.35 * (0.06 - t) / 0.08;
    EXPECT_NEAR(e, 0.22, 0.005);
    const double f = 880 - 200 * t / 0.06;
    const double x = std::sin(2 * M_PI * f * t) + 0.25 * std::sin(4 * M_PI * f * t);
    EXPECT_NEAR(sfx.buffers[SoundFx::Shoot].getSamples()[221], e * x * 32000, 2.0);

    // Hit: the release starts at 0.875 of the level. Sample 221 of Hit is its
    // first after the attack; recover the envelope from the known noise value.
    std::srand(kSeed);
    // Shoot, Missile, Powerup and Life draw nothing, so only Explode's 7717 numbers lie before
    // Hit.
    for (int i = 0; i < 7717; ++i)
        std::rand(); // Explode comes first
    int r = 0;
    // Runs 222 times, since sample 0 has its own draw; the last number belongs to sample 221.
    for (int i = 0; i <= 221; ++i)
        r = std::rand();
    const double noise = (r % 2000) / 1000.0 - 1.0;
    const double expected = 0.5 * (0.08 - t) / 0.08 * noise * 32000;
    EXPECT_NEAR(sfx.buffers[SoundFx::Hit].getSamples()[221], expected, 1.0);
    // Dividing by the noise needs a value well away from 0. Truncation can cost one unit, which
    // stays within 0.003 only while the noise is larger than about 0.011 in size, so a new kSeed
    // has to meet that too.
    EXPECT_NEAR(sfx.buffers[SoundFx::Hit].getSamples()[221] / (noise * 32000), 0.875 * 0.5, 0.003);
}

TEST(SoundFx, NoiseComesFromTheGeneratorOneNumberPerSample) {
    std::srand(kSeed);
    for (int i = 0; i < 7717 + 1764 + 2646; ++i)
        std::rand();
    const int expectedNext = std::rand();

    std::srand(kSeed);
    const SoundFx first;
    // Holds only if the constructor draws exactly 12127 numbers, which also shows that the tones
    // draw none.
    EXPECT_EQ(std::rand(), expectedNext);

    // The same start gives the same noise on every build.
    std::srand(kSeed);
    const SoundFx second;
    for (SoundFx::Id id : {SoundFx::Explode, SoundFx::Hit, SoundFx::Thud})
        EXPECT_EQ(samplesOf(first.buffers[id]), samplesOf(second.buffers[id])) << id;

    // Another start gives other noise, the tones stay as they were.
    std::srand(kSeed + 1);
    const SoundFx third;
    EXPECT_NE(samplesOf(first.buffers[SoundFx::Explode]), samplesOf(third.buffers[SoundFx::Explode]));
    EXPECT_EQ(samplesOf(first.buffers[SoundFx::Wave]), samplesOf(third.buffers[SoundFx::Wave]));
}

TEST(SoundFx, MakersBuildWhatTheBankHolds) {
    std::srand(kSeed);
    const SoundFx sfx;

    // makeTone takes the change in frequency as its last argument, 680 - 880 = -200, while
    // makeSweep takes the end frequency itself.
    EXPECT_EQ(samplesOf(SoundFx::makeTone(880.f, 0.06f, 0.35f, false, -200.f)),
              samplesOf(sfx.buffers[SoundFx::Shoot]));
    EXPECT_EQ(samplesOf(SoundFx::makeSweep(320.f, -80.f, 0.07f, 0.40f)),
              samplesOf(sfx.buffers[SoundFx::Alien]));
    EXPECT_EQ(samplesOf(SoundFx::makeTone(100.f, 0.30f, 0.40f, false, 1100.f)),
              samplesOf(sfx.buffers[SoundFx::Hyperspace]));

    // Explode is the first noise effect built, so seeding alone brings the generator to its start.
    // Hit or Thud would need the earlier draws skipped first.
    std::srand(kSeed);
    EXPECT_EQ(samplesOf(SoundFx::makeNoiseBurst(0.35f, 0.70f)), samplesOf(sfx.buffers[SoundFx::Explode]));
    std::srand(kSeed);
    EXPECT_EQ(samplesOf(SoundFx::makeTone(1000.f, 0.35f, 0.70f, true, 0.f)),
              samplesOf(sfx.buffers[SoundFx::Explode]));

    // No length, no samples, no draw from the generator.
    std::srand(kSeed);
    const int next = std::rand();
    std::srand(kSeed);
    EXPECT_EQ(SoundFx::makeTone(440.f, 0.f, 0.5f, false, 0.f).getSampleCount(), 0u);
    EXPECT_EQ(SoundFx::makeNoiseBurst(0.f, 0.5f).getSampleCount(), 0u);
    EXPECT_EQ(SoundFx::makeSweep(100.f, 200.f, -1.f, 0.5f).getSampleCount(), 0u);
    EXPECT_EQ(std::rand(), next);
}

// Without the clamp a sample of 3 x 32000 = 96000 would wrap to 30464 in 16 bits.
TEST(SoundFx, LoudSamplesStopAtFullScale) {
    // Three times full scale: crests and troughs are held at +-32000
    // instead of wrapping around the 16-bit range.
    for (const sf::SoundBuffer& b :
         {SoundFx::makeTone(440.f, 0.2f, 3.f, false, 0.f), SoundFx::makeNoiseBurst(0.2f, 3.f)}) {
        ASSERT_EQ(b.getSampleCount(), 4410u);
        const std::vector<sf::Int16> s = samplesOf(b);
        const auto [low, high] = std::minmax_element(s.begin(), s.end());
        EXPECT_EQ(*high, 32000);
        EXPECT_EQ(*low, -32000);
        EXPECT_EQ(s[0], 0);
        const auto held = std::count_if(s.begin(), s.end(), [](sf::Int16 v) { return std::abs(v) == 32000; });
        EXPECT_GT(held, static_cast<long>(s.size()) / 4);
    }
}

TEST(SoundFx, IdsOutsideTheBankPlayNothing) {
    SoundFx sfx;
    ASSERT_TRUE(sfx.ready);
    // The first index past the end and the one below 0. The voice counter must stay put as well,
    // so the id has to be checked before a voice is taken.
    sfx.play(static_cast<SoundFx::Id>(SoundFx::kEffectCount));
    sfx.play(static_cast<SoundFx::Id>(-1));
    EXPECT_EQ(sfx.nextVoice, 0);
    EXPECT_EQ(sfx.voices[0].getBuffer(), nullptr);
    sfx.play(SoundFx::Thud);
    EXPECT_EQ(sfx.nextVoice, 1);
}

TEST(SoundFx, PlaysOnARingOfSixteenVoices) {
    SoundFx sfx;
    ASSERT_TRUE(sfx.ready);
    EXPECT_EQ(sfx.nextVoice, 0);
    for (const sf::Sound& v : sfx.voices)
        EXPECT_EQ(v.getBuffer(), nullptr);

    // Seventeen plays: voices 0..15, then voice 0 again with the seventeenth.
    const SoundFx::Id order[17] = {
        SoundFx::Shoot,   SoundFx::Missile,    SoundFx::Explode, SoundFx::Powerup, SoundFx::Life,
        SoundFx::Hit,     SoundFx::Beam,       SoundFx::Alien,   SoundFx::Wave,    SoundFx::Hyperspace,
        SoundFx::Thud,    SoundFx::Wave,       SoundFx::Wave,    SoundFx::Life,    SoundFx::Life,
        SoundFx::Explode, SoundFx::Hyperspace,
    };
    for (int k = 0; k < 17; ++k) {
        sfx.play(order[k]);
        EXPECT_EQ(sfx.nextVoice, (k + 1) % 16) << k;
        const sf::Sound& voice = sfx.voices[static_cast<std::size_t>(k % 16)];
        // Compares addresses: a voice refers to the bank's own buffer, so the bank must keep its
        // buffers in place while voices use them.
        EXPECT_EQ(voice.getBuffer(), &sfx.buffers[order[k]]) << k;
        EXPECT_FLOAT_EQ(voice.getVolume(), 70.f);
        EXPECT_EQ(voice.getStatus(), sf::Sound::Playing) << k;
    }
    // Voice 0 restarted with the seventeenth effect from its beginning.
    EXPECT_LT(sfx.voices[0].getPlayingOffset().asSeconds(), 0.2f);
    // The wrap replaces voice 0 only; a voice keeps its buffer even after its sound has ended.
    EXPECT_EQ(sfx.voices[1].getBuffer(), &sfx.buffers[SoundFx::Missile]);
}

TEST(SoundFx, NamedPlayersPlayTheirOwnEffect) {
    SoundFx sfx;
    // Entries follow the values of SoundFx::Id, and the loop runs to kEffectCount, so a new effect
    // needs its entry here. With eleven effects on sixteen voices nothing wraps, and the voice
    // index equals the id.
    void (SoundFx::*const players[])() = {
        &SoundFx::playShoot, &SoundFx::playMissile,    &SoundFx::playExplode, &SoundFx::playPowerup,
        &SoundFx::playLife,  &SoundFx::playHit,        &SoundFx::playBeam,    &SoundFx::playAlien,
        &SoundFx::playWave,  &SoundFx::playHyperspace, &SoundFx::playThud,
    };
    for (int id = 0; id < SoundFx::kEffectCount; ++id) {
        (sfx.*players[id])();
        EXPECT_EQ(sfx.voices[static_cast<std::size_t>(id)].getBuffer(),
                  &sfx.buffers[static_cast<std::size_t>(id)])
            << id;
    }
    EXPECT_EQ(sfx.nextVoice, 11);
}

TEST(SoundFx, SilentBankChangesNothing) {
    struct Case {
        const char* name;
        bool ready;
        bool enabled;
    };
    for (const Case& c : {Case{"not ready", false, true}, Case{"disabled", true, false}}) {
        SCOPED_TRACE(c.name);
        SoundFx sfx;
        // Plays once while the bank is active, so the counter stands at 1 and the later calls must
        // leave it there. Each case turns off one flag, which shows that either alone is enough.
        sfx.playShoot();
        sfx.ready = c.ready;
        sfx.enabled = c.enabled;
        sfx.playShoot();
        sfx.play(SoundFx::Thud);
        EXPECT_EQ(sfx.nextVoice, 1);
        EXPECT_EQ(sfx.voices[1].getBuffer(), nullptr);
    }
}
