/*
 * Runs one batch for the user id given at construction. run loads the user's row, brackets the
 * work with start and end log lines, and hands a found row to syncUser. syncUser checks a second
 * row, the status and the credentials before anything would be synchronised.
 */
#include "app/CybozuApplication.hpp"

#include "app/AppTexts.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"

namespace Orvy {

void CybozuApplication::run() {
    const AppTexts& texts = appTexts();
    Logger::debug(texts.batchStart);
    DB::UsersPtr users = Service::serviceManager.getUserService().getUsers(usersId_);
    // An id of 0 in the returned row is how a missing user shows here; syncUser is then not
    // called.
    if (users->id == 0) {
        Logger::debug(format("USERSID[%d] USER NOT FOUND ", usersId_));
    } else {
        Logger::debug(format(texts.userStartFormat, users->id));
        syncUser(users);
        Logger::debug(format(texts.userEndFormat, users->id));
    }
    Logger::debug(texts.batchEnd);
}

void CybozuApplication::syncUser(const DB::UsersPtr& users) {
    const int id = users->id;
    if (id == 0) {
        Logger::debug(format("USERSID[%d] USERSID NOT FOUND", id));
        return;
    }
    Service::UserService& userService = Service::serviceManager.getUserService();
    DB::UserPtr user = userService.getUser(id);
    if (user->id == 0) {
        Logger::debug(format("USERSID[%d] USERS NOT FOUND", id));
        return;
    }
    // A status below 20, or no calendar URL, ends the run without any change to the rows.
    if (users->status < 20 || user->calendar_url.empty()) {
        Logger::debug(format("USERSID[%d] USER CONFIGURATION NOT FOUND STATUS[%d]", id, users->status));
        return;
    }
    DB::DesknetsUserPtr credentials = userService.getDesknetsUser(id);
    if (credentials->id == 0) {
        Logger::debug(format("USERSID[%d] CYBOZU NOT FOUND", id));
        // The status change is saved first; the error then goes to the log service with its
        // composed code.
        users->status = 11;
        userService.saveUsers(*users);
        Service::serviceManager.getLogService().error(Service::LogService::makeCode("11", "10", "1001"),
                                                      "Cybozu authentication information is not registered.", id,
                                                      30);
        return;
    }
    // The synchronisation run follows here once the groupware client and the engine are built.
}

}  // namespace Orvy
