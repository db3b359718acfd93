#pragma once

#include <string>
#include <vector>

// The settings that name the score service. The base URL and the 32-byte
// submission key belong to the deployment, not to the source: every call
// reads them afresh from the first of these files that exists:
//   $HOME/.config/kwazzors-tumbly/score-service.cfg
//   /etc/kwazzors-tumbly/score-service.cfg
// The file holds two lines, "url=http://A.B.C.D:PORT" and "key=" followed by
// 64 hexadecimal digits (blank lines and lines starting with '#' are passed
// over). A missing or malformed file gives an empty URL and an empty key.
// Nothing here prints, logs or keeps the key; no call throws.
class ScoreSecrets {
public:
    ScoreSecrets() = delete;

    // "http://A.B.C.D:PORT" without a trailing slash, or empty.
    static std::string apiBaseUrl();
    // The game id in every request path: "kwazzors-tumbly".
    static std::string gameSlug();
    // The AES-256 key: 32 bytes, or empty.
    static std::vector<unsigned char> gameKey();
};
