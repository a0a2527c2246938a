#pragma once
// Starts a program with an argument vector (no shell) and waits for it to end.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A program name without a slash is looked up on PATH. The exit code when the program
// started and exited normally; nothing when it could not start or was ended by a signal.
std::optional<int> runChildAndWait(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform
