/*
 * Exercises the background music player with real files: a test fills a scratch folder tree,
 * builds a BackgroundMusic, drives it frame by frame with update() and then reads its public
 * fields, its stream and the text it wrote to standard error. The constructor looks up the Main
 * pair and may report it missing, so files have to be in place, and capturing has to be on where
 * the text matters, before the object is built. update() is what opens and starts a track; the
 * constructor and setPlaylist() just choose paths. Fades advance by the time passed to update(),
 * while tracks play in real time, so tests that wait for sound sleep and tests of fades pass large
 * steps.
 */
#include "services/BackgroundMusic.h"
#include "services/MusicFolder.h"

#include <gtest/gtest.h>

#include <SFML/System/Sleep.hpp>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The file names are bare, without a folder. `first` is expected in tracks[0] and `second` in
// tracks[1], so the order within a pair matters.
struct PairCase {
    MusicPlaylist playlist;
    const char* first;
    const char* second;
};

// The order counts too: ReportsMissingPairsOncePerSelection walks this list and expects the
// messages in the same sequence. SelectsEveryPlaylistsOwnPair relies on the first entry not being
// Qbert, which it selects just before its loop.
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

// One frame at 60 per second. It moves a fade along, but it does not make a playing track end any
// sooner.
constexpr float kFrame = 1.f / 60.f;

// The length of the opened stream shows which file was really opened, independently of lastTrack,
// as long as the two tracks differ in length.
float secondsOf(const sf::Music& m) {
    return m.getDuration().asSeconds();
}

} // namespace

// GoogleTest builds a new fixture for each test, so every test starts with its own folder tree and
// no files left from the one before.
class BackgroundMusicTest : public testing::Test {
protected:
    void SetUp() override {
        // FAIL() in SetUp is fatal, so the test body is not run. Without this check, missing
        // renderings would show up as puzzling failures of the player.
        const TestTracks& t = TestTracks::get();
        if (t.shortTrack.empty() || t.longTrack.empty() || t.steadyTrack.empty())
            FAIL() << "sox could not render the test tracks";
    }

    // Both Main tracks in assets/: the first 0.3 s, the second 0.6 s long.
    void putMainPair() const {
        folder.put("assets/", "backgroundsong.ogg", TestTracks::get().shortTrack);
        folder.put("assets/", "backgroundsong2.ogg", TestTracks::get().longTrack);
    }
    // Both Main tracks in assets/, 3 s long each.
    void putSteadyMainPair() const {
        // Using one recording for both tracks makes the random first draw irrelevant, and 3 s is
        // long enough that the stream does not run out during a fade check. The lengths cannot
        // tell these tracks apart; use lastTrack for that.
        folder.put("assets/", "backgroundsong.ogg", TestTracks::get().steadyTrack);
        folder.put("assets/", "backgroundsong2.ogg", TestTracks::get().steadyTrack);
    }

    // As a member it outlives each BackgroundMusic made in a test body, so the files stay in place
    // for as long as a player may have one open.
    MusicFolder folder;
};

TEST_F(BackgroundMusicTest, LooksEachTrackUpInFolderOrder) {
    // The track lies in folders k..5; the lookup takes folder k. The sixth is
    // the installed game's, here the tree's stand-in for it.
    const std::string folders[6] = {"", "src/", "assets/", "../src/", "../assets/", folder.installed()};
    // With k = 2, for example, copies lie in assets/, ../src/, ../assets/ and the installed
    // folder, and the expected path is assets/backgroundsong.ogg.
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // Without this, the copy in folder k - 1 from the previous round would still win the
        // lookup.
        folder.clear();
        for (int j = k; j < 6; ++j)
            folder.putBytes(folders[j], "backgroundsong.ogg", "any bytes");
        // No update() follows, so nothing tries to play the file. That is why arbitrary bytes will
        // do: the lookup does not check that a file holds audio.
        const BackgroundMusic music;
        EXPECT_EQ(music.tracks[0], folders[k] + "backgroundsong.ogg");
        // A track that was not found is an empty string, and one found track is enough for
        // haveTracks.
        EXPECT_EQ(music.tracks[1], "");
        EXPECT_TRUE(music.haveTracks);
    }
    // Each track of a pair is looked up on its own.
    folder.clear();
    // The two halves lie at different depths of the search order, index 4 and index 1, so a lookup
    // that settled on one folder for the whole pair would miss one of them.
    folder.putBytes("../assets/", "kart2.ogg", "x");
    folder.putBytes("src/", "kart1.ogg", "x");
    BackgroundMusic music;
    music.setPlaylist(MusicPlaylist::Kart);
    EXPECT_EQ(music.tracks[0], "src/kart1.ogg");
    EXPECT_EQ(music.tracks[1], "../assets/kart2.ogg");
}

