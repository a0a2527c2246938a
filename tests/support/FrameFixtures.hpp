#pragma once
// Small builders for the frame's tests: a time zone for a scope and runs of the built program.
#include <string>
#include <vector>

#include "TempFolder.hpp"

namespace frametest {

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
