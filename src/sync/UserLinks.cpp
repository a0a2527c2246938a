/*
 * Runs the user service's link-row calls for one users id, turning a LinkSide into the link type
 * text each query needs. Single-row reads and removals go straight to the service. linkIds,
 * pairedWith and hasSidStartingAt reach the DAO directly and hold the service's mutex around that
 * call. Each removal pairs two deletions: the other side's rows that name the ids as their pear,
 * and a side's own rows by link id.
 */
#include "sync/UserLinks.hpp"

#include "app/StringUtil.hpp"
#include "app/UserLog.hpp"
#include "db/ServiceManager.hpp"
#include "platform/Mutex.hpp"

namespace Orvy {
namespace {

Service::UserService& users() { return Service::serviceManager.getUserService(); }

// Labels the trace lines: SID for the groupware side, MAPKEY for the calendar side.
const char* idName(LinkSide side) { return side == LinkSide::kCybozu ? "SID" : "MAPKEY"; }

}  // namespace

DB::CalendarLinkPtr UserLinks::row(LinkSide side, const std::string& id) const {
    return users().getCalendarLinkByLinkId(usersId_, DB::linkTypeText(side), id);
}

DB::CalendarLinkListPtr UserLinks::rowsNaming(LinkSide side, const std::string& pearId) const {
    return users().getCalendarLinkByPearId(usersId_, DB::linkTypeText(side), pearId);
}

std::vector<std::string> UserLinks::linkIds(LinkSide side) const {
    DB::IdList ids;
    // The DAO is used directly rather than through a service call, so the lock is taken here.
    clx::unique_lock lock(users().getMutex());
    users().getCalendarLinkDAO(usersId_).findLinkIds(DB::linkTypeText(side), usersId_, ids);
    return ids;
}

DB::IdList UserLinks::pairedWith(LinkSide side, const std::string& id) const {
    DB::IdList ids;
    clx::unique_lock lock(users().getMutex());
    users().getCalendarLinkDAO(usersId_).findPairedIds(id, ids, usersId_, DB::linkTypeText(DB::otherSide(side)),
                                                       DB::linkTypeText(side));
    return ids;
}

iCal::CICalendarDateTime UserLinks::linkTime(LinkSide side, const std::string& id) const {
    iCal::CICalendarDateTime time;
    const DB::CalendarLinkPtr kept = row(side, id);
    // A missing row (id 0) or an empty kept time leaves the value default-constructed.
    if (kept->id != 0 && !kept->update_tz.empty()) time.parse(kept->update_tz);
    return time;
}

bool UserLinks::hasSidStartingAt(const DB::IdList& sids, const std::string& startText) const {
    // An empty list answers false without taking the lock or asking the DAO.
    if (sids.empty()) return false;
    clx::unique_lock lock(users().getMutex());
    return users().getCalendarLinkDAO(usersId_).existsByStartTz(sids, startText, usersId_);
}

bool UserLinks::isUnlinked(LinkSide side, const std::string& id) const {
    // Rows naming the id as pear belong to the other side, so that side is queried. Both lookups
    // must come back empty.
    return rowsNaming(DB::otherSide(side), id)->empty() && row(side, id)->id == 0;
}

void UserLinks::save(const DB::CalendarLink& link) const { users().saveCalendarLink(link); }

void UserLinks::remove(int rowId) const { users().removeCalendarLink(usersId_, rowId); }

void UserLinks::removeRowOf(LinkSide side, const std::string& id) const {
    users().removeCalendarLinkByLinkId(id, usersId_, DB::linkTypeText(side));
}

void UserLinks::removePairsOf(LinkSide side, const DB::IdList& ids) const {
    // The paired ids are gathered only for the trace line, one locked lookup per id. This has to
    // happen before the removal below, since no pair would be found afterwards.
    if (Logger::tracing()) {
        DB::IdList paired;
        for (const auto& id : ids) {
            const DB::IdList some = pairedWith(side, id);
            paired.insert(paired.end(), some.begin(), some.end());
        }
        UserLog(usersId_).trace(format("REMOVE LINK %sS[%s] %sS[%s]", idName(side), join(ids, ","),
                                       idName(DB::otherSide(side)), join(paired, ",")));
    }
    // Placed after the trace, so an empty list still writes its line but deletes nothing.
    if (ids.empty()) return;
    // The other side's rows that name the ids go first, then this side's own rows.
    users().removeCalendarLinksByPearIds(ids, usersId_, DB::linkTypeText(DB::otherSide(side)));
    users().removeCalendarLinksByLinkIds(ids, usersId_, DB::linkTypeText(side));
}

void UserLinks::removeLinksOfSid(const std::string& sid) const {
    // Read before anything is removed, so the trace can still name the map keys.
    const DB::IdList keys = keysOfSid(sid);
    if (Logger::tracing()) UserLog(usersId_).trace(format("REMOVE LINK SID[%s] MAPKEYS[%s]", sid, join(keys, ",")));
    // Calendar rows that name the SID as their pear go first, then the groupware row of the SID
    // itself.
    users().removeCalendarLinkByPearId(sid, usersId_, DB::linkTypeText(LinkSide::kCalendar));
    removeRowOf(LinkSide::kCybozu, sid);
}

void UserLinks::removeLinksOfMapKey(const std::string& mapKey) const {
    const DB::IdList sids = sidsOfKey(mapKey);
    if (Logger::tracing()) UserLog(usersId_).trace(format("REMOVE LINK MAPKEY[%s] SIDS[%s]", mapKey, join(sids, ",")));
    // This mirrors removeLinksOfSid: groupware rows that name the map key first, then the calendar
    // row of the key.
    users().removeCalendarLinkByPearId(mapKey, usersId_, DB::linkTypeText(LinkSide::kCybozu));
    removeRowOf(LinkSide::kCalendar, mapKey);
}

}  // namespace Orvy