// While a test runs the sixth lookup folder is its tree's own, so tracks
// installed on the machine (in /usr/share/kwazzors-tumbly) change nothing it
// sees; outside a test the game looks in the installed folder last.
TEST(BackgroundMusicLookup, AnInstalledCopyChangesNothingATestSees) {
    // The names are appended directly to these entries, so each needs its closing slash; the empty
    // one stands for the current directory.
    const std::array<std::string, 6> game = {"",        "src/",       "assets/",
                                             "../src/", "../assets/", "/usr/share/kwazzors-tumbly/"};
    EXPECT_EQ(BackgroundMusic::lookupFolders(), game);
    {
        // The changed sixth folder lasts as long as this object does. The test uses TEST rather
        // than the fixture because the fixture's own folder would already be in force for the
        // first comparison, and the block ends early so the last one can see the installed path
        // return.
        const MusicFolder folder;
        std::array<std::string, 6> test = game;
        test[5] = folder.installed();
        EXPECT_EQ(BackgroundMusic::lookupFolders(), test);
        // An empty tree finds no track of any playlist, whatever is installed.
        CaptureStderr();
        BackgroundMusic music;
        EXPECT_FALSE(music.haveTracks);
        for (const PairCase& p : kPairs) {
            music.setPlaylist(p.playlist);
            EXPECT_FALSE(music.haveTracks) << p.first;
        }
        (void)GetCapturedStderr();
    }
    EXPECT_EQ(BackgroundMusic::lookupFolders(), game);
}

namespace {

// Runs `step` on a thread of its own and waits at most `seconds` for it. A
// lookup blocked on a pipe or an audio library spinning on a folder cannot be
// called off, so when the time runs out the test program ends there, failed.
void withinSeconds(int seconds, const std::function<void()>& step) {
    // The launch policy is needed: a deferred task would not start until get(), and wait_for()
    // would return at once with a status other than ready.
    std::future<void> done = std::async(std::launch::async, step);
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: the music player hung for %d s\n", seconds);
        std::fflush(stderr);
        // Returning or throwing is no way out here, because the destructor of a future from
        // std::async waits for its thread, which is the one that hangs. _Exit ends the process
        // without running destructors.
        std::_Exit(1);
    }
    // Passes on an exception thrown in `step`. A failed ASSERT inside `step` leaves just the
    // lambda, so code after withinSeconds() would still run.
    done.get();
}

} // namespace

// A folder, a named pipe, or a link to a folder under a track's name is
// passed over like a missing file: the missing line, no hang in the lookup
// (a pipe without a writer) nor in the audio library (which spins on a
// folder), and a real track in a later folder is found past them.
TEST_F(BackgroundMusicTest, FoldersAndPipesNamedLikeTracksAreMissing) {
    // The obstacles are spread over the search order: a folder for the first Main track, a pipe
    // for the second, a pipe in the installed folder for kart1 and a link in the current directory
    // for kart2.
    fs::create_directory("assets/backgroundsong.ogg");
    ASSERT_EQ(mkfifo("src/backgroundsong2.ogg", 0644), 0);
    ASSERT_EQ(mkfifo((folder.installed() + "kart1.ogg").c_str(), 0644), 0);
    // The link's target lies outside the six lookup folders, so it is met just through the link.
    fs::create_directory("../elsewhere");
    fs::create_directory_symlink("../elsewhere", "kart2.ogg");
    withinSeconds(20, [&] {
        CaptureStderr();
        BackgroundMusic music;
        for (int frame = 0; frame < 30; ++frame)
            music.update(kFrame);
        EXPECT_FALSE(music.haveTracks);
        EXPECT_FALSE(music.playing());
        music.setPlaylist(MusicPlaylist::Kart);
        for (int frame = 0; frame < 30; ++frame)
            music.update(kFrame);
        EXPECT_EQ(music.tracks[0], "");
        EXPECT_EQ(music.tracks[1], "");
        EXPECT_FALSE(music.playing());

        // Past the folder in assets/, a track in ../assets/ is found.
        folder.put("../assets/", "backgroundsong.ogg", TestTracks::get().steadyTrack);
        // Kart is current at this point, so this counts as a change and triggers a new lookup,
        // which sees the file added meanwhile.
        music.setPlaylist(MusicPlaylist::Main);
        EXPECT_EQ(music.tracks[0], "../assets/backgroundsong.ogg");
        EXPECT_EQ(music.tracks[1], "");
        music.update(kFrame);
        EXPECT_TRUE(music.playing());
        // The whole text is compared, not just the player's lines, so a message repeated per frame
        // or one from the audio library fails the test. The return to Main adds no line because
        // one of its tracks was found.
        EXPECT_EQ(GetCapturedStderr(),
                  "Background music: could not find main tracks (backgroundsong.ogg / backgroundsong2.ogg)\n"
                  "Background music: could not find tracks for playlist (kart1.ogg / kart2.ogg)\n");
    });
}

