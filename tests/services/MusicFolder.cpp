/*
 * Prepares the sound files and throwaway folder trees that music tests run in, and filters
 * captured output. TestTracks renders its files once per process; a test then creates a
 * MusicFolder, which moves the working directory and the installed folder into a new tree, and
 * copies tracks there with put. Both settings are process-wide, so nested MusicFolder objects must
 * be destroyed in reverse order of creation.
 */
#include "services/MusicFolder.h"

#include "services/BackgroundMusic.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Success needs both a zero status from the shell and an existing file, so a missing sox only
// returns false and the caller leaves that track's name empty.
bool render(const std::string& path, const char* seconds, const char* hz) {
    const std::string cmd = std::string("sox -q -n -r 22050 -c 1 '") + path + "' synth " + seconds +
                            " sine " + hz + " vol 0.5 2>/dev/null";
    return std::system(cmd.c_str()) == 0 && fs::exists(path);
}

const char* const kRelativeFolders[] = {"", "src/", "assets/", "../src/", "../assets/"};

} // namespace

const TestTracks& TestTracks::get() {
    static const TestTracks tracks;
    return tracks;
}

TestTracks::TestTracks() {
    std::string tmpl = (fs::temp_directory_path() / "kt-tracks-XXXXXX").string();
    // On failure dir_ and every track name stay empty, and the destructor then has nothing to
    // remove.
    if (!mkdtemp(tmpl.data()))
        return;
    dir_ = tmpl;
    const std::string dir = dir_ + "/";
    if (render(dir + "short.ogg", "0.3", "440"))
        shortTrack = dir + "short.ogg";
    if (render(dir + "long.ogg", "0.6", "660"))
        longTrack = dir + "long.ogg";
    if (render(dir + "steady.ogg", "3", "330"))
        steadyTrack = dir + "steady.ogg";
    std::ofstream(dir + "broken.ogg") << "This is not an Ogg Vorbis stream, only text.\n";
    broken = dir + "broken.ogg";
}

TestTracks::~TestTracks() {
    std::error_code ec;
    if (!dir_.empty())
        fs::remove_all(dir_, ec);
}

MusicFolder::MusicFolder() {
    std::string tmpl = (fs::temp_directory_path() / "kt-music-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    for (const char* sub : {"work/src", "work/assets", "src", "assets", "installed/kwazzors-tumbly"})
        fs::create_directories(fs::path(root_) / sub);
    installed_ = root_ + "/installed/kwazzors-tumbly/";
    // Read before the override below; otherwise the destructor would restore the temporary path.
    oldInstalled_ = BackgroundMusic::lookupFolders()[5];
    BackgroundMusic::setInstalledFolder(installed_);
    oldCwd_ = fs::current_path().string();
    fs::current_path(fs::path(root_) / "work");
}

MusicFolder::~MusicFolder() {
    std::error_code ec;
    BackgroundMusic::setInstalledFolder(oldInstalled_);
    // Leaves the tree before deleting it. The error_code overloads keep filesystem errors from
    // escaping the destructor.
    fs::current_path(oldCwd_, ec);
    fs::remove_all(root_, ec);
}

void MusicFolder::put(const std::string& folder, const std::string& name, const std::string& source) const {
    fs::copy_file(source, folder + name, fs::copy_options::overwrite_existing);
}

void MusicFolder::putBytes(const std::string& folder, const std::string& name,
                           const std::string& bytes) const {
    std::ofstream(folder + name, std::ios::binary | std::ios::trunc) << bytes;
}

void MusicFolder::remove(const std::string& folder, const std::string& name) const {
    fs::remove(folder + name);
}

void MusicFolder::clear() const {
    std::vector<std::string> folders(std::begin(kRelativeFolders), std::end(kRelativeFolders));
    folders.push_back(installed_);
    for (const std::string& folder : folders) {
        // The empty prefix has to be spelled "." to be iterated. Subfolders stay, because later
        // put calls copy into them.
        for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder))
            if (entry.is_regular_file())
                fs::remove(entry.path());
    }
}

std::vector<std::string> musicLines(const std::string& captured) {
    std::vector<std::string> lines;
    std::istringstream in(captured);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Background music: ", 0) == 0)
            lines.push_back(line);
    return lines;
}
