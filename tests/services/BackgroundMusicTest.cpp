#include "services/BackgroundMusic.h"
#include "services/MusicFolder.h"

#include <gtest/gtest.h>

#include <SFML/System/Sleep.hpp>

#include <cstdlib>
#include <set>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

struct PairCase {
    MusicPlaylist playlist;
    const char* first;
    const char* second;
};

const PairCase kPairs[] = {
    {MusicPlaylist::Intro, "tobblinquorp1.ogg", "tobblinquorp2.ogg"},
    {MusicPlaylist::Main, "backgroundsong.ogg", "backgroundsong2.ogg"},
    {MusicPlaylist::Platform, "platform1.ogg", "platform2.ogg"},
    {MusicPlaylist::SideShooter, "sideshooter1.ogg", "sideshooter2.ogg"},
    {MusicPlaylist::Kart, "kart1.ogg", "kart2.ogg"},
    {MusicPlaylist::Evolution, "evolution1.ogg", "evolution2.ogg"},
    {MusicPlaylist::Luna, "luna1.ogg", "luna2.ogg"},
    {MusicPlaylist::Command, "command1.ogg", "command2.ogg"},
    {MusicPlaylist::Qbert, "qbert1.ogg", "qbert2.ogg"},
};

const char* const kFolders[] = {"", "src/", "assets/", "../src/", "../assets/"};

constexpr float kFrame = 1.f / 60.f;

float secondsOf(const sf::Music& m) {
    return m.getDuration().asSeconds();
}

} // namespace

class BackgroundMusicTest : public testing::Test {
protected:
    void SetUp() override {
        const TestTracks& t = TestTracks::get();
        if (t.shortTrack.empty() || t.longTrack.empty() || t.steadyTrack.empty())
            FAIL() << "sox could not render the test tracks";
        for (const PairCase& p : kPairs)
            if (installedTrack(p.first) || installedTrack(p.second))
                GTEST_SKIP() << "installed tracks in /usr/share/kwazzors-tumbly shadow the test folders";
    }

    // Both Main tracks in assets/: the first 0.3 s, the second 0.6 s long.
    void putMainPair() const {
        folder.put("assets/", "backgroundsong.ogg", TestTracks::get().shortTrack);
        folder.put("assets/", "backgroundsong2.ogg", TestTracks::get().longTrack);
    }
    // Both Main tracks in assets/, 3 s long each.
    void putSteadyMainPair() const {
        folder.put("assets/", "backgroundsong.ogg", TestTracks::get().steadyTrack);
        folder.put("assets/", "backgroundsong2.ogg", TestTracks::get().steadyTrack);
    }

    MusicFolder folder;
};

TEST_F(BackgroundMusicTest, LooksEachTrackUpInFolderOrder) {
    // The track lies in folders k..4; the lookup takes folder k.
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        folder.clear();
        for (int j = k; j < 5; ++j)
            folder.putBytes(kFolders[j], "backgroundsong.ogg", "any bytes");
        const BackgroundMusic music;
        EXPECT_EQ(music.tracks[0], std::string(kFolders[k]) + "backgroundsong.ogg");
        EXPECT_EQ(music.tracks[1], "");
        EXPECT_TRUE(music.haveTracks);
    }
    // Each track of a pair is looked up on its own.
    folder.clear();
    folder.putBytes("../assets/", "kart2.ogg", "x");
    folder.putBytes("src/", "kart1.ogg", "x");
    BackgroundMusic music;
    music.setPlaylist(MusicPlaylist::Kart);
    EXPECT_EQ(music.tracks[0], "src/kart1.ogg");
    EXPECT_EQ(music.tracks[1], "../assets/kart2.ogg");
}

