#pragma once
// Small builders for the frame's tests: a time zone for a scope and runs of the built program.
#include <memory>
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
// with no standard input, and collects what it writes. `environment` changes the inherited
// variables: "NAME=VALUE" sets one, "NAME" alone removes it.
ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& workDir,
                         const std::vector<std::string>& environment = {});

// A program started by startProgram; finishProgram waits for it and collects what it wrote.
// Several may run at once.
class StartedProgram {
public:
    StartedProgram() = default;
    StartedProgram(StartedProgram&&) = default;
    StartedProgram& operator=(StartedProgram&&) = default;

private:
    friend StartedProgram forkProgram(const std::vector<std::string>&, const std::string&,
                                      const std::vector<std::string>&, const int*);
    friend ProgramResult finishProgram(StartedProgram&);
    int pid_ = -1;
    std::shared_ptr<TempFolder> capture_;
};
StartedProgram startProgram(const std::vector<std::string>& arguments, const std::string& workDir,
                            const std::vector<std::string>& environment = {});
// Starts every command at the same moment: the children are made first and held at a gate that
// opens for all of them at once.
std::vector<StartedProgram> startTogether(const std::vector<std::vector<std::string>>& commands,
                                          const std::string& workDir);
ProgramResult finishProgram(StartedProgram& program);

// Waits until the file holds the text `count` times (a log that running programs write to); false
// when a minute passed first.
bool waitForText(const std::string& path, const std::string& text, int count);

// The built vesk_dn executable of this build tree.
std::string veskDnPath();

}  // namespace frametest
