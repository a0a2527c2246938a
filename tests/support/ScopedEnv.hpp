/*
 * The constructor saves the current value before changing anything and the destructor writes it
 * back, so the variable ends as it was found; copying is deleted so that restore runs only once.
 */
#pragma once
#include <stdlib.h>

#include <optional>
#include <string>

// Sets an environment variable (or removes it for nothing) and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name's characters must outlive the object.
    const char* name_;
    std::optional<std::string> old_;
};
