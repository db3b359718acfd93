#pragma once

#include <functional>
#include <string>

// The plain-text data files of the game (settings.cfg and unlocks.cfg): where
// HOME points, how a file is read line by line, and how it is replaced whole,
// by the frame thread or by the one save worker behind it. A class of static
// functions; everything but the worker runs on the main thread.
class DataFile {
public:
    DataFile() = delete;

    // The value of HOME, or an empty string when it is unset or empty.
    static std::string home();

    // Makes every folder on the way to `path`: at each slash or backslash the
    // folder named by everything before it, with permission bits 0755. Results
    // are ignored (a folder that already exists is fine). No folder is made for
    // an empty prefix or for "." and "..".
    static void makeFolders(const std::string& path);

    // Calls `visit` for every line of the regular file at `path`, split at line
    // feeds only and not trimmed; a last line without a line feed counts too.
    // Lines longer than kMaxLine bytes are cut to their first kMaxLine bytes:
    // no line the game reads is anywhere near that long, so a cut line is
    // ignored just as the whole one would be, and a huge file never needs more
    // memory than one buffer. Returns false, without calling `visit`, when the
    // path does not open as a regular file (missing, unreadable, a folder).
    [[nodiscard]] static bool forEachLine(const std::string& path,
                                          const std::function<void(const std::string&)>& visit);

    // Replaces the file at `path` with `bytes`: they are written and flushed to
    // a new file in the same folder, which is then renamed over the old one, so
    // a crash or a full disk leaves either the old file or the new one, never a
    // half-written one. The new file keeps the old one's permission bits. A
    // symbolic link at `path` is kept and the file it leads to is replaced,
    // also when that file does not exist yet (a dangling link). When the
    // folder does not let a new file be made there but the file itself opens
    // for writing (a writable file in a read-only folder), the file is
    // overwritten in place instead (truncated, written, flushed), as a plain
    // save would. An existing file that could not be opened for writing in
    // place (read-only, a folder, a device) is left alone and the result is
    // false. On any failure the temporary file is removed, the old file is
    // left as it was and the result is false. Folders are not made here.
    [[nodiscard]] static bool replaceWhole(const std::string& path, const std::string& bytes);

    // Hands the new bytes of the file at `path` to the save worker and returns
    // at once, so that a save never waits for the disk on the frame thread.
    // The worker makes the folders of the path (makeFolders) and replaces the
    // file (replaceWhole); failures go unreported, as the callers' files want.
    // Saves land in the order they were handed over; one still waiting when a
    // newer one for the same path arrives is dropped, since the newer holds
    // everything it would have written. When no thread can be started the
    // save is written here, before the call returns.
    static void saveLater(const std::string& path, std::string bytes);

    // Waits until every save handed over has been written (or has failed).
    // Also runs by itself when the program ends.
    static void finishSaves();

    // True when `path` leads, after any links, to a regular file that opens
    // for reading. Opened without waiting, so a named pipe in its place never
    // blocks the caller; a folder, pipe or device is not a regular file.
    [[nodiscard]] static bool opensAsRegularFile(const std::string& path);

    static constexpr std::size_t kMaxLine = 1024; // bytes kept of one line
};
