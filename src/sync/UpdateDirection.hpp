#pragma once
// Which way a linked pair goes in the update pass, from the event's LAST-MODIFIED and the
// schedule's version, each set against the time its link row kept from the last run.
#include "ical/CICalendarDateTime.hpp"

namespace Orvy {

enum class UpdateDirection {
    kCalendarChanged,    // only the event changed: to the groupware
    kCybozuChanged,      // only the schedule changed: to the calendar
    kBothCybozuNewer,    // both changed, the schedule later: to the calendar
    kBothCalendarNewer,  // both changed, the event later or at the same time: to the groupware
    kUnchanged,          // neither changed: only the update check
};

// Any difference from the kept time is a change, an earlier time included.
UpdateDirection updateDirection(const iCal::CICalendarDateTime& calendarTime,
                                const iCal::CICalendarDateTime& calendarLinkTime,
                                const iCal::CICalendarDateTime& cybozuTime,
                                const iCal::CICalendarDateTime& cybozuLinkTime);

}  // namespace Orvy
