#pragma once

#include <string>
#include <vector>

// Short Ogg Vorbis tracks rendered with sox once per test run, and a file that
// only pretends to be one.
struct TestTracks {
    std::string shortTrack;  // 0.3 s, 440 Hz
    std::string longTrack;   // 0.6 s, 660 Hz
    std::string steadyTrack; // 3 s, 330 Hz
    std::string broken;      // text named like a track

    // Renders the tracks into a temporary folder the first time; empty
    // strings when sox is missing or fails. The folder goes at exit.
    static const TestTracks& get();

    TestTracks();
    ~TestTracks();
    TestTracks(const TestTracks&) = delete;
    TestTracks& operator=(const TestTracks&) = delete;

private:
    std::string dir_;
};

// Runs a test inside a fresh folder tree and restores the working directory
// and the music player's installed folder afterwards. The working directory
// is <root>/work, and the installed folder is pointed at
// <root>/installed/kwazzors-tumbly/, so all six lookup folders lie inside the
// tree and tracks installed on the machine change nothing a test sees:
//   "" and "src/", "assets/" under <root>/work; "../src/", "../assets/" under
//   <root>; installed() the absolute sixth.
class MusicFolder {
public:
    MusicFolder();
    ~MusicFolder();
    MusicFolder(const MusicFolder&) = delete;
    MusicFolder& operator=(const MusicFolder&) = delete;

    // Copies `source` to `folder` + `name` (folder one of the lookup folders:
    // relative to the working directory, or installed()).
    void put(const std::string& folder, const std::string& name, const std::string& source) const;
    void putBytes(const std::string& folder, const std::string& name, const std::string& bytes) const;
    void remove(const std::string& folder, const std::string& name) const;
    void clear() const; // empties every lookup folder

    const std::string& root() const { return root_; }
    const std::string& installed() const { return installed_; } // ends in "/"

private:
    std::string root_;
    std::string installed_;
    std::string oldInstalled_;
    std::string oldCwd_;
};

// The lines of captured standard error that start "Background music: ".
std::vector<std::string> musicLines(const std::string& captured);
