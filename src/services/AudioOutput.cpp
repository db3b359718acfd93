#include "services/AudioOutput.h"

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/Err.hpp>

#include <new>
#include <vector>

namespace {

bool checked_ = false;
bool available_ = false;

// Without a device every OpenAL call fails and SFML says so on its error
// stream; the status it then reports is read from memory OpenAL never
// wrote. So the probe counts as played only if the sound reports Playing
// and the library had nothing to complain about.
bool probe() {
    try {
        const LibraryErrorsHeld errors;
        const std::vector<sf::Int16> silence(2205, 0); // 0.1 s at 22050 Hz
        sf::SoundBuffer buffer;
        if (!buffer.loadFromSamples(silence.data(), silence.size(), 1, 22050))
            return false;
        sf::Sound sound(buffer);
        sound.setVolume(0.f);
        sound.play();
        const bool playing = sound.getStatus() == sf::Sound::Playing;
        sound.stop();
        return playing && errors.empty();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

LibraryErrorsHeld::LibraryErrorsHeld() : old_(sf::err().rdbuf(text_.rdbuf())) {}

LibraryErrorsHeld::~LibraryErrorsHeld() {
    sf::err().rdbuf(old_);
}

bool AudioOutput::available() {
    if (!checked_) {
        checked_ = true;
        available_ = probe();
    }
    return available_;
}
