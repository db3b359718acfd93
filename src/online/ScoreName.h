#pragma once

#include <string>

// The verdict on a typed pilot name.
struct ScoreNameResult {
    bool ok = false;     // every rule passed
    std::string message; // "OK" when ok, else the refusal text shown to the player
    std::string name;    // the cleaned name when ok, else empty
};

// Local check of a pilot name before a score is submitted: trims blanks,
// collapses inner runs of spaces, allows letters (ASCII, Latin-1, Latin
// Extended-A and -B) and single spaces, at most 32 characters, and refuses
// reserved, offensive and address-like names. Never throws; safe on any
// thread.
class ScoreName {
public:
    ScoreName() = delete;

    [[nodiscard]] static ScoreNameResult validate(const std::string& typed);
};
