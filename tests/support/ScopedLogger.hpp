#pragma once
// The logger is process-wide: a test that configures it resets it afterwards, also when the
// test ends early, so that no later test of the same process writes to its files.
#include <string>

#include "app/Logger.hpp"

namespace frametest {

// Configures the logger from a settings file for its lifetime, and resets it before and after.
class ScopedLogger {
public:
    ScopedLogger(const std::string& settingsPath, const std::string& programName) {
        Orvy::Logger::reset();
        Orvy::Logger::configure(settingsPath, programName);
    }
    ~ScopedLogger() { Orvy::Logger::reset(); }
    ScopedLogger(const ScopedLogger&) = delete;
    ScopedLogger& operator=(const ScopedLogger&) = delete;
};

}  // namespace frametest