TEST_F(BackgroundMusicTest, SelectsEveryPlaylistsOwnPair) {
    for (const PairCase& p : kPairs) {
        folder.putBytes("assets/", p.first, "x");
        folder.putBytes("../src/", p.second, "x");
    }
    CaptureStderr();
    BackgroundMusic music;
    EXPECT_EQ(music.playlist, MusicPlaylist::Main);
    EXPECT_EQ(music.lastTrack, -1);
    EXPECT_FLOAT_EQ(music.volume, 45.f);
    EXPECT_FALSE(music.playing()) << "the constructor does not start playing";
    music.setPlaylist(MusicPlaylist::Qbert); // Main is current: leave it first
    for (const PairCase& p : kPairs) {
        SCOPED_TRACE(p.first);
        music.setPlaylist(p.playlist);
        EXPECT_EQ(music.playlist, p.playlist);
        EXPECT_EQ(music.tracks[0], std::string("assets/") + p.first);
        EXPECT_EQ(music.tracks[1], std::string("../src/") + p.second);
    }
    // Values outside the list use the Main pair.
    music.setPlaylist(static_cast<MusicPlaylist>(42));
    EXPECT_EQ(music.tracks[0], "assets/backgroundsong.ogg");
    EXPECT_EQ(musicLines(GetCapturedStderr()), std::vector<std::string>{});
}

TEST_F(BackgroundMusicTest, ReportsMissingPairsOncePerSelection) {
    CaptureStderr();
    BackgroundMusic music;
    std::vector<std::string> expected = {
        "Background music: could not find main tracks (backgroundsong.ogg / backgroundsong2.ogg)"};
    for (const PairCase& p : kPairs) {
        if (p.playlist == MusicPlaylist::Main)
            continue;
        // Selecting it every frame, as the game does, reports it once.
        for (int frame = 0; frame < 3; ++frame) {
            music.setPlaylist(p.playlist);
            music.update(kFrame);
        }
        expected.push_back(std::string("Background music: could not find tracks for playlist (") + p.first +
                           " / " + p.second + ")");
    }
    music.setPlaylist(MusicPlaylist::Main);
    music.setPlaylist(static_cast<MusicPlaylist>(-1));
    for (int i = 0; i < 2; ++i)
        expected.push_back("Background music: could not find tracks for playlist (backgroundsong.ogg / "
                           "backgroundsong2.ogg)");
    EXPECT_FALSE(music.haveTracks);
    EXPECT_FALSE(music.playing());
    EXPECT_EQ(musicLines(GetCapturedStderr()), expected);
}

TEST_F(BackgroundMusicTest, MissingPlaylistFallsBackToTheMainPair) {
    putMainPair();
    CaptureStderr();
    BackgroundMusic music;
    music.setPlaylist(MusicPlaylist::Luna);
    EXPECT_EQ(music.playlist, MusicPlaylist::Luna);
    EXPECT_TRUE(music.haveTracks);
    EXPECT_EQ(music.tracks[0], "assets/backgroundsong.ogg");
    EXPECT_EQ(music.tracks[1], "assets/backgroundsong2.ogg");
    for (int frame = 0; frame < 30; ++frame) {
        music.setPlaylist(MusicPlaylist::Luna);
        music.update(kFrame);
    }
    EXPECT_TRUE(music.playing());
    EXPECT_EQ(musicLines(GetCapturedStderr()),
              std::vector<std::string>{
                  "Background music: could not find tracks for playlist (luna1.ogg / luna2.ogg)"});
}

