#include "online/ScoreName.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

namespace {

const std::string kEmpty = "Enter a name (letters and spaces).";
const std::string kSymbols = "Letters and spaces only \xE2\x80\x94 no numbers or symbols.";
const std::string kLength = "Name must be 32 characters or fewer.";
const std::string kShort = "Name is too short.";
const std::string kReserved = "That name is not allowed. Try another.";
const std::string kFilter = "Name failed the content filter. Please change it.";
const std::string kEmail = "Do not use email-like names.";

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
        // profane words: whole key, then inside a key, across typed words too
        {"Bastard", kReserved, ""},
        {"Fu Ck", kReserved, ""},
        {"Big Bitch Joe", kFilter, ""},
        {"Big Bastard Joe", "OK", "Big Bastard Joe"}, // refused as the whole name only
        {"Xfu Ckx", kFilter, ""},
        // the reserved set comes before the substrings, they before the e-mail words
        {"Http", kReserved, ""},
        {"Gmailto", kFilter, ""},
    });
    // clang-format on
}

namespace {

// The two- or three-byte UTF-8 form of a code point below U+10000.
std::string utf8(unsigned cp) {
    std::string out;
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
    return out;
}

} // namespace

TEST(ScoreName, FoldTable) {
    // A folded letter put in place of its ASCII letter in a reserved word
    // still gives that word; a dropped letter in front of "mod" leaves the
    // key "mod".
    struct Fold {
        unsigned cp;
        const char* before; // the reserved word around the letter
        const char* after;
    };
    const Fold folded[] = {
        {0xC0, "", "dmin"},  {0xC5, "", "dmin"},  {0xE0, "", "dmin"},  {0xE5, "", "dmin"},
        {0x101, "", "dmin"}, {0x103, "", "dmin"}, {0x105, "", "dmin"}, {0xC7, "", "om"},
        {0xE7, "", "om"},    {0x107, "", "om"},   {0x109, "", "om"},   {0x10B, "", "om"},
        {0x10D, "", "om"},   {0xC8, "t", "st"},   {0xCB, "t", "st"},   {0xE8, "t", "st"},
        {0xEB, "t", "st"},   {0x113, "t", "st"},  {0x115, "t", "st"},  {0x117, "t", "st"},
        {0x119, "t", "st"},  {0x11B, "t", "st"},  {0xCC, "log", "n"},  {0xCF, "log", "n"},
        {0xEC, "log", "n"},  {0xEF, "log", "n"},  {0x129, "log", "n"}, {0x12B, "log", "n"},
        {0x12D, "log", "n"}, {0x12F, "log", "n"}, {0xD1, "", "ull"},   {0xF1, "", "ull"},
        {0x144, "", "ull"},  {0x146, "", "ull"},  {0x148, "", "ull"},  {0xD2, "m", "d"},
        {0xD6, "m", "d"},    {0xF2, "m", "d"},    {0xF6, "m", "d"},    {0x14D, "m", "d"},
        {0x14F, "m", "d"},   {0x151, "m", "d"},   {0xD9, "", "ser"},   {0xDC, "", "ser"},
        {0xF9, "", "ser"},   {0xFC, "", "ser"},   {0x169, "", "ser"},  {0x16B, "", "ser"},
        {0x16D, "", "ser"},  {0x16F, "", "ser"},  {0x171, "", "ser"},  {0x173, "", "ser"},
        {0xDF, "", "taff"},
    };
    for (const Fold& f : folded) {
        const std::string typed = f.before + utf8(f.cp) + f.after;
        SCOPED_TRACE("U+" + std::to_string(f.cp));
        EXPECT_EQ(ScoreName::validate(typed).message, kReserved);
    }
    const unsigned dropped[] = {0xC6,  0xD0,  0xD8,  0xDD,  0xDE,  0xE6,  0xF0,  0xF8,  0xFD,
                                0xFE,  0xFF,  0x100, 0x102, 0x106, 0x10C, 0x11A, 0x131, 0x143,
                                0x150, 0x153, 0x15B, 0x161, 0x172, 0x174, 0x180, 0x24F};
    for (const unsigned cp : dropped) {
        SCOPED_TRACE("U+" + std::to_string(cp));
        EXPECT_EQ(ScoreName::validate(utf8(cp) + "mod").message, kReserved);
    }
    // a lone Latin-1 byte at the end folds by its value, or is dropped
    expectTable({{"Admi\xF1", kReserved, ""},
                 {"Th\xE9", kReserved, ""},
                 {"Mod\xFE", kReserved, ""},
                 {"Mod\xF8", kReserved, ""}});
}

