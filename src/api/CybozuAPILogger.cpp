/*
 * Frames one groupware operation: construction logs the opening text at DEBUG and notes the start
 * time, destruction logs the closing text with the elapsed milliseconds, and the log methods
 * forward lines in between.
 */
#include "api/CybozuAPILogger.hpp"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "app/StringUtil.hpp"

namespace Orvy {
namespace API {

CybozuAPILogger::CybozuAPILogger(const Entity::DnNUser& user, const std::string& beginText, const std::string& end)
    : userLog(user.usersId), endText(end), startTime(boost::posix_time::microsec_clock::local_time()) {
    userLog.debug(beginText);
}

CybozuAPILogger::~CybozuAPILogger() {
    try {
        // A destructor must not throw, above all while an exception is unwinding the operation, so
        // any failure of the clock or the log is swallowed here.
        const auto elapsed = boost::posix_time::microsec_clock::local_time() - startTime;
        // The microseconds are divided down with their fraction kept: 1500 microseconds give 1.5
        // msec.
        const double msec = static_cast<double>(elapsed.total_microseconds()) / 1000.0;
        if (Logger::debugging()) userLog.debug(endText + format(" (%f msec)", msec));
    } catch (...) {
    }
}

void CybozuAPILogger::logTrace(const std::string& text) const { userLog.trace(text); }
void CybozuAPILogger::logDebug(const std::string& text) const { userLog.debug(text); }
void CybozuAPILogger::logInfo(const std::string& text) const { userLog.info(text); }
void CybozuAPILogger::logWarn(const std::string& text) const { userLog.warn(text); }
void CybozuAPILogger::logError(const std::string& text) const { userLog.error(text); }

}  // namespace API
}  // namespace Orvy