TEST_F(BackgroundMusicTest, FirstTrackIsDrawnThenTheTwoAlternate) {
    putMainPair();
    const float lengths[2] = {0.3f, 0.6f};
    std::set<int> firsts;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        const int drawn = std::rand() % 2;
        const int after = std::rand();
        std::srand(seed);
        BackgroundMusic music;
        music.update(kFrame);
        EXPECT_EQ(std::rand(), after) << "one number drawn";
        ASSERT_EQ(music.lastTrack, drawn);
        firsts.insert(drawn);
        EXPECT_TRUE(music.playing());
        EXPECT_NEAR(secondsOf(music.stream), lengths[drawn], 0.02f);
        EXPECT_FLOAT_EQ(music.stream.getVolume(), 45.f);
        EXPECT_FALSE(music.stream.getLoop());
        int expected = drawn;
        for (int round = 0; round < 4; ++round) {
            music.stop();
            music.update(kFrame);
            expected = 1 - expected;
            EXPECT_EQ(music.lastTrack, expected) << round;
            EXPECT_NEAR(secondsOf(music.stream), lengths[expected], 0.02f);
            EXPECT_TRUE(music.playing());
        }
    }
    EXPECT_EQ(firsts.size(), 2u) << "the seeds cover both first tracks";
}

TEST_F(BackgroundMusicTest, NextTrackStartsWhenOneEnds) {
    putMainPair();
    BackgroundMusic music;
    music.update(kFrame);
    const int first = music.lastTrack;
    ASSERT_NE(first, -1);
    // Real time: the 0.3 or 0.6 s track runs out and the other one follows.
    for (int frame = 0; frame < 180 && music.lastTrack == first; ++frame) {
        sf::sleep(sf::milliseconds(10));
        music.update(kFrame);
    }
    EXPECT_EQ(music.lastTrack, 1 - first);
    EXPECT_TRUE(music.playing());
}

TEST_F(BackgroundMusicTest, LoneSecondTrackPlaysAndRepeats) {
    folder.put("../assets/", "backgroundsong2.ogg", TestTracks::get().shortTrack);
    std::srand(99);
    const int next = std::rand();
    std::srand(99);
    BackgroundMusic music;
    for (int round = 0; round < 3; ++round) {
        music.update(kFrame);
        EXPECT_EQ(music.lastTrack, 1);
        EXPECT_TRUE(music.playing());
        music.stop();
    }
    EXPECT_EQ(std::rand(), next) << "nothing to draw with one track";
}

TEST_F(BackgroundMusicTest, BrokenTrackIsReportedOnceAndDropped) {
    folder.put("assets/", "backgroundsong.ogg", TestTracks::get().broken);
    folder.put("assets/", "backgroundsong2.ogg", TestTracks::get().shortTrack);
    CaptureStderr();
    BackgroundMusic music;
    // Whichever comes first, a few track changes reach the broken one.
    for (int round = 0; round < 6; ++round) {
        music.update(kFrame);
        music.stop();
    }
    music.update(kFrame);
    const std::vector<std::string> lines = musicLines(GetCapturedStderr());
    EXPECT_EQ(lines,
              std::vector<std::string>{"Background music: failed to open \"assets/backgroundsong.ogg\""});
    EXPECT_EQ(music.tracks[0], "");
    EXPECT_TRUE(music.haveTracks);
    EXPECT_EQ(music.lastTrack, 1);
    EXPECT_TRUE(music.playing());
}

TEST_F(BackgroundMusicTest, BrokenLoneTrackLeavesThePlaylistSilentUntilAnotherIsSelected) {
    folder.put("", "backgroundsong.ogg", TestTracks::get().broken);
    folder.put("src/", "kart1.ogg", TestTracks::get().shortTrack);
    CaptureStderr();
    BackgroundMusic music;
    music.update(kFrame);
    EXPECT_FALSE(music.playing()) << "nothing plays in the failing frame";
    for (int frame = 0; frame < 60; ++frame)
        music.update(kFrame);
    EXPECT_FALSE(music.haveTracks);
    EXPECT_FALSE(music.playing());
    music.setPlaylist(MusicPlaylist::Kart);
    music.update(kFrame);
    EXPECT_TRUE(music.playing());
    EXPECT_EQ(music.lastTrack, 0);
    EXPECT_EQ(musicLines(GetCapturedStderr()),
              std::vector<std::string>{"Background music: failed to open \"backgroundsong.ogg\""});
}

