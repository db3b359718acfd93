/*
 * Holds one fullscreen flag backed by a text file with a single key: load parses it, setFullscreen
 * saves it only on a change, and destruction waits for pending saves.
 */
#include "services/Settings.h"

#include "services/DataFile.h"

#include <utility>

namespace {

const char kHeader[] = "# Kwazzors-tumbly settings";
const char kKey[] = "fullscreen=";
const char kFileUnderHome[] = "/.local/share/kwazzors-tumbly/settings.cfg";
const char kFileInWorkingDir[] = "kwazzors_tumbly_settings.cfg";

// The match is exact and case-sensitive, so "Off" or an empty value leaves fullscreen on.
bool selectsWindow(const std::string& value) {
    return value == "0" || value == "false" || value == "off" || value == "windowed";
}

} // namespace

Settings::Settings() {
    fullscreen = true;
    load();
}

Settings::~Settings() {
    DataFile::finishSaves();
}

std::string Settings::savePath() {
    const std::string home = DataFile::home();
    if (!home.empty())
        return home + kFileUnderHome;
    return kFileInWorkingDir;
}

void Settings::load() {
    // Reset first, so that reloading from a file without the key gives the default, not the
    // previous value.
    fullscreen = true;
    const std::string key = kKey;
    (void)DataFile::forEachLine(savePath(), [&](const std::string& line) {
        if (line.empty() || line[0] == '#' || line.compare(0, key.size(), key) != 0)
            return;
        // Each matching line overwrites the flag, so the last one wins.
        fullscreen = !selectsWindow(line.substr(key.size()));
    });
}

void Settings::save() const {
    std::string bytes = kHeader;
    bytes += '\n';
    bytes += kKey;
    bytes += fullscreen ? "1" : "0";
    bytes += '\n';
    // A file that cannot be written stays as it was; the value holds in memory.
    DataFile::saveLater(savePath(), std::move(bytes));
}

void Settings::setFullscreen(bool value) {
    if (value == fullscreen)
        return;
    fullscreen = value;
    save();
}
