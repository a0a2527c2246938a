#include "batch/CybozuApplication.hpp"

#include "api/CybozuAPIClient.hpp"
#include "app/AppTexts.hpp"
#include "app/Exception.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "app/UserLog.hpp"
#include "db/Path.hpp"
#include "db/ServiceManager.hpp"
#include "sync/CalendarRowText.hpp"
#include "sync/CybozuSyncProcApplication.hpp"
#include "sync/ResyncMatching.hpp"

namespace Orvy {

void CybozuApplication::run() {
    const AppTexts& texts = appTexts();
    Logger::debug(texts.batchStart);
    DB::UsersPtr users = Service::serviceManager.getUserService().getUsers(usersId_);
    if (users->id == 0) {
        UserLog(usersId_).debug("USER NOT FOUND ");
    } else {
        if (Logger::debugging()) Logger::debug(format(texts.userStartFormat, users->id));
        API::CybozuAPIClient client;
        exitCode_ = syncUser(users, client);
        if (Logger::debugging()) Logger::debug(format(texts.userEndFormat, users->id));
    }
    Logger::debug(texts.batchEnd);
}

ExitCode CybozuApplication::syncUser(const DB::UsersPtr& users, API::CybozuAPIClient& client) {
    const int id = users->id;
    const UserLog userLog(id);
    if (id == 0) {
        userLog.debug("USERSID NOT FOUND");
        return kExitDone;
    }
    Service::UserService& userService = Service::serviceManager.getUserService();
    DB::UserPtr user = userService.getUser(id);
    if (user->id == 0) {
        userLog.debug("USERS NOT FOUND");
        return kExitDone;
    }
    if (users->status < DB::Users::kStatusSynchronised || user->calendar_url.empty()) {
        if (Logger::debugging()) userLog.debug(format("USER CONFIGURATION NOT FOUND STATUS[%d]", users->status));
        return kExitDone;
    }
    DB::DesknetsUserPtr credentials = userService.getDesknetsUser(id);
    if (credentials->id == 0) {
        userLog.debug("CYBOZU NOT FOUND");
        // The user is switched off until the operator stores credentials: say so where it is read.
        userLog.warn(format("NO GROUPWARE CREDENTIALS IN FILE[%s]: STATUS SET TO %d",
                            DB::Path::getUserPath(DB::kPathCybozuUserDb, format("%d", id)),
                            DB::Users::kStatusNoCredentials));
        users->status = DB::Users::kStatusNoCredentials;
        userService.saveUsers(*users);
        Service::serviceManager.getLogService().error(Service::LogService::kUserStepCode,
                                                      "Cybozu authentication information is not registered.", id,
                                                      Service::LogService::kBatchType);
        return kExitDone;
    }
    const std::string& code = Service::LogService::kUserStepCode;
    Service::LogService& logService = Service::serviceManager.getLogService();
    CybozuSyncProcApplication run(&client, users.get(), credentials);
    // A calendar text that does not read throws here: the user stops before anything is changed
    // or stored, so the stored text is never replaced by a part of it.
    DB::CalendarPtr loaded = userService.getCalendar(id);
    if (loaded->id == 0 && userService.hasLinks(id)) {
        // Link rows say a calendar was stored: without its row (an emptied or replaced file) the
        // run would read every linked event as deleted and remove the user's schedules.
        const std::string message =
            format("DAMAGED FILE[%s]: NO CALENDAR ROW WHILE THE USER HAS LINK ROWS; NOTHING WAS SYNCHRONISED",
                   DB::Path::getUserPath(DB::kPathCalendarDb, format("%d", id)));
        userLog.error(format("ERROR[%s]", message));
        logService.errorNoThrow(code, message, id, Service::LogService::kBatchType);
        return kExitFailed;
    }
    loadCalendarCache(loaded->data, loaded->cache, run.getCalendar());
    // From here the link rows and the calendar row are stored together or not at all.
    const bool afterEarlyEnd = userService.beginRun(id);
    struct Abandon {
        Service::UserService& users;
        bool armed = true;
        ~Abandon() {
            if (armed) users.abandonRun();
        }
    } abandon{userService};
    if (afterEarlyEnd) userLog.warn("PREVIOUS RUN ENDED EARLY: EQUAL ITEMS ARE ADOPTED");
    // Noted groupware changes tell of a run that ended early only when its mark says so: others
    // are stale (an earlier version's run clears only the kinds of notes it knew), and taking
    // one for the program's own would hide the user's edit of that schedule.
    const int stale = afterEarlyEnd ? 0 : userService.discardRunNotes(id);
    if (stale > 0)
        userLog.warn(
            format("STALE RUN NOTES CLEARED UNUSED[%d]: NO RUN MARK SAYS THE PREVIOUS RUN ENDED EARLY", stale));
    run.setMatching(ResyncMatching::forRun(afterEarlyEnd));
    // A failed run still stores the calendar row, but the run could not do its work.
    bool finished = false;
    try {
        run.execute();
        finished = true;
    } catch (const Exception& e) {
        // The root class too (an HTTP error status): its type text alone would not say what failed.
        userLog.error(format("ERROR[%s]", e.what()));
        logService.errorNoThrow(code, format("%s [%s]", e.what(), e.message()), id, Service::LogService::kBatchType);
    } catch (const std::exception& e) {
        userLog.error(format("ERROR[%s]", e.what()));
        logService.errorNoThrow(code, e.what(), id, Service::LogService::kBatchType);
    } catch (...) {
        userLog.error("ERROR[SYSTEM ERROR]");
        logService.errorNoThrow(code, "USER ERROR.", id, Service::LogService::kBatchType);
    }
    std::string data;
    std::string cache;
    saveCalendarCache(run.getCalendar(), data, cache);
    DB::CalendarPtr stored = userService.getCalendar(id);
    stored->status = DB::Calendar::kStatusStored;
    stored->users_id = id;
    stored->data = data;
    stored->cache = cache;
    // A run that failed keeps its noted changes for the next one, which settles what this one did not.
    userService.commitRun(*stored, !finished && userService.hasRunNotes(id));
    abandon.armed = false;
    // Once the run's own records stand, its noted groupware changes say nothing more.
    if (finished) userService.clearRunIntents(id);
    return finished ? kExitDone : kExitFailed;
}

}  // namespace Orvy
