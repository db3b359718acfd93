/*
 * Checks how Settings reads and writes its one value, fullscreen, which is true unless the file
 * says otherwise. Constructing a Settings loads the file for the current home, so each test sets
 * up the home or working directory first. setFullscreen() changes the value in memory and saves
 * only when it differs from the old one; the tests that need a write therefore switch to false
 * from the default. Bytes saved in the test process are compared after DataFile::finishSaves().
 * The later tests block the write in several ways and expect the new value in memory and the old
 * contents on disk.
 */
#include "services/Settings.h"

#include "services/DataFile.h"

#include "support/DataFolderKit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The whole file is compared, heading line included, so any change to the saved format has to be
// made here too.
const std::string kWindowedBytes = "# Kwazzors-tumbly settings\nfullscreen=0\n";
const std::string kFullscreenBytes = "# Kwazzors-tumbly settings\nfullscreen=1\n";

} // namespace

TEST(Settings, PathUnderHome) {
    TempHome home;
    EXPECT_EQ(Settings::savePath(), home.path() + "/.local/share/kwazzors-tumbly/settings.cfg");
}

TEST(Settings, MissingFileGivesFullscreenAndWritesNothing) {
    TempHome home;
    const Settings settings;
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FALSE(fileExists(home.path() + "/.local"));
}

TEST(Settings, SetFullscreenWritesExactBytesAndReadsBack) {
    TempHome home;
    Settings settings;
    settings.setFullscreen(false);
    EXPECT_FALSE(settings.fullscreen);
    DataFile::finishSaves();
    EXPECT_EQ(readFile(Settings::savePath()), kWindowedBytes);
    // A new object knows only what the file says, so this checks the saved value rather than the
    // one in memory.
    EXPECT_FALSE(Settings().fullscreen);

    settings.setFullscreen(true);
    DataFile::finishSaves();
    EXPECT_EQ(readFile(Settings::savePath()), kFullscreenBytes);
    EXPECT_TRUE(Settings().fullscreen);
    // Only the file itself is left in the folder: no temporary file.
    EXPECT_EQ(folderEntries(dataFolder(home)), std::set<std::string>{"settings.cfg"});
}

TEST(Settings, SameValueWritesNothing) {
    TempHome home;
    // "yes" reads as fullscreen, but a save would write "1". The word therefore shows whether the
    // file was rewritten.
    const std::string own = "# kept as the player left it\nfullscreen=yes\n";
    writeFile(Settings::savePath(), own);
    Settings settings;
    // Were the value false here, setting true would be a real change and would rightly write the
    // file.
    ASSERT_TRUE(settings.fullscreen);
    settings.setFullscreen(true);
    DataFile::finishSaves();
    EXPECT_EQ(readFile(Settings::savePath()), own);

    // Nor is a missing file created.
    TempHome other;
    Settings fresh;
    fresh.setFullscreen(true);
    DataFile::finishSaves();
    // savePath() now has to point into the second home. The first one still holds a file, so a
    // path left on it would fail this check.
    EXPECT_FALSE(fileExists(Settings::savePath()));
}

// Windowed mode needs a line that starts with exactly "fullscreen=" and goes on with 0, false, off
// or windowed and nothing more. Other values, "no" and "OFF" among them, read as fullscreen. With
// carriage-return line ends the value is "0\r", which is not "0". Of two key lines the later one
// decides.
TEST(Settings, ReadingTable) {
    struct Case {
        const char* name;
        std::string bytes;
        bool fullscreen;
    };
    // About four million characters. After "fullscreen=0" they make a value that merely begins
    // with 0, which must not count as 0; on a line of their own they must not hide the key that
    // follows.
    const std::string huge(4 << 20, 'x');
    const Case cases[] = {
        {"empty file", "", true},
        {"zero", "fullscreen=0\n", false},
        {"false", "fullscreen=false\n", false},
        {"off", "fullscreen=off\n", false},
        {"windowed without final line feed", "fullscreen=windowed", false},
        {"one", "fullscreen=1\n", true},
        {"capital OFF", "fullscreen=OFF\n", true},
        {"no", "fullscreen=no\n", true},
        {"space before value", "fullscreen= 0\n", true},
        {"spaces around equals", "fullscreen = 0\n", true},
        {"leading space", " fullscreen=0\n", true},
        {"empty value", "fullscreen=\n", true},
        {"carriage-return line ends", "# Kwazzors-tumbly settings\r\nfullscreen=0\r\n", true},
        {"last key wins, ending on 1", "fullscreen=0\nfullscreen=1\n", true},
        {"last key wins, ending on 0", "fullscreen=1\nfullscreen=0\n", false},
        {"comments and other keys only", "# fullscreen=0\nwindowed=1\nFULLSCREEN=0\n", true},
        {"commented key", "#fullscreen=0\n", true},
        {"binary", std::string("\x00\xff\x7f\x01", 4) + "fullscreen=0" + std::string("\x00\n\xfe", 3), true},
        {"key line among binary lines",
         std::string("\x00\xff\n", 3) + "fullscreen=0\n" + std::string("\x00\x80", 2), false},
        {"huge line without line feed", huge, true},
        {"huge key value", "fullscreen=0" + huge + "\n", true},
        {"key after a huge line", huge + "\nfullscreen=0\n", false},
    };
    for (const Case& c : cases) {
        TempHome home;
        writeFile(Settings::savePath(), c.bytes);
        EXPECT_EQ(Settings().fullscreen, c.fullscreen) << c.name;
    }
}

