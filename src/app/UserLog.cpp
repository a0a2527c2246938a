/*
 * A function-local static holds the process-wide run user's UserLog; setRunUser replaces it and
 * forRun returns it, while each level method checks the Logger level before building the prefixed
 * line.
 */
#include "app/UserLog.hpp"

#include "app/Logger.hpp"
#include "app/StringUtil.hpp"

namespace Orvy {
namespace {

UserLog& runUser() {
    static UserLog log;
    return log;
}

}  // namespace

// For id 7 the prefix is "USERSID[7] ".
UserLog::UserLog(int usersId) : prefix(format("USERSID[%d] ", usersId)) {}

// An id of 0 or below stores a UserLog with an empty prefix, so lines through forRun then carry
// none.
void UserLog::setRunUser(int usersId) { runUser() = usersId >= 1 ? UserLog(usersId) : UserLog(); }

const UserLog& UserLog::forRun() { return runUser(); }

// The prefixed line is made only for a level that is written.
void UserLog::trace(const std::string& text) const {
    if (Logger::tracing()) Logger::trace(prefix + text);
}
void UserLog::debug(const std::string& text) const {
    if (Logger::debugging()) Logger::debug(prefix + text);
}
void UserLog::info(const std::string& text) const {
    if (Logger::enabled(Logger::INFO_LEVEL)) Logger::info(prefix + text);
}
void UserLog::warn(const std::string& text) const {
    if (Logger::enabled(Logger::WARN_LEVEL)) Logger::warn(prefix + text);
}
void UserLog::error(const std::string& text) const {
    if (Logger::enabled(Logger::ERROR_LEVEL)) Logger::error(prefix + text);
}

}  // namespace Orvy
