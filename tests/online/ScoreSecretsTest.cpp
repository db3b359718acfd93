/*
 * Checks how ScoreSecrets turns the score-service.cfg under the home folder into a base URL and a
 * 32-byte key. Each case makes a TempHome, writes the file or leaves it out, and then calls the
 * getters, which take no path and so depend on what was set up before them. A file counts as a
 * whole: one bad, missing or repeated line must leave both the URL and the key empty.
 */
#include "online/ScoreSecrets.h"
#include "online/ScoreServer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// kTestKeyHex is defined in another source file, but as a constant pointer to a literal it is set
// before any dynamic initialization, so copying it here does not depend on link order.
const std::string kKey = kTestKeyHex;
const std::string kCfg = "/.config/kwazzors-tumbly/score-service.cfg";

bool systemFileDeployed() {
    return fileExists("/etc/kwazzors-tumbly/score-service.cfg");
}

} // namespace

TEST(ScoreSecrets, ReadsTheSettingsFile) {
    TempHome home;
    writeFile(home.path() + kCfg, "url=http://10.0.0.7:8080\nkey=" + kKey + "\n");
    EXPECT_EQ(ScoreSecrets::apiBaseUrl(), "http://10.0.0.7:8080");
    const std::vector<unsigned char> key = ScoreSecrets::gameKey();
    // ASSERT rather than EXPECT, because the indexing below, up to key[31], needs all 32 bytes.
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key[0], 0x8f);
    EXPECT_EQ(key[1], 0x3a);
    EXPECT_EQ(key[31], 0x18);
    EXPECT_EQ(ScoreSecrets::gameSlug(), "kwazzors-tumbly");

    // read afresh at each call
    writeFile(home.path() + kCfg, "key=" + kKey + "\nurl=http://192.168.1.20:9\n");
    // The second file also swaps its two lines, so their order must not matter.
    EXPECT_EQ(ScoreSecrets::apiBaseUrl(), "http://192.168.1.20:9");
}

TEST(ScoreSecrets, FileTable) {
    struct Case {
        std::string text;
        bool valid;
    };
    std::string upper = kKey;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Near misses sit on both sides of a limit: port 65535 passes while 0 and 65536 fail, and 62
    // hex digits make only 31 bytes. The last text is built with an explicit length of 29 because
    // it holds a zero byte, at which a plain literal would end.
    const Case cases[] = {
        {"url=http://127.0.0.1:1\nkey=" + kKey, true},
        {"# score service\n\nurl=http://127.0.0.1:65535\r\nkey=" + upper + "\r\n", true},
        {"  url=http://1.2.3.4:80  \nkey=" + kKey + "\t\n", true},
        {"", false},
        {"url=http://127.0.0.1:8080\n", false},
        {"key=" + kKey + "\n", false},
        {"url=http://127.0.0.1:8080/\nkey=" + kKey, false},
        {"url=http://127.0.0.1:8080/api\nkey=" + kKey, false},
        {"url=https://127.0.0.1:8080\nkey=" + kKey, false},
        {"url=http://scores.example:8080\nkey=" + kKey, false},
        {"url=http://127.0.0.1\nkey=" + kKey, false},
        {"url=http://127.0.0.1:0\nkey=" + kKey, false},
        {"url=http://127.0.0.1:65536\nkey=" + kKey, false},
        {"url=http://256.0.0.1:80\nkey=" + kKey, false},
        {"url=http://10.0.0.0:80\nkey=" + kKey, true},
        {"url=http://010.0.0.1:80\nkey=" + kKey, false}, // octal to the transfer library
        {"url=http://10.0.0.01:80\nkey=" + kKey, false},
        {"url=http://127.00.0.1:80\nkey=" + kKey, false},
        {"url=http://1.2.3:80\nkey=" + kKey, false},
        {"url=http://1.2.3.4.5:80\nkey=" + kKey, false},
        {"url=http://127.0.0.1:80@evil\nkey=" + kKey, false},
        {"url=http://127.0.0.1:80\nkey=" + kKey.substr(0, 62), false},
        {"url=http://127.0.0.1:80\nkey=" + kKey + "00", false},
        {"url=http://127.0.0.1:80\nkey=" + kKey.substr(0, 63) + "g", false},
        {"url=http://127.0.0.1:80\nkey=" + kKey + "\nkey=" + kKey, false},
        {"url=http://127.0.0.1:80\nkey=" + kKey + "\nmode=fast", false},
        {"URL=http://127.0.0.1:80\nkey=" + kKey, false},
        {std::string(5000, '#') + "\nurl=http://127.0.0.1:80\nkey=" + kKey, false},
        {std::string("url=http://127.0.0.1:80\0\nkey=", 29) + kKey, false},
    };
    for (const Case& c : cases) {
        TempHome home;
        writeFile(home.path() + kCfg, c.text);
        SCOPED_TRACE(c.text.substr(0, 120));
        // Both getters are checked for every text, so a good url line beside a bad key must not
        // get through alone.
        EXPECT_EQ(ScoreSecrets::apiBaseUrl().empty(), !c.valid);
        EXPECT_EQ(ScoreSecrets::gameKey().size(), c.valid ? 32u : 0u);
    }
}

TEST(ScoreSecrets, MissingOrUnreadableFileGivesNothing) {
    // The empty results below can only be expected where no system-wide file could supply
    // settings.
    if (systemFileDeployed())
        GTEST_SKIP() << "a system-wide score-service.cfg is deployed on this machine";
    {
        TempHome home;
        EXPECT_EQ(ScoreSecrets::apiBaseUrl(), "");
        EXPECT_TRUE(ScoreSecrets::gameKey().empty());
    }
    {
        TempHome home;
        // a folder where the file should be
        writeFile(home.path() + kCfg + "/inside", "x");
        EXPECT_EQ(ScoreSecrets::apiBaseUrl(), "");
        EXPECT_TRUE(ScoreSecrets::gameKey().empty());
    }
    {
        TempHome home;
        unsetenv("HOME");
        EXPECT_EQ(ScoreSecrets::apiBaseUrl(), "");
        setenv("HOME", "", 1);
        EXPECT_TRUE(ScoreSecrets::gameKey().empty());
    }
}
