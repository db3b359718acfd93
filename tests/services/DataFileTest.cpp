#include "services/DataFile.h"

#include "support/DataFolderKit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> lines;
    const bool opened = DataFile::forEachLine(path, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(opened) << path;
    return lines;
}

} // namespace

TEST(DataFile, LineSplittingTable) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"one line feed", "\n", {""}},
        {"last line without line feed", "a\n\nb", {"a", "", "b"}},
        {"carriage return kept", "a\r\nb\r", {"a\r", "b\r"}},
        {"nul bytes kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"long line cut", std::string(3000, 'z') + "\nend", {std::string(DataFile::kMaxLine, 'z'), "end"}},
    };
    TempHome home;
    const std::string path = home.path() + "/lines.txt";
    for (const Case& c : cases) {
        writeFile(path, c.bytes);
        EXPECT_EQ(linesOf(path), c.lines) << c.name;
    }
}

TEST(DataFile, OnlyRegularFilesOpen) {
    TempHome home;
    bool visited = false;
    const auto visit = [&](const std::string&) { visited = true; };
    EXPECT_FALSE(DataFile::forEachLine(home.path() + "/missing", visit));
    EXPECT_FALSE(DataFile::forEachLine(home.path(), visit));
    const std::string fifo = home.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(DataFile::forEachLine(fifo, visit)); // and does not wait for a writer
    EXPECT_FALSE(visited);
}

TEST(DataFile, MakeFoldersMakesEveryFolderOnTheWay) {
    const TempWorkDir cwd(false);
    DataFile::makeFolders("./a/b/c/file.cfg");
    EXPECT_TRUE(fs::is_directory(cwd.path() + "/a/b/c"));
    EXPECT_FALSE(fileExists(cwd.path() + "/a/b/c/file.cfg"));
    DataFile::makeFolders("plain.cfg");
    EXPECT_EQ(folderEntries(cwd.path()), std::set<std::string>{"a"});

    // A backslash separates too: "b" and then "b\\c" are made.
    DataFile::makeFolders("b\\c/file.cfg");
    EXPECT_TRUE(fs::is_directory(cwd.path() + "/b"));
    EXPECT_TRUE(fs::is_directory(cwd.path() + "/b\\c"));

    // A path from the root makes the folders below it.
    DataFile::makeFolders(cwd.path() + "/d/e/file.cfg");
    EXPECT_TRUE(fs::is_directory(cwd.path() + "/d/e"));
    EXPECT_EQ(folderEntries(cwd.path()), (std::set<std::string>{"a", "b", "b\\c", "d"}));
}

TEST(DataFile, ReplaceWholeLeavesOnlyTheNewFile) {
    TempHome home;
    const std::string path = home.path() + "/data.cfg";
    ASSERT_TRUE(DataFile::replaceWhole(path, "first\n"));
    ASSERT_TRUE(DataFile::replaceWhole(path, "second, longer than the first\n"));
    EXPECT_EQ(readFile(path), "second, longer than the first\n");
    ASSERT_TRUE(DataFile::replaceWhole(path, ""));
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(folderEntries(home.path()), std::set<std::string>{"data.cfg"});

    // The replacement keeps the permission bits the player gave the file.
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(DataFile::replaceWhole(path, "third\n"));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(DataFile, ReplaceWholeFailsIntoMissingFolder) {
    TempHome home;
    EXPECT_FALSE(DataFile::replaceWhole(home.path() + "/no/such/folder/data.cfg", "x\n"));
    EXPECT_TRUE(folderEntries(home.path()).empty());
}

TEST(DataFile, ReplaceWholeThroughSymbolicLinkKeepsTheLink) {
    TempHome home;
    const std::string target = home.path() + "/kept/data.cfg";
    const std::string link = home.path() + "/data.cfg";
    writeFile(target, "old\n");
    fs::create_symlink(target, link);
    ASSERT_TRUE(DataFile::replaceWhole(link, "new\n"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(target), "new\n");
    EXPECT_EQ(folderEntries(home.path() + "/kept"), std::set<std::string>{"data.cfg"});
}

// Whatever stands at the path and could not be overwritten in place is left
// as it is, with no temporary file beside it, even though the folder itself
// is open to writing. Root ignores permission bits, so the read-only case runs
// as an unprivileged user when the suite runs as root.
TEST(DataFile, ReplaceWholeLeavesWhatCannotBeWrittenInPlace) {
    TempHome home;
    chmod(home.path().c_str(), 0777);
    const std::string readOnly = home.path() + "/read-only.cfg";
    writeFile(readOnly, "old\n");
    chmod(readOnly.c_str(), 0444);
    EXPECT_EQ(runInChild([&] { return DataFile::replaceWhole(readOnly, "new\n") ? 1 : 0; }, true), 0);
    EXPECT_EQ(readFile(readOnly), "old\n");

    const std::string folder = home.path() + "/folder.cfg";
    fs::create_directory(folder);
    EXPECT_FALSE(DataFile::replaceWhole(folder, "new\n"));
    EXPECT_TRUE(fs::is_directory(folder));

    const std::string fifo = home.path() + "/pipe.cfg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    EXPECT_FALSE(DataFile::replaceWhole(fifo, "new\n")); // and does not wait for a reader
    EXPECT_TRUE(fs::is_fifo(fifo));

    EXPECT_EQ(folderEntries(home.path()), (std::set<std::string>{"read-only.cfg", "folder.cfg", "pipe.cfg"}));
}