TEST_F(BackgroundMusicTest, TrackThatDisappearsIsReportedOnceAndTheOtherPlaysOn) {
    putMainPair();
    CaptureStderr();
    BackgroundMusic music;
    music.update(kFrame);
    const int playingTrack = music.lastTrack;
    const int gone = 1 - playingTrack;
    const std::string gonePath = music.tracks[static_cast<std::size_t>(gone)];
    folder.remove("assets/", gone == 0 ? "backgroundsong.ogg" : "backgroundsong2.ogg");
    music.stop();
    music.update(kFrame);
    EXPECT_FALSE(music.playing());
    EXPECT_EQ(music.tracks[static_cast<std::size_t>(gone)], "");
    for (int round = 0; round < 3; ++round) {
        music.update(kFrame);
        EXPECT_EQ(music.lastTrack, playingTrack);
        EXPECT_TRUE(music.playing());
        music.stop();
    }
    EXPECT_EQ(musicLines(GetCapturedStderr()),
              std::vector<std::string>{"Background music: failed to open \"" + gonePath + "\""});
}

TEST_F(BackgroundMusicTest, FadeOutIsLinearAndEndsStopped) {
    putSteadyMainPair();
    BackgroundMusic music;
    music.update(kFrame);
    const int first = music.lastTrack;
    ASSERT_TRUE(music.playing());

    music.fadeOut(1.f);
    EXPECT_FLOAT_EQ(music.fadeDuration, 1.f);
    EXPECT_FLOAT_EQ(music.fadeRemaining, 1.f);
    EXPECT_FLOAT_EQ(music.fadeStartVolume, 45.f);
    music.update(0.5f);
    EXPECT_FLOAT_EQ(music.volume, 22.5f);
    EXPECT_FLOAT_EQ(music.stream.getVolume(), 22.5f);
    music.update(0.25f);
    EXPECT_FLOAT_EQ(music.volume, 11.25f);
    EXPECT_TRUE(music.playing());
    music.update(0.25f);
    EXPECT_FALSE(music.playing());
    EXPECT_FLOAT_EQ(music.volume, 45.f);
    EXPECT_FLOAT_EQ(music.stream.getVolume(), 0.f) << "45 is stored, not applied";
    EXPECT_FLOAT_EQ(music.fadeDuration, 0.f);
    EXPECT_FLOAT_EQ(music.fadeRemaining, 0.f);

    music.update(kFrame);
    EXPECT_TRUE(music.playing());
    EXPECT_EQ(music.lastTrack, 1 - first);
    EXPECT_FLOAT_EQ(music.stream.getVolume(), 45.f);
}

TEST_F(BackgroundMusicTest, FadeLengthsAndRestarts) {
    putMainPair();
    BackgroundMusic music;
    struct Case {
        float asked;
        float length;
    };
    for (const Case& c :
         {Case{0.f, 0.05f}, Case{0.05f, 0.05f}, Case{-2.f, 0.05f}, Case{0.06f, 0.06f}, Case{1.15f, 1.15f}}) {
        music.fadeOut(c.asked);
        EXPECT_FLOAT_EQ(music.fadeDuration, c.length) << c.asked;
        EXPECT_FLOAT_EQ(music.fadeRemaining, c.length) << c.asked;
    }
    music.stop();

    // A second fade starts over from the volume reached so far.
    putSteadyMainPair();
    music.update(kFrame);
    music.fadeOut(1.f);
    music.update(0.5f);
    music.fadeOut(2.f);
    EXPECT_FLOAT_EQ(music.fadeStartVolume, 22.5f);
    music.update(1.f);
    EXPECT_FLOAT_EQ(music.volume, 11.25f);

    // While a fade runs a stopped stream is not restarted.
    music.stream.stop();
    music.update(kFrame);
    EXPECT_FALSE(music.playing());
}

