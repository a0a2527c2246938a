#pragma once
// Small builders for the frame's tests: a temporary folder and whole-file reads and writes.
#include <string>
#include <vector>

namespace frametest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool exists(const std::string& path);

// Sets TZ for its lifetime (and calls tzset), restoring the previous zone afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool had_;
    std::string previous_;
};

struct ProgramResult {
    int exitCode = -1;  // as a shell sees it: -1 is 255; a signal gives 128 + its number
    std::string out;
    std::string err;
};

// Runs a program with the argument vector (the first item is the program path) in `workDir`,
// with no standard input, and collects what it writes.
ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& workDir);

// The built vesk_dn executable of this build tree.
std::string veskDnPath();

}  // namespace frametest
