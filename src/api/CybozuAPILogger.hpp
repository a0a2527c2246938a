#pragma once
// The call frame of one groupware operation: an opening DEBUG line, lines behind the user's
// "USERSID[%d] " prefix, and a closing DEBUG line with the elapsed time on every way out.
#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "api/DnNUser.hpp"
#include "app/UserLog.hpp"

namespace Orvy {
namespace API {

class CybozuAPILogger {
public:
    CybozuAPILogger(const Entity::DnNUser& user, const std::string& beginText, const std::string& endText);
    virtual ~CybozuAPILogger();
    CybozuAPILogger(const CybozuAPILogger&) = delete;
    CybozuAPILogger& operator=(const CybozuAPILogger&) = delete;

    void logTrace(const std::string& text) const;
    void logDebug(const std::string& text) const;
    void logInfo(const std::string& text) const;
    void logWarn(const std::string& text) const;
    void logError(const std::string& text) const;

private:
    UserLog userLog;
    std::string endText;
    boost::posix_time::ptime startTime;
};

}  // namespace API
}  // namespace Orvy
