// libFuzzer target over everything of the score client that reads bytes a
// server or a player controls: the flat JSON field readers, the score-table
// row scan, the reading of a submission's answer, the escaper, base64 and
// the pilot-name check. Any crash, sanitizer report or broken invariant is a
// finding.

#include "online/ScoreName.h"
#include "online/ScoreWire.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

const char* const kKeys[] = {"rank",    "id",    "name",   "score",    "gamemode", "created_at",
                             "message", "error", "reason", "rejected", "scores",   ""};

const char* const kNameMessages[] = {
    "Enter a name (letters and spaces).",     "Letters and spaces only \xE2\x80\x94 no numbers or symbols.",
    "Name must be 32 characters or fewer.",   "Name is too short.",
    "That name is not allowed. Try another.", "Name failed the content filter. Please change it.",
    "Do not use email-like names.",
};

void fuzzReaders(const std::string& text, size_t from) {
    for (const char* key : kKeys) {
        (void)ScoreWire::jsonIntField(text, key, 0);
        (void)ScoreWire::jsonIntField(text, key, from);
        require(ScoreWire::jsonStringField(text, key, 0).size() <= text.size());
        require(ScoreWire::jsonStringField(text, key, from).size() <= text.size());
    }
}

void fuzzRows(const std::string& text) {
    const std::vector<ScoreEntry> rows = ScoreWire::readScoreRows(text);
    require(rows.size() <= 100);
    for (const ScoreEntry& e : rows) {
        require(e.name.size() <= text.size() && e.gamemode.size() <= text.size());
        require(e.achievements.empty());
    }
}

void fuzzAnswer(const std::string& text) {
    for (const long status : {200L, 201L, 302L, 400L, 404L, 503L}) {
        Scoreboard::SubmitJob job;
        ScoreWire::readSubmitAnswer(status, text, job);
        require(int(job.accepted) + int(job.nameRejected) + int(job.notRanked) <= 1);
        require(!job.message.empty());
        require(job.accepted == (status == 201) && job.notRanked == (status == 200));
        require(!job.nameRejected || status == 400);
    }
}

void fuzzEncoders(const std::string& text) {
    const std::string escaped = ScoreWire::jsonEscape(text);
    bool afterBackslash = false;
    for (const char ch : escaped) {
        const unsigned char c = static_cast<unsigned char>(ch);
        require(c >= 0x20);                  // no raw control byte
        require(c != '"' || afterBackslash); // no bare quote
        afterBackslash = !afterBackslash && c == '\\';
    }
    const std::string b64 =
        ScoreWire::b64Encode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    require(b64.size() == (text.size() + 2) / 3 * 4);
}

bool isAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void fuzzName(const std::string& text) {
    const ScoreNameResult r = ScoreName::validate(text);
    if (r.ok) {
        require(r.message == "OK");
        require(!r.name.empty() && r.name.size() <= text.size());
        // letters and single inner spaces only: every ASCII byte of the
        // cleaned name is a letter or a space
        require(r.name.front() != ' ' && r.name.back() != ' ');
        require(r.name.find("  ") == std::string::npos);
        for (const char ch : r.name) {
            const unsigned char c = static_cast<unsigned char>(ch);
            require(c >= 0x80 || c == ' ' || isAsciiLetter(c));
        }
        // the cleaned name passes as it stands
        const ScoreNameResult again = ScoreName::validate(r.name);
        require(again.ok && again.name == r.name);
        return;
    }
    require(r.name.empty());
    bool known = false;
    for (const char* m : kNameMessages)
        known = known || r.message == m;
    require(known);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t from = size > 0 ? data[0] * (size + 8) / 255 : 0; // sometimes past the end
    fuzzReaders(text, from);
    fuzzRows(text);
    fuzzAnswer(text);
    fuzzEncoders(text);
    fuzzName(text);
    return 0;
}
