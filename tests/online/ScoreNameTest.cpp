#include "online/ScoreName.h"

#include <gtest/gtest.h>

namespace {

const std::string kEmpty = "Enter a name (letters and spaces).";
const std::string kSymbols = "Letters and spaces only \xE2\x80\x94 no numbers or symbols.";
const std::string kLength = "Name must be 32 characters or fewer.";
const std::string kShort = "Name is too short.";
const std::string kReserved = "That name is not allowed. Try another.";
const std::string kFilter = "Name failed the content filter. Please change it.";
const std::string kEmail = "Do not use email-like names.";

template <size_t N> std::string bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

struct Case {
    std::string typed;
    std::string message; // "OK" when the name passes
    std::string name;    // the cleaned name when it passes
};

void expectTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const ScoreNameResult r = ScoreName::validate(c.typed);
        SCOPED_TRACE("typed '" + c.typed + "'");
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.ok, c.message == "OK");
        EXPECT_EQ(r.name, r.ok ? c.name : "");
    }
}

} // namespace

TEST(ScoreName, TrimAndClean) {
    expectTable({
        {"", kEmpty, ""},
        {" \t\r\n  ", kEmpty, ""},
        {"  Ann   Lee  ", "OK", "Ann Lee"},
        {"\tAnn Lee\r\n", "OK", "Ann Lee"},
        {"aNNa", "OK", "aNNa"},
        {"Jo", "OK", "Jo"},
        {"A" + std::string(40, ' ') + "B", "OK", "A B"},
        {"Zo\xC3\xAB", "OK", "Zo\xC3\xAB"},
        {"\xC3\x98yvind \xC3\x86sir", "OK", "\xC3\x98yvind \xC3\x86sir"},
        {"\vAnn", kSymbols, ""}, // VT is not trimmed
        {"Ann\f", kSymbols, ""},
    });
}

TEST(ScoreName, LettersAndSpacesOnly) {
    expectTable({
        {"Ann\tLee", kSymbols, ""},
        {"R2D2", kSymbols, ""},
        {"Ann-Lee", kSymbols, ""},
        {"Zo\xC3\xAB&Co", kSymbols, ""},
        {"Ann\xC3\x97Lee", kSymbols, ""},      // multiplication sign
        {"Ann\xC3\xB7Lee", kSymbols, ""},      // division sign
        {"Ann\xE2\x80\x94Lee", kSymbols, ""},  // em dash
        {"Ann\xF0\x9F\x98\x80", kSymbols, ""}, // emoji
        {"Ann\xC9\x90", kSymbols, ""},         // U+0250, just past Latin Extended-B
        {"Ann\xC9\x8F", "OK", "Ann\xC9\x8F"},  // U+024F, the last one in
        {bytes("Ann\0Lee"), kSymbols, ""},
        {"Ann\x80Lee", kSymbols, ""}, // a lone continuation byte
    });
}

TEST(ScoreName, LengthLimit) {
    const std::string many = "Anna Lee Bo";
    expectTable({
        {std::string(32, 'a'), "OK", std::string(32, 'a')},
        {std::string(33, 'a'), kLength, ""},
        {std::string(16, 'a') + " " + std::string(16, 'b'), kLength, ""}, // the space counts
        {std::string(16, 'a') + "      " + std::string(15, 'b'), "OK",
         std::string(16, 'a') + " " + std::string(15, 'b')},
        {std::string(33, 'a') + "1", kLength, ""},
        {std::string(20, 'a') + "1" + std::string(20, 'a'), kSymbols, ""},
        {std::string(32, 'a') + "1", kSymbols, ""},
        {"A B", "OK", "A B"},
    });
    // 32 two-byte letters are 32 characters, not 64
    std::string accented;
    for (int i = 0; i < 32; ++i)
        accented += "\xC3\xA9";
    expectTable({{accented, "OK", accented}, {accented + "e", kLength, ""}});
}

TEST(ScoreName, KeyRules) {
    // clang-format off
    expectTable({
        {"A", kShort, ""},
        {"\xC3\x98\xC3\x86", kShort, ""}, // letters the key drops
        {"A \xC3\x86", kShort, ""},
        {"Ad Min", kReserved, ""},
        {"ADMIN", kReserved, ""},
        {"\xC3\x80" "dmin", kReserved, ""},     // Àdmin
        {"\xC4\x80" "DMIN", "OK", "\xC4\x80" "DMIN"}, // ĀDMIN: key dmin
        {"\xC4\x81" "dmin", kReserved, ""},     // ādmin
        {"Proton", kReserved, ""},
        {"Protons", "OK", "Protons"},
        {"The", kReserved, ""},
        {"Kwazzors", kReserved, ""},
        {"Stra\xC3\x9F" "e", "OK", "Stra\xC3\x9F" "e"},
        {"Emma Ilton", kFilter, ""},
        {"Ht Tpman", kFilter, ""},
        {"Meg Mail", kEmail, ""},
        {"Big Yahoo Fan", kEmail, ""},
        {"Email", kReserved, ""},
        {"Hotmail", kReserved, ""},
    });
    // clang-format on
}

TEST(ScoreName, LenientUtf8) {
    // clang-format off
    expectTable({
        {"Jos\xE9", "OK", "Jos\xE9"},               // a lone Latin-1 byte at the end: key jose
        {"Jos\xE9" "ab", kSymbols, ""},             // 0xE9 and two bytes read as one unit
        {bytes("\xC0\xA0"), kEmpty, ""},            // an overlong space alone
        {"\xC1\x81" "nn", "OK", "\xC1\x81" "nn"},   // an overlong A
        {"\xC1\x81" "DMIN", kReserved, ""},         // still admin
        {"A\xC0\xA0\xC0\xA0" "B", "OK", "A B"},     // overlong spaces collapse to one plain space
        {"\xC9\x41" "b", kShort, ""},               // C9 41 is U+0241, dropped from the key
        {"Ann\xFF", "OK", "Ann\xFF"},               // a lone 0xFF reads as a Latin-1 letter
        {"Ann\xF8\x80\x80\x80", kSymbols, ""},      // 0xF8 reads alone; then continuation bytes
        {"Ann\xE9\x80", kSymbols, ""},             // E9 lacks a second byte after it: lone E9, then 0x80
        {"Ann\xC3", "OK", "Ann\xC3"},               // a lead byte at the very end reads as \xC3 (A tilde)
    });
    // clang-format on
}
