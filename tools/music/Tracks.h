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

// Length in seconds of the composed track with room for its last sound to
// ring out, without rendering it; false for an unknown name. The rendered
// track ends once that sound has died away, a few seconds sooner where the
// last notes are short and dry.
[[nodiscard]] bool trackSeconds(const std::string& name, double& seconds);

// Composes and renders the named track. A positive maxSeconds cuts the render
// short (the composition is the same, only its first seconds are rendered).
// A whole track ends within kMaxSecondsAfterDecay of its decay.
RenderedTrack renderTrack(const std::string& name, double maxSeconds = 0.0);

// The end of every track: no more than this long after its last sound at
// -60 dBFS, so that no playlist waits through dead air for its next track.
constexpr double kMaxSecondsAfterDecay = 0.5; // s
// What a whole track keeps after that last sound, fading to silence.
constexpr double kSecondsKeptAfterDecay = 0.25; // s

// Seconds from the end of the last frame in which either channel reaches
// -60 dBFS to the end of the samples; their whole length when none does.
double secondsAfterDecay(const std::vector<std::int16_t>& samples, int channels, int sampleRate);

// Cuts the samples kSecondsKeptAfterDecay after their last frame at -60
// dBFS, fading what is kept after it to silence. Nothing at or above that
// level is cut; samples that end sooner are left as they are.
void endAfterDecay(std::vector<std::int16_t>& samples, int channels, int sampleRate);

// Writes 16-bit PCM WAV; false when the file cannot be written.
[[nodiscard]] bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int channels,
                            int sampleRate);

} // namespace music