TEST(ScoreName, LenientUtf8) {
    // clang-format off
    expectTable({
        {"Jos\xE9", "OK", "Jos\xE9"},               // a lone Latin-1 byte at the end: key jose
        {"Jos\xE9" "ab", kSymbols, ""},             // 0xE9 and two bytes read as one unit
        {bytes("\xE0\x80\xA0"), kEmpty, ""},        // a three-byte overlong space alone
        {"\xE0\x81\x81" "nn", "OK", "\xE0\x81\x81" "nn"}, // a three-byte overlong A
        {"\xE0\x81\x81" "DMIN", kReserved, ""},     // still admin
        {"A\xE0\x80\xA0\xE0\x80\xA0" "B", "OK", "A B"}, // overlong spaces collapse to one plain space
        {"\xC9\x81" "b", kShort, ""},               // C9 81 is U+0241, dropped from the key
        {"Ann\xFF", "OK", "Ann\xFF"},               // a lone 0xFF reads as a Latin-1 letter
        {"Ann\xF8\x80\x80\x80", kSymbols, ""},      // 0xF8 reads alone; then continuation bytes
        {"Ann\xE9\x80", kSymbols, ""},             // E9 lacks a second byte after it: lone E9, then 0x80
        {"Ann\xC3", "OK", "Ann\xC3"},               // a lead byte at the very end reads as \xC3 (A tilde)
        {"Ann\xE9" "x", "OK", "Ann\xE9" "x"},        // E9 lacks a second byte after it: lone E9, then x
    });
    // clang-format on
}

TEST(ScoreName, OverlongSpacesAtTheEndsAreDropped) {
    // clang-format off
    expectTable({
        {"\xE0\x80\xA0" "Ann", "OK", "Ann"},
        {"Ann\xE0\x80\xA0", "OK", "Ann"},
        {" \xE0\x80\xA0 Ann Lee \xE0\x80\xA0\xE0\x80\xA0 ", "OK", "Ann Lee"},
        {"\xF0\x80\x80\xA0" "Ann", "OK", "Ann"},        // four-byte form
        {bytes("\xE0\x80\xA0\xE0\x80\xA0"), kEmpty, ""},
        // one before the first letter is not counted
        {"\xE0\x80\xA0" + std::string(32, 'a'), "OK", std::string(32, 'a')},
    });
    // clang-format on
}

TEST(ScoreName, TwoByteOverlongFormsAreRefused) {
    // Leads C0 and C1 only ever write a character below 0x80 the long way.
    // clang-format off
    expectTable({
        {bytes("\xC0\xA0"), kSymbols, ""},          // a space
        {"\xC0\xA0" "Ann", kSymbols, ""},
        {"Ann\xC0\xA0", kSymbols, ""},
        {"A\xC0\xA0" "B", kSymbols, ""},
        {"\xC1\x81" "nn", kSymbols, ""},            // an A
        {"\xC1\x81" "DMIN", kSymbols, ""},
        {"Ann\xC1\xBA", kSymbols, ""},              // a z
        {"Ann\xC0\x80", kSymbols, ""},              // a zero byte
        {std::string(40, 'a') + "\xC1\x81", kLength, ""}, // the scan meets the length first
        // a lone C0 or C1 at the very end is no form: a Latin-1 letter as before
        {"Ann\xC0", "OK", "Ann\xC0"},
        {"Ann\xC1", "OK", "Ann\xC1"},
        // the first lead that writes a letter its own way
        {"Ann\xC2\xAA", kSymbols, ""},              // U+00AA is no letter
        {"Ann\xC3\x80", "OK", "Ann\xC3\x80"},
    });
    // clang-format on
}

TEST(ScoreName, UnitsThatHideOtherBytesAreRefused) {
    // The bytes after a lead byte must be continuation bytes; otherwise the
    // cleaned name would carry a symbol, digit, control byte or plain letter
    // that the key never saw.
    // clang-format off
    expectTable({
        {"Ann\xC3<b>", kSymbols, ""},             // C3 3C would read as u with diaeresis
        {"\xC1\x01" "nn", kSymbols, ""},          // C1 01 would read as A
        {"Ann\xC3\"", kSymbols, ""},             // C3 22 would read as a with circumflex
        {"Ann\xC3" "1", kSymbols, ""},            // C3 31 would read as n with tilde
        {"\xC6" "fuck", kSymbols, ""},            // C6 66 would read as U+01A6, dropped from the key
        {"\xC9\x41" "b", kSymbols, ""},           // C9 41 would read as U+0241
        {"Ann\xC3\xC3", kSymbols, ""},           // a lead byte where a continuation byte belongs
        {"Ann\xE0\x89" "A", kSymbols, ""},        // the third byte of a three-byte U+0241
        {"Ann\xF0\x80\x89" "A", kSymbols, ""},    // the fourth byte of a four-byte U+0241
        {"Ann\xE0\x89\x81", "OK", "Ann\xE0\x89\x81"}, // the same letter in whole overlong form
    });
    // clang-format on
}

