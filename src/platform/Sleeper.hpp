#pragma once
// Every pause of the program goes through here, so tests can replace real waiting.
#include <functional>

namespace platform {

using SleepFunction = std::function<void(unsigned int milliseconds)>;

// Pauses for the given time through the current sleeper.
void sleepMilliseconds(unsigned int milliseconds);

// Replaces the sleeper and returns the previous one; an empty function restores real sleeping.
SleepFunction setSleeper(SleepFunction sleeper);

// Restores the previous sleeper when it goes out of scope.
class ScopedSleeper {
public:
    explicit ScopedSleeper(SleepFunction sleeper) : previous_(setSleeper(std::move(sleeper))) {}
    ~ScopedSleeper() { setSleeper(previous_); }
    ScopedSleeper(const ScopedSleeper&) = delete;
    ScopedSleeper& operator=(const ScopedSleeper&) = delete;

private:
    SleepFunction previous_;
};

}  // namespace platform
