/*
 * Both queries go through one helper that holds the user service's mutex while the link DAO fills
 * the id list. They differ only in the order of the two link types passed.
 */
#include "sync/LinkQueries.hpp"

#include "db/ServiceManager.hpp"
#include "platform/Mutex.hpp"

namespace Orvy {
namespace {

// The lock lives until the function returns, so the DAO lookup runs entirely under the mutex.
DB::IdList pairedIds(int usersId, const std::string& id, const std::string& firstType, const std::string& secondType) {
    Service::UserService& users = Service::serviceManager.getUserService();
    DB::IdList ids;
    clx::unique_lock lock(users.getMutex());
    users.getCalendarLinkDAO(usersId).findPairedIds(id, ids, usersId, firstType, secondType);
    return ids;
}

}  // namespace

DB::IdList keysOfSid(int usersId, const std::string& sid) { return pairedIds(usersId, sid, "ICALENDAR", "CYBOZU"); }
DB::IdList sidsOfKey(int usersId, const std::string& mapKey) {
    return pairedIds(usersId, mapKey, "CYBOZU", "ICALENDAR");
}

}  // namespace Orvy
