#include "Tracks.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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
