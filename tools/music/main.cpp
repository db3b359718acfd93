// Renders one of the game's music tracks to a WAV file, for oggenc to encode.
//   kt_musicgen <track.ogg> <out.wav> [seconds]   render (optionally only the first seconds)
//   kt_musicgen --list                           print every track name with its length
#include "Tracks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const std::string& name : music::trackNames()) {
            double seconds = 0.0;
            if (music::trackSeconds(name, seconds))
                std::printf("%s %.1f\n", name.c_str(), seconds);
        }
        return 0;
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <track.ogg> <out.wav> [seconds] | --list\n", argv[0]);
        return 2;
    }
    const double limit = argc == 4 ? std::atof(argv[3]) : 0.0;
    const music::RenderedTrack track = music::renderTrack(argv[1], limit);
    if (!track.ok) {
        std::fprintf(stderr, "kt_musicgen: %s\n", track.error.c_str());
        return 1;
    }
    const double after = music::secondsAfterDecay(track.samples, track.channels, track.sampleRate);
    if (limit <= 0.0 && after > music::kMaxSecondsAfterDecay) {
        std::fprintf(stderr, "kt_musicgen: %s ends %.2f s after its last sound (at most %.2f s)\n", argv[1],
                     after, music::kMaxSecondsAfterDecay);
        return 1;
    }
    if (!music::writeWav(argv[2], track.samples, track.channels, track.sampleRate)) {
        std::fprintf(stderr, "kt_musicgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
