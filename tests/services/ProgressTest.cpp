/*
 * Checks how Progress holds the unlocked portals as bits in memory and as a text file with one id
 * per line. Constructing a Progress reads the file for the current home, and unlock() sets a bit
 * and writes the whole set again. Tests that touch the disk therefore create the TempHome or
 * TempWorkDir first, put any file in place, and construct Progress after that. Those that save in
 * the test process call DataFile::finishSaves() before they compare bytes, so the result does not
 * depend on when the write completes. The last tests make the write fail and expect the unlock to
 * hold in memory.
 */
#include "services/Progress.h"

#include "services/DataFile.h"

#include "support/DataFolderKit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The dash is spelled as its three UTF-8 bytes, so the comparison does not depend on the encoding
// of the source. The space after \x94 matters: a hex escape swallows all hex digits that follow
// it.
const std::string kHeader = "# Kwazzors-tumbly \xE2\x80\x94 unlocked Virus minigames\n";

std::string olderFile(const TempHome& home) {
    return home.path() + "/.local/share/pebble-skirmish/unlocks.cfg";
}

// Lets the tables pass plain numbers, including ones outside the portal range 11 to 17, such as -1
// or 1000.
PowerType type(int value) {
    return static_cast<PowerType>(value);
}

// Portal values start at 11, so PlatformLeap (11) is bit 0 and PyramidHop (17) is bit 6. Pass
// portals only: a value below 11 would shift by a negative count, which is undefined.
std::uint32_t bit(PowerType portal) {
    return 1u << (static_cast<int>(portal) - 11);
}

} // namespace

TEST(Progress, PortalTable) {
    const std::vector<PowerType> expected = {
        PowerType::PlatformLeap, PowerType::SideShooter, PowerType::KartCup,   PowerType::PondOfLife,
        PowerType::MoonDrop,     PowerType::CommandBase, PowerType::PyramidHop};
    EXPECT_EQ(Progress::allPortals(), expected);

    struct Case {
        int value;
        const char* id;
        const char* label;
    };
    // 10 and 18 sit directly beside the valid range 11 to 17 and catch a bound that is off by one.
    const Case cases[] = {
        {11, "platform", "Platform Leap"},
        {12, "sideshoot", "Side Shooter"},
        {13, "kart", "Kart Cup"},
        {14, "evolve", "Pond of Life"},
        {15, "moon", "Moon Drop"},
        {16, "command", "Command Base"},
        {17, "pyramid", "Pyramid Hop"},
        {18, "unknown", "???"},
        {10, "unknown", "???"},
        {0, "unknown", "???"},
        {-1, "unknown", "???"},
        {1000, "unknown", "???"},
    };
    for (const Case& c : cases) {
        // The STREQ form compares the text; EXPECT_EQ on two char pointers would compare
        // addresses.
        EXPECT_STREQ(Progress::shortId(type(c.value)), c.id) << c.value;
        EXPECT_STREQ(Progress::label(type(c.value)), c.label) << c.value;
    }
}

