#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's eighteen music tracks: nine playlists of two, each composed from
// its playlist's style (tempo, key, harmony, instruments, grooves) and a fixed
// seed, so every build renders the same audio.
namespace music {

struct RenderedTrack {
    bool ok = false;
    std::string error; // why the track could not be rendered
    int channels = 2;
    int sampleRate = 44100;            // Hz
    std::vector<std::int16_t> samples; // interleaved left, right
};

// The file names the music player looks for, two per playlist, in playlist order.
const std::vector<std::string>& trackNames();

// Length in seconds of the full track, without rendering it; false for an unknown name.
[[nodiscard]] bool trackSeconds(const std::string& name, double& seconds);

// Composes and renders the named track. A positive maxSeconds cuts the render
// short (the composition is the same, only its first seconds are rendered).
RenderedTrack renderTrack(const std::string& name, double maxSeconds = 0.0);

// Writes 16-bit PCM WAV; false when the file cannot be written.
[[nodiscard]] bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int channels,
                            int sampleRate);

} // namespace music
