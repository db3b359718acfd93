#pragma once

#include <sstream>
#include <streambuf>

// Whether sounds can play at all. Without an audio device SFML still accepts
// buffers and streams, but every play fails inside the library with a page
// of errors; the sound bank and the music player ask here first and stay
// silent instead. A class of static functions: the first call plays a short
// silent probe, with the library's complaints about it kept off standard
// error, and the answer is kept for the rest of the run. Call it while
// another audio object exists, so the probe does not close and reopen the
// device.
class AudioOutput {
public:
    AudioOutput() = delete;

    static bool available();
};

// While it lives, the audio library's error stream (sf::err) goes into a
// string instead of standard error: the device probe and the opening of a
// music track report in the game's own words, or not at all.
class LibraryErrorsHeld {
public:
    LibraryErrorsHeld();
    ~LibraryErrorsHeld();
    LibraryErrorsHeld(const LibraryErrorsHeld&) = delete;
    LibraryErrorsHeld& operator=(const LibraryErrorsHeld&) = delete;

    bool empty() const { return text_.str().empty(); }

private:
    std::ostringstream text_;
    std::streambuf* old_ = nullptr;
};
