#include "online/ScoreName.h"

#include <array>
#include <string_view>
#include <unordered_set>

namespace {

constexpr int kMaxChars = 32;
constexpr int kMinKeyLetters = 2;

constexpr const char* kMsgEmpty = "Enter a name (letters and spaces).";
constexpr const char* kMsgSymbols = "Letters and spaces only \xE2\x80\x94 no numbers or symbols.";
constexpr const char* kMsgLength = "Name must be 32 characters or fewer.";
constexpr const char* kMsgShort = "Name is too short.";
constexpr const char* kMsgReserved = "That name is not allowed. Try another.";
constexpr const char* kMsgFilter = "Name failed the content filter. Please change it.";
constexpr const char* kMsgEmail = "Do not use email-like names.";

// Words refused anywhere inside a key: profane words (each also a reserved
// word), then "http" and "mailto". The key drops the spaces, so a word
// inside a key can be made of the end of one typed word and the start of
// the next: these are words that no name holds, whole or across the join of
// two names ("twat" would refuse Matt Watson, "retard" Pierre Tardieu, "slut"
// Eugen Slutsky, "whore" Andrew Hore, "shit" Thomas Hitzlsperger, "cunt" any
// Marc whose family name starts with "Unt"). Such words are refused as a
// whole name only.
constexpr size_t kProfaneSubstrings = 18;
constexpr std::array<const char*, 20> blockedSubstrings = {
    "fuck",    "bitch",   "nigger",  "nigga",   "faggot",  "pussy",   "porno",
    "jizz",    "spastic", "bollock", "blowjob", "cumshot", "cumslut", "wetback",
    "raghead", "dipshit", "asswipe", "shitbag", "http",    "mailto",
};

constexpr std::array<const char*, 4> kEmailWords = {"gmail", "hotmail", "outlook", "yahoo"};

// clang-format off
constexpr std::array<const char*, 80> kReservedWords = {
    // system and staff words
    "admin", "administrator", "root", "system", "server", "null", "undefined", "anonymous", "player", "test",
    "testing", "guest", "user", "username", "password", "passwd", "login", "official", "moderator", "mod",
    "staff", "support", "helpdesk",
    // the maker's and the product's names
    "tobblin", "quorp", "tobbian", "kwazzors",
    // profane words: the first eighteen are also refused inside a name, the
    // rest only as the whole name
    "fuck", "bitch", "nigger", "nigga", "faggot", "pussy", "porno", "jizz", "spastic", "bollock", "blowjob",
    "cumshot", "cumslut", "wetback", "raghead", "dipshit", "asswipe", "shitbag",
    "cunt", "twat", "whore", "slut", "wanker", "bastard", "retard", "dildo", "shit", "piss", "arse", "ass",
    "asshole", "cock",
    // filler words
    "the", "and", "for", "you", "your", "this", "that", "with", "from",
    // web words
    "http", "https", "www", "com", "net", "org", "email", "gmail", "hotmail", "yahoo", "outlook", "proton",
};
// clang-format on

constexpr bool sameWord(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr size_t wordLength(const char* word) {
    size_t n = 0;
    while (word[n])
        ++n;
    return n;
}

constexpr size_t kFirstProfane = 27; // after the staff and the product words
constexpr size_t kProfaneWords = 32;

// Every table entry filled in, the reserved words distinct, the profane
// words 3 to 9 letters long, and every profane substring 4 to 7 letters and
// one of the first profane words, in the same order.
constexpr bool tablesHold() {
    for (size_t i = 0; i < kReservedWords.size(); ++i) {
        if (!kReservedWords[i])
            return false;
        for (size_t j = 0; j < i; ++j)
            if (sameWord(kReservedWords[i], kReservedWords[j]))
                return false;
    }
    for (size_t i = kFirstProfane; i < kFirstProfane + kProfaneWords; ++i) {
        const size_t n = wordLength(kReservedWords[i]);
        for (size_t k = 0; k < n; ++k)
            if (kReservedWords[i][k] < 'a' || kReservedWords[i][k] > 'z')
                return false;
        if (n < 3 || n > 9)
            return false;
    }
    for (size_t i = 0; i < kProfaneSubstrings; ++i) {
        const char* word = blockedSubstrings[i];
        if (!word || !sameWord(word, kReservedWords[kFirstProfane + i]))
            return false;
        if (wordLength(word) < 4 || wordLength(word) > 7)
            return false;
    }
    return sameWord(kReservedWords[kFirstProfane - 1], "kwazzors") &&
           sameWord(kReservedWords[kFirstProfane + kProfaneWords], "the") &&
           sameWord(blockedSubstrings[kProfaneSubstrings], "http") &&
           sameWord(blockedSubstrings[kProfaneSubstrings + 1], "mailto");
}
static_assert(tablesHold(), "name tables: fill every slot, no duplicates, profane words of 3 to 9 letters, "
                            "substrings of 4 to 7 letters that lead the profane group");

// The reserved set, built on the first call and only read afterwards.
const std::unordered_set<std::string_view>& blockedExact() {
    static const std::unordered_set<std::string_view> words(kReservedWords.begin(), kReservedWords.end());
    return words;
}

// One character of a typed name: its bytes in the text and its value. The
// reading is lenient: a byte that cannot start a whole sequence stands for
// itself (Latin-1). Whether the bytes after a lead byte are continuation
// bytes is left to hidesBytes, two-byte overlong forms to isOverlongPair.
struct Unit {
    size_t length = 1;
    unsigned value = 0;
};

Unit readUnit(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    const size_t left = text.size() - i - 1; // bytes after the lead
    Unit u;
    if (lead >= 0xC0 && lead <= 0xDF && left >= 1) {
        u.length = 2;
        u.value = ((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F);
    } else if (lead >= 0xE0 && lead <= 0xEF && left >= 2) {
        u.length = 3;
        u.value = ((lead & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
    } else if (lead >= 0xF0 && lead <= 0xF7 && left >= 3) {
        u.length = 4;
        u.value = ((lead & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) | ((byte(i + 2) & 0x3F) << 6) |
                  (byte(i + 3) & 0x3F);
    } else {
        u.value = lead;
    }
    return u;
}

// A unit of several bytes whose bytes after the lead are not all of the form
// 10xxxxxx. Its bytes would carry another character into the cleaned name
// behind the letter it reads as (C3 3C reads as a u with diaeresis and holds
// '<'; C1 01 reads as A and holds a control byte), so it is refused.
bool hidesBytes(const std::string& text, size_t i, const Unit& u) {
    for (size_t k = 1; k < u.length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return true;
    return false;
}

// A two-byte unit led by C0 or C1: the overlong form of a character below
// 0x80 (C1 81 is A, C0 A0 a space). No encoder writes it; it only serves to
// slip a byte past a check that reads bytes, so it is refused.
bool isOverlongPair(const std::string& text, size_t i, const Unit& u) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    return u.length == 2 && (lead == 0xC0 || lead == 0xC1);
}

bool isLetter(unsigned v) {
    return (v >= 0x41 && v <= 0x5A) || (v >= 0x61 && v <= 0x7A) || (v >= 0xC0 && v <= 0xD6) ||
           (v >= 0xD8 && v <= 0xF6) || (v >= 0xF8 && v <= 0x24F);
}

// The ASCII letter a code point stands for in the comparison key, or 0 when
// it is dropped.
char foldLetter(unsigned v) {
    if (v >= 'A' && v <= 'Z')
        return static_cast<char>(v - 'A' + 'a');
    if (v >= 'a' && v <= 'z')
        return static_cast<char>(v);
    if ((v >= 0xC0 && v <= 0xC5) || (v >= 0xE0 && v <= 0xE5) || v == 0x101 || v == 0x103 || v == 0x105)
        return 'a';
    if (v == 0xC7 || v == 0xE7 || v == 0x107 || v == 0x109 || v == 0x10B || v == 0x10D)
        return 'c';
    if ((v >= 0xC8 && v <= 0xCB) || (v >= 0xE8 && v <= 0xEB) || v == 0x113 || v == 0x115 || v == 0x117 ||
        v == 0x119 || v == 0x11B)
        return 'e';
    if ((v >= 0xCC && v <= 0xCF) || (v >= 0xEC && v <= 0xEF) || v == 0x129 || v == 0x12B || v == 0x12D ||
        v == 0x12F)
        return 'i';
    if (v == 0xD1 || v == 0xF1 || v == 0x144 || v == 0x146 || v == 0x148)
        return 'n';
    if ((v >= 0xD2 && v <= 0xD6) || (v >= 0xF2 && v <= 0xF6) || v == 0x14D || v == 0x14F || v == 0x151)
        return 'o';
    if ((v >= 0xD9 && v <= 0xDC) || (v >= 0xF9 && v <= 0xFC) || v == 0x169 || v == 0x16B || v == 0x16D ||
        v == 0x16F || v == 0x171 || v == 0x173)
        return 'u';
    if (v == 0xDF)
        return 's';
    return 0;
}

bool isTrimmed(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

ScoreNameResult refuse(const char* message) {
    ScoreNameResult r;
    r.message = message;
    return r;
}

} // namespace

ScoreNameResult ScoreName::validate(const std::string& typed) {
    size_t first = 0;
    size_t last = typed.size();
    while (first < last && isTrimmed(typed[first]))
        ++first;
    while (last > first && isTrimmed(typed[last - 1]))
        --last;
    if (first == last)
        return refuse(kMsgEmpty);
    const std::string text = typed.substr(first, last - first);

    std::string cleaned;
    cleaned.reserve(text.size());
    int chars = 0;
    int letters = 0;
    bool lastWasSpace = false;
    for (size_t i = 0; i < text.size();) {
        const Unit u = readUnit(text, i);
        if (hidesBytes(text, i, u) || isOverlongPair(text, i, u))
            return refuse(kMsgSymbols);
        if (u.value == 0x20) {
            // A space in overlong form can still stand before the first
            // letter: it is dropped like the trimmed blanks.
            if (!lastWasSpace && !cleaned.empty()) {
                cleaned.push_back(' ');
                ++chars;
            }
            lastWasSpace = true;
        } else if (isLetter(u.value)) {
            cleaned.append(text, i, u.length);
            ++chars;
            ++letters;
            lastWasSpace = false;
        } else {
            return refuse(kMsgSymbols);
        }
        if (chars > kMaxChars)
            return refuse(kMsgLength);
        i += u.length;
    }
    if (letters == 0)
        return refuse(kMsgEmpty);
    // Likewise one in overlong form after the last letter.
    if (cleaned.back() == ' ')
        cleaned.pop_back();

    std::string key;
    key.reserve(cleaned.size());
    for (size_t i = 0; i < cleaned.size();) {
        const Unit u = readUnit(cleaned, i);
        if (const char c = foldLetter(u.value))
            key.push_back(c);
        i += u.length;
    }
    if (key.size() < static_cast<size_t>(kMinKeyLetters))
        return refuse(kMsgShort);
    if (blockedExact().count(key) > 0)
        return refuse(kMsgReserved);
    for (const char* word : blockedSubstrings)
        if (key.find(word) != std::string::npos)
            return refuse(kMsgFilter);
    for (const char* word : kEmailWords)
        if (key.find(word) != std::string::npos)
            return refuse(kMsgEmail);

    ScoreNameResult r;
    r.ok = true;
    r.message = "OK";
    r.name = std::move(cleaned);
    return r;
}
