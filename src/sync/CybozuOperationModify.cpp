// Modifications of the executor: a change on one side of a pair written to the other side.
#include <algorithm>
#include <list>
#include <optional>
#include <set>

#include <boost/make_shared.hpp>

#include "api/CybozuAPIClient.hpp"
#include "api/CybozuDateText.hpp"
#include "app/Exception.hpp"
#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/CalendarToCybozuDTO.hpp"
#include "sync/CybozuOperation.hpp"
#include "sync/CybozuToCalendarDTO.hpp"
#include "sync/OrvyDTO.hpp"
#include "sync/SyncTexts.hpp"

namespace Orvy {

namespace {

// Gives the cardinality text for debug lines. Any value other than kOneToOne and kOneToMany prints
// "*:1", kManyToOne included.
const char* shapeText(LinkCardinality shape) {
    switch (shape) {
        case LinkCardinality::kOneToOne: return "1:1";
        case LinkCardinality::kOneToMany: return "1:*";
        default: return "*:1";
    }
}

}  // namespace

// Carries a schedule's change onto the calendar side, using only the first key linked to the
// schedule id; with no key nothing happens. Two facts drive changePlan: whether findEvent found an
// event and whether the conversion is a division type. The plan picks one branch: write in place,
// add again, replace, replace by link, or, by default, remove every linked key and add anew.
void CybozuOperation::modifyCalendar(const Entity::CybozuSchedulePtr& schedule, LinkCardinality shape) {
    const DB::IdList keys = links.keysOfSid(schedule->id);
    if (keys.empty()) return;
    const std::string& key = keys.front();
    iCal::CICalendarVEvent* event = findEvent(key);
    if (Logger::debugging()) debug(format("MOD CALENDAR c:d=%s", shapeText(shape)));
    CybozuToCalendarDTO conversion(ConversionMode::kModifySingle, &context.calendar, schedule, event);
    ChangeFacts facts;
    // A null event is a linked key whose event is no longer in the calendar.
    facts.present = event != nullptr;
    facts.divided = conversion.isDivisionType();
    // Read before any branch runs, because kReplace and kReplaceByLink remove the event before
    // addCalendar gets the location. The other re-adding branches pass an empty location.
    const std::string location = event != nullptr ? event->getLocation() : std::string();
    switch (changePlan(shape, LinkSide::kCalendar, facts)) {
        case ChangePlan::kWrite:
            executeModifyCalendar(conversion);
            saveLinkFromCybozu(conversion, PearKind::kSingleToSingle);
            return;
        case ChangePlan::kAddAgain:
            // Only the key's links are dropped here, whereas kReplace removes the calendar event
            // itself through removeCalendar.
            removeLinksOfMapKey(key);
            addCalendar(schedule, std::string());
            return;
        case ChangePlan::kReplace:
            debug(syncTexts().modCalendarToDivided);
            removeCalendar(key);
            addCalendar(schedule, location);
            return;
        case ChangePlan::kReplaceByLink:
            // This removal gets both the key and the schedule id, unlike removeCalendar, and the
            // new event arrives as a moved occurrence.
            removeCalendarByLink(key, schedule->id);
            addCalendar(schedule, location, Arrival::kMovedOccurrence);
            return;
        default:
            // Every key linked to the schedule is removed, not only the first one used above.
            removeCalendars(keys);
            addCalendar(schedule, std::string());
            return;
    }
}

// Writes the conversion's schedule into its event, which must not be null because it is
// dereferenced at once. For a recurring event, a false hasLinkWithStartTime on the schedule's
// start counts as a moved series. Its overridden instances go to copyCalendar, their recurrence
// ids become exclusions of the series, and they leave the calendar. Then conversion.copy writes
// the schedule in, and the event is recorded as changed.
void CybozuOperation::executeModifyCalendar(CybozuToCalendarDTO& conversion) {
    iCal::CICalendarVEvent& event = *conversion.getEvent();
    const std::string key = event.getMapKey();
    iCal::CICalendar& calendar = context.calendar;
    const Entity::CybozuSchedulePtr& schedule = conversion.getSchedule();
    info(format("MODIFY BEFORE CALENDAR [[[ MAPKEY[%s] %s ]]]", key, OrvyDTO::dumpSchedule(event)));
    info(format(syncTexts().executeModifyCalendar, schedule->id, key));
    if (OrvyDTO::hasRecurrenceSet(event)) {
        const iCal::CICalendarDateTime start = OrvyDTO::getScheduleStart(*schedule);
        if (Logger::tracing())
            trace(format("CHECK DESKNETS START TIME [[[ SID[%s] START[%s] ]]]", schedule->id, start.getText()));
        if (!hasLinkWithStartTime(start, {schedule->id})) {
            // The series moved: its overridden instances keep their times as events of their own.
            std::vector<iCal::CICalendarComponent*> instances;
            calendar.getVEventDB().getOverriddenInstances(instances, event.getUID());
            // copyCalendar sees the instances before the loop below removes each one; an empty
            // list skips the call.
            if (!instances.empty()) copyCalendar(instances);
            for (iCal::CICalendarComponent* component : instances) {
                auto* instance = dynamic_cast<iCal::CICalendarVEvent*>(component);
                // Components that are not VEvents get no exclusion and stay in the calendar.
                if (instance == nullptr) continue;
                const iCal::CICalendarDateTime rid = instance->getRecurrenceID();
                if (Logger::tracing())
                    trace(format(" EXCLUDE RECURRENCE [[[ MAPKEY[%s] RECURRENCE_ID[%s] ]]]", key, rid.getText()));
                // Excluding the overridden time keeps the series from producing that occurrence
                // again once the instance is gone.
                event.addExcludedDate(rid);
                calendar.removeComponentByKey(instance->getMapKey());
            }
            calendar.setChanged(true);
            calendar.recordChange(event, iCal::CICalendarComponentRecord::kChanged);
            std::vector<iCal::CICalendarComponent*> left;
            // Remaining instances are read only when tracing, so otherwise the loop below does
            // nothing.
            if (Logger::tracing()) calendar.getVEventDB().getOverriddenInstances(left, event.getUID());
            for (iCal::CICalendarComponent* component : left) {
                if (auto* instance = dynamic_cast<iCal::CICalendarVEvent*>(component))
                    trace(format("RecurrenceInstance ID [[[ [%s] ]]]", instance->getRecurrenceID().getText()));
            }
        }
    }
    conversion.copy();
    calendar.setChanged(true);
    calendar.recordChange(event, iCal::CICalendarComponentRecord::kChanged);
    info(format("MODIFY AFTER CALENDAR [[[ MAPKEY[%s] %s ]]]", key, OrvyDTO::dumpSchedule(event)));
}

// Carries an event's change onto the groupware side, starting from the first schedule id linked to
// its key; with none nothing happens. Except for one-to-many, the schedule is fetched first. A
// failed fetch has already added the event anew, so the method returns. One-to-one judges division
// from the event's conversion, and many-to-one judges it from the fetched schedule along with its
// temporary flag. One-to-many leaves fetched null and the facts default-built.
void CybozuOperation::modifyCybozu(iCal::CICalendarVEvent& event, LinkCardinality shape) {
    const DB::IdList sids = links.sidsOfKey(event.getMapKey());
    if (sids.empty()) return;
    const std::string& sid = sids.front();
    if (Logger::debugging()) debug(format("MOD CYBOZU c:d=%s", shapeText(shape)));
    // A pair with one schedule takes the change from the schedule as the groupware holds it now.
    Entity::CybozuSchedulePtr fetched;
    ChangeFacts facts;
    if (shape != LinkCardinality::kOneToMany) {
        facts.present = fetchOrAddCybozu(sid, event, fetched);
        if (!facts.present) return;
        if (shape == LinkCardinality::kOneToOne) {
            facts.divided = CalendarToCybozuDTO(ConversionMode::kModifySingle, &context.calendar, &event, fetched, 0)
                                .isDivisionType();
        } else {
            facts.divided = CybozuToCalendarDTO(ConversionMode::kModifySingle, &context.calendar, fetched, nullptr)
                                .isDivisionType();
            facts.temporary = fetched->isTemporary();
        }
    }
    switch (changePlan(shape, LinkSide::kCybozu, facts)) {
        case ChangePlan::kWrite: {
            // The conversion works on a copy: the client's cached schedule stays as the groupware holds it.
            CalendarToCybozuDTO conversion(ConversionMode::kModifySingle, &context.calendar, &event, fetched->clone(),
                                           minuteUnit());
            const std::string typeBefore = conversion.getTarget()->event_type;
            // The link is saved only when both hold. A false return means the client skipped the
            // schedule as outside the period. A changed event type means the schedule was already
            // removed and the event added again, so this conversion no longer stands for the pair.
            const bool sent = executeModifyCybozu(sid, conversion);
            if (sent && conversion.getTarget()->event_type == typeBefore)
                saveLink(conversion, PearKind::kSingleToSingle);
            return;
        }
        case ChangePlan::kReplace:
            debug(syncTexts().modCybozuToDivided);
            // removeCybozu's result, through addAfterRemoval, decides whether the fetched schedule
            // is handed on as the previous one.
            addAgain(addAfterRemoval(removeCybozu(sid)), event, fetched);
            return;
        case ChangePlan::kRewriteOccurrences:
            // Divided schedules are rewritten in place. When that cannot be done, every linked
            // schedule is removed and the event is added anew.
            if (!executeModifyCybozuDivided(event, sids)) {
                removeCybozus(sids);
                addCybozu(event);
            }
            return;
        case ChangePlan::kRelinkAndAdd:
            removeLinksOfMapKey(event.getMapKey());
            addCybozu(event);
            return;
        // Both sides are made again. The event is added to the groupware, calendar events still
        // linked to the old sid are removed, and the fetched schedule returns as a calendar event.
        case ChangePlan::kRelinkAndRemake: {
            removeLinksOfMapKey(event.getMapKey());
            addCybozu(event);
            const DB::IdList keys = links.keysOfSid(sid);
            if (!keys.empty()) removeCalendars(keys);
            addCalendar(fetched, std::string());
            return;
        }
        case ChangePlan::kReplaceByLink:
            removeCybozuByLink(event.getMapKey(), sid);
            addCybozuSchedules(event, fetched);
            return;
        default: return;
    }
}

// kWithPrevious hands the earlier schedule to addCybozuSchedules; any other value adds the event
// without it.
void CybozuOperation::addAgain(ReAdd how, iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& previous) {
    if (how == ReAdd::kWithPrevious)
        addCybozuSchedules(event, previous);
    else
        addCybozu(event);
}

// A schedule gone from the groupware cannot take the change: the event is added there again.
bool CybozuOperation::fetchOrAddCybozu(const std::string& sid, iCal::CICalendarVEvent& event,
                                       Entity::CybozuSchedulePtr& fetched) {
    // A false return tells the caller to stop: the sid's links are gone, and a new addition now
    // stands for the event.
    if (fetchSchedule(sid, fetched)) return true;
    warn(format(syncTexts().scheduleFetchFailed, sid));
    removeLinksOfSid(sid);
    addCybozu(event);
    return false;
}

// Sends the event's change and returns true when the groupware stored it or when a changed event
// type turned the work into remove-and-add. It returns false when the client skipped the schedule
// as outside the period, and a failed send throws with the client's failure text. Exclusions
// produced by the copy are set aside before the send and synced afterwards.
bool CybozuOperation::executeModifyCybozu(const std::string& sid, CalendarToCybozuDTO& conversion) {
    Entity::CybozuSchedulePtr target = conversion.getTarget();
    const std::string typeBefore = target->event_type;
    info(format("MODIFY BEFORE CYBOZU [[[ SID[%s] %s ]]]", sid, target->toLogLine(false)));
    conversion.copy();
    std::list<boost::shared_ptr<Entity::CybozuSchedule::RepeatInfo::ExclusiveDatetime>> exclusives;
    // Taken after conversion.copy, so these are the exclusions the event asks for. The list is
    // copied, so what the send writes into target's repeat information does not replace it.
    if (target->repeat_info) exclusives = target->repeat_info->exclusiveDatetimes;
    if (target->event_type != typeBefore) {
        info(format(syncTexts().eventTypeChanged, typeBefore, target->event_type));
        addAgain(addAfterRemoval(removeCybozu(target->id)), *conversion.getEvent(), target);
        return true;
    }
    info(format(syncTexts().executeModifyCybozu, conversion.getEvent()->getMapKey(), target->id));
    API::CybozuAPIClient& client = context.client;
    // The change is noted before the request, so the note stands even when the request then
    // throws.
    noteSent(Service::UserService::kIntentChange, sid, *conversion.getEvent(), *target, PearKind::kSingleToSingle);
    if (!client.modifyCybozuSchedule(context.user, target, std::string()))
        throw OperationException(format("CybozuAPIClient::modifyCybozuSchedule() sid[%s]", sid) + failureOf(client));
    if (client.wasLastSkippedOutsidePeriod()) return false;
    context.noteScheduleStored(target);
    conversion.setTarget(target);
    info(format("MODIFY AFTER CYBOZU [[[ SID[%s] %s ]]]", sid, target->toLogLine(false)));
    // A repeat the groupware returned without repeat information cannot take the exclusions.
    if (!exclusives.empty() && target->repeat_info) {
        target->repeat_info->exclusiveDatetimes = exclusives;
        syncExclusiveDatetimes(target);
    }
    return true;
}

// Rewrites each schedule of a divided series with one occurrence in the period. It returns false,
// so the caller removes and adds anew, when the event is not a division type, the counts differ,
// or the schedules are reported gone. A fetch that fails without saying so throws. For example,
// three occurrences and three sids make three requests, with the earliest occurrence written into
// the earliest-starting schedule.
bool CybozuOperation::executeModifyCybozuDivided(iCal::CICalendarVEvent& event, const std::vector<std::string>& sids) {
    iCal::CICalendar& calendar = context.calendar;
    CalendarToCybozuDTO kind(ConversionMode::kModifyOccurrence, &calendar, &event,
                             boost::make_shared<Entity::CybozuSchedule>(), 0);
    if (!kind.isDivisionType()) return false;
    Occurrences occurrences;
    CalendarToCybozuDTO::expandOccurrences(context.periodStart(), context.periodEnd(), calendar, event, occurrences);
    // Example: four occurrences against three linked schedules return false before anything is
    // fetched.
    if (occurrences.size() != sids.size()) return false;
    Entity::CybozuSchedules fetched;
    API::CybozuAPIClient& client = context.client;
    if (!client.getCybozuSchedulesById(context.user, std::set<std::string>(sids.begin(), sids.end()), fetched)) {
        // Without an answer about the schedules nothing is known: they must not be replaced on a guess.
        if (!saysScheduleIsGone(client))
            throw OperationException(
                format("CybozuAPIClient::getCybozuSchedulesById() sids[%s] no answer", join(sids, ",")));
        return false;
    }
    // A sid the groupware did not return lands here, and so do duplicate sids, which collapse in
    // the set.
    if (fetched.scheduleMap.size() != sids.size()) return false;
    // Occurrences go to the schedules in the order of time, never of their ids: ids sort as text,
    // and a run that ended early may have left schedules made later among earlier ones.
    std::vector<std::pair<iCal::CICalendarDateTime, Entity::CybozuSchedulePtr>> byStart;
    for (const auto& entry : fetched.scheduleMap)
        byStart.emplace_back(OrvyDTO::getScheduleStart(*entry.second), entry.second);
    std::stable_sort(byStart.begin(), byStart.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    auto schedule = byStart.begin();
    for (const auto& occurrence : occurrences) {
        const int unit = minuteUnit();
        CalendarToCybozuDTO conversion(ConversionMode::kModifyOccurrence, &calendar, &event, schedule->second->clone(),
                                       unit);
        Entity::CybozuSchedulePtr target = conversion.getTarget();
        info(format("MODIFY BEFORE CYBOZU [[[ SID[%s] %s ]]]", target->id, target->toLogLine(false)));
        conversion.copy();
        // The occurrence's own start and end are set after copy, so they override any timing copy
        // set.
        conversion.copyTiming(occurrence.first, occurrence.second);
        noteSent(Service::UserService::kIntentChange, target->id, event, *target, PearKind::kSingleToMulti);
        // A failure throws mid-loop, and schedules rewritten before it stay rewritten and linked.
        if (!client.modifyCybozuSchedule(context.user, target, std::string()))
            throw OperationException(format("CybozuAPIClient::modifyCybozuSchedule() sid[%s]", schedule->second->id) +
                                     failureOf(client));
        // The iterator moves on before the skip check, so a skipped occurrence still uses up its
        // schedule.
        ++schedule;
        if (client.wasLastSkippedOutsidePeriod()) continue;
        context.noteScheduleStored(target);
        conversion.setTarget(target);
        saveLink(conversion, PearKind::kSingleToMulti);
        info(format("MODIFY AFTER CYBOZU [[[ SID[%s] %s ]]]", target->id, target->toLogLine(false)));
    }
    return true;
}

// Fetches the schedule as stored. For each wanted exclusion whose start text is not stored yet, it
// deletes that day's occurrence and falls back to leaveCybozuSchedule when the delete fails; the
// fallback's result is not checked.
void CybozuOperation::syncExclusiveDatetimes(const Entity::CybozuSchedulePtr& schedule) {
    debug("... sync exclusive datetimes.");
    if (!schedule->repeat_info || schedule->repeat_info->exclusiveDatetimes.empty()) {
        warn("... sync exclusive datetimes. [datetimes not found]");
        return;
    }
    Entity::CybozuSchedulePtr stored;
    if (!fetchSchedule(schedule->id, stored)) {
        warn("... sync exclusive datetimes. [schedule not found]");
        return;
    }
    std::set<std::string> excluded;
    if (stored->repeat_info)
        for (const auto& exclusion : stored->repeat_info->exclusiveDatetimes) excluded.insert(exclusion->getStart());
    API::CybozuAPIClient& client = context.client;
    for (const auto& exclusion : schedule->repeat_info->exclusiveDatetimes) {
        const std::string start = exclusion->getStart();
        if (excluded.count(start) != 0) continue;
        Entity::CybozuSchedulePtr target = schedule;
        // The first eight characters, the date part of the start text, name the day for both
        // calls.
        const std::string date = start.substr(0, 8);
        if (!client.deleteCybozuSchedule(context.user, target, date, "1"))
            client.leaveCybozuSchedule(context.user, target, "1", date);
    }
}

// Looks for a date the event excludes that the linked repeat still holds. Dates already excluded
// by Tokyo day, or past the repeat's end, are passed over. The first remaining date held in the
// period triggers one one-to-one modification.
void CybozuOperation::changeCybozuDeleteDate(iCal::CICalendarVEvent& event) {
    const DB::IdList sids = links.sidsOfKey(event.getMapKey());
    if (sids.empty()) return;
    Entity::CybozuSchedulePtr schedule;
    if (!fetchSchedule(sids.front(), schedule)) return;
    std::vector<iCal::CICalendarDateTime> dates;
    OrvyDTO::collectDateTimes(context.calendar, event, dates);
    if (!schedule->repeat_info) return;
    std::vector<iCal::CICalendarDateTime> excluded;
    for (const auto& exclusion : schedule->repeat_info->exclusiveDatetimes) {
        iCal::CICalendarDateTime day = OrvyDTO::toDateTime(exclusion->getStart());
        day.setDateOnly(true);
        excluded.push_back(day);
    }
    // A day after the repeat's end has no occurrence there to exclude.
    const std::optional<int64_t> endDay = schedule->repeat_info->condition
                                              ? OrvyDTO::readDay(schedule->repeat_info->condition->getEndDate())
                                              : std::nullopt;
    for (const auto& date : dates) {
        // The groupware's exclusions are days of Tokyo wall time.
        const iCal::CICalendarDateTime wall = Entity::toTokyoWallTime(date);
        bool known = false;
        for (const auto& day : excluded) known = known || day.isSameDay(wall);
        if (known) continue;
        // With no condition or an end date that does not read, endDay is empty and no date is
        // dropped for it.
        if (endDay && OrvyDTO::dayNumber(wall) > *endDay) continue;
        // The groupware takes out the occurrence of that Tokyo day.
        if (CalendarToCybozuDTO::heldWithin(date, date, context.periodStart(), context.periodEnd())) {
            info(format("UPDATE(c:d=1:1) CHANGE CYBOZU DELETE DATE MAPKEY[%s] SID[%s] TARGET[%s]", event.getMapKey(),
                        sids.front(), date.getText()));
            // The modification sends the event as a whole, so the search stops at the first date
            // found.
            modifyCybozu(event, LinkCardinality::kOneToOne);
            return;
        }
    }
}

// Takes the schedule's basic texts into the event and turns the schedule's excluded days into
// event exclusions. Occurrences are expanded only when there are exclusions. The event is stamped
// and recorded as changed even when nothing was excluded. Example: a UTC-expanded occurrence late
// in the evening falls on the next day in Tokyo, so it is that day that must be excluded.
void CybozuOperation::takeScheduleTexts(iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& schedule) {
    iCal::CICalendar& calendar = context.calendar;
    const std::string key = event.getMapKey();
    info(format("MODIFY BEFORE CALENDAR [[[ MAPKEY[%s] %s ]]]", key, OrvyDTO::dumpSchedule(event)));
    info(format("EXECUTE MODIFY CALENDAR TEXTS [[[ SID[%s] MAPKEY[%s] ]]]", schedule->id, key));
    CybozuToCalendarDTO(ConversionMode::kModifySingle, &calendar, schedule, &event).copyBasic();
    // A day the user took out of the repeat is the occurrence of the series that falls on it in Tokyo.
    std::set<int64_t> excluded;
    if (schedule->repeat_info)
        for (const auto& exclusion : schedule->repeat_info->exclusiveDatetimes)
            if (const auto day = OrvyDTO::readDay(exclusion->getStart())) excluded.insert(*day);
    Occurrences occurrences;
    if (schedule->repeat_info && !schedule->repeat_info->exclusiveDatetimes.empty())
        CalendarToCybozuDTO::expandOccurrences(context.periodStart(), context.periodEnd(), calendar, event,
                                               occurrences);
    for (const auto& occurrence : occurrences) {
        const iCal::CICalendarDateTime wall = Entity::toTokyoWallTime(occurrence.first);
        if (excluded.count(OrvyDTO::dayNumber(wall)) == 0) continue;
        if (Logger::tracing())
            trace(format(" EXCLUDE OCCURRENCE [[[ MAPKEY[%s] DATE[%s] ]]]", key, occurrence.first.getText()));
        // The occurrence's own time is excluded, not the day, so the exclusion matches the series'
        // instance.
        event.addExcludedDate(occurrence.first);
    }
    event.initDTSTAMP();
    event.updateLastModified();
    calendar.setChanged(true);
    calendar.recordChange(event, iCal::CICalendarComponentRecord::kChanged);
    info(format("MODIFY AFTER CALENDAR [[[ MAPKEY[%s] %s ]]]", key, OrvyDTO::dumpSchedule(event)));
}

// Adds the series to the groupware, then looks through the link rows naming its key for a date the
// event excludes that still has a schedule in the period. A second occurrenceCheck decides whether
// that calls for a one-to-many rewrite.
void CybozuOperation::changeDesknetsDeleteDate(iCal::CICalendarVEvent& event) {
    OccurrenceFacts facts;
    facts.series = OrvyDTO::hasRecurrenceSet(event);
    if (occurrenceCheck(facts) == OccurrenceCheck::kLeave) return;
    addCybozu(event);
    // Excluded days are looked for among the link rows as the addition left them: its schedules count.
    std::vector<iCal::CICalendarDateTime> dates;
    OrvyDTO::collectDateTimes(context.calendar, event, dates);
    std::set<std::string> starts;
    const DB::CalendarLinkListPtr rows = links.rowsNaming(LinkSide::kCybozu, event.getMapKey());
    for (const auto& row : *rows) starts.insert(row->start_tz);
    const iCal::CICalendarDateTime* scheduled = nullptr;
    for (const auto& date : dates) {
        // The link rows hold the schedules' starts as the groupware has them, cut to its minute
        // unit, which keeps a start in its hour: where no row starts in that hour up to the exact
        // start there is no schedule whatever the unit, and the groupware need not be asked for it.
        const std::string exact = sentStartText(event, date, date, 0);
        const std::size_t upToHour = 11;  // "YYYYMMDDTHH"; a date is whole
        // Example: an exact start "...T0937..." searches from "...T09"; a row at "...T0930" lies
        // between them, while a row only at "...T1000" is past exact and the date is skipped.
        const auto near = starts.lower_bound(exact.substr(0, std::min(exact.size(), upToHour)));
        if (near == starts.end() || *near > exact) continue;
        // The hour check is only a shortcut: a date counts only when its start cut to the minute
        // unit is itself a row.
        const bool linked = starts.count(sentStartText(event, date, date, minuteUnit())) != 0;
        // By the Tokyo days its schedule is held on.
        if (linked && CalendarToCybozuDTO::heldWithin(date, event.instanceEndAt(date), context.periodStart(),
                                                      context.periodEnd())) {
            scheduled = &date;
            break;
        }
    }
    facts.excludedScheduled = scheduled != nullptr;
    // Any answer but kAddAndRewrite leaves the pair as the addition above left it.
    if (occurrenceCheck(facts) != OccurrenceCheck::kAddAndRewrite) return;
    info(format("UPDATE(c:d=1:*) CHANGE DESKNETS DELETE DATE MAPKEY[%s] CYBOZU DATETIME[%s]", event.getMapKey(),
                scheduled->getText()));
    modifyCybozu(event, LinkCardinality::kOneToMany);
}

}  // namespace Orvy
