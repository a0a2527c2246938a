/*
 * Routes every reading of now through one replaceable function kept in a function-local static, so
 * the broken-down times follow a replacement too.
 */
#include "app/Clock.hpp"

namespace Orvy {
namespace {

std::time_t systemNow() { return std::time(nullptr); }

Clock::Source& current() {
    static Clock::Source source = systemNow;
    return source;
}

}  // namespace

std::time_t Clock::now() { return current()(); }

std::tm Clock::localNow() {
    const std::time_t t = now();
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::tm Clock::utcNow() {
    const std::time_t t = now();
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

Clock::Source Clock::setSource(Source source) {
    Source previous = current();
    // An empty source falls back to the system clock, so now() never calls an empty function.
    current() = source ? std::move(source) : Source(systemNow);
    return previous;
}

}  // namespace Orvy