// A track found at the lookup that is a folder or a pipe by the time it is
// played: reported once as failing to open, dropped, and no hang.
TEST_F(BackgroundMusicTest, TrackTurnedIntoAFolderOrPipeIsDroppedWithoutAHang) {
    putMainPair();
    withinSeconds(20, [&] {
        CaptureStderr();
        BackgroundMusic music;
        // Confirms that both paths were stored before the files are swapped; otherwise the test
        // would merely repeat the case of tracks missing at the lookup.
        ASSERT_EQ(music.tracks[0], "assets/backgroundsong.ogg");
        ASSERT_EQ(music.tracks[1], "assets/backgroundsong2.ogg");
        folder.remove("assets/", "backgroundsong.ogg");
        fs::create_directory("assets/backgroundsong.ogg");
        folder.remove("assets/", "backgroundsong2.ogg");
        ASSERT_EQ(mkfifo("assets/backgroundsong2.ogg", 0644), 0);
        // A frame in which a track fails to open plays nothing, and the other track is tried in a
        // later one, so dropping both takes more than one update().
        for (int frame = 0; frame < 30; ++frame)
            music.update(kFrame);
        EXPECT_FALSE(music.haveTracks);
        EXPECT_FALSE(music.playing());
        const std::string lines = GetCapturedStderr();
        // Both are dropped, in the order they came up.
        const std::string folderLine = "Background music: failed to open \"assets/backgroundsong.ogg\"\n";
        const std::string pipeLine = "Background music: failed to open \"assets/backgroundsong2.ogg\"\n";
        // The first track is drawn at random, so either order of the two lines is right.
        EXPECT_TRUE(lines == folderLine + pipeLine || lines == pipeLine + folderLine) << lines;
    });
}

TEST_F(BackgroundMusicTest, SelectsEveryPlaylistsOwnPair) {
    for (const PairCase& p : kPairs) {
        // Splitting each pair over two folders makes the expected paths differ in folder as well
        // as name, so swapped or shared entries would be noticed.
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
    // The constructor words its message differently ("main tracks") from setPlaylist() ("tracks
    // for playlist"), even for the same two files.
    std::vector<std::string> expected = {
        "Background music: could not find main tracks (backgroundsong.ogg / backgroundsong2.ogg)"};
    // Main is left out here and selected after the loop. The full list is 11 lines: one from the
    // constructor, eight from the other playlists and two from the selections below.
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
    // The value -1 differs from Main, so it counts as a new selection, yet it looks for the same
    // Main files. That gives the second of two identical lines.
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
    // The player remembers the playlist asked for, not the one it fell back to. This is what lets
    // the repeated selection below count as unchanged, so it neither reports again nor restarts
    // the track.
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
    // These match the order in which putMainPair() places its files: the short one is track 0, the
    // long one track 1.
    const float lengths[2] = {0.3f, 0.6f};
    std::set<int> firsts;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        // Peeks at the draw the player is about to make, then seeds again so that it gets the same
        // numbers. `after` is the second number of the sequence and comes up next only if the
        // constructor and the first update() took exactly one between them.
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
        // A looping stream would not end by itself, and the other track would not get its turn.
        EXPECT_FALSE(music.stream.getLoop());
        int expected = drawn;
        for (int round = 0; round < 4; ++round) {
            music.stop();
            music.update(kFrame);
            // Turns 0 into 1 and 1 into 0. Only the first track is random; each later start after
            // a stop takes the other one.
            expected = 1 - expected;
            EXPECT_EQ(music.lastTrack, expected) << round;
            EXPECT_NEAR(secondsOf(music.stream), lengths[expected], 0.02f);
            EXPECT_TRUE(music.playing());
        }
    }
    // With a single outcome the alternation would have been checked from one side only.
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
    // The lone file is the second of the pair, so lastTrack must be 1: a found track keeps its
    // index instead of moving to the front.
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
    // The loop ended with stop(), so one more frame is needed for the checks on a playing track.
    music.update(kFrame);
    // Standard error holds this one line and nothing of the audio library's.
    EXPECT_EQ(GetCapturedStderr(), "Background music: failed to open \"assets/backgroundsong.ogg\"\n");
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
    // This frame opens the broken file and drops it. No track is left, so haveTracks turns false
    // and the 60 frames below must not try or report it again.
    music.update(kFrame);
    EXPECT_FALSE(music.playing()) << "nothing plays in the failing frame";
    for (int frame = 0; frame < 60; ++frame)
        music.update(kFrame);
    EXPECT_FALSE(music.haveTracks);
    EXPECT_FALSE(music.playing());
    music.setPlaylist(MusicPlaylist::Kart);
    music.update(kFrame);
    EXPECT_TRUE(music.playing());
    // kart1 is the first of its pair and the only one present. A pair with one track found is not
    // reported, so the captured text stays at one line.
    EXPECT_EQ(music.lastTrack, 0);
    EXPECT_EQ(GetCapturedStderr(), "Background music: failed to open \"backgroundsong.ogg\"\n");
}

