/*
 * Reads and writes the status of the user's users row through the service manager's user service,
 * and treats a fetched row whose id is 0 as absent.
 */
#include "api/DnNUser.hpp"

#include "api/ApiTexts.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"

namespace Orvy {
namespace Entity {

bool DnNUser::hasStatus(int status) const {
    const DB::UsersPtr row = Service::serviceManager.getUserService().getUsers(usersId);
    // The row is fetched on each call, so the answer reflects what is stored at that moment.
    if (row->id != 0) return row->status == status;
    Logger::error(format(API::apiTexts().userRowMissingFormat, usersId));
    return false;
}

bool DnNUser::updateStatus(int status) const {
    Service::UserService& users = Service::serviceManager.getUserService();
    const DB::UsersPtr row = users.getUsers(usersId);
    if (row->id == 0) {
        Logger::error(format(API::apiTexts().userRowMissingFormat, usersId));
        return false;
    }
    // The whole fetched row is saved, with only its status changed.
    row->status = status;
    if (Logger::tracing()) Logger::trace(format(API::apiTexts().userStatusUpdateFormat, usersId));
    users.saveUsers(*row);
    return true;
}

}  // namespace Entity
}  // namespace Orvy
