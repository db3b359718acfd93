#pragma once

// Length of a seeded soak: the full number of frames in a normal build, a
// tenth of it in the sanitizer build, where each frame costs many times more.
#ifdef KT_SANITIZED_BUILD
constexpr int kSoakDivisor = 10;
#else
constexpr int kSoakDivisor = 1;
#endif

constexpr int soakFrames(int frames) {
    return frames / kSoakDivisor;
}
