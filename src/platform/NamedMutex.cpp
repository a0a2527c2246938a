/*
 * Implements the cross-process lock with flock on a descriptor that is opened on the first
 * tryLockFor and kept until destruction. The lock is tried without blocking and retried by
 * polling, so a wait has a bound, and held_ makes repeated tryLockFor or unlock calls on one
 * object harmless.
 */
#include "platform/NamedMutex.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

namespace platform {
namespace {

constexpr std::chrono::milliseconds kPoll(100);

int openLockFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // errno is saved at once, because the read-only retry would overwrite it and the exception
    // should report why the first open failed.
    const int cause = errno;
    // A lock file that exists but may not be written still locks: flock needs no write access.
    if (fd < 0 && (cause == EACCES || cause == EROFS)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(cause, std::generic_category(), "cannot open the lock file " + path);
    return fd;
}

}  // namespace

NamedMutex::NamedMutex(std::string path) : path_(std::move(path)) {}

NamedMutex::~NamedMutex() {
    unlock();
    if (fd_ >= 0) ::close(fd_);
}

bool NamedMutex::tryLockFor(std::chrono::milliseconds wait) {
    // A call made while this object already holds the lock returns at once, without touching the
    // file.
    if (held_) return true;
    if (fd_ < 0) fd_ = openLockFile(path_);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return true;
        }
        // An interrupted try is repeated at once, without checking the deadline.
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) throw std::system_error(errno, std::generic_category(), "cannot lock " + path_);
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // Each pause is at most 100 ms and never runs past the deadline. For example, a 250 ms
        // wait tries at about 0, 100, 200 and 250 ms.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPoll, deadline - now));
    }
}

void NamedMutex::unlock() {
    if (!held_) return;
    ::flock(fd_, LOCK_UN);
    held_ = false;
}

}  // namespace platform
