#include "api/CybozuAPILogger.hpp"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "app/Logger.hpp"
#include "app/StringUtil.hpp"

namespace Orvy {
namespace API {

CybozuAPILogger::CybozuAPILogger(const Entity::DnNUser& user, const std::string& beginText,
                                 const std::string& end)
    : prefix(format("USERSID[%d] ", user.usersId)),
      endText(end),
      startTime(boost::posix_time::microsec_clock::local_time()) {
    Logger::debug(prefix + beginText);
}

CybozuAPILogger::~CybozuAPILogger() {
    try {
        const auto elapsed = boost::posix_time::microsec_clock::local_time() - startTime;
        const double msec = static_cast<double>(elapsed.total_microseconds()) / 1000.0;
        Logger::debug(prefix + endText + format(" (%f msec)", msec));
    } catch (...) {
    }
}

void CybozuAPILogger::logTrace(const std::string& text) const { Logger::trace(prefix + text); }
void CybozuAPILogger::logDebug(const std::string& text) const { Logger::debug(prefix + text); }
void CybozuAPILogger::logWarn(const std::string& text) const { Logger::warn(prefix + text); }
void CybozuAPILogger::logError(const std::string& text) const { Logger::error(prefix + text); }

}  // namespace API
}  // namespace Orvy
