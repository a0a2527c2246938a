/*
 * Writes warning and error rows through a single LogDAO that stays pointed at the file of the last
 * user id written. write takes the service mutex, fills a Log row with the in-use status and the
 * program name, lets getLogDAO switch files only when the user id changes, and inserts inside its
 * own transaction. errorNoThrow wraps error so that a failed write becomes a line in the run's
 * user log.
 */
#include "db/LogService.hpp"

#include <ctime>

#include "app/Clock.hpp"
#include "app/DateTime.hpp"
#include "app/StringUtil.hpp"
#include "app/UserLog.hpp"
#include "db/Path.hpp"
#include "db/ServiceManager.hpp"

namespace Orvy {
namespace Service {
namespace {

std::string logPath(int userId, const std::string& month) {
    // User id 0 goes to the month's system file. Any other id, negative ids included, names its
    // own file with its decimal text.
    return userId != 0 ? DB::Path::getLogPath(format("%d", userId), month)
                       : DB::Path::getUserPath(DB::kPathSystemLogDb, month);
}

}  // namespace

void LogService::warning(const std::string& code, const std::string& message, int userId, int type) {
    write(kWarningLevel, code, message, userId, type);
}

void LogService::error(const std::string& code, const std::string& message, int userId, int type) {
    write(kErrorLevel, code, message, userId, type);
}

void LogService::errorNoThrow(const std::string& code, const std::string& message, int userId, int type) {
    try {
        error(code, message, userId, type);
    } catch (const std::exception& e) {
        UserLog::forRun().error(format("LOG TABLE ERROR[%s]", e.what()));
    } catch (...) {
        UserLog::forRun().error("LOG TABLE ERROR[SYSTEM ERROR]");
    }
}

std::string LogService::makeCode(const std::string& kind, const std::string& origin, const std::string& place) {
    // The pieces are joined without any check, so the eight-digit form depends on callers passing
    // two, two and four digits.
    return kind + origin + place;
}

const std::string LogService::kEntryPointCode = makeCode("11", "10", "1000");
const std::string LogService::kUserStepCode = makeCode("11", "10", "1001");

std::string LogService::passItemCode(const std::string& place) { return makeCode("11", "00", place); }

void LogService::write(int level, const std::string& code, const std::string& message, int userId, int type) {
    // Held across both the file switch and the insert, so another thread cannot repoint the shared
    // object between them.
    clx::unique_lock lock(getMutex());
    DB::Log row;
    row.status = DB::kStatusInUse;
    row.user_id = userId;
    row.type = type;
    row.level = level;
    row.code = code;
    row.message = message;
    row.process = serviceManager.getProgramName();
    DB::LogDAO& dao = getLogDAO(userId);
    dao.inTransaction([&] { dao.insert(row); });
}

DB::LogDAO& LogService::getLogDAO(int userId) {
    // The month is fixed at the switch. A process that keeps writing for the same user across a
    // month change stays on the old month's file.
    if (userId == currentUserId_) return logDAO_;
    // A switch that fails halfway leaves the object on neither file; the old user id must not
    // claim it, or that user's next row would go to the file of the failed switch.
    currentUserId_ = -1;
    std::tm now = Clock::localNow();
    logDAO_.setPath(logPath(userId, formatTime(now, "%Y%m")));
    std::tm previous = now;
    // tm_mon counts from 0, so January (0) steps back to December (11) of the previous year.
    if (--previous.tm_mon < 0) {
        previous.tm_mon = 11;
        --previous.tm_year;
    }
    logDAO_.attach(logPath(userId, formatTime(previous, "%Y%m")));
    // Set only after both setPath and attach have returned. If either throws, the id stays -1 and
    // the next write switches again.
    currentUserId_ = userId;
    return logDAO_;
}

}  // namespace Service
}  // namespace Orvy
