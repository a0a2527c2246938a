#pragma once
// Log lines about one user's work: every line starts with "USERSID[<users id>] ", so the lines of
// one user can be picked out of the shared log file. A costly text is made under the Logger's
// level checks, as for any other line: `if (Logger::tracing()) userLog.trace(format(...));`
#include <string>

#include "app/Logger.hpp"

namespace Orvy {

class UserLog {
public:
    // No prefix: for an owner that learns its user later.
    UserLog() = default;
    explicit UserLog(int usersId);

    // The user this process runs for, once the command line named one: the lines of the layers
    // that do not know the user (database retries, failures before the user's own step) name it
    // through forRun(). Without it, or for an id below 1, those lines have no prefix.
    static void setRunUser(int usersId);
    static const UserLog& forRun();

    // The text with the prefix, as the line is written.
    std::string named(const std::string& text) const { return prefix + text; }

    void trace(const std::string& text) const;
    void debug(const std::string& text) const;
    void info(const std::string& text) const;
    void warn(const std::string& text) const;
    void error(const std::string& text) const;

private:
    std::string prefix;
};

}  // namespace Orvy
