#pragma once
// Log lines about one user's work: every line starts with "USERSID[<users id>] ", so the lines of
// one user can be picked out of the shared log file.
#include <string>

namespace Orvy {

class UserLog {
public:
    // No prefix: for an owner that learns its user later.
    UserLog() = default;
    explicit UserLog(int usersId);

    void trace(const std::string& text) const;
    void debug(const std::string& text) const;
    void info(const std::string& text) const;
    void warn(const std::string& text) const;
    void error(const std::string& text) const;

private:
    std::string prefix;
};

}  // namespace Orvy
