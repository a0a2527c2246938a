#pragma once
// "Now" for the whole program. Tests that depend on the date (log stamps, month folders, the
// synchronisation period) replace it with a fixed instant.
#include <ctime>
#include <functional>

namespace Orvy {

class Clock {
public:
    using Source = std::function<std::time_t()>;

    static std::time_t now();
    // The local broken-down time of now, in the process time zone.
    static std::tm localNow();
    // The UTC broken-down time of now.
    static std::tm utcNow();
    // Replaces the source and returns the previous one; an empty function restores the system clock.
    static Source setSource(Source source);
};

// Pins "now" for its lifetime.
class ScopedClock {
public:
    explicit ScopedClock(std::time_t fixed) : previous_(Clock::setSource([fixed] { return fixed; })) {}
    explicit ScopedClock(Clock::Source source) : previous_(Clock::setSource(std::move(source))) {}
    ~ScopedClock() { Clock::setSource(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock::Source previous_;
};

}  // namespace Orvy
