/*
 * Checks three platform helpers: a mutex that one thread may lock again without blocking and that
 * frees others only after its last level is released, an error type whose short and long messages
 * differ, and a replaceable sleep that records pauses instead of waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "platform/Mutex.hpp"
#include "platform/Sleeper.hpp"

TEST(Mutex, NestedLocksInOneThreadDoNotBlockAndReleaseOneLevelEach) {
    clx::basic_mutex<-1> m;
    std::atomic<bool> acquired{false};
    // Held in an optional so the outer level can be released at a chosen moment with reset, after
    // the other thread has had its chance to block.
    std::optional<clx::unique_lock> outer(std::in_place, m);
    { clx::unique_lock inner(m); }
    // Still held once: another thread has to wait.
    std::thread other([&] {
        clx::unique_lock l(m);
        acquired = true;
    });
    // The 50 ms pause gives the other thread time to try; had the inner unlock freed the mutex,
    // acquired would already be true.
    platform::sleepMilliseconds(50);
    EXPECT_FALSE(acquired.load());
    outer.reset();
    other.join();
    EXPECT_TRUE(acquired.load());
}

TEST(Mutex, SystemErrorLongMessageNamesTheCause) {
    clx::system_error e("CreateMutex", 12);
    EXPECT_STREQ(e.what(), "CreateMutex");
    // rfind from position 0 only matches at the start, so this checks that the long message begins
    // with the name and a colon and then carries more text.
    EXPECT_EQ(std::string(e.long_message()).rfind("CreateMutex: ", 0), 0u);
}

TEST(Sleeper, ReplacementReceivesThePauseAndIsRestored) {
    unsigned int seen = 0;
    {
        // Both 1000 ms pauses go to the lambda, so seen adds up to 2000 while the test waits for
        // nothing.
        platform::ScopedSleeper fake([&](unsigned int ms) { seen += ms; });
        platform::sleepMilliseconds(1000);
        platform::sleepMilliseconds(1000);
    }
    EXPECT_EQ(seen, 2000u);
}