// A portal matches its current id and, where it has one, an older id: rtype, luna and qhop. The
// comparison is exact, so a capital letter, a trailing space or a carriage return breaks it. Types
// that are not portals match "unknown", the id shortId() gives them, so a match alone does not
// prove that the type is a portal.
TEST(Progress, MatchesShortIdTable) {
    struct Case {
        PowerType portal;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {PowerType::SideShooter, "sideshoot", true},
        {PowerType::SideShooter, "rtype", true},
        {PowerType::MoonDrop, "luna", true},
        {PowerType::PyramidHop, "qhop", true},
        {PowerType::PlatformLeap, "rtype", false},
        {PowerType::MoonDrop, "qhop", false},
        {PowerType::KartCup, "Kart", false},
        {PowerType::KartCup, "kart ", false},
        {PowerType::KartCup, "kart\r", false},
        {PowerType::KartCup, "", false},
        {PowerType::None, "unknown", true},
        {PowerType::TwinGun, "unknown", true},
        {PowerType::None, "", false},
        {PowerType::PondOfLife, "unknown", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Progress::matchesShortId(c.portal, c.text), c.matches)
            << static_cast<int>(c.portal) << " '" << c.text << "'";
}

TEST(Progress, PathUnderHome) {
    TempHome home;
    EXPECT_EQ(Progress::savePath(), home.path() + "/.local/share/kwazzors-tumbly/unlocks.cfg");
}

TEST(Progress, MissingFileLocksEverything) {
    TempHome home;
    const Progress progress;
    EXPECT_EQ(progress.unlockedBits, 0u);
    EXPECT_EQ(progress.unlockedCount(), 0);
    for (PowerType portal : Progress::allPortals())
        EXPECT_FALSE(progress.unlocked(portal));
    // Reading must not create the folders on the way to the file; they appear with the first save.
    EXPECT_FALSE(fileExists(home.path() + "/.local"));
}

TEST(Progress, UnlockWritesExactBytesInPortalOrder) {
    TempHome home;
    Progress progress;
    // Unlocked in the order pyramid, kart, platform, yet the file below lists platform, kart,
    // pyramid: the order comes from the portal table, not from the calls.
    EXPECT_TRUE(progress.unlock(PowerType::PyramidHop));
    DataFile::finishSaves();
    EXPECT_EQ(readFile(Progress::savePath()), kHeader + "pyramid\n");
    EXPECT_TRUE(progress.unlock(PowerType::KartCup));
    EXPECT_TRUE(progress.unlock(PowerType::PlatformLeap));
    DataFile::finishSaves();
    EXPECT_EQ(readFile(Progress::savePath()), kHeader + "platform\nkart\npyramid\n");
    EXPECT_EQ(progress.unlockedCount(), 3);
    EXPECT_EQ(folderEntries(dataFolder(home)), std::set<std::string>{"unlocks.cfg"});

    // A second object starts from the file alone, so this proves the round trip. Bits 0, 2 and 6
    // give 1 + 4 + 64 = 0x45.
    const Progress reread;
    EXPECT_EQ(reread.unlockedBits,
              bit(PowerType::PlatformLeap) | bit(PowerType::KartCup) | bit(PowerType::PyramidHop));

    // The result is dropped because it differs within the loop: false for the three portals
    // already held, true for the other four.
    for (PowerType portal : Progress::allPortals())
        (void)progress.unlock(portal);
    DataFile::finishSaves();
    EXPECT_EQ(readFile(Progress::savePath()),
              kHeader + "platform\nsideshoot\nkart\nevolve\nmoon\ncommand\npyramid\n");
    EXPECT_EQ(progress.unlockedCount(), 7);
}

TEST(Progress, EmptySetWritesHeaderAlone) {
    TempHome home;
    const Progress progress;
    progress.save();
    DataFile::finishSaves();
    EXPECT_EQ(readFile(Progress::savePath()), kHeader);
}

TEST(Progress, UnlockOfKnownOrNonPortalTypeWritesNothing) {
    TempHome home;
    // The comment and the stray note would be lost in a rewrite, so unchanged bytes prove that no
    // save took place.
    const std::string own = "# hand-made\nmoon\nsome note\n";
    writeFile(Progress::savePath(), own);
    Progress progress;
    // Stops the test here if moon was not read, since the next unlock would then rightly return
    // true and write.
    ASSERT_TRUE(progress.unlocked(PowerType::MoonDrop));
    EXPECT_FALSE(progress.unlock(PowerType::MoonDrop));
    // Without a range check, 18 would set bit 7 and 40 would set bit 29, both valid shifts in 32
    // bits. The comparison of unlockedBits below would show such stray bits.
    for (int value : {18, 10, 0, -1, 40})
        EXPECT_FALSE(progress.unlock(type(value))) << value;
    EXPECT_EQ(progress.unlockedBits, bit(PowerType::MoonDrop));
    EXPECT_EQ(readFile(Progress::savePath()), own);
}

// A line counts only if the whole of it is an id. Junk lines are skipped without ending the read,
// and a repeated id, or an id beside its older form, sets the same bit again.
TEST(Progress, ReadingTable) {
    struct Case {
        const char* name;
        // A std::string built with an explicit length keeps the zero bytes of the binary rows; a
        // plain literal would be cut at the first one.
        std::string bytes;
        std::uint32_t bits;
    };
    // 4 << 20 is 4194304 characters without a line feed, to show that a very long line neither
    // matches nor hides the id after it.
    const std::string huge(4 << 20, 'k');
    const Case cases[] = {
        {"empty file", "", 0},
        {"header only", kHeader, 0},
        {"older ids", "luna\nrtype\nqhop\n",
         bit(PowerType::MoonDrop) | bit(PowerType::SideShooter) | bit(PowerType::PyramidHop)},
        {"last line without line feed", "kart\nevolve", bit(PowerType::KartCup) | bit(PowerType::PondOfLife)},
        {"carriage-return line ends", "# header\r\nmoon\r\nkart\r\n", 0},
        {"capital letter", "Moon\n", 0},
        {"surrounding spaces", " moon\nkart \n", 0},
        {"unknown", "unknown\n", 0},
        {"commented id", "#moon\n", 0},
        {"id and its older id, twice", "moon\nluna\nmoon\n", bit(PowerType::MoonDrop)},
        {"every id among junk", "x\nplatform\nsideshoot\nkart\nevolve\nmoon\ncommand\npyramid\nmore\n\n",
         0x7f},
        {"binary", std::string("\x00\xff\x01\x80", 4) + "kart" + std::string("\x00\xfe", 2), 0},
        {"id among binary lines", std::string("\x00\xff\n", 3) + "command\n" + std::string("\x00\x80", 2),
         bit(PowerType::CommandBase)},
        {"huge line", huge, 0},
        {"id after a huge line", huge + "\npyramid\n", bit(PowerType::PyramidHop)},
    };
    for (const Case& c : cases) {
        // A new home for each row, created before the file is written because savePath() depends
        // on it.
        TempHome home;
        writeFile(Progress::savePath(), c.bytes);
        const Progress progress;
        EXPECT_EQ(progress.unlockedBits, c.bits) << c.name;
    }
}

TEST(Progress, UnlockedCountIgnoresBitsOutsideThePortals) {
    TempHome home;
    Progress progress;
    // Sets all 32 bits directly, which loading cannot do. The count must still be 7, and
    // unlocked() must reject a type that is not a portal before it looks at a bit.
    progress.unlockedBits = 0xffffffffu;
    EXPECT_EQ(progress.unlockedCount(), 7);
    EXPECT_FALSE(progress.unlocked(PowerType::None));
}

TEST(Progress, OlderIdsAreRewrittenAtNextUnlock) {
    TempHome home;
    // Older ids set the same bits as current ones, and saving writes the bits back under current
    // ids. Here luna comes back as moon, rtype as sideshoot and qhop as pyramid.
    writeFile(Progress::savePath(), "luna\nrtype\nqhop\n");
    Progress progress;
    EXPECT_TRUE(progress.unlock(PowerType::KartCup));
    DataFile::finishSaves();
    EXPECT_EQ(readFile(Progress::savePath()), kHeader + "sideshoot\nkart\nmoon\npyramid\n");
}

TEST(Progress, OlderFolderIsReadButNeverWritten) {
    TempHome home;
    const std::string older = "# older\nluna\n";
    writeFile(olderFile(home), older);
    Progress progress;
    EXPECT_EQ(progress.unlockedBits, bit(PowerType::MoonDrop));
    // Loading from the older folder does not copy the file across; the new one appears with the
    // first unlock.
    EXPECT_FALSE(fileExists(Progress::savePath()));

    EXPECT_TRUE(progress.unlock(PowerType::KartCup));
    DataFile::finishSaves();
    // moon came from the older file and kart from the unlock, so the first save carries the old
    // progress over.
    EXPECT_EQ(readFile(Progress::savePath()), kHeader + "kart\nmoon\n");
    EXPECT_EQ(readFile(olderFile(home)), older);
    EXPECT_EQ(folderEntries(home.path() + "/.local/share/pebble-skirmish"),
              std::set<std::string>{"unlocks.cfg"});
}

TEST(Progress, CurrentFileWinsOverOlderFolder) {
    TempHome home;
    writeFile(olderFile(home), "moon\n");
    writeFile(Progress::savePath(), "kart\n");
    // The files are not merged: moon from the older folder must be absent.
    EXPECT_EQ(Progress().unlockedBits, bit(PowerType::KartCup));

    // An empty current file still opens: the older one is not consulted.
    writeFile(Progress::savePath(), "");
    EXPECT_EQ(Progress().unlockedBits, 0u);
}

TEST(Progress, WorkingDirectoryWhenHomeUnsetOrEmpty) {
    for (const bool emptyHome : {false, true}) {
        const TempWorkDir cwd(emptyHome);
        EXPECT_EQ(Progress::savePath(), "kwazzors_tumbly_unlocks.cfg");
        Progress progress;
        EXPECT_TRUE(progress.unlock(PowerType::CommandBase));
        DataFile::finishSaves();
        // Reading through the absolute path of the folder proves that the relative savePath() was
        // resolved there.
        EXPECT_EQ(readFile(cwd.path() + "/kwazzors_tumbly_unlocks.cfg"), kHeader + "command\n");
        EXPECT_EQ(folderEntries(cwd.path()), std::set<std::string>{"kwazzors_tumbly_unlocks.cfg"});
        EXPECT_EQ(Progress().unlockedBits, bit(PowerType::CommandBase));
    }
}

// A folder that stands where the file belongs cannot be read as the file, so
// the older folder is consulted as for a missing file; writing leaves the
// folder alone while the unlock holds in memory.
TEST(Progress, FolderInPlaceOfFile) {
    TempHome home;
    fs::create_directories(Progress::savePath());
    // No older file exists yet, so nothing is unlocked; the next object finds the one written
    // below.
    EXPECT_EQ(Progress().unlockedBits, 0u);
    writeFile(olderFile(home), "evolve\n");
    Progress progress;
    EXPECT_EQ(progress.unlockedBits, bit(PowerType::PondOfLife));
    // True reports that the set in memory changed, not that the file was written.
    EXPECT_TRUE(progress.unlock(PowerType::KartCup));
    EXPECT_TRUE(progress.unlocked(PowerType::KartCup));
    DataFile::finishSaves();
    EXPECT_TRUE(fs::is_directory(Progress::savePath()));
    EXPECT_EQ(folderEntries(dataFolder(home)), std::set<std::string>{"unlocks.cfg"});
}

// Root ignores permission bits, so the step runs as an unprivileged user when
// the suite runs as root.
TEST(Progress, ReadOnlyFolderKeepsOldFileAndUnlockInMemory) {
    TempHome home;
    const std::string old = kHeader + "kart\n";
    writeFile(Progress::savePath(), old);
    openPathToOthers(home);
    chmod(Progress::savePath().c_str(), 0644);
    // Mode 0555 lets the file be read but no entry be created, renamed or removed in the folder.
    chmod(dataFolder(home).c_str(), 0555);
    const int result = runInChild(
        [] {
            // The lambda answers with a number that names the failed step: 2 if kart was not read,
            // 3 if unlock() refused, 4 if the new portal was not held.
            Progress progress;
            if (!progress.unlocked(PowerType::KartCup))
                return 2;
            if (!progress.unlock(PowerType::MoonDrop))
                return 3;
            return progress.unlocked(PowerType::MoonDrop) ? 0 : 4;
        },
        true);
    // Write permission has to return before anything can remove the files in this folder.
    chmod(dataFolder(home).c_str(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(Progress::savePath()), old);
    EXPECT_EQ(folderEntries(dataFolder(home)), std::set<std::string>{"unlocks.cfg"});
}

// A disk that fills while the new file is written (a file-size limit fails the
// write the same way, also for root): the old file survives whole.
TEST(Progress, FailedWriteKeepsOldFile) {
    TempHome home;
    const std::string old = kHeader + "platform\nkart\nevolve\n";
    writeFile(Progress::savePath(), old);
    // The last argument is the file-size limit, low enough that the new file cannot be written in
    // full.
    const int result = runInChild(
        [] {
            Progress progress;
            return progress.unlock(PowerType::PyramidHop) && progress.unlocked(PowerType::PyramidHop) ? 0 : 3;
        },
        false, 16);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(Progress::savePath()), old);
    EXPECT_EQ(folderEntries(dataFolder(home)), std::set<std::string>{"unlocks.cfg"});
}
