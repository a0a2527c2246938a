/*
 * Exercises a lock tied to a file path, shared between objects in one process and between
 * processes. Each test gets a fresh temporary folder, and the lock file goes inside it. The tests
 * check five things: only one holder at a time, the file staying after unlock, the lock being
 * freed when its holder is destroyed, killed or replaced by another program, and a path that
 * cannot be made raising a system_error that names it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/NamedMutex.hpp"

namespace {

using std::chrono::milliseconds;

class NamedMutexFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so pattern then holds the created folder's name;
        // the lock file itself does not exist yet.
        char pattern[] = "/tmp/vesk-named-mutex-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/run_lock";
    }
    // Write permission is restored first so rm can remove entries that a test left without it.
    void TearDown() override { std::system(("chmod -R u+w '" + folder + "'; rm -rf '" + folder + "'").c_str()); }

    std::string folder;
    std::string path;
};

TEST_F(NamedMutexFile, OneHolderAtATimeAndTheFileStaysAfterRelease) {
    platform::NamedMutex first(path);
    platform::NamedMutex second(path);
    ASSERT_TRUE(first.tryLockFor(milliseconds(0)));
    // Taking it again adds no level: after the single unlock below, the second object gets the
    // lock at once.
    EXPECT_TRUE(first.tryLockFor(milliseconds(0))) << "taking a held lock again holds it still";
    EXPECT_FALSE(second.tryLockFor(milliseconds(0)));
    EXPECT_FALSE(second.tryLockFor(milliseconds(150))) << "a bounded wait gives up";
    first.unlock();
    EXPECT_TRUE(second.tryLockFor(milliseconds(0)));
    // Now the first object is refused, so the lock belongs to whoever holds it and not to the
    // object that created the file.
    EXPECT_FALSE(first.tryLockFor(milliseconds(0)));
    EXPECT_EQ(::access(path.c_str(), F_OK), 0);
}

TEST_F(NamedMutexFile, DestroyingTheHolderReleasesTheLock) {
    platform::NamedMutex waiting(path);
    {
        platform::NamedMutex holder(path);
        ASSERT_TRUE(holder.tryLockFor(milliseconds(0)));
        EXPECT_FALSE(waiting.tryLockFor(milliseconds(0)));
    }
    EXPECT_TRUE(waiting.tryLockFor(milliseconds(0)));
}

// A child process that takes the lock and then either waits to be killed or becomes another
// program; returns once the child holds the lock.
pid_t startHolder(const std::string& path, bool execAfterLocking) {
    // The pipe makes the parent wait until the child has tried the lock; the child sends '1' or
    // '0', and any failure along the way turns into -1.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        platform::NamedMutex holder(path);
        const char held = holder.tryLockFor(milliseconds(0)) ? '1' : '0';
        if (::write(ready[1], &held, 1) != 1) ::_exit(1);
        ::close(ready[1]);
        // execl only returns on failure, in which case the child falls through to pause and still
        // holds the lock.
        if (execAfterLocking) ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    const bool told = child > 0 && ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    return told && held == '1' ? child : -1;
}

// SIGKILL cannot be caught, and waitpid reaps the child, so the process is gone before the next
// lock attempt.
void killHolder(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// The holder is killed: nothing of it runs, yet the lock is free for the next process.
TEST_F(NamedMutexFile, AKilledHolderProcessLeavesTheLockFree) {
    const pid_t child = startHolder(path, false);
    ASSERT_GT(child, 0);
    platform::NamedMutex next(path);
    EXPECT_FALSE(next.tryLockFor(milliseconds(0)));
    killHolder(child);
    EXPECT_TRUE(next.tryLockFor(milliseconds(0)));
}

// A program the holder becomes (or starts) must not keep its lock: the lock ends with the run.
TEST_F(NamedMutexFile, AProgramStartedByTheHolderDoesNotInheritTheLock) {
    const pid_t child = startHolder(path, true);
    ASSERT_GT(child, 0);
    platform::NamedMutex next(path);
    // The child reports before it calls execl, so a zero wait could still see the lock held; the
    // 5000 ms bound covers that gap.
    EXPECT_TRUE(next.tryLockFor(milliseconds(5000)));
    killHolder(child);
}

TEST_F(NamedMutexFile, AFileThatCannotBeMadeIsAnErrorNamingIt) {
    const std::string underFile = path + "/inside";
    // A plain file now sits at path, so nothing can be created beneath it; close returns 0 only if
    // open gave a real descriptor.
    ASSERT_EQ(::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
    platform::NamedMutex mutex(underFile);
    try {
        // The constructor above did not throw, so the failure comes from the first lock attempt.
        mutex.tryLockFor(milliseconds(0));
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find(underFile), std::string::npos) << e.what();
    }
}

}  // namespace
