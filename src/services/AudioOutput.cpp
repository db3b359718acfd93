#include "services/AudioOutput.h"

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>

#include <vector>

namespace {

bool checked_ = false;
bool available_ = false;

bool probe() {
    const std::vector<sf::Int16> silence(2205, 0); // 0.1 s at 22050 Hz
    sf::SoundBuffer buffer;
    if (!buffer.loadFromSamples(silence.data(), silence.size(), 1, 22050))
        return false;
    sf::Sound sound(buffer);
    sound.setVolume(0.f);
    sound.play();
    const bool playing = sound.getStatus() == sf::Sound::Playing;
    sound.stop();
    return playing;
}

} // namespace

bool AudioOutput::available() {
    if (!checked_) {
        checked_ = true;
        available_ = probe();
    }
    return available_;
}
