#pragma once

#include <SFML/Audio/Music.hpp>

#include <array>
#include <string>

// The nine pairs of music tracks; any other value plays the Main pair.
enum class MusicPlaylist : int {
    Intro,       // "tobblinquorp1.ogg" / "tobblinquorp2.ogg"
    Main,        // "backgroundsong.ogg" / "backgroundsong2.ogg": menus, arcade, game over
    Platform,    // "platform1.ogg" / "platform2.ogg"
    SideShooter, // "sideshooter1.ogg" / "sideshooter2.ogg"
    Kart,        // "kart1.ogg" / "kart2.ogg"
    Evolution,   // "evolution1.ogg" / "evolution2.ogg"
    Luna,        // "luna1.ogg" / "luna2.ogg"
    Command,     // "command1.ogg" / "command2.ogg"
    Qbert,       // "qbert1.ogg" / "qbert2.ogg"
};

// Streams the game's music, one Ogg Vorbis track at a time from the current
// playlist's pair. Each track is looked up by name in the working directory,
// "src/", "assets/", "../src/", "../assets/" and
// "/usr/share/kwazzors-tumbly/", in that order; only a regular file (after
// any links) counts as found, so a folder or a named pipe of that name is
// passed over like a missing file. The first track of a pair is
// picked at random, then the two alternate; whenever the stream has stopped
// (its track ended, `stop`, the end of a fade) the next `update` starts the
// other one at volume 45.
//
// Problems are never fatal: each prints one line starting
// "Background music: " to standard error and the music carries on with what
// is left, or stays silent. The owner calls `setPlaylist` and then `update`
// once per frame, from the main thread; SFML decodes on its own thread.
class BackgroundMusic {
public:
    static constexpr float kVolume = 45.f; // of 100, at the start of every track
    // The installed game's tracks, the last folder a track is looked up in.
    static constexpr const char* kInstalledFolder = "/usr/share/kwazzors-tumbly/";

    // The six folders a track is looked up in, in order, each ending in "/"
    // (the first, the working directory, is "").
    static std::array<std::string, 6> lookupFolders();
    // Test seam: the sixth folder instead of kInstalledFolder (with its
    // final "/"), so that tracks installed on the machine never change what a
    // test sees. Main thread only.
    static void setInstalledFolder(const std::string& folder);

    BackgroundMusic();

    void setPlaylist(MusicPlaylist p); // the current playlist again changes nothing
    void update(float dt);             // dt in s
    void fadeOut(float seconds);       // linear to silence; at least 0.05 s
    void stop();                       // also cancels a fade
    bool playing() const;              // the stream's status is Playing
    void setVolume(float v);           // clamped to 0..100, applied at once
    void setEnabled(bool on);          // off also stops the stream

    sf::Music stream;
    std::array<std::string, 2> tracks;            // resolved paths of the pair; empty: not available
    MusicPlaylist playlist = MusicPlaylist::Main; // the playlist last selected
    bool haveTracks = false;                      // at least one of `tracks` is not empty
    bool enabled = true;                          // music allowed
    int lastTrack = -1;              // 0 or 1: track last opened; -1 since the playlist was selected
    float volume = kVolume;          // 0..100
    float fadeDuration = 0.f;        // s, length of the running fade; 0 when none runs
    float fadeRemaining = 0.f;       // s left of the running fade
    float fadeStartVolume = kVolume; // `volume` when the fade began

private:
    // Looks up both files of p into `tracks`; true when either was found.
    [[nodiscard]] bool resolveTracks(MusicPlaylist p);
    void playRandom();
};
