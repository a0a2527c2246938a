/*
 * Keeps the current sleep function in a function-local static. sleepMilliseconds calls it and
 * setSleeper swaps it; it starts out as a real thread sleep of the given milliseconds.
 */
#include "platform/Sleeper.hpp"

#include <chrono>
#include <thread>

namespace platform {
namespace {

void realSleep(unsigned int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

SleepFunction& current() {
    static SleepFunction sleeper = realSleep;
    return sleeper;
}

}  // namespace

void sleepMilliseconds(unsigned int milliseconds) { current()(milliseconds); }

SleepFunction setSleeper(SleepFunction sleeper) {
    SleepFunction previous = current();
    // An empty function is replaced by real sleeping, so the stored sleeper is never empty when it
    // is called.
    current() = sleeper ? std::move(sleeper) : SleepFunction(realSleep);
    return previous;
}

}  // namespace platform
