// Additions of the executor: schedules into the calendar, events into the groupware, each linked,
// with an equal item on the other side adopted instead when resynchronisation is on.
#include <list>
#include <set>

#include <boost/make_shared.hpp>

#include "api/CybozuAPIClient.hpp"
#include "api/CybozuDateText.hpp"
#include "api/VendorConstants.hpp"
#include "app/Exception.hpp"
#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CalendarToCybozuDTO.hpp"
#include "sync/CybozuOperation.hpp"
#include "sync/CybozuToCalendarDTO.hpp"

namespace Orvy {
namespace {

// A new event for the run's calendar; the caller hands it to the calendar or drops it.
std::unique_ptr<iCal::CICalendarComponent> newEvent(iCal::CICalendar& calendar) {
    return iCal::CICalendarVEvent::create(calendar.getRef());
}

// The period query writes its fields followed by "Z": a Tokyo wall time goes as the UTC instant it
// stands for, so that the search meets the schedule it looks for.
iCal::CICalendarDateTime asUtc(iCal::CICalendarDateTime value) {
    if (value.isDateOnly()) return value;
    Entity::shiftTokyoToUtc(value);
    value.setTimezoneID(std::string());
    value.setUTC(true);
    return value;
}

}  // namespace

void CybozuOperation::addCalendar(const Entity::CybozuSchedulePtr& schedule, const std::string& location,
                                  Arrival arrival) {
    iCal::CICalendar& calendar = context.calendar;
    const DB::IdList keys = links.keysOfSid(schedule->id);
    CybozuToCalendarDTO kind(ConversionMode::kAddSingle, &calendar, schedule, nullptr);
    if (kind.isDivisionType()) {
        Occurrences occurrences;
        kind.expandOccurrences(context.periodStart(), context.periodEnd(), occurrences);
        int count = 0;
        for (const auto& occurrence : occurrences) {
            std::unique_ptr<iCal::CICalendarComponent> owned = newEvent(calendar);
            auto* event = static_cast<iCal::CICalendarVEvent*>(owned.get());
            CybozuToCalendarDTO conversion(ConversionMode::kAddOccurrence, &calendar, schedule, event);
            conversion.copyTiming(occurrence.first, occurrence.second);
            executeAddCalendar(conversion, location, owned, arrival);
            saveLinkFromCybozu(conversion, PearKind::kSingleToMulti);
            if (!conversion.resyncAdopted) ++count;
        }
        if (count > 0 && Logger::debugging()) debug(format("ADD CALENDAR CNT[%d]", count));
        return;
    }
    if (!keys.empty()) {
        if (Logger::debugging()) debug(format("SKIP ADDED MAPKEYS[%s]", join(keys, ",")));
        return;
    }
    std::unique_ptr<iCal::CICalendarComponent> owned = newEvent(calendar);
    auto* event = static_cast<iCal::CICalendarVEvent*>(owned.get());
    CybozuToCalendarDTO conversion(ConversionMode::kAddSingle, &calendar, schedule, event);
    executeAddCalendar(conversion, location, owned, arrival);
    if (conversion.inclusionAdopted) {
        debug("SKIP INCLUSION OBJECT");
        return;
    }
    saveLinkFromCybozu(conversion, PearKind::kSingleToSingle);
    if (!conversion.resyncAdopted) debug("ADD CALENDAR CNT[1]");
}

void CybozuOperation::addCalendarOccurrences(const Entity::CybozuSchedulePtr& schedule) {
    iCal::CICalendar& calendar = context.calendar;
    CybozuToCalendarDTO kind(ConversionMode::kAddOccurrence, &calendar, schedule, nullptr);
    if (schedule->isTemporary() || !kind.isDivisionType()) return;
    std::set<std::string> linkedStarts;
    for (const auto& key : links.keysOfSid(schedule->id)) {
        DB::CalendarLinkPtr row = links.row(LinkSide::kCalendar, key);
        if (row->id != 0) linkedStarts.insert(row->start_tz);
    }
    Occurrences occurrences;
    kind.expandOccurrences(context.periodStart(), context.periodEnd(), occurrences);
    int count = 0;
    for (const auto& occurrence : occurrences) {
        if (linkedStarts.count(occurrence.first.getText()) != 0) continue;
        std::unique_ptr<iCal::CICalendarComponent> owned = newEvent(calendar);
        auto* event = static_cast<iCal::CICalendarVEvent*>(owned.get());
        CybozuToCalendarDTO conversion(ConversionMode::kAddOccurrence, &calendar, schedule, event);
        conversion.copyTiming(occurrence.first, occurrence.second);
        executeAddCalendar(conversion, std::string(), owned);
        saveLinkFromCybozu(conversion, PearKind::kSingleToMulti);
        if (!conversion.resyncAdopted) ++count;
    }
    if (count > 0 && Logger::debugging()) debug(format("ADD CALENDAR CNT[%d]", count));
}

void CybozuOperation::executeAddCalendar(CybozuToCalendarDTO& conversion, const std::string& location,
                                         std::unique_ptr<iCal::CICalendarComponent>& owned, Arrival arrival) {
    const Entity::CybozuSchedulePtr& schedule = conversion.getSchedule();
    iCal::CICalendarVEvent& event = *conversion.getEvent();
    if (!withIn(schedule) && Logger::debugging()) debug(format("SKIP PERIOD SID[%s]", schedule->id));
    conversion.copy();
    if (event.getLocation().empty() && !location.empty())
        event.setDescriptionAndLocation(event.getDescription(), location);
    std::string key = getResyncObject(event, event);
    if (!key.empty()) {
        info(format("SKIP ADD CALENDAR (RESYNC) [[[ %s = MAPKEY[%s] ]]]", schedule->id, key));
        conversion.resyncAdopted = true;
        return;
    }
    // Taken for an instance of the series, a moved occurrence would vanish into the one it now
    // stands beside, and its schedule would stay unlinked for good.
    if (arrival == Arrival::kNew) key = getInclusionObject(event, event);
    if (!key.empty()) {
        info(format("SKIP ADD CALENDAR (INCLUSION) [[[ %s = MAPKEY[%s] ]]]", schedule->id, key));
        conversion.inclusionAdopted = true;
        return;
    }
    info(format("EXECUTE ADD CALENDAR [[[ SID[%s] %s ]]]", schedule->id, schedule->toLogLine(false)));
    context.calendar.addNewComponent(std::move(owned));
    info(format("ADDED CALENDAR [ MAPKEY[%s] ]", event.getMapKey()));
}

void CybozuOperation::addCybozu(iCal::CICalendarVEvent& event) {
    addCybozuSchedules(event, Entity::CybozuSchedulePtr());
}

void CybozuOperation::adoptCybozu(iCal::CICalendarVEvent& event) {
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{adoptOnly};
    adoptOnly = true;
    addCybozuSchedules(event, Entity::CybozuSchedulePtr());
}

void CybozuOperation::addCybozuSchedules(iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& previous) {
    requireSendable(event);
    iCal::CICalendar& calendar = context.calendar;
    const DB::IdList sids = links.sidsOfKey(event.getMapKey());
    if (previous && !previous->follows.empty()) {
        CalendarToCybozuDTO::mergeFollows(event, previous);
        event.initDTSTAMP();
        event.updateLastModified();
        calendar.setChanged(true);
        calendar.recordChange(event, iCal::CICalendarComponentRecord::kChanged);
    }
    CalendarToCybozuDTO kind(ConversionMode::kAddSingle, &calendar, &event,
                             boost::make_shared<Entity::CybozuSchedule>(), 0);
    if (kind.isDivisionType()) {
        Occurrences occurrences;
        CalendarToCybozuDTO::expandOccurrences(context.periodStart(), context.periodEnd(), calendar, event,
                                               occurrences);
        if (event.hasRecurrenceID()) warn(format("ADD CYBOZU TYPE ILLIGAL MAPKEY[%s]", event.getMapKey()));
        int count = 0;
        for (const auto& occurrence : occurrences) {
            // The link rows hold the start as the groupware has it (Tokyo wall time, cut to its
            // minute unit), not as the event writes it. A start the unit leaves whole is found
            // without asking the groupware for its unit: a run with nothing to send asks nothing.
            if (!sids.empty() &&
                links.hasSidStartingAt(sids, sentStartText(event, occurrence.first, occurrence.second, 0)))
                continue;
            CalendarToCybozuDTO conversion(ConversionMode::kAddOccurrence, &calendar, &event,
                                           boost::make_shared<Entity::CybozuSchedule>(), minuteUnit());
            conversion.copyTiming(occurrence.first, occurrence.second);
            if (!sids.empty() && hasLinkWithStartTime(conversion.targetStart(), sids)) continue;
            executeAddCybozu(conversion, previous);
            if (conversion.getTarget()->id == "-1") {
                if (adoptOnly) continue;
                return;
            }
            saveLink(conversion, PearKind::kSingleToMulti);
            if (!conversion.resyncAdopted) ++count;
        }
        if (count > 0 && Logger::debugging()) debug(format("ADD CYBOZU CNT[%d]", count));
        return;
    }
    if (!sids.empty()) return;
    CalendarToCybozuDTO conversion(ConversionMode::kAddSingle, &calendar, &event,
                                   boost::make_shared<Entity::CybozuSchedule>(), minuteUnit());
    executeAddCybozu(conversion, previous);
    if (conversion.getTarget()->id == "-1") return;
    saveLink(conversion, PearKind::kSingleToSingle);
    if (!conversion.resyncAdopted) debug("ADD CYBOZU CNT[1]");
}

void CybozuOperation::executeAddCybozu(CalendarToCybozuDTO& conversion, const Entity::CybozuSchedulePtr& previous) {
    iCal::CICalendarVEvent& event = *conversion.getEvent();
    // An occurrence of a divided series is one of those the period holds (expandOccurrences).
    const bool within = conversion.getMode() == ConversionMode::kAddOccurrence || withIn(event);
    // An occurrence moved out of the period still leaves its slot in the groupware's repeat:
    // the slot is excluded there, so the occurrence must arrive at its new place.
    const bool movedFromPeriod = !within && isMovedFromPeriod(event);
    if (!within && !movedFromPeriod) {
        if (Logger::debugging()) debug(format("SKIP PERIOD MAPKEY[%s]", event.getMapKey()));
        return;
    }
    conversion.copy();
    conversion.appendMembers(previous);
    API::CybozuAPIClient& client = context.client;
    if (adoptOnly || context.matching.resynchronize()) {
        Entity::CybozuSchedulePtr match;
        const std::string sid = findResyncSchedule(conversion, match);
        if (!sid.empty()) {
            info(format("SKIP ADD CYBOZU (RESYNC) [[[ %s = SID[%s] ]]]", OrvyDTO::dumpSchedule(event), sid));
            conversion.adoptResyncTarget(match);
            return;
        }
    }
    if (adoptOnly) return;
    Entity::CybozuSchedulePtr target = conversion.getTarget();
    const std::string& groupwareId = context.user.groupwareId;
    bool member = false;
    for (const auto& m : target->members)
        member = member || (m->type == Entity::CybozuSchedule::Member::kUser && m->id == groupwareId);
    if (!member) {
        auto self = boost::make_shared<Entity::CybozuSchedule::Member>();
        self->type = Entity::CybozuSchedule::Member::kUser;
        self->id = groupwareId;
        target->members.push_back(self);
    }
    std::list<boost::shared_ptr<Entity::CybozuSchedule::RepeatInfo::ExclusiveDatetime>> exclusives;
    if (target->repeat_info) exclusives = target->repeat_info->exclusiveDatetimes;
    info(format("EXECUTE ADD CYBOZU [[[ MAPKEY[%s] %s ]]]", event.getMapKey(), OrvyDTO::dumpSchedule(event)));
    noteSent(
        Service::UserService::kIntentAdd, event.getMapKey(), event, *target,
        conversion.getMode() == ConversionMode::kAddOccurrence ? PearKind::kSingleToMulti : PearKind::kSingleToSingle);
    if (!client.addCybozuSchedule(context.user, target, movedFromPeriod))
        throw OperationException(format("CybozuAPIClient::addCybozuSchedule(%s)", groupwareId) + failureOf(client));
    if (client.wasLastSkippedOutsidePeriod()) {
        context.noteRefusedAddition(event.getMapKey());
        throw OperationException(format("ADD CYBOZU REFUSED AS OUTSIDE THE PERIOD MAPKEY[%s] %s", event.getMapKey(),
                                        target->toLogLine(false)));
    }
    conversion.setTarget(target);
    context.noteScheduleStored(target);
    info(format("ADDED CYBOZU [ SID[%s] ]", target->id));
    if (!exclusives.empty() && target->repeat_info) {
        target->repeat_info->exclusiveDatetimes = exclusives;
        syncExclusiveDatetimes(target);
    }
}

bool CybozuOperation::isMovedFromPeriod(const iCal::CICalendarVEvent& event) {
    if (!event.hasRecurrenceID()) return false;
    // The slot is excluded on the Tokyo day the groupware's repeat holds it on.
    const iCal::CICalendarDateTime rid = event.getRecurrenceID();
    return CalendarToCybozuDTO::heldWithin(rid, rid, context.periodStart(), context.periodEnd());
}

// An equal schedule has the target's times, so it lies in the period fetched at the start exactly
// when the target does: it is looked for among the schedules the run knows. Only a target that may
// lie beyond that period has its span asked for.
std::string CybozuOperation::findResyncSchedule(const CalendarToCybozuDTO& conversion,
                                                Entity::CybozuSchedulePtr& match) {
    const Entity::CybozuSchedulePtr& target = conversion.getTarget();
    const iCal::CICalendarDateTime start = conversion.targetStart();
    const iCal::CICalendarDateTime end = conversion.targetEnd();
    // A span that ends before it begins (a repeat without an end date) meets no schedule.
    if (end.compare(start) < 0) return std::string();
    iCal::CICalendarDateTime inner = context.periodStart();
    iCal::CICalendarDateTime outer = context.periodEnd();
    // A day off each edge: the period's query and a schedule's day need not agree on the hour.
    inner.setDateOnly(true);
    inner.offsetByUnit(iCal::CICalendarDateTime::kDays, 1);
    inner.normalise();
    outer.setDateOnly(true);
    outer.offsetByUnit(iCal::CICalendarDateTime::kDays, -1);
    outer.normalise();
    if (start.compare(outer) <= 0 && end.compare(inner) >= 0)
        return getResyncSchedule(target, context.knownSchedules().candidates(*target), match);
    Entity::CybozuSchedules fetched;
    if (!context.client.getCybozuSchedules(context.user, asUtc(start), asUtc(end), fetched)) return std::string();
    std::vector<Entity::CybozuSchedulePtr> candidates;
    for (const auto& entry : fetched.scheduleMap) candidates.push_back(entry.second);
    return getResyncSchedule(target, candidates, match);
}

void CybozuOperation::copyCalendar(const std::vector<iCal::CICalendarComponent*>& components) {
    iCal::CICalendar& calendar = context.calendar;
    const int usersId = links.usersId();
    for (iCal::CICalendarComponent* component : components) {
        auto* instance = dynamic_cast<iCal::CICalendarVEvent*>(component);
        if (instance == nullptr) continue;
        const std::string oldKey = instance->getMapKey();
        info(format("USERSID[%d]  EXECUTE COPY CALENDAR [[[ MAPKEY[%s] %s ]]]", usersId, oldKey,
                    OrvyDTO::dumpSchedule(*instance)));
        std::unique_ptr<iCal::CICalendarComponent> owned = newEvent(calendar);
        auto* copy = static_cast<iCal::CICalendarVEvent*>(owned.get());
        copy->setStatus(iCal::CICalendarVEvent::kStatusNone);
        copy->setSummary(instance->getSummary());
        copy->setDescriptionAndLocation(instance->getDescription(), instance->getLocation());
        copy->setTiming(instance->getStart(), instance->getEnd());
        copy->setUidDomain(API::kVendorMailDomain);
        copy->initUID(std::string());
        copy->initDTSTAMP();
        copy->updateLastModified();
        calendar.addNewComponent(std::move(owned));
        const std::string newKey = copy->getMapKey();
        info(format("USERSID[%d]   ADDED CALENDAR [ MAPKEY[%s] ]", usersId, newKey));
        const DB::CalendarLinkListPtr rows = links.rowsNaming(LinkSide::kCybozu, oldKey);
        for (const auto& row : *rows) {
            row->pear_id = newKey;
            links.save(*row);
            if (Logger::tracing())
                trace(format("USERSID[%d] UPDATE LINK SID[%s] MAPKEY[%s]", usersId, row->link_id, newKey));
        }
        DB::CalendarLinkPtr calendarRow = links.row(LinkSide::kCalendar, oldKey);
        if (calendarRow->id != 0) {
            calendarRow->link_id = newKey;
            // A pair in step stays in step: the copy's new stamp is no change to send. A change of
            // the instance still pending stays pending.
            if (calendarRow->update_tz == OrvyDTO::getLastModified(*instance).getText())
                calendarRow->update_tz = OrvyDTO::getLastModified(*copy).getText();
            links.save(*calendarRow);
        }
        if (Logger::tracing())
            trace(format("USERSID[%d] UPDATE LINK MAPKEY[%s] SID[%s]", usersId, newKey, calendarRow->pear_id));
    }
}

}  // namespace Orvy
