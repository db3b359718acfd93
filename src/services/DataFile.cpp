#include "services/DataFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kReadChunk = 64 * 1024; // bytes per read call
constexpr int kTempAttempts = 100;            // temporary names tried before giving up

// Folder part of a path, for syncing it after a rename; "." for a bare name.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

[[nodiscard]] bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Opens a fresh file next to `path` that did not exist before; -1 on failure.
int openTemporary(const std::string& path, std::string& tempPath) {
    const std::string stem = path + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        tempPath = stem + std::to_string(attempt);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST && errno != EINTR)
            return -1;
    }
    return -1;
}

// Where the bytes for `path` belong: the file a symbolic link leads to, so
// that replacing it keeps the link and updates what it points at, as writing
// through the path would; the path itself when it names no existing file.
std::string fileBehind(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// True when the file at `path` could be opened for writing in place, or does
// not exist yet. A file the player made read-only, a folder or a device stands
// in its place and is left alone, as an overwrite in place would leave it.
// Non-blocking so that a named pipe without a reader cannot stall the game.
// `permissions` receives the existing file's permission bits, so that its
// replacement keeps them; -1 when there is no file yet.
[[nodiscard]] bool writableOrMissing(const std::string& path, int& permissions) {
    permissions = -1;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (regular)
        permissions = static_cast<int>(info.st_mode & 07777);
    return regular;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

std::string DataFile::home() {
    const char* value = std::getenv("HOME");
    return value ? std::string(value) : std::string();
}

void DataFile::makeFolders(const std::string& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/' && path[i] != '\\')
            continue;
        const std::string prefix = path.substr(0, i);
        if (prefix.empty() || prefix == "." || prefix == "..")
            continue;
        (void)::mkdir(prefix.c_str(), 0755);
    }
}

bool DataFile::forEachLine(const std::string& path, const std::function<void(const std::string&)>& visit) {
    // Non-blocking so that a named pipe in place of the file cannot stall the
    // start-up; anything but a regular file counts as not opening.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }

    std::string line;
    bool pending = false; // bytes of a line without its line feed yet
    std::string chunk(kReadChunk, '\0');
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // end of file, or a read error: keep what was read
        for (ssize_t i = 0; i < n; ++i) {
            const char c = chunk[static_cast<std::size_t>(i)];
            if (c == '\n') {
                visit(line);
                line.clear();
                pending = false;
                continue;
            }
            pending = true;
            if (line.size() < kMaxLine)
                line.push_back(c);
        }
    }
    if (pending)
        visit(line);
    ::close(fd);
    return true;
}

bool DataFile::replaceWhole(const std::string& requested, const std::string& bytes) {
    const std::string path = fileBehind(requested);
    int permissions = -1;
    if (!writableOrMissing(path, permissions))
        return false;
    std::string tempPath;
    const int fd = openTemporary(path, tempPath);
    if (fd < 0)
        return false;

    const bool kept = permissions < 0 || ::fchmod(fd, static_cast<mode_t>(permissions)) == 0;
    const bool written = kept && writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(tempPath.c_str(), path.c_str()) != 0) {
        (void)::unlink(tempPath.c_str());
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}
