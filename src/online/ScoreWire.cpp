/*
 * Performs one HTTP exchange through libcurl and converts between raw values and the text the
 * service speaks. httpRequest gathers an answer through writeToString; readScoreRows and
 * readSubmitAnswer then pick fields out of such a body. The field readers build no JSON tree: they
 * search for a quoted key from an offset and take the first match, whatever its nesting depth.
 * jsonEscape and b64Encode work the other way, from raw bytes to text that fits inside a JSON
 * string.
 */
#include "online/ScoreWire.h"

#include <curl/curl.h>

#include <climits>
#include <cstdio>

namespace ScoreWire {

namespace {

constexpr size_t kMaxRows = 100;

// Position of the first colon after the first quoted key at or after from,
// or npos.
size_t findValueColon(const std::string& json, const std::string& key, size_t from) {
    // The quotes are part of the search, so "id" does not match inside "player_id".
    const std::string needle = "\"" + key + "\"";
    const size_t at = json.find(needle, from);
    if (at == std::string::npos)
        return std::string::npos;
    return json.find(':', at + needle.size());
}

// The same six characters as std::isspace in the C locale, but independent of the current locale
// and valid for negative char values.
bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

size_t writeToString(char* data, size_t size, size_t count, void* target) {
    auto* out = static_cast<std::string*>(target);
    const size_t n = size * count;
    // A short count makes libcurl end the transfer with CURLE_WRITE_ERROR,
    // which httpRequest reports as "response too large".
    if (n > kMaxResponseBytes - out->size())
        return 0;
    // Growth stops at the limit, so out->size() never exceeds it and the subtraction above cannot
    // wrap. With 1048000 bytes collected, 576 more fit and 577 do not. The data has no terminating
    // zero, hence the explicit length.
    out->append(data, n);
    return n;
}

HttpResult httpRequest(const std::string& url, const std::string* body) {
    HttpResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "curl init failed";
        return result;
    }
    std::string collected;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeToString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collected);
    // Both limits are in seconds; the 20 cover the whole transfer, connecting included.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 8L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    // A redirect is not followed: the 3xx status itself comes back as the result.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "KwazzorsTumbly/1.0");

    curl_slist* headers = nullptr;
    if (body) {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // Setting the post fields also turns the request into a POST. libcurl keeps the pointer
        // without copying the bytes, so body must stay alive and unchanged until the transfer
        // ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        // With an explicit size the body may hold zero bytes; otherwise libcurl would measure it
        // with strlen.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_WRITE_ERROR) {
        result.error = "response too large";
    } else if (code != CURLE_OK) {
        // Bytes that arrived before the failure stay in collected and are dropped with it, so a
        // caller does not see a partial body.
        result.error = curl_easy_strerror(code);
    } else {
        long status = 0;
        // libcurl writes through a pointer to long here, so status must have exactly that type. A
        // 4xx or 5xx also takes this branch, because an HTTP error status is not a transfer error.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        result.status = status;
        result.body = std::move(collected);
        result.ok = true;
    }

