#include "services/DataFile.h"

#include "support/DataFolderKit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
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
}

TEST(DataFile, ReplaceWholeFailsIntoMissingFolder) {
    TempHome home;
    EXPECT_FALSE(DataFile::replaceWhole(home.path() + "/no/such/folder/data.cfg", "x\n"));
    EXPECT_TRUE(folderEntries(home.path()).empty());
}
