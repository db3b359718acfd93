/*
 * Turns one small settings file into a URL and a key, refusing it as a whole when either value is
 * malformed. The getters for the URL and the key each run the full chain: loadSettings picks a
 * path and reads a bounded amount, parseSettings walks the lines, and isServiceUrl and readKey
 * judge the values. Within one load the two values are both filled or both empty. No state is
 * shared between calls, so a file edited between two getters can give values from different
 * contents.
 */
#include "online/ScoreSecrets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kEtcFile = "/etc/kwazzors-tumbly/score-service.cfg";
constexpr const char* kHomeFile = "/.config/kwazzors-tumbly/score-service.cfg";
constexpr size_t kKeyBytes = 32;
// loadSettings asks for one byte more than this, so a file of 4096 bytes passes and one of 4097 is
// told apart and refused.
constexpr size_t kMaxFileBytes = 4096;

struct ServiceSettings {
    std::string url;
    std::vector<unsigned char> key;
};

// Decimal number of 1 to maxDigits digits at text[pos], at most maxValue.
[[nodiscard]] bool readNumber(const std::string& text, size_t& pos, size_t maxDigits, long maxValue,
                              long& value) {
    // The digit cap keeps value far from overflow and leaves surplus digits unread: "1234" with
    // maxDigits 3 stops on the 4, where isServiceUrl then misses its dot. pos moves forward even
    // when the result is false.
    const size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos > start && value <= maxValue;
}

// "http://A.B.C.D:PORT": a numeric IPv4 host (each part 0..255 in decimal
// without a leading zero), a port 1..65535, nothing after.
bool isServiceUrl(const std::string& url) {
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0)
        return false;
    size_t pos = scheme.size();
    long value = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= url.size() || url[pos] != '.')
                return false;
            ++pos;
        }
        // A part with a leading zero ("010") would be read as octal by the
        // transfer library, so it names another host than it seems to.
        const size_t digits = pos;
        if (!readNumber(url, pos, 3, 255, value) || (pos - digits > 1 && url[digits] == '0'))
            return false;
    }
    if (pos >= url.size() || url[pos] != ':')
        return false;
    ++pos;
    if (!readNumber(url, pos, 5, 65535, value) || value == 0)
        return false;
    // Leftover text, such as a trailing slash, a path or a sixth port digit, refuses the URL.
    return pos == url.size();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length check comes first, so the pair indexes below stay inside hex. Two digits make one
// byte: "a7" gives 10 * 16 + 7 = 167.
[[nodiscard]] bool readKey(const std::string& hex, std::vector<unsigned char>& key) {
    if (hex.size() != kKeyBytes * 2)
        return false;
    key.assign(kKeyBytes, 0);
    for (size_t i = 0; i < kKeyBytes; ++i) {
        const int hi = hexDigit(hex[2 * i]);
        const int lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            key.clear();
            return false;
        }
        key[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

// The carriage return counts as a blank because getline removes only the line feed, so files with
// CRLF line ends parse too.
std::string trimmed(const std::string& line) {
    const char* blanks = " \t\r";
    const size_t first = line.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

// Parses the settings file: exactly one url line and one key line, both well
// formed; anything else leaves both settings empty.
ServiceSettings parseSettings(std::istream& in) {
    ServiceSettings s;
    bool haveUrl = false;
    bool haveKey = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = trimmed(line);
        if (t.empty() || t[0] == '#')
            continue;
        // A second url line fails the haveUrl test, matches no other branch and ends in the final
        // else, which refuses the file. A second key line goes the same way.
        if (t.compare(0, 4, "url=") == 0 && !haveUrl) {
            s.url = t.substr(4);
            haveUrl = isServiceUrl(s.url);
            if (!haveUrl)
                return {};
        } else if (t.compare(0, 4, "key=") == 0 && !haveKey) {
            haveKey = readKey(t.substr(4), s.key);
            if (!haveKey)
                return {};
        } else {
            return {};
        }
    }
    if (!haveUrl || !haveKey)
        return {};
    return s;
}

// Reads the first settings file that exists; never throws.
ServiceSettings loadSettings() {
    try {
        std::string path = kEtcFile;
        const char* home = std::getenv("HOME");
        std::error_code ec;
        // The error_code overload reports file system errors without throwing. A home file that
        // exists wins even if it turns out malformed: there is no second try with the /etc file.
        if (home && *home && std::filesystem::exists(std::string(home) + kHomeFile, ec))
            path = std::string(home) + kHomeFile;
        std::ifstream in(path, std::ios::binary);
        if (!in.is_open())
            return {};
        std::string text(kMaxFileBytes + 1, '\0');
        in.read(&text[0], static_cast<std::streamsize>(text.size()));
        // A file shorter than the buffer sets eofbit and failbit, which is the normal case here,
        // so only badbit counts as a read error and gcount gives the true length.
        if (in.bad() || static_cast<size_t>(in.gcount()) > kMaxFileBytes)
            return {};
        text.resize(static_cast<size_t>(in.gcount()));
        std::istringstream lines(text);
        return parseSettings(lines);
    } catch (...) {
        return {};
    }
}

} // namespace

std::string ScoreSecrets::apiBaseUrl() {
    return loadSettings().url;
}

std::string ScoreSecrets::gameSlug() {
    return "kwazzors-tumbly";
}

std::vector<unsigned char> ScoreSecrets::gameKey() {
    return loadSettings().key;
}
