#pragma once

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>

#include <array>

// The game's eleven sound effects. Nothing is loaded from files: the
// constructor synthesises every effect once as 16-bit mono samples at
// 22050 Hz (sine tones with a sliding pitch, or white noise, under a 10 ms
// attack and an 80 ms release). The noise is drawn from rand(), one number
// per noise sample; Game builds the bank before it seeds the generator, so
// the noise is the same on every run.
//
// Playing an effect takes the next of 16 voices in a ring; a voice still
// playing is cut off. If a buffer cannot be built, or there is no audio
// device, `ready` stays false and every play does nothing.
// Main thread only.
class SoundFx {
public:
    // The value is the index of the effect's buffer and the build order.
    enum Id : int {
        Shoot,
        Missile,
        Explode,
        Powerup,
        Life,
        Hit,
        Beam,
        Alien,
        Wave,
        Hyperspace,
        Thud,
    };
    static constexpr int kEffectCount = 11;
    static constexpr int kVoiceCount = 16;
    static constexpr unsigned kSampleRate = 22050; // Hz, one channel

    SoundFx();
    SoundFx(const SoundFx&) = delete; // the voices point into `buffers`
    SoundFx& operator=(const SoundFx&) = delete;

    // playing
    void play(Id id);
    void playShoot();
    void playMissile();
    void playExplode();
    void playPowerup();
    void playLife();
    void playHit();
    void playBeam();
    void playAlien();
    void playWave();
    void playHyperspace();
    void playThud();

    // synthesis; an empty buffer for a zero length (or if it cannot be built)
    // a tone at freq Hz whose pitch moves by slide Hz over its length, or
    // white noise when noise is set
    static sf::SoundBuffer makeTone(float freq, float seconds, float level, bool noise, float slide);
    static sf::SoundBuffer makeNoiseBurst(float seconds, float level);
    // a tone whose pitch moves from `from` to `to` Hz
    static sf::SoundBuffer makeSweep(float from, float to, float seconds, float level);

    std::array<sf::SoundBuffer, kEffectCount> buffers; // one per Id
    std::array<sf::Sound, kVoiceCount> voices;         // the ring; a buffer is set on use
    int nextVoice = 0;                                 // voice the next play uses, 0..15
    bool enabled = true;                               // effects allowed
    bool ready = false; // all eleven buffers were built and an audio device is there
};
