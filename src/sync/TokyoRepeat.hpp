#pragma once
// A calendar series as the one repeat condition the groupware can hold, in Tokyo days: the
// groupware keeps Tokyo wall times, so a series of another zone whose occurrences fall on
// another day in Tokyo repeats on that day there, or cannot be one condition at all.
#include <string>

#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarRecurrence.hpp"

namespace Orvy {

struct TokyoRepeat {
    bool expressible = false;
    std::string type;  // condition type: "day", "week", "weekday", "month", "1stweek" .. "lastweek"
    std::string day;   // "day": "1"; "month": the day of the month
    std::string week;  // "week" and the nth-week types: 0 Sunday .. 6 Saturday
};

// The condition for one rule whose first occurrence is `localStart` in the rule's own zone and
// `tokyoStart` as Tokyo wall time (the same value for a Tokyo, floating or date-only start).
// Not expressible when the Tokyo days of the occurrences follow no condition of the groupware.
TokyoRepeat toTokyoRepeat(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& localStart,
                          const iCal::CICalendarDateTime& tokyoStart);

// Whether every occurrence the rule can make from `start` falls at the Tokyo time of day, and
// with the shift of days, of the first one: false for a zone whose offset changes within the
// series (daylight saving), which no one repeat time can follow.
bool keepsTokyoTime(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& start);

}  // namespace Orvy
