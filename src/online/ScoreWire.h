#pragma once

// The score client's wire helpers: one blocking HTTP request, the flat JSON
// field readers, the JSON escaper, base64, and the readers of the service's
// answers. Internal to src/online (Scoreboard.cpp uses them; the tests and
// the fuzz target reach them here). Nothing here keeps state or throws on bad
// input.

#include "online/Scoreboard.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ScoreWire {

// Largest response body taken in; a longer one fails the request with
// "response too large".
constexpr std::size_t kMaxResponseBytes = 1024 * 1024;

// The outcome of one request.
struct HttpResult {
    bool ok = false;   // a response arrived, whatever its status
    long status = 0;   // HTTP status; 0 when ok is false
    std::string body;  // the body as received; empty when ok is false
    std::string error; // why no response arrived; empty when ok is true
};

// GET when body is null, else POST of body as JSON.
[[nodiscard]] HttpResult httpRequest(const std::string& url, const std::string* body);
// libcurl write callback; target is the std::string that collects the body.
size_t writeToString(char* data, size_t size, size_t count, void* target);

// Value of the first "key" at or after from: 0 / empty when missing or unreadable.
int jsonIntField(const std::string& json, const std::string& key, size_t from);
std::string jsonStringField(const std::string& json, const std::string& key, size_t from);
std::string jsonEscape(const std::string& text);

// Longest service text kept (a "message" or "error" the pages show), in bytes.
constexpr std::size_t kMaxServiceText = 120;
// The string field key of a service answer, cut to its first kMaxServiceText
// bytes; the cut falls before a UTF-8 character that would not fit whole.
std::string serviceText(const std::string& body, const std::string& key);
std::string b64Encode(const unsigned char* data, size_t length);

// The rows of a 200 answer to a score-table download (at most 100).
std::vector<ScoreEntry> readScoreRows(const std::string& body);
// Fills the flags, rank, id and message of job from a submission's answer.
void readSubmitAnswer(long status, const std::string& body, Scoreboard::SubmitJob& job);

} // namespace ScoreWire
