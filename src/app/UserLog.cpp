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

UserLog::UserLog(int usersId) : prefix(format("USERSID[%d] ", usersId)) {}

void UserLog::setRunUser(int usersId) { runUser() = usersId >= 1 ? UserLog(usersId) : UserLog(); }

const UserLog& UserLog::forRun() { return runUser(); }

void UserLog::trace(const std::string& text) const { Logger::trace(prefix + text); }
void UserLog::debug(const std::string& text) const { Logger::debug(prefix + text); }
void UserLog::info(const std::string& text) const { Logger::info(prefix + text); }
void UserLog::warn(const std::string& text) const { Logger::warn(prefix + text); }
void UserLog::error(const std::string& text) const { Logger::error(prefix + text); }

}  // namespace Orvy
