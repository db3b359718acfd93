#include "services/DataFile.h"

#include "actors/PowerType.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "support/DataFolderKit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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

TEST(DataFile, OnlyRegularFilesCountAsOpeningWithoutWaiting) {
    TempHome home;
    const std::string file = home.path() + "/file";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string fifo = home.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string link = home.path() + "/link";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    const std::string dangling = home.path() + "/dangling";
    ASSERT_EQ(symlink((home.path() + "/nowhere").c_str(), dangling.c_str()), 0);

    EXPECT_TRUE(DataFile::opensAsRegularFile(file));
    EXPECT_TRUE(DataFile::opensAsRegularFile(link));
    EXPECT_FALSE(DataFile::opensAsRegularFile(dangling));
    EXPECT_FALSE(DataFile::opensAsRegularFile(home.path() + "/missing"));
    EXPECT_FALSE(DataFile::opensAsRegularFile(home.path()));
    EXPECT_FALSE(DataFile::opensAsRegularFile(fifo)); // returns without a writer
    EXPECT_FALSE(DataFile::opensAsRegularFile("/dev/null"));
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

// Where a plain overwrite of the file would have kept the new bytes, the save
// keeps them too: a file the player may write in a folder the player may
// not (where no temporary file can be made beside it), and symbolic links
// whose file does not exist yet, which are written through and kept. Each
// save runs as an unprivileged user (root would pass every permission), for
// both data files, through Settings::setFullscreen and Progress::unlock; the
// step's result is what the caller sees (the value held, unlock's answer).
TEST(DataFile, SavesLandWhereAPlainWriteWould) {
    struct DataFileCase {
        const char* name;
        std::string oldBytes;
        std::string newBytes;   // after the save, from the old bytes
        std::string freshBytes; // after the save, when there were none
        std::function<int()> save;
    };
    const std::string header = "# Kwazzors-tumbly \xE2\x80\x94 unlocked Virus minigames\n";
    const DataFileCase files[] = {
        {"settings.cfg", "# Kwazzors-tumbly settings\nfullscreen=1\n",
         "# Kwazzors-tumbly settings\nfullscreen=0\n", "# Kwazzors-tumbly settings\nfullscreen=0\n",
         [] {
             Settings settings;
             settings.setFullscreen(false);
             return settings.fullscreen ? 3 : 0;
         }},
        {"unlocks.cfg", header + "kart\n", header + "kart\nmoon\n", header + "moon\n",
         [] {
             Progress progress;
             return progress.unlock(PowerType::MoonDrop) ? 0 : 3;
         }},
    };

    // Paths: `file` in the data folder, `elsewhere` a folder open to writing
    // beside it, `missing` a folder that does not exist.
    struct Paths {
        std::string data, file, elsewhere, missing;
    };
    enum class Lands { InPlace, AtTarget, Nowhere };
    struct Case {
        const char* name;
        std::function<std::string(const Paths&, const DataFileCase&)>
            arrange;   // returns where a link leads, or ""
        bool existing; // the file held its old bytes before the save
        Lands lands;
    };
    const Case cases[] = {
        {"writable file in a read-only folder",
         [](const Paths& p, const DataFileCase& f) {
             writeFile(p.file, f.oldBytes);
             chmod(p.file.c_str(), 0666);
             chmod(p.data.c_str(), 0555);
             return std::string();
         },
         true, Lands::InPlace},
        {"dangling link",
         [](const Paths& p, const DataFileCase& f) {
             const std::string target = p.elsewhere + "/" + f.name;
             fs::create_symlink(target, p.file);
             return target;
         },
         false, Lands::AtTarget},
        {"dangling relative link",
         [](const Paths& p, const DataFileCase& f) {
             fs::create_symlink(std::string("../elsewhere/") + f.name, p.file);
             return p.elsewhere + "/" + f.name;
         },
         false, Lands::AtTarget},
        {"chain of links ending nowhere",
         [](const Paths& p, const DataFileCase& f) {
             const std::string target = p.elsewhere + "/" + f.name;
             fs::create_symlink(p.elsewhere + "/link", p.file);
             fs::create_symlink(target, p.elsewhere + "/link");
             return target;
         },
         false, Lands::AtTarget},
        {"dangling link in a read-only folder",
         [](const Paths& p, const DataFileCase& f) {
             const std::string target = p.elsewhere + "/" + f.name;
             fs::create_symlink(target, p.file);
             chmod(p.data.c_str(), 0555);
             return target;
         },
         false, Lands::AtTarget},
        {"link into a missing folder",
         [](const Paths& p, const DataFileCase& f) {
             const std::string target = p.missing + "/" + f.name;
             fs::create_symlink(target, p.file);
             return target;
         },
         false, Lands::Nowhere},
        {"link to itself",
         [](const Paths& p, const DataFileCase&) {
             fs::create_symlink(p.file, p.file);
             return p.file;
         },
         false, Lands::Nowhere},
    };

    for (const DataFileCase& f : files) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ": " + c.name);
            TempHome home;
            Paths p;
            p.data = dataFolder(home);
            p.file = p.data + "/" + f.name;
            p.elsewhere = home.path() + "/.local/share/elsewhere";
            p.missing = home.path() + "/missing";
            fs::create_directories(p.data);
            fs::create_directories(p.elsewhere);
            openPathToOthers(home);
            chmod(p.elsewhere.c_str(), 0777);
            const std::string target = c.arrange(p, f);

            EXPECT_EQ(runInChild(f.save, true), 0) << "the value holds and unlock says it is new";
            chmod(p.data.c_str(), 0755);

            const std::string expected = c.existing ? f.newBytes : f.freshBytes;
            switch (c.lands) {
            case Lands::InPlace:
                EXPECT_FALSE(fs::is_symlink(p.file));
                EXPECT_EQ(readFile(p.file), expected);
                break;
            case Lands::AtTarget:
                EXPECT_TRUE(fs::is_symlink(p.file)) << "the link is kept";
                EXPECT_EQ(readFile(target), expected);
                EXPECT_EQ(readFile(p.file), expected) << "read through the link";
                break;
            case Lands::Nowhere:
                EXPECT_TRUE(fs::is_symlink(p.file)) << "the link is kept";
                EXPECT_FALSE(fs::exists(p.missing));
                break;
            }
            // No temporary file is left anywhere.
            EXPECT_EQ(folderEntries(p.data), std::set<std::string>{f.name});
            for (const std::string& name : folderEntries(p.elsewhere))
                EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        }
    }
}

// The frame thread only hands saves over. Saves of one path land in the order
// given, whatever the worker was doing when the next arrived, and saves still
// waiting when the program ends are written before it does.
TEST(DataFile, SaveWorkerKeepsTheOrderAndFinishesBeforeTheProgramEnds) {
    TempHome home;
    const std::string a = home.path() + "/a/a.cfg";
    const std::string b = home.path() + "/b.cfg";
    for (int i = 0; i < 300; ++i) {
        DataFile::saveLater(a, "a" + std::to_string(i) + "\n");
        if (i % 7 == 0)
            DataFile::saveLater(b, "b" + std::to_string(i) + "\n");
    }
    DataFile::finishSaves();
    EXPECT_EQ(readFile(a), "a299\n");
    EXPECT_EQ(readFile(b), "b294\n");
    EXPECT_EQ(folderEntries(home.path() + "/a"), std::set<std::string>{"a.cfg"});

    // A child hands a save over and ends through exit without waiting for it.
    DataFile::finishSaves();
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        DataFile::saveLater(b, "written at exit\n");
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(b), "written at exit\n");
}
