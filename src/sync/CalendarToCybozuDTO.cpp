/*
 * Copies one calendar event onto a groupware schedule and decides which events and occurrences
 * fall within a sync period. copy fills the basic fields first. It then writes no timing for a
 * series that must be divided, writes one repeat condition for a series the groupware can hold
 * whole, or writes single dates or date-times. heldTimes turns a calendar start and end into the
 * groupware's Tokyo wall times and inclusive dates, and both copyTiming and the period checks go
 * through it. writtenStart and writtenEnd hold the times as read back after writing; targetStart
 * and targetEnd prefer them to the schedule's fields until setTarget or another copy clears them.
 */
#include "sync/CalendarToCybozuDTO.hpp"

#include <algorithm>

#include <boost/make_shared.hpp>
#include <boost/regex.hpp>

#include "api/CybozuDateText.hpp"
#include "app/Exception.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "app/UserLog.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/RepeatMapping.hpp"
#include "sync/SyncTexts.hpp"

namespace Orvy {
namespace {

void trace(const std::string& text) { Logger::trace(text, std::string(), 0); }

// The groupware holds Tokyo wall times: a UTC value is shifted to them instead of having its UTC
// fields taken for local ones.
void toLocalWallTime(iCal::CICalendarDateTime& value) { value = Entity::toTokyoWallTime(value); }

void roundMinutes(iCal::CICalendarDateTime& value, int unit) {
    // Minutes are cut down to a multiple of the unit; for example, unit 15 turns 10:37 into 10:30.
    // Seconds are left alone, and a unit of zero or less changes nothing.
    if (unit > 0) value.setMinutes(value.getMinutes() - value.getMinutes() % unit);
}

}  // namespace

CalendarToCybozuDTO::CalendarToCybozuDTO(ConversionMode m, iCal::CICalendar* c, iCal::CICalendarVEvent* e,
                                         const Entity::CybozuSchedulePtr& t, int unit)
    : mode(m), calendar(c), event(e), target(t), minuteUnit(unit) {}

void CalendarToCybozuDTO::copy() {
    trace("dto:copy[start]");
    trace("dto:copy[basic]");
    copyBasic();
    // A series that must be divided gets only its basic fields from copy, with no timing or repeat
    // data.
    if (isDivisionType()) {
        trace("dto:is_division_type");
    } else if (hasRecurrenceSet(*event)) {
        trace("dto:copy[repeat]");
        copyRepeat();
    } else {
        trace("dto:copy[timing]");
        copyTiming(event->getStart(), event->getEnd());
    }
    trace("dto:copy[finish]");
}

void CalendarToCybozuDTO::copyBasic() {
    std::string classText;
    // The schedule is private only when classSwitch is on and CLASS reads PRIVATE. A missing CLASS
    // or any other value makes it public.
    target->public_type =
        (classSwitch && event->loadText("CLASS", classText) && classText == "PRIVATE") ? "private" : "public";
    static const boost::regex planTag("\\[plan:([^\\]]*)\\]");
    const std::string summary = event->getSummary();
    boost::smatch match;
    // The plan comes from the first tag, and regex_replace removes every tag from the summary to
    // form the detail. For example, "[plan:Trip]Osaka" gives plan "Trip" and detail "Osaka".
    if (boost::regex_search(summary, match, planTag)) {
        target->plan = match[1].str();
        target->detail = boost::regex_replace(summary, planTag, std::string(), boost::regex_constants::format_literal);
    } else {
        target->plan.clear();
        target->detail = summary;
    }
    target->description = event->getDescription();
}

CalendarToCybozuDTO::HeldTimes CalendarToCybozuDTO::heldTimes(const iCal::CICalendarDateTime& startIn,
                                                              const iCal::CICalendarDateTime& endIn, int unit) {
    // The pair counts as all day only when both values are date-only; a pair with one date-only
    // value is handled as timed below.
    HeldTimes held{startIn, endIn, startIn.isDateOnly() && endIn.isDateOnly()};
    iCal::CICalendarDateTime& start = held.start;
    iCal::CICalendarDateTime& end = held.end;
    if (held.allDay) {
        // The calendar's end date is exclusive, the groupware's inclusive.
        end.offsetByUnit(iCal::CICalendarDateTime::kDays, -1);
        end.normalise();
        // An all-day event from day 10 to the exclusive day 12 is held from 10 to 11. A
        // zero-length one from 10 to 10 would end on day 9, so its end is clamped back to day 10.
        if (end.compare(start) < 0) end = start;
        return held;
    }
    toLocalWallTime(start);
    toLocalWallTime(end);
    // A date-only start takes the end's clock time on its own date, and a date-only end below
    // takes the start's. For example, a start on day 5 with an end at 14:00 on day 6 becomes 14:00
    // on day 5.
    if (start.isDateOnly()) {
        start.setDateOnly(false);
        start.setTime(end.getHours(), end.getMinutes(), end.getSeconds());
    }
    if (end.isDateOnly()) {
        end.setDateOnly(false);
        end.setTime(start.getHours(), start.getMinutes(), start.getSeconds());
    }
    // Rounding happens after the conversion, so the units line up with Tokyo minutes.
    roundMinutes(start, unit);
    roundMinutes(end, unit);
    return held;
}

void CalendarToCybozuDTO::copyTiming(const iCal::CICalendarDateTime& startIn, const iCal::CICalendarDateTime& endIn) {
    if (Logger::tracing()) trace(format(syncTexts().targetTimingTrace, startIn.getText(), endIn.getText()));
    // Clearing first means a read-back that fails leaves no times from an earlier copy.
    writtenStart.reset();
    writtenEnd.reset();
    const HeldTimes held = heldTimes(startIn, endIn, minuteUnit);
    const iCal::CICalendarDateTime& start = held.start;
    const iCal::CICalendarDateTime& end = held.end;
    // A banner stays a banner only when the event is all day; every other case becomes normal.
    if (!(target->event_type == "banner" && held.allDay)) target->event_type = "normal";
    target->start_only = false;
    target->allday = false;
    target->repeat_info.reset();
    target->dates.clear();
    target->datetimes.clear();
    if (held.allDay) {
        trace("=> type date");
        auto entry = boost::make_shared<Entity::CybozuSchedule::Date>();
        entry->start = Entity::cybozuDateText(start);
        entry->end = Entity::cybozuDateText(end);
        target->dates.push_back(entry);
        target->allday = true;
        // Both read-back dates are kept only when each of them is present.
        keepWritten(readBack(start, true), readBack(end, true));
        return;
    }
    trace("=> type date time");
    auto entry = boost::make_shared<Entity::CybozuSchedule::DateTime>();
    entry->start = Entity::cybozuDateTimeText(start);
    const std::optional<iCal::CICalendarDateTime> written = readBack(start, false);
    std::optional<iCal::CICalendarDateTime> writtenUntil;
    // Equal start and end are sent as a start-only schedule without an end text.
    if (start.compare(end) == 0) {
        target->start_only = true;
        // A start without an end is read as lasting its day.
        writtenUntil = written;
        if (writtenUntil) writtenUntil->setDateOnly(true);
    } else {
        entry->end = Entity::cybozuDateTimeText(end);
        writtenUntil = readBack(end, false);
    }
    target->datetimes.push_back(entry);
    keepWritten(written, writtenUntil);
}

bool CalendarToCybozuDTO::heldWithin(const iCal::CICalendarDateTime& start, const iCal::CICalendarDateTime& end,
                                     const iCal::CICalendarDateTime& firstDay,
                                     const iCal::CICalendarDateTime& lastDay) {
    // Minutes cut to the unit never move a day.
    const HeldTimes held = heldTimes(start, end, 0);
    // The four day numbers are compared by Entity::daysMeetPeriod, with both the event's days and
    // the period's days taken as inclusive.
    return Entity::daysMeetPeriod(Entity::dateNumber(held.start), Entity::dateNumber(held.end),
                                  Entity::dateNumber(firstDay), Entity::dateNumber(lastDay));
}

void CalendarToCybozuDTO::keepWritten(const std::optional<iCal::CICalendarDateTime>& start,
                                      const std::optional<iCal::CICalendarDateTime>& end) {
    // When either half is missing, the remembered times stay as the callers cleared them.
    if (!start || !end) return;
    writtenStart = start;
    writtenEnd = end;
}

void CalendarToCybozuDTO::setTarget(const Entity::CybozuSchedulePtr& schedule) {
    // Remembered times belong to the old schedule, so they are dropped along with it.
    target = schedule;
    writtenStart.reset();
    writtenEnd.reset();
}

iCal::CICalendarDateTime CalendarToCybozuDTO::targetStart() const {
    // Without a remembered write, the times are taken from the schedule's own fields.
    return writtenStart ? *writtenStart : getScheduleStart(*target);
}

iCal::CICalendarDateTime CalendarToCybozuDTO::targetEnd() const {
    return writtenEnd ? *writtenEnd : getScheduleEnd(*target);
}

void CalendarToCybozuDTO::copyRepeat() {
    writtenStart.reset();
    writtenEnd.reset();
    // The schedule's timing is replaced by a new, empty repeat structure before it is known
    // whether a condition can be built.
    target->event_type = "repeat";
    target->repeat_info = boost::make_shared<Entity::CybozuSchedule::RepeatInfo>();
    target->repeat_info->condition = boost::make_shared<Entity::CybozuSchedule::RepeatInfo::Condition>();
    target->start_only = false;
    target->allday = false;
    target->dates.clear();
    target->datetimes.clear();
    auto& info = *target->repeat_info;
    const auto& rules = event->getRecurrenceSet()->getRules();
    for (const auto& rule : rules) {
        switch (rule.getFreq()) {
            case iCal::CICalendarRecurrence::kMonthly: trace("... is monthly."); break;
            case iCal::CICalendarRecurrence::kWeekly: trace("... is weekly."); break;
            case iCal::CICalendarRecurrence::kDaily: trace("... is daily."); break;
            case iCal::CICalendarRecurrence::kYearly: trace("... is yearly."); break;
            default: trace("... is unknown."); break;
        }
    }
    const std::optional<RepeatCondition> condition =
        toTokyoCondition(rules, event->getStart(), event->getEnd(), minuteUnit);
    // When no Tokyo condition can be built, the schedule keeps the repeat type with an empty
    // condition and no excluded days.
    if (!condition) return;
    *info.condition = *condition;
    // Only an event without a RECURRENCE-ID gets excluded days from the recurrence ids the event
    // store lists for its UID.
    if (!event->hasRecurrenceID()) {
        std::vector<iCal::CICalendarDateTime> rids;
        calendar->getVEventDB().getRecurrenceIds(event->getUID(), rids);
        for (const auto& rid : rids) {
            if (Logger::tracing()) trace(format("... exclude(recurrence). [%s]", rid.getText()));
            info.addExclusiveDay(rid);
        }
    }
    // EXDATEs are excluded whether or not the event carries a RECURRENCE-ID.
    for (const auto& exdate : event->getRecurrenceSet()->getExdates()) {
        if (Logger::tracing()) trace(format("... exclude. [%s]", exdate.getText()));
        info.addExclusiveDay(exdate);
    }
}

bool CalendarToCybozuDTO::isDivisionType() const {
    if (!hasRecurrenceSet(*event)) return false;
    iCal::CICalendarDateTime start = event->getStart();
    iCal::CICalendarDateTime end = event->getEnd();
    // The exclusive end date is pulled back a day, so an all-day event from day 10 to day 11
    // counts as one day.
    if (start.isDateOnly() && end.isDateOnly()) {
        end.offsetByUnit(iCal::CICalendarDateTime::kDays, -1);
        end.normalise();
    }
    // A series is divided when an occurrence lasts more than 86400 s or ends on a later day than
    // it starts, for example 23:00 to 01:00. A timed occurrence of exactly 24 hours also counts,
    // because it ends on the next day.
    if (end.getEpochSeconds() - start.getEpochSeconds() > 86400 || !start.isSameDay(end)) return true;
    // The groupware holds Tokyo days and times: a series whose occurrences cross midnight there is
    // divided, and so is one that no one condition yields exactly.
    if (!start.isDateOnly() &&
        !Entity::toTokyoWallTime(event->getStart()).isSameDay(Entity::toTokyoWallTime(event->getEnd())))
        return true;
    // RDATEs and EXRULEs have no place in the one groupware condition.
    const auto& set = *event->getRecurrenceSet();
    // One condition needs at least one RRULE and no EXRULE, RDATE or RDATE period.
    if (set.getRules().empty() || !set.getExrules().empty() || !set.getDates().empty() || !set.getDatePeriods().empty())
        return true;
    // Minute unit 0 keeps this test independent of rounding; a series that toTokyoCondition cannot
    // express is divided.
    return !toTokyoCondition(set.getRules(), event->getStart(), event->getEnd(), 0);
}

void CalendarToCybozuDTO::expandOccurrences(const iCal::CICalendarDateTime& periodStart,
                                            const iCal::CICalendarDateTime& periodEnd, iCal::CICalendar& calendar,
                                            const iCal::CICalendarVEvent& event, Occurrences& out) {
    if (!hasRecurrenceSet(event)) return;
    // Only the UID's master yields instances of its own: the store holds it under its UID key,
    // so the rest of the calendar need not be expanded.
    auto* master =
        dynamic_cast<iCal::CICalendarComponentRecur*>(calendar.getVEventDB().findComponent(event.getMasterKey()));
    // When the master is missing or is not a recurring component, nothing is added.
    if (master == nullptr) return;
    // An occurrence's Tokyo day lies at most a day off its own, and a long one reaches into the
    // period from as many days before it as it lasts: the rule is expanded over those days too,
    // and each occurrence kept by the Tokyo days the groupware would hold it on.
    const int64_t length = master->getEnd().getEpochSeconds() - master->getStart().getEpochSeconds();
    // The length is floored at 0 and capped at 366 days. For example, 90000 s gives 1 day, so the
    // expansion runs from 3 days before the period's start to 2 days after its end.
    const int32_t lengthDays = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(length, 0) / 86400, 366));
    const iCal::CICalendarDateTime from = daysAfter(periodStart, -(lengthDays + 2));
    const iCal::CICalendarDateTime to = daysAfter(periodEnd, 2);
    // A series' occurrences reach up to the period's end day, not into it, as its expansion over
    // the period always took them: the period's fetch ends as that day begins in UTC, and a
    // schedule sent for it would be asked for by itself in every run until the next day.
    const iCal::CICalendarDateTime lastDay = daysAfter(periodEnd, -1);
    std::vector<iCal::CICalendarComponentExpandedShared> expanded;
    master->expandInstances(iCal::CICalendarPeriod(from, to), expanded);
    for (const auto& instance : expanded) {
        const iCal::CICalendarComponentRecur* component = instance->getComponent();
        // Only the master's own instances count: instances of other UIDs and those with a
        // RECURRENCE-ID are skipped.
        if (component->getUID() != event.getUID() || component->hasRecurrenceID()) continue;
        if (!heldWithin(instance->getInstanceStart(), instance->getInstanceEnd(), periodStart, lastDay)) continue;
        out.insert(std::make_pair(instance->getInstanceStart(), instance->getInstanceEnd()));
    }
    // The rule needs more work than one expansion may take: occurrences of the period are missing.
    if (event.wasExpansionCut())
        UserLog::forRun().warn(format("EXPAND OCCURRENCES CUT SHORT MAPKEY[%s] COUNT[%d]", event.getMapKey(),
                                      static_cast<int>(out.size())));
}

