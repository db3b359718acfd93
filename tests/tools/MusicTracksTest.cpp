#include "Tracks.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

namespace {

// The files the music player looks for, two per playlist.
const std::vector<std::string> kPlayerFiles{
    "tobblinquorp1.ogg", "tobblinquorp2.ogg", "backgroundsong.ogg", "backgroundsong2.ogg", "platform1.ogg",
    "platform2.ogg",     "sideshooter1.ogg",  "sideshooter2.ogg",   "kart1.ogg",           "kart2.ogg",
    "evolution1.ogg",    "evolution2.ogg",    "luna1.ogg",          "luna2.ogg",           "command1.ogg",
    "command2.ogg",      "qbert1.ogg",        "qbert2.ogg",
};

std::uint32_t le(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

} // namespace

TEST(MusicTracks, EveryPlayerFileIsATrackOfOneToTwoMinutes) {
    EXPECT_EQ(music::trackNames(), kPlayerFiles);
    for (const std::string& name : kPlayerFiles) {
        double seconds = 0.0;
        ASSERT_TRUE(music::trackSeconds(name, seconds)) << name;
        EXPECT_GE(seconds, 60.0) << name;
        EXPECT_LE(seconds, 120.0) << name;
    }
}

TEST(MusicTracks, UnknownNameIsRefused) {
    double seconds = -1.0;
    EXPECT_FALSE(music::trackSeconds("platform3.ogg", seconds));
    EXPECT_EQ(seconds, -1.0);
    const music::RenderedTrack track = music::renderTrack("platform3.ogg", 1.0);
    EXPECT_FALSE(track.ok);
    EXPECT_NE(track.error.find("platform3.ogg"), std::string::npos);
}

TEST(MusicTracks, ShortRenderIsAudibleUnclippedAndRepeatable) {
    const music::RenderedTrack track = music::renderTrack("backgroundsong.ogg", 3.0);
    ASSERT_TRUE(track.ok) << track.error;
    EXPECT_EQ(track.channels, 2);
    EXPECT_EQ(track.sampleRate, 44100);
    ASSERT_EQ(track.samples.size(), 2u * 3u * 44100u);
    int peak = 0;
    double sum = 0.0;
    for (const std::int16_t s : track.samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        sum += static_cast<double>(s) * s;
    }
    EXPECT_LT(peak, 32767) << "the limiter keeps peaks below full scale";
    EXPECT_GT(std::sqrt(sum / static_cast<double>(track.samples.size())), 1000.0) << "not silent";

    const music::RenderedTrack again = music::renderTrack("backgroundsong.ogg", 3.0);
    EXPECT_TRUE(again.samples == track.samples) << "the same seed renders the same audio";
}

TEST(MusicTracks, WavFileHeaderMatchesTheSamples) {
    TempHome home;
    const std::vector<std::int16_t> samples{0, 1, -1, 32767, -32768, 1234};
    const std::string path = home.path() + "/out.wav";
    ASSERT_TRUE(music::writeWav(path, samples, 2, 22050));
    const std::string bytes = readFile(path);
    ASSERT_EQ(bytes.size(), 44u + 12u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(le(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(bytes, 16, 4), 16u);    // fmt chunk size
    EXPECT_EQ(le(bytes, 20, 2), 1u);     // PCM
    EXPECT_EQ(le(bytes, 22, 2), 2u);     // channels
    EXPECT_EQ(le(bytes, 24, 4), 22050u); // frames per second
    EXPECT_EQ(le(bytes, 28, 4), 22050u * 4u);
    EXPECT_EQ(le(bytes, 32, 2), 4u);  // bytes per frame
    EXPECT_EQ(le(bytes, 34, 2), 16u); // bits per sample
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(le(bytes, 40, 4), 12u);
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(static_cast<std::int16_t>(le(bytes, 44 + 2 * i, 2)), samples[i]) << "sample " << i;

    EXPECT_FALSE(music::writeWav(home.path() + "/missing/out.wav", samples, 2, 22050));
}

// The rule for every track's end, on made-up samples: the end comes at most
// a quarter second after the last frame at -60 dBFS (33 of 32767), fading to
// silence; nothing at or above that level is cut.
TEST(MusicTracks, EndAfterDecayTable) {
    constexpr int kRate = 1000; // frames per second, so frames read as ms
    struct Case {
        const char* name;
        std::vector<std::int16_t> samples; // stereo
        double afterBefore;                // secondsAfterDecay before the cut
        std::size_t loud;                  // frames up to the last at -60 dBFS, kept as they were
        std::size_t frames;                // after the cut
    };
    const auto tone = [](std::size_t loudFrames, std::size_t quietFrames, std::int16_t quiet) {
        std::vector<std::int16_t> v;
        for (std::size_t i = 0; i < loudFrames; ++i) {
            v.push_back(static_cast<std::int16_t>(i % 2 ? 20000 : -20000));
            v.push_back(static_cast<std::int16_t>(i % 2 ? -1000 : 1000));
        }
        for (std::size_t i = 0; i < quietFrames; ++i) {
            v.push_back(quiet);
            v.push_back(static_cast<std::int16_t>(-quiet));
        }
        return v;
    };
    std::vector<std::int16_t> rightOnly = tone(100, 3000, 0);
    rightOnly[2 * 1999 + 1] = -33; // the right channel alone reaches -60 dBFS in frame 1999
    const Case cases[] = {
        {"three seconds of digital silence", tone(100, 3000, 0), 3.0, 100, 350},
        {"a quiet tail below -60 dBFS", tone(100, 3000, 32), 3.0, 100, 350},
        {"a tail at -60 dBFS is kept", tone(100, 3000, 33), 0.0, 3100, 3100},
        {"the last loud frame in one channel", rightOnly, 1.1, 2000, 2250},
        {"already ending soon enough", tone(100, 200, 0), 0.2, 100, 300},
        {"all silent", tone(0, 500, 0), 0.5, 0, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int16_t> samples = c.samples;
        EXPECT_NEAR(music::secondsAfterDecay(samples, 2, kRate), c.afterBefore, 1e-9);
        music::endAfterDecay(samples, 2, kRate);
        ASSERT_EQ(samples.size(), 2 * c.frames);
        EXPECT_LE(music::secondsAfterDecay(samples, 2, kRate), music::kMaxSecondsAfterDecay);
        EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + 2 * c.loud, c.samples.begin()));
        if (c.frames > c.loud) {
            EXPECT_EQ(samples[samples.size() - 2], 0) << "the fade ends on silence";
            EXPECT_EQ(samples[samples.size() - 1], 0);
        }
    }
}

// The tracks that ended in three and a half seconds of digital silence
// (Platform and Pyramid Hop), rendered whole: each ends within half a second
// of its decay, on silence, and is still one to two minutes long.
// kt_musicgen refuses to write any track that breaks the rule, so every
// build of the music checks all eighteen.
TEST(MusicTracks, EveryTrackEndsSoonAfterItsDecay) {
    const std::vector<std::string> names = {"platform1.ogg", "platform2.ogg", "qbert1.ogg", "qbert2.ogg"};
    std::vector<std::future<music::RenderedTrack>> renders;
    for (const std::string& name : names)
        renders.push_back(std::async(std::launch::async, [name] { return music::renderTrack(name); }));
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const music::RenderedTrack track = renders[i].get();
        ASSERT_TRUE(track.ok) << track.error;
        const double seconds = static_cast<double>(track.samples.size()) / 2.0 / track.sampleRate;
        const double after = music::secondsAfterDecay(track.samples, track.channels, track.sampleRate);
        EXPECT_LE(after, music::kMaxSecondsAfterDecay);
        EXPECT_GT(after, 0.0) << "ends on silence";
        EXPECT_EQ(track.samples.back(), 0);
        EXPECT_GE(seconds, 60.0);
        EXPECT_LE(seconds, 120.0);
        double composed = 0.0;
        ASSERT_TRUE(music::trackSeconds(names[i], composed));
        EXPECT_LE(seconds, composed - 3.0) << "the dead air is gone";
    }
}