TEST(Settings, LoadResetsToDefaultFirst) {
    TempHome home;
    Settings settings;
    // Changes the field directly, without a save. No file exists, so load() has nothing to read,
    // and without the reset the false set here would survive it.
    settings.fullscreen = false;
    settings.load();
    EXPECT_TRUE(settings.fullscreen);
}

TEST(Settings, WorkingDirectoryWhenHomeUnsetOrEmpty) {
    for (const bool emptyHome : {false, true}) {
        const TempWorkDir cwd(emptyHome);
        EXPECT_EQ(Settings::savePath(), "kwazzors_tumbly_settings.cfg");
        Settings settings;
        // false differs from the default; setting true would write nothing and leave no file to
        // check.
        settings.setFullscreen(false);
        DataFile::finishSaves();
        EXPECT_EQ(readFile(cwd.path() + "/kwazzors_tumbly_settings.cfg"), kWindowedBytes);
        EXPECT_EQ(folderEntries(cwd.path()), std::set<std::string>{"kwazzors_tumbly_settings.cfg"});
        EXPECT_FALSE(Settings().fullscreen);
    }
}

TEST(Settings, FolderInPlaceOfFile) {
    TempHome home;
    // Creates the parent folders as well, so the data folder is usable and only the file's own
    // place is blocked.
    fs::create_directories(Settings::savePath());
    Settings settings;
    EXPECT_TRUE(settings.fullscreen);
    settings.setFullscreen(false);
    EXPECT_FALSE(settings.fullscreen); // holds in memory
    DataFile::finishSaves();
    EXPECT_TRUE(fs::is_directory(Settings::savePath()));
    EXPECT_EQ(folderEntries(dataFolder(home)), std::set<std::string>{"settings.cfg"});
}

TEST(Settings, PlainFileInPlaceOfDataFolder) {
    TempHome home;
    // With a plain file under the folder's name, neither the folder nor a settings file inside it
    // can be created. The save must give up without replacing that file.
    writeFile(dataFolder(home), "not a folder");
    Settings settings;
    settings.setFullscreen(false);
    EXPECT_FALSE(settings.fullscreen);
    DataFile::finishSaves();
    EXPECT_EQ(readFile(dataFolder(home)), "not a folder");
}

// The folder is read-only to the player. Root ignores permission bits, so the
// step runs as an unprivileged user when the suite runs as root.
TEST(Settings, ReadOnlyFolderKeepsOldFileAndValueInMemory) {
    TempHome home;
    writeFile(Settings::savePath(), kFullscreenBytes);
    openPathToOthers(home);
    chmod(Settings::savePath().c_str(), 0644);
    // Reading still works with 0555, but no file can be created or replaced in the folder.
    chmod(dataFolder(home).c_str(), 0555);
    const int result = runInChild(
        [] {
            Settings settings;
            if (!settings.fullscreen)
                return 2;
            // Must be a real change: setting true again would skip the save, and the read-only
            // folder would not be put to the test.
            settings.setFullscreen(false);
            return settings.fullscreen ? 3 : 0;
        },
        true);
    // Restored before the checks and the cleanup, as removing entries needs write permission on
    // the folder.
    chmod(dataFolder(home).c_str(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(Settings::savePath()), kFullscreenBytes);
    EXPECT_EQ(folderEntries(dataFolder(home)), std::set<std::string>{"settings.cfg"});
}

// A disk that fills while the new file is written: the old file survives
// whole and no temporary file is left. The file-size limit fails the write
// exactly where a full disk would, also for root.
TEST(Settings, FailedWriteKeepsOldFile) {
    TempHome home;
    writeFile(Settings::savePath(), kFullscreenBytes);
    // The last argument is the file-size limit. It applies to the child, so the parent can still
    // write and read its own files.
    const int result = runInChild(
        [] {
            Settings settings;
            settings.setFullscreen(false);
            return settings.fullscreen ? 3 : 0;
        },
        false, 8);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(Settings::savePath()), kFullscreenBytes);
    EXPECT_EQ(folderEntries(dataFolder(home)), std::set<std::string>{"settings.cfg"});
}

// The player made the file read-only in a folder that stays writable: the
// file keeps its bytes, as it would if the game could not open it to write.
TEST(Settings, ReadOnlyFileKeepsItsBytesAndValueInMemory) {
    TempHome home;
    writeFile(Settings::savePath(), kFullscreenBytes);
    openPathToOthers(home);
    // Replacing a file by renaming another over it needs write permission on the folder, not on
    // the file. With the folder open to all, the file's own mode 0444 is what has to hold the save
    // back.
    chmod(dataFolder(home).c_str(), 0777);
    chmod(Settings::savePath().c_str(), 0444);
    const int result = runInChild(
        [] {
            Settings settings;
            settings.setFullscreen(false);
            return settings.fullscreen ? 3 : 0;
        },
        true);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(Settings::savePath()), kFullscreenBytes);
    // Temporary files could be created in this folder, so the check also shows that none was left
    // behind.
    EXPECT_EQ(folderEntries(dataFolder(home)), std::set<std::string>{"settings.cfg"});
}