    // The handle refers to the header list during the transfer, so the list is freed only after
    // curl_easy_perform has returned.
    if (headers)
        curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

int jsonIntField(const std::string& json, const std::string& key, size_t from) {
    const size_t colon = findValueColon(json, key, from);
    if (colon == std::string::npos)
        return 0;
    // Read like std::stoi: white space, an optional sign, decimal digits up to
    // the first other byte; nothing readable or out of the int range is 0.
    size_t i = colon + 1;
    while (i < json.size() && isCSpace(json[i]))
        ++i;
    bool negative = false;
    if (i < json.size() && (json[i] == '+' || json[i] == '-')) {
        negative = json[i] == '-';
        ++i;
    }
    long long value = 0;
    bool anyDigit = false;
    while (i < json.size() && json[i] >= '0' && json[i] <= '9') {
        anyDigit = true;
        value = value * 10 + (json[i] - '0');
        // Checking after each digit keeps value from overflowing on a long run of digits. The
        // bound is one above INT_MAX so that -2147483648 gets through; the same digits without a
        // minus are refused by the range check below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return 0;
        ++i;
    }
    // A quoted number, true or null has no digit at this place and reads as 0, while 12.5 reads as
    // 12.
    if (!anyDigit)
        return 0;
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

std::string jsonStringField(const std::string& json, const std::string& key, size_t from) {
    const size_t colon = findValueColon(json, key, from);
    if (colon == std::string::npos)
        return {};
    size_t i = colon + 1;
    while (i < json.size() && (json[i] == '\t' || json[i] == '\n' || json[i] == ' '))
        ++i;
    // A value that is not a string, such as a number or null, gives an empty result.
    if (i >= json.size() || json[i] != '"')
        return {};
    ++i;
    std::string out;
    // A string cut off before its closing quote yields what was read up to the end.
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"')
            break;
        if (c == '\\') {
            // Both characters are consumed together, so an escaped quote does not end the string
            // and an escaped backslash does not escape what follows it.
            if (i + 1 < json.size()) {
                out.push_back(json[i + 1]);
                i += 2;
            } else {
                out.push_back('\\');
                ++i;
            }
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

std::string serviceText(const std::string& body, const std::string& key) {
    std::string text = jsonStringField(body, key, 0);
    if (text.size() <= kMaxServiceText)
        return text;
    // The limit falling inside a character: back up to that character's lead
    // byte (a character has at most three bytes after its lead). A longer run
    // of continuation bytes is no character to keep whole.
    const auto continues = [&](std::size_t i) {
        return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    std::size_t cut = kMaxServiceText;
    // The text is longer than the limit here, so index 120 is valid. If a three-byte character
    // starts at byte 118, bytes 119 and 120 are continuations, cut moves back to 118 and the text
    // keeps bytes 0 to 117.
    while (cut > kMaxServiceText - 3 && continues(cut))
        --cut;
    if (continues(cut))
        cut = kMaxServiceText;
    text.resize(cut);
    return text;
}

std::string jsonEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below. As unsigned values they reach the output unchanged, which
        // keeps UTF-8 text whole.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case 0x09:
            out += "\\t";
            break;
        case 0x0A:
            out += "\\n";
            break;
        case 0x0D:
            out += "\\r";
            break;
        case 0x22:
            out += "\\\"";
            break;
        case 0x5C:
            out += "\\\\";
            break;
        default:
            if (c < 0x20) {
                // The escape takes six characters and a terminating zero, so eight bytes are
                // enough.
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            } else {
                out.push_back(ch);
            }
        }
    }
    return out;
}

std::string b64Encode(const unsigned char* data, size_t length) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes form 24 bits, read off as four groups of six: "Man" is 77, 97, 110, which
        // gives the indexes 19, 22, 5, 46 and the text "TWFu".
        const unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const size_t rest = length - i;
    // One byte left over fills two characters, the second padded with zero bits, and "=="
    // completes the group of four: "M" becomes "TQ==". Two bytes left over fill three characters
    // and take a single "=".
    if (rest == 1) {
        const unsigned v = unsigned(data[i]) << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        const unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::vector<ScoreEntry> readScoreRows(const std::string& body) {
    std::vector<ScoreEntry> rows;
    const size_t key = body.find("\"scores\"");
    if (key == std::string::npos)
        return rows;
    const size_t bracket = body.find('[', key);
    if (bracket == std::string::npos)
        return rows;
    size_t pos = bracket + 1;
    while (rows.size() < kMaxRows) {
        const size_t open = body.find('{', pos);
        if (open == std::string::npos)
            break;
        // A row is taken to be a flat object that ends at the first closing brace. A last row
        // without one is left out, and the rows before it are kept.
        const size_t close = body.find('}', open + 1);
        if (close == std::string::npos)
            break;
        // Searching in a copy of the single row confines the field readers to it: a missing "rank"
        // gives 0 and not the rank of the next row.
        const std::string row = body.substr(open, close - open + 1);
        ScoreEntry e;
        e.rank = jsonIntField(row, "rank", 0);
        e.id = jsonIntField(row, "id", 0);
        e.name = jsonStringField(row, "name", 0);
        e.score = jsonIntField(row, "score", 0);
        e.gamemode = jsonStringField(row, "gamemode", 0);
        e.createdAt = jsonStringField(row, "created_at", 0);
        rows.push_back(std::move(e));
        pos = close + 1;
    }
    return rows;
}

namespace {

// A 400 answer refuses the pilot name when its "reason" is exactly
// "profanity", or when after the colon of "rejected" the text true comes
// before any false.
bool refusesName(const std::string& body) {
    if (jsonStringField(body, "reason", 0) == "profanity")
        return true;
    const size_t colon = findValueColon(body, "rejected", 0);
    if (colon == std::string::npos)
        return false;
    const size_t t = body.find("true", colon + 1);
    if (t == std::string::npos)
        return false;
    const size_t f = body.find("false", colon + 1);
    // In {"rejected":false,"retry":true} the true belongs to a later field; the false stands
    // before it, so the name is not refused.
    return f == std::string::npos || t < f;
}

} // namespace

// Flags are set here but never cleared, so job must arrive with them false. A status without its
// own branch sets no flag and leaves just a message.
void readSubmitAnswer(long status, const std::string& body, Scoreboard::SubmitJob& job) {
    if (status == 201) {
        job.accepted = true;
        job.rank = jsonIntField(body, "rank", 0);
        job.id = jsonIntField(body, "id", 0);
        job.message = "Score accepted.";
    } else if (status == 200) {
        job.notRanked = true;
        job.message = serviceText(body, "message");
        if (job.message.empty())
            job.message = "Score did not crack the top 100 for this gamemode.";
    } else if (status == 400) {
        job.message = serviceText(body, "message");
        // The flag depends on the reason fields and not on the message, so a refused name is
        // marked even when the service sends its own text.
        if (refusesName(body)) {
            job.nameRejected = true;
            if (job.message.empty())
                job.message = "Name failed the profanity filter. Please change it.";
        } else {
            if (job.message.empty())
                job.message = serviceText(body, "error");
            if (job.message.empty())
                job.message = "Invalid submission.";
        }
    } else {
        job.message = "Server error (" + std::to_string(status) + ")";
    }
}

} // namespace ScoreWire
