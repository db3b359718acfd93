#include "services/BackgroundMusic.h"

#include "services/AudioOutput.h"
#include "services/DataFile.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace {

constexpr float kMinFade = 0.05f; // s

struct TrackPair {
    const char* first;
    const char* second;
};

// In MusicPlaylist order.
const TrackPair kPairs[] = {
    {"tobblinquorp1.ogg", "tobblinquorp2.ogg"},
    {"backgroundsong.ogg", "backgroundsong2.ogg"},
    {"platform1.ogg", "platform2.ogg"},
    {"sideshooter1.ogg", "sideshooter2.ogg"},
    {"kart1.ogg", "kart2.ogg"},
    {"evolution1.ogg", "evolution2.ogg"},
    {"luna1.ogg", "luna2.ogg"},
    {"command1.ogg", "command2.ogg"},
    {"qbert1.ogg", "qbert2.ogg"},
};
constexpr int kPairCount = static_cast<int>(sizeof(kPairs) / sizeof(kPairs[0]));

// The relative lookup folders, before the installed game's folder.
const char* const kRelativeFolders[] = {"", "src/", "assets/", "../src/", "../assets/"};

std::string installedFolder_ = BackgroundMusic::kInstalledFolder;

const TrackPair& pairOf(MusicPlaylist p) {
    const int i = static_cast<int>(p);
    if (i < 0 || i >= kPairCount)
        return kPairs[static_cast<int>(MusicPlaylist::Main)];
    return kPairs[i];
}

// Only a regular file is ever handed to the audio library: on a folder it
// would spin for ever, and opening a named pipe would wait for a writer.
bool isTrackFile(const std::string& path) {
    return DataFile::opensAsRegularFile(path);
}

// The first candidate path that is a track file, or "" when none is.
// Whether it holds music is found out when it is played.
std::string findTrack(const std::string& name) {
    for (const std::string& folder : BackgroundMusic::lookupFolders()) {
        const std::string path = folder + name;
        if (isTrackFile(path))
            return path;
    }
    return std::string();
}

} // namespace

std::array<std::string, 6> BackgroundMusic::lookupFolders() {
    std::array<std::string, 6> folders;
    for (std::size_t i = 0; i < 5; ++i)
        folders[i] = kRelativeFolders[i];
    folders[5] = installedFolder_;
    return folders;
}

void BackgroundMusic::setInstalledFolder(const std::string& folder) {
    installedFolder_ = folder;
}

BackgroundMusic::BackgroundMusic() {
    haveTracks = resolveTracks(MusicPlaylist::Main);
    if (!haveTracks) {
        const TrackPair& pair = pairOf(MusicPlaylist::Main);
        std::cerr << "Background music: could not find main tracks (" << pair.first << " / " << pair.second
                  << ")\n";
    }
}

bool BackgroundMusic::resolveTracks(MusicPlaylist p) {
    const TrackPair& pair = pairOf(p);
    tracks[0] = findTrack(pair.first);
    tracks[1] = findTrack(pair.second);
    return !tracks[0].empty() || !tracks[1].empty();
}

void BackgroundMusic::setPlaylist(MusicPlaylist p) {
    if (p == playlist)
        return;
    playlist = p;
    stream.stop();
    lastTrack = -1;
    volume = kVolume; // applied when the next track starts
    fadeDuration = 0.f;
    fadeRemaining = 0.f;
    haveTracks = resolveTracks(p);
    if (!haveTracks) {
        const TrackPair& pair = pairOf(p);
        std::cerr << "Background music: could not find tracks for playlist (" << pair.first << " / "
                  << pair.second << ")\n";
        haveTracks = resolveTracks(MusicPlaylist::Main);
    }
}

void BackgroundMusic::playRandom() {
    if (!haveTracks || !enabled || fadeDuration > 0.f)
        return;
    const bool have0 = !tracks[0].empty();
    const bool have1 = !tracks[1].empty();
    if (!have0 && !have1)
        return;
    int index = 0;
    if (!have0) {
        index = 1;
    } else if (!have1) {
        index = 0;
    } else if (lastTrack == -1) {
        const int r = std::rand();
        index = r % 2;
    } else {
        index = lastTrack == 0 ? 1 : 0;
    }
    std::string& path = tracks[static_cast<std::size_t>(index)];
    // The library's own complaint about the file is held back: the line below
    // says it. A file that has turned into something else since the lookup
    // is not opened at all.
    bool opened = false;
    if (isTrackFile(path)) {
        const LibraryErrorsHeld held;
        opened = stream.openFromFile(path);
    }
    if (!opened) {
        std::cerr << "Background music: failed to open \"" << path << "\"\n";
        path.clear(); // dropped for this playlist
        haveTracks = !tracks[0].empty() || !tracks[1].empty();
        return;
    }
    lastTrack = index;
    stream.setLoop(false);
    volume = kVolume;
    stream.setVolume(volume);
    stream.play();
}

void BackgroundMusic::update(float dt) {
    if (!haveTracks || !enabled)
        return;
    // Without an audio device every call on the stream fails inside the
    // library with a page of errors, and a started track stops at once, so
    // it would be reopened every frame: the player keeps its books but leaves
    // the stream alone.
    const bool device = AudioOutput::available();
    if (fadeDuration > 0.f) {
        fadeRemaining -= dt;
        volume = std::clamp(std::max(fadeRemaining / fadeDuration, 0.f) * fadeStartVolume, 0.f, 100.f);
        if (device)
            stream.setVolume(volume);
        if (fadeRemaining <= 0.f) {
            if (device)
                stream.stop();
            fadeRemaining = 0.f;
            fadeDuration = 0.f;
            volume = kVolume; // the next track applies it
        }
        return;
    }
    if (device && stream.getStatus() == sf::SoundSource::Stopped)
        playRandom();
}

void BackgroundMusic::fadeOut(float seconds) {
    fadeDuration = seconds > kMinFade ? seconds : kMinFade;
    fadeRemaining = fadeDuration;
    fadeStartVolume = volume;
}

void BackgroundMusic::stop() {
    stream.stop();
    fadeDuration = 0.f;
    fadeRemaining = 0.f;
}

bool BackgroundMusic::playing() const {
    return AudioOutput::available() && stream.getStatus() == sf::SoundSource::Playing;
}

void BackgroundMusic::setVolume(float v) {
    volume = std::clamp(v, 0.f, 100.f);
    stream.setVolume(volume);
}

void BackgroundMusic::setEnabled(bool on) {
    enabled = on;
    if (!on)
        stream.stop();
}