// Ordinary names of real people in many languages pass, also where the end
// of one typed word and the start of the next spell something.
TEST(ScoreName, OrdinaryNamesPass) {
    // clang-format off
    const char* const names[] = {
        "Matt Watson", "Scott Watts", "Brett Watkins", "Pat Waters", "Kit Watt",
        "Pierre Tardieu", "Andr\xC3\xA9 Tardif", "Claire Tardy", "Eugen Slutsky",
        "Andrew Hore", "Thomas Hitzlsperger", "Alfred Hitchcock", "Camille Pissarro", "Felix Wankel",
        "Dick Van Dyke", "Ewan McGregor", "Gareth Bale", "Angela Merkel", "Johan Cruijff",
        "Bj\xC3\xB6rn Borg", "S\xC3\xB8ren Kierkegaard", "Bj\xC3\xB6rk Gu\xC3\xB0mundsd\xC3\xB3ttir",
        "Sophia Loren", "Pen\xC3\xA9lope Cruz", "Jos\xC3\xA9 Saramago", "Ayrton Senna",
        "Nadia Com\xC4\x83neci", "V\xC3\xA1\x63lav Havel", "Ferenc Pusk\xC3\xA1s", "Kimi R\xC3\xA4ikk\xC3\xB6nen",
        "Wis\xC5\x82\x61wa Szymborska", "Lech Wa\xC5\x82\xC4\x99sa", "Zlatan Ibrahimovi\xC4\x87", "Arvo P\xC3\xA4rt",
        "Dmitri Mendeleev", "Andriy Shevchenko", "Mesut \xC3\x96zil", "Orhan Pamuk", "Nazim Hikmet",
        "Naguib Mahfouz", "Asghar Farhadi", "Golda Meir", "Nana Mouskouri",
        "Sachin Tendulkar", "Amitabh Bachchan", "Rabindranath Tagore",
        "Wangari Maathai", "Wole Soyinka", "Chinua Achebe", "Chimamanda Ngozi Adichie", "Kofi Annan",
        "Hayao Miyazaki", "Haruki Murakami", "Yoko Ono", "Li Na", "Son Heung Min", "Ban Ki Moon",
        "Phan Thi Kim Phuc", "Manny Pacquiao", "Taika Waititi", "Jacinda Ardern", "Duke Kahanamoku",
    };
    // clang-format on
    for (const char* name : names) {
        const ScoreNameResult r = ScoreName::validate(name);
        EXPECT_TRUE(r.ok) << name << ": " << r.message;
        EXPECT_EQ(r.name, name);
    }
}

// The words the filter exists for, as typed by someone who wants them
// through: whole, in capitals, with an accent, split across two typed words;
// the first eighteen also inside a longer name and across its words.
TEST(ScoreName, OffensiveWordsAreRefused) {
    // clang-format off
    const std::string anywhere[] = {
        "fuck", "bitch", "nigger", "nigga", "faggot", "pussy", "porno", "jizz", "spastic", "bollock",
        "blowjob", "cumshot", "cumslut", "wetback", "raghead", "dipshit", "asswipe", "shitbag",
    };
    const std::string wholeOnly[] = {
        "cunt", "twat", "whore", "slut", "wanker", "bastard", "retard", "dildo", "shit", "piss", "arse", "ass",
        "asshole", "cock",
    };
    // clang-format on
    const auto upper = [](std::string w) {
        for (char& c : w)
            c = static_cast<char>(c - 'a' + 'A');
        return w;
    };
    const auto accented = [](std::string w) { // the first vowel with an accent that folds back to it
        const std::size_t at = w.find_first_of("aeiou");
        const char* const forms[] = {"\xC3\xA0", "\xC3\xA9", "\xC3\xAE", "\xC3\xB6", "\xC3\xBC"};
        return w.substr(0, at) + forms[std::string("aeiou").find(w[at])] + w.substr(at + 1);
    };
    const auto split = [](const std::string& w) {
        return w.substr(0, w.size() / 2) + " " + w.substr(w.size() / 2);
    };
    const auto expectRefused = [](const std::string& typed, const std::string& message) {
        EXPECT_EQ(ScoreName::validate(typed).message, message) << "typed '" << typed << "'";
    };
    for (const std::string& w : anywhere) {
        for (const std::string& whole : {w, upper(w), accented(w), split(w), " " + split(w) + "  "})
            expectRefused(whole, kReserved);
        expectRefused("Big " + w + " Joe", kFilter);
        expectRefused("Mc" + upper(w) + "face", kFilter);
        expectRefused("Ann " + split(w) + "y", kFilter);
        expectRefused("Ann X" + split(w), kFilter);
    }
    for (const std::string& w : wholeOnly)
        for (const std::string& whole : {w, upper(w), accented(w), split(w)})
            expectRefused(whole, kReserved);
}
