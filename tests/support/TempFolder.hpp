#pragma once
// Temporary folders and whole-file reads and writes for the tests of every folder.
#include <string>

namespace frametest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    // The prefix may hold blanks; it must not hold a slash.
    explicit TempFolder(const std::string& prefix = "vesk-test-");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes a file below the folder, making its folders; returns its path.
    std::string write(const std::string& relative, const std::string& bytes, bool executable = false) const;

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes, bool executable = false);
// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
bool exists(const std::string& path);

}  // namespace frametest