TEST_F(BackgroundMusicTest, NewPlaylistCancelsAFade) {
    folder.put("assets/", "backgroundsong.ogg", TestTracks::get().steadyTrack);
    folder.put("assets/", "kart2.ogg", TestTracks::get().steadyTrack);
    BackgroundMusic music;
    music.update(kFrame);
    music.fadeOut(1.f);
    music.update(0.5f);
    music.setPlaylist(MusicPlaylist::Kart);
    EXPECT_FALSE(music.playing());
    EXPECT_FLOAT_EQ(music.fadeDuration, 0.f);
    EXPECT_FLOAT_EQ(music.fadeRemaining, 0.f);
    EXPECT_FLOAT_EQ(music.volume, 45.f);
    EXPECT_EQ(music.lastTrack, -1);
    music.update(kFrame);
    EXPECT_TRUE(music.playing());
    EXPECT_EQ(music.lastTrack, 1);
    EXPECT_FLOAT_EQ(music.stream.getVolume(), 45.f);
}

TEST_F(BackgroundMusicTest, SameSelectionEveryFrameChangesNothing) {
    folder.put("assets/", "backgroundsong.ogg", TestTracks::get().steadyTrack);
    CaptureStderr();
    BackgroundMusic music;
    music.update(kFrame);
    for (int frame = 0; frame < 20; ++frame) {
        music.setPlaylist(MusicPlaylist::Main);
        music.update(kFrame);
        sf::sleep(sf::milliseconds(5));
    }
    EXPECT_TRUE(music.playing());
    EXPECT_GT(music.stream.getPlayingOffset().asSeconds(), 0.05f) << "the track was never restarted";
    EXPECT_EQ(musicLines(GetCapturedStderr()), std::vector<std::string>{});
}

TEST_F(BackgroundMusicTest, StopKeepsTrackVolumeAndPlaylist) {
    putSteadyMainPair();
    BackgroundMusic music;
    music.update(kFrame);
    const int first = music.lastTrack;
    music.fadeOut(1.f);
    music.update(0.5f);
    music.stop();
    EXPECT_FALSE(music.playing());
    EXPECT_FLOAT_EQ(music.fadeDuration, 0.f);
    EXPECT_FLOAT_EQ(music.fadeRemaining, 0.f);
    EXPECT_FLOAT_EQ(music.volume, 22.5f);
    EXPECT_EQ(music.lastTrack, first);
    EXPECT_EQ(music.playlist, MusicPlaylist::Main);
    music.update(kFrame);
    EXPECT_EQ(music.lastTrack, 1 - first);
    EXPECT_FLOAT_EQ(music.stream.getVolume(), 45.f);
}

TEST_F(BackgroundMusicTest, DisabledMusicNeverRestarts) {
    putMainPair();
    BackgroundMusic music;
    music.update(kFrame);
    const int first = music.lastTrack;
    music.setEnabled(false);
    EXPECT_FALSE(music.enabled);
    EXPECT_FALSE(music.playing());
    for (int frame = 0; frame < 30; ++frame)
        music.update(kFrame);
    EXPECT_FALSE(music.playing());
    EXPECT_EQ(music.lastTrack, first);
    music.setEnabled(true);
    music.update(kFrame);
    EXPECT_TRUE(music.playing());
    EXPECT_EQ(music.lastTrack, 1 - first);
}

TEST_F(BackgroundMusicTest, VolumeIsClamped) {
    BackgroundMusic music;
    struct Case {
        float asked;
        float kept;
    };
    for (const Case& c :
         {Case{-5.f, 0.f}, Case{0.f, 0.f}, Case{30.f, 30.f}, Case{100.f, 100.f}, Case{150.f, 100.f}}) {
        music.setVolume(c.asked);
        EXPECT_FLOAT_EQ(music.volume, c.kept) << c.asked;
        EXPECT_FLOAT_EQ(music.stream.getVolume(), c.kept) << c.asked;
    }
}
