// Modifications of the executor: a change on one side of a pair written to the other side.
#include "api/CybozuAPIClient.hpp"
#include "app/Exception.hpp"
#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CalendarToCybozuDTO.hpp"
#include "sync/CybozuOperation.hpp"
#include "sync/CybozuSyncProcApplication.hpp"
#include "sync/CybozuToCalendarDTO.hpp"
#include "sync/LinkQueries.hpp"
#include "sync/SyncTexts.hpp"

namespace Orvy {

void CybozuOperation::modifyCalendar(const Entity::CybozuSchedulePtr& schedule, int cardinality) {
    const DB::IdList keys = keysOfSid(owner->getUsersId(), schedule->id);
    if (keys.empty()) return;
    const std::string& key = keys.front();
    iCal::CICalendarVEvent* event = findEvent(key);
    if (cardinality == 1) {
        debug("MOD CALENDAR c:d=1:1");
        CybozuToCalendarDTO conversion(21, &owner->getCalendar(), schedule, event);
        if (event == nullptr) {
            removeLinksOfMapKey(key);
            addCalendar(schedule, std::string());
        } else if (conversion.isDivisionType()) {
            const std::string location = event->getLocation();
            debug(syncTexts().modCalendarToDivided);
            removeCalendar(key);
            addCalendar(schedule, location);
        } else {
            executeModifyCalendar(conversion);
            saveLinkFromCybozu(conversion, "SINGLE_TO_SINGLE");
        }
    } else if (cardinality == 2) {
        debug("MOD CALENDAR c:d=1:*");
        const std::string location = event != nullptr ? event->getLocation() : std::string();
        removeCalendarByLink(key, schedule->id);
        addCalendar(schedule, location);
    } else if (cardinality == 3) {
        debug("MOD CALENDAR c:d=*:1");
        removeCalendars(keys);
        addCalendar(schedule, std::string());
    }
}

void CybozuOperation::executeModifyCalendar(CybozuToCalendarDTO& conversion) {
    iCal::CICalendarVEvent& event = *conversion.getEvent();
    const std::string key = event.getMapKey();
    // A series would need the recurrence model to be rewritten; the pair stays as it is.
    if (OrvyDTO::isRecurringPart(event))
        throw CalendarObjectException(format("recurring events are not rewritten from the groupware yet MAPKEY[%s]",
                                             key));
    info(format("MODIFY BEFORE CALENDAR [[[ MAPKEY[%s] %s ]]]", key, OrvyDTO::dumpSchedule(event)));
    info(format(syncTexts().executeModifyCalendar, conversion.getSchedule()->id, key));
    conversion.copy();
    owner->getCalendar().setChanged(true);
    owner->getCalendar().recordChange(event, iCal::CICalendarComponentRecord::eChanged);
    info(format("MODIFY AFTER CALENDAR [[[ MAPKEY[%s] %s ]]]", key, OrvyDTO::dumpSchedule(event)));
}

void CybozuOperation::modifyCybozu(iCal::CICalendarVEvent& event, int cardinality) {
    const DB::IdList sids = sidsOfKey(owner->getUsersId(), event.getMapKey());
    if (sids.empty()) return;
    const std::string& sid = sids.front();
    if (cardinality == 1) {
        debug("MOD CYBOZU c:d=1:1");
        Entity::CybozuSchedulePtr fetched;
        if (!fetchSchedule(sid, fetched)) {
            warn(format(syncTexts().scheduleFetchFailed, sid));
            removeLinksOfSid(sid);
            addCybozu(event);
            return;
        }
        // The conversion works on a copy: the client's cached schedule stays as the groupware holds it.
        CalendarToCybozuDTO conversion(21, &owner->getCalendar(), &event, fetched->clone(), minuteUnit());
        const std::string typeBefore = conversion.getTarget()->event_type;
        executeModifyCybozu(sid, conversion);
        if (conversion.getTarget()->event_type == typeBefore) saveLink(conversion, "SINGLE_TO_SINGLE");
    } else if (cardinality == 2) {
        debug("MOD CYBOZU c:d=1:*");
        removeCybozus(sids);
        addCybozu(event);
    } else if (cardinality == 3) {
        debug("MOD CYBOZU c:d=*:1");
        Entity::CybozuSchedulePtr fetched;
        if (!fetchSchedule(sid, fetched)) {
            warn(format(syncTexts().scheduleFetchFailed, sid));
            removeLinksOfSid(sid);
            addCybozu(event);
            return;
        }
        CybozuToCalendarDTO kind(21, &owner->getCalendar(), fetched, nullptr);
        if (!kind.isDivisionType()) {
            removeLinksOfMapKey(event.getMapKey());
            addCybozu(event);
        } else if (fetched->isTemporary()) {
            removeLinksOfMapKey(event.getMapKey());
            addCybozu(event);
            const DB::IdList keys = keysOfSid(owner->getUsersId(), sid);
            if (!keys.empty()) removeCalendars(keys);
            addCalendar(fetched, std::string());
        } else {
            removeCybozuByLink(event.getMapKey(), sid);
            addCybozuSchedules(event, fetched);
        }
    }
}

void CybozuOperation::executeModifyCybozu(const std::string& sid, CalendarToCybozuDTO& conversion) {
    Entity::CybozuSchedulePtr target = conversion.getTarget();
    const std::string typeBefore = target->event_type;
    info(format("MODIFY BEFORE CYBOZU [[[ SID[%s] %s ]]]", sid, target->toLogLine(false)));
    conversion.copy();
    if (target->event_type != typeBefore) {
        info(format(syncTexts().eventTypeChanged, typeBefore, target->event_type));
        const int code = removeCybozu(target->id);
        if (code == kDeleted) {
            addCybozuSchedules(*conversion.getEvent(), target);
        } else {
            addCybozu(*conversion.getEvent());
        }
        return;
    }
    info(format(syncTexts().executeModifyCybozu, conversion.getEvent()->getMapKey(), target->id));
    if (!owner->getClient().modifyCybozuSchedule(owner->getUser(), target, std::string()))
        throw OperationException(format("CybozuAPIClient::modifyCybozuSchedule() sid[%s]", sid));
    conversion.setTarget(target);
    info(format("MODIFY AFTER CYBOZU [[[ SID[%s] %s ]]]", sid, target->toLogLine(false)));
}

}  // namespace Orvy
