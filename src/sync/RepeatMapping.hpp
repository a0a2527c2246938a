#pragma once
// The groupware's repeat condition and the calendar's RRULE, both ways. A condition always makes
// one rule; a rule makes one condition only when its occurrences, as Tokyo days and times, follow
// one: otherwise the series is divided into one schedule per occurrence.
#include <optional>
#include <string>
#include <vector>

#include "api/CybozuSchedule.hpp"
#include "api/RepeatConditionType.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarRecurrence.hpp"

namespace Orvy {

// Condition -> rule.
struct RepeatRule {
    bool known = false;  // false for a type the groupware does not define: the rule stays empty
    Entity::RepeatType type = Entity::RepeatType::kDay;
    iCal::CICalendarRecurrence rule;  // FREQ, BYDAY, UNTIL (UTC; a date for a series of dates) and INTERVAL 1
    iCal::CICalendarDateTime start;   // the first occurrence on or after the condition's start
    iCal::CICalendarDateTime end;     // its end, on the same day
};

// A "week" or "day" value that is no integer throws the cast's bad_lexical_cast. The repeat of an
// all-day schedule, or one without times, makes a series of dates.
RepeatRule toRepeatRule(const Entity::CybozuSchedule::RepeatInfo::Condition& condition, bool allDay = false);

// Whether the condition repeats on every month's last day: its schedule becomes one event per
// occurrence, not a series. A "day" value that is no integer throws the cast's bad_lexical_cast.
bool isMonthEndRepeat(const Entity::CybozuSchedule::RepeatInfo::Condition& condition);

// Rule -> condition, or not expressible: divide.
struct TokyoRepeat {
    bool expressible = false;
    Entity::RepeatType type = Entity::RepeatType::kDay;
    std::string day;   // Day: "1"; Month: the day of the month
    std::string week;  // Week and the nth-week types: 0 Sunday .. 6 Saturday
};

// The condition one rule's parts name, whose first occurrence is `localStart` in the rule's own zone
// and `tokyoStart` as Tokyo wall time (the same value for a Tokyo, floating or date-only start): a
// candidate only, which reads FREQ, BYDAY and the first occurrence and none of the other lists.
// Not expressible for a count, an interval, a frequency or lists no condition has, Tokyo days that
// follow no condition, or a Tokyo time that moves within the series.
TokyoRepeat toTokyoRepeat(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& localStart,
                          const iCal::CICalendarDateTime& tokyoStart);

using RepeatCondition = Entity::CybozuSchedule::RepeatInfo::Condition;

// The one groupware repeat that holds a series: its rules, from the first occurrence `start` to
// `end` (DTSTART and DTEND in the event's own zone), as a condition in Tokyo days and times
// (minutes rounded down to the unit) with its first and last day. None when the series is divided:
// a rule names no condition, or the condition it names does not yield exactly the series'
// occurrences (yieldsExactly), so that a part the candidate does not read divides instead of
// being dropped.
std::optional<RepeatCondition> toTokyoCondition(const std::vector<iCal::CICalendarRecurrence>& rules,
                                                const iCal::CICalendarDateTime& start,
                                                const iCal::CICalendarDateTime& end, int minuteUnit);

// Whether the condition, as the groupware repeats it, yields exactly the occurrences the rules
// make from `start`, as Tokyo days (a series of dates) or Tokyo days and times, from the first to
// the last one; an open series over as many of its first days as its parts need to show (a year
// and a month for weekdays alone, more than six years with any other list).
bool yieldsExactly(const RepeatCondition& condition, const std::vector<iCal::CICalendarRecurrence>& rules,
                   const iCal::CICalendarDateTime& start);

// Whether every occurrence the rule can make from `start` falls at the Tokyo time of day, and
// with the shift of days, of the first one: false for a zone whose offset changes within the
// series (daylight saving), which no one repeat time can follow.
bool keepsTokyoTime(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& start);

// The days of a rule unmoved to Tokyo's: its own weekdays, every day, or the day of the month its
// first occurrence has in Tokyo, whatever the rule is. Repeats sent before the days were moved
// named them so.
TokyoRepeat ownZoneDays(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& tokyoStart);

// Whether the condition repeats on those days: the same type, and the same weekday or day of the
// month where the type has one.
bool namesDays(const Entity::CybozuSchedule::RepeatInfo::Condition& held, const TokyoRepeat& days);

// Whether the groupware's condition `held` repeats as `sent`, the condition the event's rule makes,
// does: on the same days, at the same times (held's rounded down to the minute unit, as sent's
// are; a repeat without an end time ends at its start) and from the same first to the same last
// occurrence, whichever dates the two name for them.
bool sameRepeat(const Entity::CybozuSchedule::RepeatInfo::Condition& held,
                const Entity::CybozuSchedule::RepeatInfo::Condition& sent, int minuteUnit);

}  // namespace Orvy
