#pragma once

#include <string>

// The persisted display choice, kept in settings.cfg in the user's data
// folder. Game holds one and changes it only through setFullscreen, which
// saves the file at once (written by the save worker). Command-line overrides never reach this record.
// Nothing here reports a failure or throws: a file that cannot be read leaves
// the default, one that cannot be written leaves the old file as it was while
// the new value holds in memory.
class Settings {
public:
    bool fullscreen = true; // desktop fullscreen when true, a window when false

    // Sets the default, then reads the file.
    Settings();
    // Waits for the saves still being written, so that none outlives the
    // object (nor the folder a test made for it).
    ~Settings();
    Settings(const Settings&) = default;
    Settings& operator=(const Settings&) = default;

    // HOME followed by "/.local/share/kwazzors-tumbly/settings.cfg", or
    // "kwazzors_tumbly_settings.cfg" in the working directory when HOME is
    // unset or empty.
    static std::string savePath();

    // Sets fullscreen to true, then applies every "fullscreen=" line of the
    // file in order (the last one wins). Only the exact values "0", "false",
    // "off" and "windowed" select the window.
    void load();

    // Hands the file to the save worker (DataFile::saveLater), which makes
    // its folders and replaces it whole; the frame thread never waits for
    // the disk.
    void save() const;

    // Stores the value and saves when it differs from the one held; otherwise
    // does nothing and writes nothing.
    void setFullscreen(bool value);
};
