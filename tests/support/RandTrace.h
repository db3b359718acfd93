#pragma once

#include <cstdlib>
#include <vector>

// Helpers that pin how many rand() values a rule uses and which ones.

// The first n values rand() gives after srand(seed).
inline std::vector<int> randSequence(unsigned seed, int n) {
    std::srand(seed);
    std::vector<int> seq;
    seq.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int r = std::rand();
        seq.push_back(r);
    }
    return seq;
}

// Seeds with seed, runs fn and returns how many rand() values it used
// (searched up to limit), or -1 when the rest of the sequence is not found.
template <class Fn> int drawsUsed(unsigned seed, Fn fn, int limit = 8000) {
    const std::vector<int> seq = randSequence(seed, limit + 4);
    std::srand(seed);
    fn();
    int next[4];
    for (int& v : next)
        v = std::rand();
    for (int i = 0; i <= limit; ++i) {
        if (seq[i] == next[0] && seq[i + 1] == next[1] && seq[i + 2] == next[2] && seq[i + 3] == next[3])
            return i;
    }
    return -1;
}

// A uniform fraction as the game makes it from one rand() value.
inline float unitOf(int r) {
    return static_cast<float>(r % 1000) / 1000.f;
}

// The first seed from 1 on whose first n rand() values satisfy `pick`
// (a predicate on the sequence), for tests that need a roll to come out a
// certain way.
template <class Pick> unsigned seedWhere(Pick pick, int n = 12) {
    for (unsigned seed = 1;; ++seed)
        if (pick(randSequence(seed, n)))
            return seed;
}
