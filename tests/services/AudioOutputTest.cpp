// Checks that need an audio setup of their own. OpenAL Soft reads its driver
// settings once per process, so each check runs as its own ctest entry with
// its environment (tests/services/CMakeLists.txt) and skips itself anywhere
// else.

#include "services/AudioOutput.h"
#include "services/BackgroundMusic.h"
#include "services/MusicFolder.h"
#include "services/SoundFx.h"

#include <gtest/gtest.h>

#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// `sox file -n trim start length stat`: the named figures it prints.
std::map<std::string, double> soxStat(const std::string& wav, double start, double length) {
    std::ostringstream cmd;
    cmd << "sox '" << wav << "' -n trim " << start << " " << length << " stat 2>&1";
    std::map<std::string, double> stat;
    FILE* pipe = popen(cmd.str().c_str(), "r");
    if (!pipe)
        return stat;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string s(line);
        const std::size_t colon = s.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = s.substr(0, colon);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        char* end = nullptr;
        const double value = std::strtod(s.c_str() + colon + 1, &end);
        if (end != s.c_str() + colon + 1)
            stat[name] = value;
    }
    pclose(pipe);
    return stat;
}

// Runs the music player's frames in real time for `seconds`.
void runFrames(BackgroundMusic& music, float seconds) {
    sf::Clock clock;
    while (clock.getElapsedTime().asSeconds() < seconds) {
        music.update(1.f / 60.f);
        sf::sleep(sf::milliseconds(16));
    }
}

int peakOf(const sf::SoundBuffer& b) {
    int peak = 0;
    for (std::size_t i = 0; i < b.getSampleCount(); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(b.getSamples()[i])));
    return peak;
}

} // namespace

// OpenAL Soft's wave writer records the whole mix: first an effect alone,
// then a track alone, each with silence around it.
TEST(WaveCapture, PlayedEffectAndPlayingTrackReachTheOutput) {
    const char* wavEnv = std::getenv("KT_CAPTURE_WAV");
    if (!wavEnv || !std::getenv("ALSOFT_CONF"))
        GTEST_SKIP() << "runs as its own ctest entry with the wave writer configured";
    const std::string wav = wavEnv;
    std::filesystem::remove(wav);

    MusicFolder folder;
    ASSERT_FALSE(TestTracks::get().steadyTrack.empty());
    folder.put("assets/", "backgroundsong.ogg", TestTracks::get().steadyTrack); // 3 s, 330 Hz, half scale
    int lifePeak = 0;
    {
        // The bank opens the device (and the file) and keeps it open until
        // both objects are gone, which closes and completes the file.
        SoundFx sfx;
        ASSERT_TRUE(sfx.ready);
        lifePeak = peakOf(sfx.buffers[SoundFx::Life]);
        BackgroundMusic music;
        ASSERT_TRUE(music.haveTracks);
        sf::sleep(sf::milliseconds(300)); // 0.0 .. 0.3 s: silence
        sfx.playLife();                   // 0.3 .. 0.65 s
        sf::sleep(sf::milliseconds(700));
        music.update(1.f / 60.f); // from about 1.0 s
        ASSERT_TRUE(music.playing());
        runFrames(music, 1.2f);
    }
    ASSERT_TRUE(std::filesystem::exists(wav));

    const auto whole = soxStat(wav, 0, 2.1);
    ASSERT_TRUE(whole.count("Length (seconds)")) << "sox could not read the capture";
    EXPECT_GT(whole.at("Length (seconds)"), 1.9);

    const auto before = soxStat(wav, 0.0, 0.25);
    EXPECT_LT(before.at("Maximum amplitude"), 0.01);

    // The effect at the bank's volume 70: 0.7 of its own peak.
    const auto effect = soxStat(wav, 0.25, 0.5);
    EXPECT_NEAR(effect.at("Maximum amplitude"), 0.7 * lifePeak / 32768.0, 0.04);

    const auto gap = soxStat(wav, 0.75, 0.15);
    EXPECT_LT(gap.at("Maximum amplitude"), 0.01);

    // The track at the player's volume 45: 0.45 of its half-scale sine.
    const auto track = soxStat(wav, 1.2, 0.7);
    EXPECT_NEAR(track.at("Maximum amplitude"), 0.45 * 0.5, 0.03);
    EXPECT_NEAR(track.at("Rough   frequency"), 330, 20);
}

// With no device the bank and the player stay silent, and a running game
// adds nothing to standard error but its own music lines.
TEST(NoAudioDevice, GameRunsSilentWithoutFloodingStandardError) {
    if (!std::getenv("KT_EXPECT_NO_AUDIO"))
        GTEST_SKIP() << "runs as its own ctest entry without an audio driver";
    MusicFolder folder;
    folder.put("assets/", "backgroundsong.ogg", TestTracks::get().steadyTrack);
    folder.put("assets/", "backgroundsong2.ogg", TestTracks::get().shortTrack);

    // The probe finds no device and keeps the library's complaints about
    // it to itself. Something else holds the device meanwhile, as the
    // bank's own buffers do when it asks.
    {
        const sf::SoundBuffer holdsTheDevice;
        CaptureStderr();
        EXPECT_FALSE(AudioOutput::available());
        EXPECT_EQ(GetCapturedStderr(), "");
    }

    SoundFx sfx; // the library reports the missing device here, once
    BackgroundMusic music;
    EXPECT_FALSE(AudioOutput::available());
    EXPECT_FALSE(sfx.ready);
    EXPECT_TRUE(music.haveTracks);

    CaptureStderr();
    for (int frame = 0; frame < 600; ++frame) {
        if (frame == 300)
            music.setPlaylist(MusicPlaylist::Kart); // missing: falls back to Main
        if (frame == 400)
            music.fadeOut(1.f);
        music.update(1.f / 60.f);
        if (frame % 4 == 0) {
            sfx.playShoot();
            sfx.playExplode();
        }
        EXPECT_FALSE(music.playing());
    }
    const std::string captured = GetCapturedStderr();
    EXPECT_EQ(musicLines(captured),
              std::vector<std::string>{
                  "Background music: could not find tracks for playlist (kart1.ogg / kart2.ogg)"});
    // Ten seconds of play: the playlist change may cost the library one
    // report of its own, nothing per frame.
    std::size_t lines = 0;
    for (char c : captured)
        lines += c == '\n';
    EXPECT_LE(lines, 12u) << captured;
    EXPECT_EQ(sfx.nextVoice, 0);
    EXPECT_FLOAT_EQ(music.fadeDuration, 0.f) << "the fade still runs its course";
}
