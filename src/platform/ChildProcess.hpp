#pragma once
// Starts programs with an argument vector (no shell).
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A program name without a slash is looked up on PATH. The exit code when the program
// started and exited normally; nothing when it could not start or was ended by a signal.
std::optional<int> runChildAndWait(const std::string& program, const std::vector<std::string>& arguments);

// A program started in a process group of its own, without arguments, with its standard input,
// output and error on pipes, so that it can be ended together with whatever it started.
class GroupedChild {
public:
    using Clock = std::chrono::steady_clock;

    // The environment is the caller's with `environment` set over it. Nothing when the program
    // could not be started (errno tells why).
    static std::optional<GroupedChild> start(const std::string& path,
                                             const std::map<std::string, std::string>& environment);
    // A child not reaped by then is ended with its group.
    ~GroupedChild();
    GroupedChild(GroupedChild&& other) noexcept;
    GroupedChild& operator=(GroupedChild&&) = delete;
    GroupedChild(const GroupedChild&) = delete;
    GroupedChild& operator=(const GroupedChild&) = delete;

    // Our ends of the pipes; -1 once closed.
    int input() const { return input_; }
    int output() const { return output_; }
    int errors() const { return errors_; }
    void closeInput();
    void closeOutput();
    void closeErrors();

    // Waits for the program's exit (not for what it started); false when the deadline came
    // first. Without a deadline it waits as long as it takes.
    bool waitUntil(const std::optional<Clock::time_point>& deadline);
    // Kills the whole group, the program and whatever it started and left in the group, then
    // reaps the program.
    void endGroup();
    pid_t id() const { return pid_; }

private:
    GroupedChild() = default;

    pid_t pid_ = -1;
    bool reaped_ = true;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
};

}  // namespace platform
