/*
 * Turns one groupware schedule into an iCal event. copy fills the event in place for the given
 * mode: privacy, summary and description, then either single timing or a recurrence rule with its
 * exclusions, and finally DTSTAMP and LAST-MODIFIED. Tentative schedules and month-end repeats,
 * which isDivisionType picks out, get no timing from copy. expandOccurrences lists their start and
 * end pairs within a period instead. The calendar is only read, to find a series' overridden
 * instances when exclusions are written.
 */
#include "sync/CybozuToCalendarDTO.hpp"

#include <boost/regex.hpp>

#include "api/CybozuDateText.hpp"
#include "api/RepeatConditionType.hpp"
#include "api/VendorConstants.hpp"
#include "app/Exception.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarProperty.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/RepeatMapping.hpp"
#include "sync/SyncTexts.hpp"

namespace Orvy {
namespace {

void trace(const std::string& text) { Logger::trace(text, std::string(), 0); }

}  // namespace

// Orders start–end pairs by start, and by end only when the starts are equal, so two occurrences
// with the same start but different ends still have a set order.
bool OccurrenceOrder::operator()(const std::pair<iCal::CICalendarDateTime, iCal::CICalendarDateTime>& a,
                                 const std::pair<iCal::CICalendarDateTime, iCal::CICalendarDateTime>& b) const {
    iCal::CICalendarDateTimeOrder order;
    if (order(a.first, b.first)) return true;
    if (order(b.first, a.first)) return false;
    return order(a.second, b.second);
}

CybozuToCalendarDTO::CybozuToCalendarDTO(ConversionMode m, iCal::CICalendar* c, const Entity::CybozuSchedulePtr& s,
                                         iCal::CICalendarVEvent* e)
    : mode(m), calendar(c), schedule(s), event(e) {}

void CybozuToCalendarDTO::copy() {
    // Decided once, before anything is written to the event.
    const bool divided = isDivisionType();
    trace("dto::copy[start]");
    // Only the adding modes get a fresh UID under the vendor mail domain; every other mode keeps
    // the UID the event already has.
    if (mode == ConversionMode::kAddSingle || mode == ConversionMode::kAddOccurrence) {
        trace("dto::set[domain,uid]");
        event->setUidDomain(API::kVendorMailDomain);
        event->initUID(std::string());
    }
    trace("dto::copy[basic]");
    copyBasic();
    // A division-type event keeps its timing and recurrence exactly as they were.
    if (divided) {
        trace("dto::is_division_type");
    } else if (!schedule->isRepeat()) {
        trace("dto::copy[timing]");
        // A series whose schedule stopped repeating becomes a single event.
        if (event->getRecurrenceSet() != nullptr) event->setRecurrence(iCal::CICalendarRecurrenceSet());
        copyTiming(getScheduleStart(*schedule), getScheduleEnd(*schedule));
    } else {
        trace("dto::copy[repeat]");
        copyRepeat();
    }
    trace("dto::init[dtstamp]");
    // The stamps come last, so they follow every change above.
    event->initDTSTAMP();
    trace("dto::update[last_modified]");
    event->updateLastModified();
    trace("dto::copy[finish]");
}

void CybozuToCalendarDTO::copyBasic() {
    // Any earlier CLASS is removed first, so a schedule made public loses PRIVATE and repeated
    // copies never stack two CLASS properties.
    event->removeProperties("CLASS");
    // Only the exact value "private" marks the event private; any other value leaves it with no
    // CLASS.
    if (schedule->public_type == "private") {
        trace("... is private.");
        event->addProperty(iCal::CICalendarProperty("CLASS", "PRIVATE", iCal::CICalendarValue::kText));
    } else {
        trace("... is public.");
    }
    // The summary is the tentative mark, then the plan in brackets, then the detail: plan
    // "Meeting" and detail "Review" give "[plan:Meeting]Review".
    std::string summary;
    if (schedule->isTemporary()) summary += syncTexts().tentativeMark;
    if (!schedule->plan.empty()) summary += format("[plan:%s]", schedule->plan);
    summary += schedule->detail;
    event->setSummary(summary);

    std::string description = normalizeNewlines(schedule->description);
    if (schedule->customer) {
        // The block is matched from the begin marker to the end marker with anything in between,
        // the marker spaces going through spacesToRegex. A description that already holds one is
        // left as it is, so repeated copies add no second block.
        const boost::regex block(spacesToRegex("=== customer begin ===") + "[\\s\\S]*" +
                                 spacesToRegex("=== customer end ==="));
        if (!boost::regex_search(description, block)) {
            // The trimmed text is followed by a blank line, then each non-empty name and address
            // on its own line inside the markers.
            description = trimmedCopy(description);
            if (!description.empty()) description += "\n\n";
            description += "=== customer begin ===\n";
            if (!schedule->customer->name.empty()) description += schedule->customer->name + "\n";
            if (!schedule->customer->address.empty()) description += schedule->customer->address + "\n";
            description += "=== customer end ===\n";
        }
    }
    // Only the description changes; the event's current location is passed back unchanged.
    event->setDescriptionAndLocation(description, event->getLocation());
}

void CybozuToCalendarDTO::copyTiming(const iCal::CICalendarDateTime& startIn, const iCal::CICalendarDateTime& endIn) {
    iCal::CICalendarDateTime start = startIn;
    iCal::CICalendarDateTime end = endIn;
    // For an all-day schedule, the end moves one day on and both become dates. A schedule starting
    // and ending on the same day thus ends on the following date, the exclusive end that iCal date
    // values use.
    if (schedule->allday) {
        trace("... all day.");
        end.offsetByUnit(iCal::CICalendarDateTime::kDays, 1);
        end.normalise();
        start.setDateOnly(true);
        end.setDateOnly(true);
    } else if (start.isDateOnly() && end.isDateOnly()) {
        trace("... no time specified.");
        end.offsetByUnit(iCal::CICalendarDateTime::kDays, 1);
        end.normalise();
    } else if (start.isDateOnly()) {
        trace("... no time(start) specified.");
        start.setDateOnly(false);
        start.setTime(end.getHours(), end.getMinutes(), end.getSeconds());
    } else if (end.isDateOnly()) {
        trace("... no time(end) specified.");
        end.setDateOnly(false);
        end.setTime(start.getHours(), start.getMinutes(), start.getSeconds());
    } else {
        trace("... time specified.");
    }
    if (Logger::tracing()) trace(format(syncTexts().timingTrace, start.getText(), end.getText()));
    event->setTiming(start, end);
}

void CybozuToCalendarDTO::copyRepeat() {
    // A repeat without its condition has nothing to repeat: it is taken like a single schedule.
    if (!schedule->repeat_info || !schedule->repeat_info->condition) {
        copyTiming(getScheduleStart(*schedule), getScheduleEnd(*schedule));
        return;
    }
    const auto& info = *schedule->repeat_info;
    // A type that does not parse only skips this trace; the mapping below still runs.
    if (const auto type = Entity::parseRepeatType(info.condition->type)) {
        if (*type == Entity::RepeatType::kDay)
            trace("... is daily.");
        else if (Entity::isWeeklyType(*type))
            trace("... is weekly.");
        else
            trace("... is monthly.");
    }
    const RepeatRule mapped = toRepeatRule(*info.condition, schedule->allday);
    const iCal::CICalendarDateTime& start = mapped.start;
    iCal::CICalendarRecurrence rule = mapped.rule;
    iCal::CICalendarRecurrenceSet set;
    if (rule.getUseUntil() && Logger::tracing()) trace(format(syncTexts().untilTrace, rule.getUntil().getText()));
    if (!info.exclusiveDatetimes.empty()) {
        // Only an instance the calendar still holds keeps an excluded day filled; the index of
        // RECURRENCE-IDs also lists instances that have left. The exclusions are Tokyo days: a
        // RECURRENCE-ID of another zone is taken on its Tokyo day (20:00 in Berlin is the next day).
        std::vector<iCal::CICalendarDateTime> overridden;
        // Only a series master with a UID looks up overridden instances; any other event has every
        // exclusion written.
        if (!event->hasRecurrenceID() && !event->getUID().empty()) {
            std::vector<iCal::CICalendarComponent*> held;
            calendar->getVEventDB().getOverriddenInstances(held, event->getUID());
            for (const iCal::CICalendarComponent* instance : held)
                if (const auto* recur = dynamic_cast<const iCal::CICalendarComponentRecur*>(instance))
                    overridden.push_back(Entity::toTokyoWallTime(recur->getRecurrenceID()));
        }
        for (const auto& exclusion : info.exclusiveDatetimes) {
            // Each exclusion follows the series' form: a date for all-day, otherwise the series'
            // start time, so the EXDATE lines up with the instance the rule generates on that day.
            iCal::CICalendarDateTime x = toDateTime(exclusion->getStart());
            if (schedule->allday) {
                x.setDateOnly(true);
            } else {
                x.setDateOnly(false);
                x.setTime(start.getHours(), start.getMinutes(), start.getSeconds());
            }
            bool kept = false;
            // An exclusion is kept out of EXDATE when a held override falls on the same day.
            for (const auto& rid : overridden) kept = kept || rid.isSameDay(x);
            if (kept) continue;
            if (Logger::tracing()) trace(format("... exclude. [%s]", x.getText()));
            set.getExdates().push_back(x);
        }
    }
    // The new set replaces whatever recurrence the event had and holds this one rule with the
    // EXDATEs gathered above.
    set.getRules().push_back(rule);
    event->setRecurrence(set);
    // The timing comes from the mapped first occurrence, not from the schedule's datetimes.
    copyTiming(start, mapped.end);
}

bool CybozuToCalendarDTO::isDivisionType() const {
    // Tentative schedules are always divided; a repeat is divided only when it is a month-end one,
    // and a repeat without a condition is not.
    if (schedule->isTemporary()) return true;
    if (!schedule->isRepeat()) return false;
    if (!schedule->repeat_info || !schedule->repeat_info->condition) return false;
    return isMonthEndRepeat(*schedule->repeat_info->condition);
}

void CybozuToCalendarDTO::expandOccurrences(const iCal::CICalendarDateTime& periodStart,
                                            const iCal::CICalendarDateTime& periodEnd, Occurrences& out) const {
    // For a tentative schedule, each of its datetimes is one occurrence, whether or not it lies in
    // the period; an empty end gives a pair whose end equals its start.
    if (schedule->isTemporary()) {
        for (const auto& entry : schedule->datetimes) {
            const iCal::CICalendarDateTime start = toDateTime(entry->getStart());
            out.insert(std::make_pair(start, entry->end.empty() ? start : toDateTime(entry->getEnd())));
        }
        return;
    }
    if (!schedule->repeat_info || !schedule->repeat_info->condition) return;
    const auto& condition = *schedule->repeat_info->condition;
    // Both times are put on the condition's start date, so start and end differ only in clock
    // time.
    iCal::CICalendarDateTime start = toDateTime(condition.getStartDate() + condition.getStartTime());
    iCal::CICalendarDateTime end = toDateTime(condition.getStartDate() + condition.getEndTime());
    // The repeat stops at its end date; the groupware holds no occurrence after it.
    iCal::CICalendarDateTime last = periodEnd;
    // The end date counts as a date only, and it replaces the period end only when it comes
    // earlier.
    if (!condition.end_date.empty()) {
        iCal::CICalendarDateTime endDate = toDateTime(condition.getEndDate());
        endDate.setDateOnly(true);
        if (endDate.compare(last) < 0) last = endDate;
    }
    std::set<int64_t> excluded;
    // Exclusions whose day readDay cannot read are not excluded.
    for (const auto& exclusion : schedule->repeat_info->exclusiveDatetimes)
        if (const auto day = readDay(exclusion->getStart())) excluded.insert(*day);
    // Steps back to the first of the previous month, so that the first pass of the loop lands on
    // the last day of the start month.
    start.setDay(1);
    start.setMonth(start.getMonth() - 1);
    start.normalise();
    // Each pass goes to day 1, forward two months, then back one day. A start in March goes to Feb
    // 1, then April 1, then March 31; the next pass goes March 1, then May 1, then April 30. The
    // time of day is kept.
    for (;;) {
        start.setDay(1);
        start.setMonth(start.getMonth() + 2);
        start.normalise();
        start.setDay(start.getDay() - 1);
        start.normalise();
        // Month ends before the period start are skipped while the loop goes on; the first one
        // after last ends it. Both comparisons include the time.
        if (start.compare(periodStart) < 0) continue;
        if (start.compare(last) > 0) break;
        if (excluded.count(dayNumber(start)) != 0) continue;
        // The end takes the occurrence's date and keeps the condition's end time.
        end.setYear(start.getYear());
        end.setMonth(start.getMonth());
        end.setDay(start.getDay());
        out.insert(std::make_pair(start, end));
    }
}

}  // namespace Orvy