TEST_F(BackgroundMusicTest, TrackThatDisappearsIsReportedOnceAndTheOtherPlaysOn) {
    putMainPair();
    CaptureStderr();
    BackgroundMusic music;
    music.update(kFrame);
    // The first track is random, so the one to delete is worked out from what is playing: with
    // track 0 playing, track 1 goes.
    const int playingTrack = music.lastTrack;
    const int gone = 1 - playingTrack;
    // Copied now because the entry is emptied once opening fails, while the message is checked at
    // the end.
    const std::string gonePath = music.tracks[static_cast<std::size_t>(gone)];
    folder.remove("assets/", gone == 0 ? "backgroundsong.ogg" : "backgroundsong2.ogg");
    music.stop();
    music.update(kFrame);
    // The failing frame stays silent; the remaining track starts with the next update().
    EXPECT_FALSE(music.playing());
    EXPECT_EQ(music.tracks[static_cast<std::size_t>(gone)], "");
    for (int round = 0; round < 3; ++round) {
        music.update(kFrame);
        EXPECT_EQ(music.lastTrack, playingTrack);
        EXPECT_TRUE(music.playing());
        music.stop();
    }
    // Standard error holds this one line and nothing of the audio library's.
    EXPECT_EQ(GetCapturedStderr(), "Background music: failed to open \"" + gonePath + "\"\n");
}

TEST_F(BackgroundMusicTest, FadeOutIsLinearAndEndsStopped) {
    putSteadyMainPair();
    BackgroundMusic music;
    music.update(kFrame);
    const int first = music.lastTrack;
    ASSERT_TRUE(music.playing());

    // The volume is the starting volume times the share of time left: 45 x 0.5 = 22.5 after 0.5 s
    // and 45 x 0.25 = 11.25 after 0.75 s. These steps are exact in binary, so the fade ends
    // precisely on the third one.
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

    // Starting a track applies the stored volume to the stream, which brings it back from 0 to 45.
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
    // Lengths below 0.05 s, zero and negative ones included, are raised to 0.05 s; longer ones are
    // kept. No track plays yet, so the fade fields are set even in silence.
    for (const Case& c :
         {Case{0.f, 0.05f}, Case{0.05f, 0.05f}, Case{-2.f, 0.05f}, Case{0.06f, 0.06f}, Case{1.15f, 1.15f}}) {
        music.fadeOut(c.asked);
        EXPECT_FLOAT_EQ(music.fadeDuration, c.length) << c.asked;
        EXPECT_FLOAT_EQ(music.fadeRemaining, c.length) << c.asked;
    }
    // Clears the last fade. While one is running, update() would not start the track needed below.
    music.stop();

    // A second fade starts over from the volume reached so far.
    putSteadyMainPair();
    music.update(kFrame);
    music.fadeOut(1.f);
    music.update(0.5f);
    // The first fade has reached 22.5, which becomes the new start. One second into the two-second
    // fade half is left: 22.5 x 0.5 = 11.25.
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
    // Only the second Kart track exists, so the index 1 checked below cannot be left over from
    // Main, whose only track has index 0.
    folder.put("assets/", "kart2.ogg", TestTracks::get().steadyTrack);
    BackgroundMusic music;
    music.update(kFrame);
    music.fadeOut(1.f);
    music.update(0.5f);
    // The volume stood at 22.5 here. Changing the playlist restores 45 at once and forgets the
    // last track, but the new one waits for the next update().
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
        // Twenty waits of 5 ms make at least 100 ms of playing. A track restarted in every frame
        // would stay near 5 ms, far below the 50 ms asked for at the end.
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
    // Unlike a fade that runs to its end, or a new playlist, stop() leaves the volume where the
    // fade had brought it. Starting the next track sets it back to 45.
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
    // The last track is remembered while music is off, so after enabling it again the other one
    // follows.
    EXPECT_EQ(music.lastTrack, first);
    music.setEnabled(true);
    music.update(kFrame);
    EXPECT_TRUE(music.playing());
    EXPECT_EQ(music.lastTrack, 1 - first);
}

TEST_F(BackgroundMusicTest, VolumeIsClamped) {
    // The folder is empty, so no track is ever opened; the volume reaches the stream without one.
    // The range kept is 0 to 100, both ends included.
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
