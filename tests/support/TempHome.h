#pragma once

#include <string>

// Points HOME at a fresh temporary folder for the lifetime of the object and
// restores the previous value afterwards. The folder is removed on exit.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string oldHome_;
    bool hadHome_ = false;
};

// Whole-file helpers for tests.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
