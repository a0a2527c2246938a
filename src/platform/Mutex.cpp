#include "platform/Mutex.hpp"

#include <cstring>

namespace clx {

system_error::system_error(const std::string& message, unsigned int code) : std::runtime_error(message), code_(code) {}

const char* system_error::long_message() const {
    if (longMessage_.empty()) {
        char buf[1024] = {0};
        // GNU strerror_r may return a static text instead of filling buf.
        const char* text = strerror_r(static_cast<int>(code_), buf, sizeof buf);
        longMessage_ = std::string(what()) + ": " + (text ? text : buf);
    }
    return longMessage_.c_str();
}

}  // namespace clx
