#include "batch/CybozuApplication.hpp"

#include "api/CybozuAPIClient.hpp"
#include "app/AppTexts.hpp"
#include "app/Exception.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "db/Path.hpp"
#include "db/ServiceManager.hpp"
#include "sync/CalendarRowText.hpp"
#include "sync/CybozuSyncProcApplication.hpp"
#include "sync/OrvyDTO.hpp"

namespace Orvy {

void CybozuApplication::run() {
    const AppTexts& texts = appTexts();
    Logger::debug(texts.batchStart);
    DB::UsersPtr users = Service::serviceManager.getUserService().getUsers(usersId_);
    if (users->id == 0) {
        Logger::debug(format("USERSID[%d] USER NOT FOUND ", usersId_));
    } else {
        Logger::debug(format(texts.userStartFormat, users->id));
        API::CybozuAPIClient client;
        exitCode_ = syncUser(users, client);
        Logger::debug(format(texts.userEndFormat, users->id));
    }
    Logger::debug(texts.batchEnd);
}

ExitCode CybozuApplication::syncUser(const DB::UsersPtr& users, API::CybozuAPIClient& client) {
    const int id = users->id;
    if (id == 0) {
        Logger::debug(format("USERSID[%d] USERSID NOT FOUND", id));
        return kExitDone;
    }
    Service::UserService& userService = Service::serviceManager.getUserService();
    DB::UserPtr user = userService.getUser(id);
    if (user->id == 0) {
        Logger::debug(format("USERSID[%d] USERS NOT FOUND", id));
        return kExitDone;
    }
    if (users->status < DB::Users::kStatusSynchronised || user->calendar_url.empty()) {
        Logger::debug(format("USERSID[%d] USER CONFIGURATION NOT FOUND STATUS[%d]", id, users->status));
        return kExitDone;
    }
    DB::DesknetsUserPtr credentials = userService.getDesknetsUser(id);
    if (credentials->id == 0) {
        Logger::debug(format("USERSID[%d] CYBOZU NOT FOUND", id));
        // The user is switched off until the operator stores credentials: say so where it is read.
        Logger::warn(format("USERSID[%d] NO GROUPWARE CREDENTIALS IN FILE[%s]: STATUS SET TO %d", id,
                            DB::Path::getUserPath(DB::PATH_CYBOZU_USER_DB, format("%d", id)),
                            DB::Users::kStatusNoCredentials));
        users->status = DB::Users::kStatusNoCredentials;
        userService.saveUsers(*users);
        Service::serviceManager.getLogService().error(Service::LogService::makeCode("11", "10", "1001"),
                                                      "Cybozu authentication information is not registered.", id,
                                                      Service::LogService::kBatchType);
        return kExitDone;
    }
    const std::string code = Service::LogService::makeCode("11", "10", "1001");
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
                   DB::Path::getUserPath(DB::PATH_CALENDAR_DB, format("%d", id)));
        Logger::error(format("USERSID[%d] ERROR[%s]", id, message));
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
    if (afterEarlyEnd) Logger::warn(format("USERSID[%d] PREVIOUS RUN ENDED EARLY: EQUAL ITEMS ARE ADOPTED", id));
    // Without its table the link file holds no pair: both sides are matched as on a first run.
    const std::string linkFile = userService.linkFileFoundWithoutTable(id);
    if (!linkFile.empty())
        Logger::warn(format("USERSID[%d] LINK FILE WITHOUT ITS TABLE: EQUAL ITEMS ARE ADOPTED FILE[%s]", id, linkFile));
    OrvyDTO::MatchingForRun matching(afterEarlyEnd || !linkFile.empty());
    // A failed run still stores the calendar row, but the run could not do its work.
    bool finished = false;
    try {
        run.execute();
        finished = true;
    } catch (const Exception& e) {
        // The root class too (an HTTP error status): its type text alone would not say what failed.
        Logger::error(format("USERSID[%d] ERROR[%s]", id, e.what()));
        logService.errorNoThrow(code, format("%s [%s]", e.what(), e.message()), id, Service::LogService::kBatchType);
    } catch (const std::exception& e) {
        Logger::error(format("USERSID[%d] ERROR[%s]", id, e.what()));
        logService.errorNoThrow(code, e.what(), id, Service::LogService::kBatchType);
    } catch (...) {
        Logger::error(format("USERSID[%d] ERROR[SYSTEM ERROR]", id));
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
    userService.commitRun(*stored);
    abandon.armed = false;
    // Once the run's own records stand, its noted groupware changes say nothing more. A run that
    // failed keeps them for the next one, which settles what this one did not.
    if (finished) userService.clearRunIntents(id);
    return finished ? kExitDone : kExitFailed;
}

}  // namespace Orvy
