#pragma once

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
