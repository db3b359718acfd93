#include "services/DataFile.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::size_t kReadChunk = 64 * 1024; // bytes per read call
constexpr int kTempAttempts = 100;            // temporary names tried before giving up
constexpr int kMaxLinkHops = 40;              // links followed in a row, as the system itself allows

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

// Where the bytes for `path` belong: the file at the end of its chain of
// symbolic links, so that replacing it keeps every link and changes what they
// lead to, as writing through the path would, also when the last link leads
// to no file yet. The path itself when it is no link; empty when the chain
// does not end (a loop, or more links in a row than the system follows).
std::string fileBehind(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target);
        if (n < 0)
            return current; // gone meanwhile: the path is then written as it is
        if (static_cast<std::size_t>(n) == sizeof target)
            return std::string();
        const std::string next(target, static_cast<std::size_t>(n));
        if (next[0] == '/') {
            current = next;
        } else {
            const std::string folder = folderOf(current);
            current = (folder == "/" ? std::string() : folder) + "/" + next;
        }
    }
    return std::string();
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

// Truncates, writes and flushes the regular file at `path` where it stands:
// the plain save, for a file whose folder takes no new file. False when it
// does not open for writing or the write fails.
[[nodiscard]] bool overwriteInPlace(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool written = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) == 0 &&
                         writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return written && closed;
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
    if (path.empty())
        return false;
    int permissions = -1;
    if (!writableOrMissing(path, permissions))
        return false;
    std::string tempPath;
    const int fd = openTemporary(path, tempPath);
    if (fd < 0) {
        // The folder refuses a new file, but a file the player may write is
        // there: overwrite it in place. Only when permission was refused: on
        // a full disk the old file is worth more than a truncated one.
        const bool refused = errno == EACCES || errno == EPERM;
        return refused && permissions >= 0 && overwriteInPlace(path, bytes);
    }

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

namespace {

struct SaveJob {
    std::string path;
    std::string bytes;
};

// The saves waiting for the worker. Made once and never destroyed, so that
// no ending of the program finds it gone under a worker.
struct SaveQueue {
    std::mutex mutex;
    std::condition_variable idle; // signalled when the worker runs out of saves
    std::deque<SaveJob> waiting;  // oldest first, one per path
    bool running = false;         // a worker is writing or about to
    std::thread worker;           // the last worker started, until it is joined
};

SaveQueue& saveQueue() {
    static SaveQueue* const queue = new SaveQueue;
    return *queue;
}

void writeSave(const SaveJob& job) {
    try {
        DataFile::makeFolders(job.path);
        (void)DataFile::replaceWhole(job.path, job.bytes);
    } catch (const std::bad_alloc&) {
        // No memory for the paths: this save is lost, the file stays as it was.
    }
}

// The worker: writes saves until none is waiting, then ends.
void runSaves(SaveQueue& queue) {
    std::unique_lock<std::mutex> lock(queue.mutex);
    while (!queue.waiting.empty()) {
        const SaveJob job = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        lock.unlock();
        writeSave(job);
        lock.lock();
    }
    queue.running = false;
    queue.idle.notify_all();
}

// Saves still waiting when main returns are written before the program ends.
struct FinishSavesAtExit {
    FinishSavesAtExit() = default;
    FinishSavesAtExit(const FinishSavesAtExit&) = delete;
    FinishSavesAtExit& operator=(const FinishSavesAtExit&) = delete;
    ~FinishSavesAtExit() { DataFile::finishSaves(); }
};
const FinishSavesAtExit finishSavesAtExit_;

} // namespace

void DataFile::saveLater(const std::string& path, std::string bytes) {
    SaveQueue& queue = saveQueue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    for (SaveJob& job : queue.waiting) {
        if (job.path == path) {
            job.bytes = std::move(bytes);
            return;
        }
    }
    queue.waiting.push_back(SaveJob{path, std::move(bytes)});
    if (queue.running)
        return;
    // The last worker has handed the queue back and only has to end.
    if (queue.worker.joinable())
        queue.worker.join();
    queue.running = true;
    try {
        queue.worker = std::thread(runSaves, std::ref(queue));
    } catch (const std::system_error&) {
        // No thread to be had: the saves are written here and now.
        queue.running = false;
        std::deque<SaveJob> jobs;
        jobs.swap(queue.waiting);
        lock.unlock();
        for (const SaveJob& job : jobs)
            writeSave(job);
    }
}

void DataFile::finishSaves() {
    SaveQueue& queue = saveQueue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.idle.wait(lock, [&] { return !queue.running; });
    std::thread done = std::move(queue.worker);
    lock.unlock();
    if (done.joinable())
        done.join();
}

bool DataFile::opensAsRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}
