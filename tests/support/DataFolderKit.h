#pragma once

// Helpers for tests of the game's data files: a temporary working directory
// with HOME unset or empty, the data folder under a temporary HOME, listing a
// folder, and running a step without the right to write where the process as
// root could.

#include "services/DataFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Makes a fresh temporary folder the working directory for the lifetime of
// the object, with HOME unset (or set to the empty string), and restores the
// working directory and HOME afterwards.
class TempWorkDir {
public:
    explicit TempWorkDir(bool emptyHome) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kt-cwd-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
        oldCwd_ = std::filesystem::current_path();
        if (const char* h = std::getenv("HOME")) {
            hadHome_ = true;
            oldHome_ = h;
        }
        if (emptyHome)
            setenv("HOME", "", 1);
        else
            unsetenv("HOME");
        std::filesystem::current_path(path_);
    }
    ~TempWorkDir() {
        std::error_code ec;
        std::filesystem::current_path(oldCwd_, ec);
        if (hadHome_)
            setenv("HOME", oldHome_.c_str(), 1);
        else
            unsetenv("HOME");
        std::filesystem::remove_all(path_, ec);
    }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::filesystem::path oldCwd_;
    std::string oldHome_;
    bool hadHome_ = false;
};

// The game's data folder under the temporary HOME.
inline std::string dataFolder(const TempHome& home) {
    return home.path() + "/.local/share/kwazzors-tumbly";
}

// Opens HOME and the folders below it to other users, so that a child that
// dropped root can reach the data folder.
inline void openPathToOthers(const TempHome& home) {
    for (const std::string& folder :
         {home.path(), home.path() + "/.local", home.path() + "/.local/share", dataFolder(home)})
        chmod(folder.c_str(), 0755);
}

// Names of the entries of a folder (empty when it does not exist).
inline std::set<std::string> folderEntries(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

// Runs `step` in a child process and returns its exit status (the step's
// result: 0 for success), or -1 when the child did not exit normally. The
// saves the step hands over are written before the child ends. With
// `dropRoot` a child running as root first becomes the unprivileged user
// 65534, so that permission bits bind it as they bind a player; the folders
// leading to the file must then be searchable by others. With `fileSizeLimit`
// > 0 the child may write no file beyond that many bytes, which fails its
// writes the way a full disk does (SIGXFSZ is ignored so that write reports
// EFBIG instead of ending the process).
inline int runInChild(const std::function<int()>& step, bool dropRoot, rlim_t fileSizeLimit = 0) {
    // No save worker may be running (or be left to join) across the fork:
    // the child has only this thread.
    DataFile::finishSaves();
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (dropRoot && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                _exit(120);
        }
        if (fileSizeLimit > 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(121);
        }
        const int result = step();
        DataFile::finishSaves(); // _exit skips what would wait for them
        _exit(result);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
