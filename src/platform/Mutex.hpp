#pragma once
// Unnamed process-private mutex, recursive for its owner thread, and the scoped lock over it.
#include <mutex>
#include <stdexcept>
#include <string>

namespace clx {

class system_error : public std::runtime_error {
public:
    system_error(const std::string& message, unsigned int code);
    unsigned int code() const { return code_; }
    // The message, ": " and the C library's text for the code; cached on first use.
    const char* long_message() const;

private:
    unsigned int code_;
    mutable std::string longMessage_;
};

template <int Timeout>
class basic_mutex;

// -1: every wait is without time-out.
template <>
class basic_mutex<-1> {
public:
    basic_mutex() = default;
    basic_mutex(const basic_mutex&) = delete;
    basic_mutex& operator=(const basic_mutex&) = delete;
    virtual ~basic_mutex() = default;

    void lock() { handle_.lock(); }
    void unlock() { handle_.unlock(); }

private:
    std::recursive_mutex handle_;
};

using mutex = basic_mutex<-1>;

class unique_lock {
public:
    explicit unique_lock(basic_mutex<-1>& m) : mutex_(&m) { mutex_->lock(); }
    unique_lock(const unique_lock&) = delete;
    unique_lock& operator=(const unique_lock&) = delete;
    virtual ~unique_lock() { mutex_->unlock(); }

private:
    basic_mutex<-1>* mutex_;
};

}  // namespace clx
