// Removals of the executor: whole events, overridden instances, occurrences, and groupware
// schedules deleted or left.
#include "api/CybozuAPIClient.hpp"
#include "app/Exception.hpp"
#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarProperty.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CalendarToCybozuDTO.hpp"
#include "sync/CybozuOperation.hpp"
#include "sync/CybozuToCalendarDTO.hpp"
#include "sync/OrvyDTO.hpp"

namespace Orvy {
namespace {

// The event changes for the groupware's sake: that is no change of the user's to send back. Its
// link time follows the new stamp while the pair was in step, so that the update pass does not
// take the program's own stamp for a calendar edit later than the groupware's; an edit of the
// user's still pending keeps the link time apart and still counts.
void stampChanged(const UserLinks& links, iCal::CICalendar& calendar, iCal::CICalendarVEvent& event) {
    const std::string before = OrvyDTO::getLastModified(event).getText();
    event.initDTSTAMP();
    event.updateLastModified();
    calendar.setChanged(true);
    calendar.recordChange(event, iCal::CICalendarComponentRecord::kChanged);
    DB::CalendarLinkPtr row = links.row(LinkSide::kCalendar, event.getMapKey());
    if (row->id == 0 || row->update_tz != before) return;
    row->update_tz = OrvyDTO::getLastModified(event).getText();
    links.save(*row);
}

}  // namespace

void CybozuOperation::executeRemoveCalendar(const std::string& mapKey) {
    iCal::CICalendar& calendar = context.calendar;
    iCal::CICalendarVEvent* event = findEvent(mapKey);
    if (event == nullptr) {
        removeLinksOfMapKey(mapKey);
        return;
    }
    if (event->hasRecurrenceID()) {
        auto* master =
            dynamic_cast<iCal::CICalendarVEvent*>(calendar.getVEventDB().findComponent(event->getMasterKey()));
        if (master == nullptr || master == event) {
            warn(format("EXECUTE REMOVE CALENDAR IRREGURAR [[[ MAPKEY[%s] %s ]]]", mapKey,
                        OrvyDTO::dumpSchedule(*event)));
            calendar.removeComponentByKey(mapKey);
            return;
        }
        info(format("EXECUTE REMOVE CALENDAR PART [[[ MAPKEY[%s] %s ]]]", mapKey, OrvyDTO::dumpSchedule(*event)));
        // The slot the instance overrode is what the series must no longer show; its own start
        // may lie on another day or time.
        master->addExcludedDate(event->getRecurrenceID());
        stampChanged(links, calendar, *master);
        calendar.removeComponentByKey(mapKey);
        return;
    }
    std::vector<iCal::CICalendarComponent*> instances;
    calendar.getVEventDB().getOverriddenInstances(instances, event->getUID());
    if (!instances.empty()) copyCalendar(instances);
    // The copies stand for the moved occurrences now; left in the store as well, the instances
    // would be sent again as events of their own.
    for (iCal::CICalendarComponent* instance : instances) calendar.removeComponentByKey(instance->getMapKey());
    info(format("EXECUTE REMOVE CALENDAR [[[ MAPKEY[%s] %s ]]]", mapKey, OrvyDTO::dumpSchedule(*event)));
    calendar.removeComponent(event);
}

void CybozuOperation::executeRemoveCalendarPart(const std::string& mapKey, const std::string& deleteDate) {
    iCal::CICalendarVEvent* event = findEvent(mapKey);
    if (event == nullptr) {
        removeLinksOfMapKey(mapKey);
        return;
    }
    iCal::CICalendarDateTime date;
    date.parse(deleteDate);
    if (!OrvyDTO::hasRecurrenceSet(*event)) return;
    info(format("EXECUTE REMOVE CALENDAR PART[DELDATE] [[[ MAPKEY[%s] DELDATE[%s] %s ]]]", mapKey, deleteDate,
                OrvyDTO::dumpSchedule(*event)));
    // The date is the schedule's start, cut to the groupware's minute unit: the occurrence sent
    // as that schedule is what leaves, at its own start, or the series would still show it.
    iCal::CICalendarDateTime occurrence;
    if (findSentOccurrence(*event, deleteDate, occurrence)) {
        date = occurrence;
    } else if (!date.isDateOnly()) {
        date.setUTC(false);
        date.setTimezoneID(OrvyDTO::kLocalZone);
    }
    if (Logger::tracing()) trace(format(" EXCLUDE OCCURRENCE [[[ MAPKEY[%s] DATE[%s] ]]]", mapKey, date.getText()));
    event->addExcludedDate(date);
    stampChanged(links, context.calendar, *event);
}

bool CybozuOperation::findSentOccurrence(iCal::CICalendarVEvent& event, const std::string& scheduleStart,
                                         iCal::CICalendarDateTime& occurrence) {
    iCal::CICalendarDateTime day = OrvyDTO::toDateTime(scheduleStart);
    if (day.getText() != scheduleStart) return false;
    day.setDateOnly(false);
    // The occurrences held on the schedule's Tokyo day, whatever zone the series is written in.
    Occurrences occurrences;
    CalendarToCybozuDTO::expandOccurrences(day, OrvyDTO::daysAfter(day, 1), context.calendar, event, occurrences);
    if (occurrences.empty()) return false;
    const int unit = minuteUnit();
    for (const auto& candidate : occurrences) {
        if (sentStartText(event, candidate.first, candidate.second, unit) != scheduleStart) continue;
        occurrence = candidate.first;
        return true;
    }
    return false;
}

CybozuRemoval CybozuOperation::removeCybozu(const std::string& sid) {
    CybozuRemoval code = CybozuRemoval::kNothing;
    if (withIn(sid)) {
        code = executeRemoveCybozu(sid);
        if (Logger::debugging()) debug(format("REMOVE CYBOZU SID[%s]", sid));
    } else {
        if (Logger::debugging()) debug(format("REMOVE CYBOZU WITHOUT SKIP SID[%s]", sid));
    }
    removeLinksOfSid(sid);
    debug("REMOVE CYBOZU CNT[1]");
    return code;
}

void CybozuOperation::removeCybozus(const std::vector<std::string>& sids) {
    for (const auto& sid : sids) {
        if (withIn(sid)) {
            executeRemoveCybozu(sid);
            if (Logger::debugging()) debug(format("REMOVE CYBOZU SID[%s]", sid));
        } else {
            if (Logger::debugging()) debug(format("REMOVE CYBOZU WITHOUT SKIP SID[%s]", sid));
        }
    }
    links.removeLinksOfSids(sids);
    if (Logger::debugging()) debug(format("REMOVE CYBOZU CNT[%d]", static_cast<int>(sids.size())));
}

void CybozuOperation::removeCybozuByLink(const std::string& mapKey, const std::string& sid) {
    Entity::CybozuSchedulePtr schedule;
    // A schedule gone from the groupware is treated like one outside the period: nothing to do
    // there, but the event's link row goes, or it would be left pointing nowhere for good.
    const bool present = fetchSchedule(sid, schedule);
    if (present) {
        CybozuToCalendarDTO kind(ConversionMode::kAddSingle, &context.calendar, schedule, nullptr);
        if (!kind.isDivisionType()) return;
        // Its events are made again from the schedule only while the period fetch brings it; a
        // schedule outside the period would lose its other events from the calendar for good, so
        // there only the deleted event's link goes.
        if (schedule->isTemporary() && withIn(schedule)) {
            const DB::IdList keys = links.keysOfSid(sid);
            if (!keys.empty()) removeCalendars(keys);
            return;
        }
    }
    DB::CalendarLinkPtr calendarRow = links.row(LinkSide::kCalendar, mapKey);
    if (calendarRow->id == 0) return;
    const std::string deleteDate = calendarRow->start_tz.substr(0, 8);
    if (present && !schedule->isTemporary() && withIn(schedule)) {
        executeRemoveCybozuPart(sid, deleteDate);
        if (Logger::debugging()) debug(format("REMOVE CYBOZU SID[%s] MAPKEY[%s]", sid, mapKey));
    } else {
        if (Logger::debugging()) debug(format("REMOVE CYBOZU WITHOUT SKIP SID[%s] MAPKEY[%s]", sid, mapKey));
    }
    DB::CalendarLinkPtr cybozuRow = links.row(LinkSide::kCybozu, sid);
    // When the schedule's last event is gone, a row left naming it would keep the schedule linked
    // to nothing, and its later occurrences would never reach the calendar.
    if (cybozuRow->id != 0 && cybozuRow->pear_id == mapKey) repointLinkRow(*cybozuRow, mapKey, links.keysOfSid(sid));
    links.remove(calendarRow->id);
    if (Logger::tracing()) trace(format("REMOVE LINK SID[%s] MAPKEY[%s]", sid, mapKey));
}

CybozuRemoval CybozuOperation::executeRemoveCybozu(const std::string& sid) {
    Entity::CybozuSchedulePtr schedule;
    if (!fetchSchedule(sid, schedule)) return CybozuRemoval::kNothing;
    info(format("EXECUTE REMOVE CYBOZU [[[ SID[%s] %s ]]]", sid, schedule->toLogLine(false)));
    Service::serviceManager.getUserService().noteRunIntent(links.usersId(), Service::UserService::kIntentDelete, sid);
    API::CybozuAPIClient& client = context.client;
    if (client.deleteCybozuSchedule(context.user, schedule, std::string(), "3")) {
        info(format("REMOVED CYBOZU [[[ SID[%s] ]]]", sid));
        context.removeCybozuSchedule(sid);
        if (!client.wasLastSkippedOutsidePeriod()) context.noteScheduleGone(sid);
        return CybozuRemoval::kDeleted;
    }
    if (client.leaveCybozuSchedule(context.user, schedule, "3", std::string())) {
        info(format("REMOVED CYBOZU (LEAVE) [[[ SID[%s] ]]]", sid));
        context.removeCybozuSchedule(sid);
        if (!client.wasLastSkippedOutsidePeriod()) context.noteScheduleGone(sid);
        return CybozuRemoval::kLeft;
    }
    throw OperationException(format("CybozuAPIClient::deleteCybozuSchedule() sid[%s]", sid));
}

CybozuRemoval CybozuOperation::executeRemoveCybozuPart(const std::string& sid, const std::string& deleteDate) {
    Entity::CybozuSchedulePtr schedule;
    if (!fetchSchedule(sid, schedule)) return CybozuRemoval::kNothing;
    CybozuToCalendarDTO kind(ConversionMode::kAddSingle, &context.calendar, schedule, nullptr);
    if (!kind.isDivisionType()) return CybozuRemoval::kNothing;
    info(format("EXECUTE REMOVE CYBOZU PART [[[ SID[%s] %s ]]] DELDATE[%s]", sid, schedule->toLogLine(false),
                deleteDate));
    API::CybozuAPIClient& client = context.client;
    if (client.deleteCybozuSchedule(context.user, schedule, deleteDate, "1")) {
        info(format("REMOVED CYBOZU PART [[[ SID[%s] ]]]", sid));
        context.removeCybozuSchedule(sid);
        return CybozuRemoval::kDeleted;
    }
    if (client.leaveCybozuSchedule(context.user, schedule, "1", deleteDate)) {
        info(format("REMOVED CYBOZU PART (LEAVE) [[[ SID[%s] ]]]", sid));
        context.removeCybozuSchedule(sid);
        return CybozuRemoval::kLeft;
    }
    throw OperationException(format("CybozuAPIClient::deleteCybozuSchedule() sid[%s], deldate[%s]", sid, deleteDate));
}

}  // namespace Orvy