bool CalendarToCybozuDTO::isWithinPeriod(const iCal::CICalendarDateTime& periodStart,
                                         const iCal::CICalendarDateTime& periodEnd, iCal::CICalendar& calendar,
                                         const iCal::CICalendarVEvent& event) {
    // A single event is checked against the period up to and including periodEnd, while a series
    // is checked only up to the day before periodEnd.
    if (!hasRecurrenceSet(event)) return heldWithin(event.getStart(), event.getEnd(), periodStart, periodEnd);
    Occurrences occurrences;
    expandOccurrences(periodStart, periodEnd, calendar, event, occurrences);
    return !occurrences.empty();
}

void CalendarToCybozuDTO::appendMembers(const Entity::CybozuSchedulePtr& previous) {
    if (!previous) return;
    // The previous members are appended after those already on the target, with no check for
    // duplicates.
    for (const auto& member : previous->members) target->members.push_back(member);
}

void CalendarToCybozuDTO::mergeFollows(iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& previous) {
    if (!previous || previous->follows.empty()) return;
    const std::string begin = "=== comments begin ===";
    const std::string end = "=== comments end ===";
    // The greedy group runs from the first begin marker to the last end marker, so any text
    // between two blocks is replaced as well.
    const boost::regex block(spacesToRegex(begin) + "([\\s\\S]*)" + spacesToRegex(end));
    std::string description = event.getDescription();
    boost::smatch match;
    const bool found = boost::regex_search(description, match, block);
    std::string text = found ? trimmedCopy(match[1].str()) : std::string();
    // Each follow is put in front of the text, going from last to first. Follows A and B with old
    // text T therefore become A, B, T, separated by blank lines.
    for (auto it = previous->follows.rbegin(); it != previous->follows.rend(); ++it) {
        if (!text.empty()) text = "\n\n" + text;
        const iCal::CICalendarDateTime date = toDateTime((*it)->getDate());
        const std::string when = format("%04d-%02d-%02d %02d:%02d:%02d", date.getYear(), date.getMonth(), date.getDay(),
                                        date.getHours(), date.getMinutes(), date.getSeconds());
        text = format("[%s(%s)]\n%s", (*it)->name, when, (*it)->text) + text;
    }
    const std::string replacement = begin + "\n" + text + "\n" + end;
    if (found) {
        // Literal: a comment holding "$&" or "\1" must arrive as written.
        description = boost::regex_replace(description, block, replacement, boost::regex_constants::format_literal);
    } else {
        // Without a block, the new one is appended after a blank line and ends with a line break.
        if (!description.empty()) description += "\n\n";
        description += replacement + "\n";
    }
    // The location is written back unchanged.
    event.setDescriptionAndLocation(description, event.getLocation());
}

void CalendarToCybozuDTO::adoptResyncTarget(const Entity::CybozuSchedulePtr& schedule) {
    // setTarget also clears the remembered times before the adopted schedule is marked.
    setTarget(schedule);
    resyncAdopted = true;
}

}  // namespace Orvy
