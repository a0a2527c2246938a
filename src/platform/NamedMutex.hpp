#pragma once
// The named mutex between processes: a lock file that every process of the program opens by the
// same path. The system releases the lock when the holder ends, however it ends, and a child the
// holder starts does not inherit it. The file is created when missing and never removed (a removed
// file would let two processes lock two different files of the same name).
#include <chrono>
#include <string>

namespace platform {

class NamedMutex {
public:
    explicit NamedMutex(std::string path);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Takes the lock, waiting at most `wait` for its holder (zero: one try). False when another
    // holder kept it all that time. Throws std::system_error naming the file when the file can
    // neither be created nor opened.
    bool tryLockFor(std::chrono::milliseconds wait);
    void unlock();
    bool held() const { return held_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace platform
