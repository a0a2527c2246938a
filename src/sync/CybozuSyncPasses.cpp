// The four passes of a synchronisation run: removals, updates, additions to the calendar and
// additions to the groupware. They decide; CybozuOperation carries the decisions out.
#include <algorithm>
#include <map>
#include <set>

#include <boost/make_shared.hpp>

#include "api/CybozuAPIClient.hpp"
#include "app/Exception.hpp"
#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CybozuOperation.hpp"
#include "sync/CalendarToCybozuDTO.hpp"
#include "sync/CybozuSyncProcApplication.hpp"
#include "sync/CybozuToCalendarDTO.hpp"
#include "sync/OrvyDTO.hpp"
#include "sync/SyncTexts.hpp"

namespace Orvy {
namespace {

bool hasUserMember(const Entity::CybozuSchedule& schedule, const std::string& groupwareId) {
    for (const auto& member : schedule.members)
        if (member->type == 1 && member->id == groupwareId) return true;
    return false;
}

// Which invalid shape, if any: the counts of keys (c) and SIDs (d) of a pair.
const std::string* invalidShape(std::size_t c, std::size_t d) {
    const SyncTexts& t = syncTexts();
    if (d == 0) return &t.shapeAnyNone;
    if (c == 0) return d == 1 ? &t.shapeNoneOne : &t.shapeNoneMany;
    if (c > 1 && d > 1) return &t.shapeManyMany;
    return nullptr;
}

// A month-end repeat stands for several events even when only one of them lies in the period:
// the pair is *:1 whatever the count of keys, and the schedule as a whole must not be replaced.
bool isMonthEndRepeat(iCal::CICalendar& calendar, const Entity::CybozuSchedulePtr& schedule) {
    return !schedule->isTemporary() && CybozuToCalendarDTO(11, &calendar, schedule, nullptr).isDivisionType();
}

// The mirror: a divided series stands for several schedules even when only one lies in the period.
bool isDividedSeries(iCal::CICalendar& calendar, iCal::CICalendarVEvent& event) {
    return CalendarToCybozuDTO(11, &calendar, &event, boost::make_shared<Entity::CybozuSchedule>(), 0)
        .isDivisionType();
}

}  // namespace

bool CybozuSyncProcApplication::lookUpLinkedSchedule(const std::string& sid, Entity::CybozuSchedulePtr& schedule) {
    CybozuOperation operation(this);
    return operation.fetchSchedule(sid, schedule);
}

// ---- changes noted by a run that ended early ----

// A schedule such a run deleted is no deletion by the user: its pair goes and the calendar keeps
// the event, which the passes send again as it stands. A schedule it added is linked to its event
// before the addition pass could take it for a new one. Fetch failures end the run, and the notes
// stay for the next one.
void CybozuSyncProcApplication::settleNotedChanges() {
    Service::UserService& service = Service::serviceManager.getUserService();
    const std::vector<std::string> deleted = service.getRunIntents(usersRow->id, Service::UserService::kIntentDelete);
    const std::vector<std::string> added = service.getRunIntents(usersRow->id, Service::UserService::kIntentAdd);
    if (deleted.empty() && added.empty()) return;
    CybozuOperation operation(this);
    std::set<std::string> done;
    for (const std::string& sid : deleted) {
        if (!done.insert(sid).second || getKeysOfSid(sid).empty()) continue;
        Entity::CybozuSchedulePtr schedule;
        if (operation.fetchSchedule(sid, schedule) && hasUserMember(*schedule, user.groupwareId)) continue;
        logInfo(format("SETTLE REMOVED CYBOZU SID[%s] MAPKEYS[%s]", sid, join(getKeysOfSid(sid), ",")));
        operation.removeLinksOfDeletedSid(sid);
        removeCybozuSchedule(sid);
    }
    done.clear();
    for (const std::string& key : added) {
        if (!done.insert(key).second) continue;
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(calendar.findComponent(key));
        if (event == nullptr) continue;
        try {
            logInfo(format("SETTLE ADDED CYBOZU MAPKEY[%s]", key));
            operation.adoptCybozu(*event);
        } catch (const OrvyException& e) {
            recordFailure(e, format("ADD CYBOZU EXCEPTION MESSAGE[%s] MAPKEY[%s]", e.getMessage(), key), "0021",
                          "cybozu schedule add exception.");
        }
    }
}

// ---- removals ----

void CybozuSyncProcApplication::syncRemoved() {
    for (const std::string& key : getCalendarLinkKeys()) {
        const std::vector<std::string> sids = getSidsOfKey(key);
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(calendar.findComponent(key));
        if (calendar.findComponent(key) != nullptr) {
            if (event != nullptr) operateRemoveCalendar(*event);
        } else {
            logTrace(format(syncTexts().eventGoneFormat, key));
            operateRemoveCybozu(sids, key);
        }
    }
}

void CybozuSyncProcApplication::operateRemoveCalendar(iCal::CICalendarVEvent& event) {
    const std::string key = event.getMapKey();
    const std::vector<std::string> sidsOfEvent = getSidsOfKey(key);
    const std::size_t d = sidsOfEvent.size();
    for (const std::string& sid : sidsOfEvent) {
        const std::vector<std::string> keys = getKeysOfSid(sid);
        const std::size_t c = keys.size();
        Entity::CybozuSchedulePtr schedule;
        bool present = false;
        try {
            present = lookUpLinkedSchedule(sid, schedule) && hasUserMember(*schedule, user.groupwareId);
        } catch (const Exception& e) {
            logWarn(format("%s : %s", e.what(), e.message()));
            continue;
        }
        if (present) continue;
        try {
            CybozuOperation::requireUsableTiming(event);
            CybozuOperation operation(this);
            if (const std::string* shape = invalidShape(c, d)) {
                if (c == 0) CybozuOperation::removeLinksOfSids(usersRow->id, sidsOfEvent);
                throw FromCybozuToCalendarException(*shape);
            }
            if (c == 1 && d == 1 && !isDividedSeries(calendar, event)) {
                logInfo(format("OPERATE REMOVE CALENDAR (c:d=1:1) MAPKEY[%s] SID[%s]", keys.front(), sid));
                operation.removeCalendar(keys.front());
            } else if (d == 1 && c > 1) {
                logInfo(format("OPERATE REMOVE CALENDAR (c:d=*:1) MAPKEYS[%s] SID[%s]", join(keys, ","), sid));
                operation.removeCalendars(keys);
            } else {
                logInfo(format("OPERATE REMOVE CALENDAR (c:d=1:*) MAPKEY[%s] SID[%s]", keys.front(), sid));
                operation.removeCalendarByLink(keys.front(), sid);
            }
        } catch (const OrvyException& e) {
            recordFailure(e,
                          format("REMOVE CALENDAR EXCEPTION MESSAGE[%s] SID[%s] MAPKEYS[%s]", e.getMessage(), sid,
                                 join(keys, ",")),
                          "0013", "calendar event remove exception.");
        }
    }
}

void CybozuSyncProcApplication::operateRemoveCybozu(const std::vector<std::string>& sids, const std::string& key) {
    std::vector<std::string> keys;
    if (sids.size() == 1) keys = getKeysOfSid(sids.front());
    try {
        CybozuOperation operation(this);
        if (sids.empty()) {
            CybozuOperation::removeLinksOfMapKey(usersRow->id, key);
            throw FromCalendarToCybozuException(syncTexts().shapeAnyNone);
        }
        if (sids.size() == 1 && keys.empty()) {
            CybozuOperation::removeLinksOfSids(usersRow->id, sids);
            throw FromCalendarToCybozuException(syncTexts().shapeNoneOne);
        }
        Entity::CybozuSchedulePtr schedule;
        const bool monthEnd = sids.size() == 1 && keys.size() == 1 &&
                              operation.fetchSchedule(sids.front(), schedule) && isMonthEndRepeat(calendar, schedule);
        if (sids.size() == 1 && keys.size() == 1 && !monthEnd) {
            logInfo(format("OPERATE REMOVE CYBOZU (c:d=1:1) SID[%s] MAPKEY[%s]", sids.front(), key));
            operation.removeCybozu(sids.front());
        } else if (sids.size() == 1) {
            logInfo(format("OPERATE REMOVE CYBOZU (c:d=*:1) SID[%s] MAPKEY[%s]", sids.front(), key));
            operation.removeCybozuByLink(key, sids.front());
        } else {
            logInfo(format("OPERATE REMOVE CYBOZU (c:d=_:*) SIDS[%s] MAPKEY[%s]", join(sids, ","), key));
            operation.removeCybozus(sids);
        }
    } catch (const OrvyException& e) {
        recordFailure(e,
                      format("REMOVE CYBOZU EXCEPTION MESSAGE[%s] SIDS[%s] MAPKEY[%s]", e.getMessage(),
                             join(sids, ","), key),
                      "0026", "cybozu schedule remove exception.");
    }
}

// ---- updates ----

void CybozuSyncProcApplication::syncUpdated() {
    for (const std::string& key : getCalendarLinkKeys()) {
        iCal::CICalendarComponent* component = calendar.findComponent(key);
        if (component == nullptr) {
            logDebug(format("REMOVED CALENDAR MAPKEY[%s]", key));
            continue;
        }
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(component);
        if (event == nullptr) continue;
        if (!isSendable(*event)) continue;
        for (const std::string& sid : getSidsOfKey(key)) {
            // An earlier SID's step may have replaced the key's schedules: a SID no longer linked
            // to the key is no pair any more, and its shape check would delete the new links.
            const std::vector<std::string> current = getSidsOfKey(key);
            if (std::find(current.begin(), current.end(), sid) == current.end()) continue;
            Entity::CybozuSchedulePtr schedule;
            try {
                if (!lookUpLinkedSchedule(sid, schedule)) throw Exception(format("REMOVED CYBOZU SID[%s]", sid));
            } catch (const Exception& e) {
                logWarn(format("%s: %s", e.what(), e.message()));
                continue;
            }
            const iCal::CICalendarDateTime calendarTime = OrvyDTO::getLastModified(*event);
            const iCal::CICalendarDateTime calendarLinkTime = getCalendarLinkTime(key);
            const iCal::CICalendarDateTime cybozuTime = OrvyDTO::getVersionTime(*schedule);
            const iCal::CICalendarDateTime cybozuLinkTime = getCybozuLinkTime(sid);
            const bool calendarChanged = calendarTime.compare(calendarLinkTime) != 0;
            const bool cybozuChanged = cybozuTime.compare(cybozuLinkTime) != 0;
            const SyncTexts& t = syncTexts();
            if (calendarChanged && !cybozuChanged) {
                logTrace(format(t.calendarUpdated, calendarLinkTime.getText(), calendarTime.getText()));
                operateModifyCybozu(*event, schedule);
            } else if (calendarChanged && cybozuTime.compare(calendarTime) > 0) {
                logTrace(format(t.bothCybozuNewer, cybozuLinkTime.getText(), cybozuTime.getText()));
                operateModifyCalendar(*event, schedule);
            } else if (calendarChanged) {
                logTrace(format(t.bothCalendarNewer, calendarLinkTime.getText(), calendarTime.getText()));
                operateModifyCybozu(*event, schedule);
            } else if (cybozuChanged) {
                logTrace(format(t.cybozuUpdated, cybozuLinkTime.getText(), cybozuTime.getText()));
                operateModifyCalendar(*event, schedule);
            } else {
                checkUpdate(*event, schedule);
            }
            // A modification may have replaced or removed the event of this key.
            event = dynamic_cast<iCal::CICalendarVEvent*>(calendar.findComponent(key));
            if (event == nullptr) break;
        }
    }
}

// An event whose times do not read, or a divided series over the limit, is left out of the pass
// once, before any of its pairs is looked at: a modification could delete the schedules it
// would replace, and the groupware's times would overwrite the event's text.
bool CybozuSyncProcApplication::isSendable(iCal::CICalendarVEvent& event) {
    try {
        CybozuOperation(this).requireSendable(event);
        return true;
    } catch (const OrvyException& e) {
        recordFailure(e,
                      format("UPDATE EXCEPTION MESSAGE[%s] MAPKEYS[%s] SIDS[%s]", e.getMessage(), event.getMapKey(),
                             join(getSidsOfKey(event.getMapKey()), ",")),
                      "0014", "calendar event update exception.");
        return false;
    }
}

void CybozuSyncProcApplication::operateModifyCalendar(iCal::CICalendarVEvent& event,
                                                      const Entity::CybozuSchedulePtr& schedule) {
    const std::string key = event.getMapKey();
    const std::string& sid = schedule->id;
    const std::vector<std::string> sids = getSidsOfKey(key);
    const std::vector<std::string> keys = getKeysOfSid(sid);
    try {
        if (const std::string* shape = invalidShape(keys.size(), sids.size())) {
            if (keys.empty() && !sids.empty()) CybozuOperation::removeLinksOfSids(usersRow->id, sids);
            throw FromCybozuToCalendarException(*shape);
        }
        CybozuOperation operation(this);
        if (keys.size() == 1 && sids.size() == 1 && !isDividedSeries(calendar, event)) {
            logInfo(format("OPERATE MODIFY CALENDAR (c:d=1:1) MAPKEY[%s] SID[%s]", key, sid));
            operation.modifyCalendar(schedule, 1);
        } else if (sids.size() == 1 && keys.size() > 1) {
            logInfo(format("OPERATE MODIFY CALENDAR (c:d=*:1) MAPKEYS[%s] SID[%s]", join(keys, ","), sid));
            operation.modifyCalendar(schedule, 3);
        } else {
            logInfo(format("OPERATE MODIFY CALENDAR (c:d=1:*) MAPKEY[%s] SIDS[%s]", key, join(sids, ",")));
            operation.modifyCalendar(schedule, 2);
        }
    } catch (const OrvyException& e) {
        recordFailure(e,
                      format("MOD CALENDAR EXCEPTION MESSAGE[%s] SIDS[%s] MAPKEYS[%s]", e.getMessage(),
                             join(sids, ","), join(keys, ",")),
                      "0012", "calendar event mod exception.");
    }
}

void CybozuSyncProcApplication::operateModifyCybozu(iCal::CICalendarVEvent& event,
                                                    const Entity::CybozuSchedulePtr& schedule) {
    const std::string key = event.getMapKey();
    const std::string& sid = schedule->id;
    const std::vector<std::string> sids = getSidsOfKey(key);
    const std::vector<std::string> keys = getKeysOfSid(sid);
    try {
        if (const std::string* shape = invalidShape(keys.size(), sids.size())) {
            if (keys.empty() && !sids.empty()) CybozuOperation::removeLinksOfSids(usersRow->id, sids);
            throw FromCalendarToCybozuException(*shape);
        }
        CybozuOperation operation(this);
        if (keys.size() == 1 && sids.size() == 1 && !isMonthEndRepeat(calendar, schedule)) {
            logInfo(format("OPERATE MODIFY CYBOZU (c:d=1:1) SID[%s] MAPKEY[%s]", sid, key));
            operation.modifyCybozu(event, 1);
        } else if (sids.size() == 1) {
            logInfo(format("OPERATE MODIFY CYBOZU (c:d=*:1) SIDS[%s] MAPKEY[%s]", join(sids, ","), key));
            operation.modifyCybozu(event, 3);
        } else {
            logInfo(format("OPERATE MODIFY CYBOZU (c:d=1:*) SIDS[%s] MAPKEY[%s]", join(sids, ","), key));
            operation.modifyCybozu(event, 2);
        }
    } catch (const OrvyException& e) {
        recordFailure(e,
                      format("MOD CYBOZU EXCEPTION MESSAGE[%s] SIDS[%s] MAPKEYS[%s]", e.getMessage(), join(sids, ","),
                             join(keys, ",")),
                      "0022", "cybozu schedule mod exception.");
    }
}

void CybozuSyncProcApplication::checkUpdate(iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& schedule) {
    const std::string key = event.getMapKey();
    const std::vector<std::string> sids = getSidsOfKey(key);
    const std::vector<std::string> keys = getKeysOfSid(schedule->id);
    try {
        CybozuOperation operation(this);
        // A divided series with one schedule so far still gets its later occurrences sent.
        const bool divided = sids.size() == 1 && keys.size() == 1 && isDividedSeries(calendar, event);
        if (sids.size() == 1 && keys.size() == 1 && !divided) {
            logTrace(format("CHECK UPDATE(c:d = 1:1) MAPKEY[%s] SID[%s]", keys.front(), schedule->id));
            if (OrvyDTO::hasRecurrenceSet(event)) operation.changeCybozuDeleteDate(event);
            operation.addCalendarOccurrences(schedule);
        } else if (sids.size() == 1 && keys.size() > 1) {
            logTrace(format("CHECK UPDATE(c:d = *:1) MAPKEY[%s] SID[%s]", join(keys, ","), sids.front()));
            operation.addCalendarOccurrences(schedule);
        } else if ((sids.size() > 1 || divided) && keys.size() == 1) {
            logTrace(format("UPDATE(c:d = 1:*) MAPKEY[%s] SIDS[%s]", keys.front(), join(sids, ",")));
            if (OrvyDTO::hasRecurrenceSet(event)) operation.changeDesknetsDeleteDate(event);
        }
    } catch (const OrvyException& e) {
        recordFailure(e,
                      format("UPDATE EXCEPTION MESSAGE[%s] MAPKEYS[%s] SIDS[%s]", e.getMessage(), join(keys, ","),
                             join(sids, ",")),
                      "0014", "calendar event update exception.");
    }
}

// ---- additions ----

void CybozuSyncProcApplication::operateAddCalendar() {
    CybozuOperation operation(this);
    const std::vector<std::string> linked = getCybozuLinkKeys();
    // Copied: the executor erases schedules it deletes from the container while the pass runs.
    const std::map<std::string, Entity::CybozuSchedulePtr> fetched = schedules.scheduleMap;
    for (const auto& entry : fetched) {
        if (std::find(linked.begin(), linked.end(), entry.first) != linked.end()) continue;
        try {
            logInfo(format("OPERATE ADD CALENDAR SID[%s]", entry.first));
            operation.addCalendar(entry.second, std::string());
        } catch (const OrvyException& e) {
            recordFailure(e, format("ADD CALENDAR EXCEPTION MESSAGE[%s] SID[%s]", e.getMessage(), entry.first), "0011",
                          "calendar event add exception.");
        }
    }
}

void CybozuSyncProcApplication::operateAddCybozu() {
    CybozuOperation operation(this);
    const std::vector<std::string> linked = getCalendarLinkKeys();
    std::vector<std::string> keys;
    for (const auto& entry : calendar.getVEventDB()) keys.push_back(entry.first);
    for (const std::string& key : keys) {
        if (std::find(linked.begin(), linked.end(), key) != linked.end()) continue;
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(calendar.getVEventDB().findComponent(key));
        if (event == nullptr) continue;
        try {
            logInfo(format("OPERATE ADD CYBOZU MAPKEY[%s]", key));
            operation.addCybozu(*event);
        } catch (const OrvyException& e) {
            recordFailure(e, format("ADD CYBOZU EXCEPTION MESSAGE[%s] MAPKEY[%s]", e.getMessage(), key), "0021",
                          "cybozu schedule add exception.");
        }
    }
}

}  // namespace Orvy
