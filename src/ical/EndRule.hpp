#pragma once
// The rule that repairs an end lying before its start: the end becomes the start of the next
// day (the next date for a date-only start, which then counts as an end from a duration).
#include "ical/CICalendarDateTime.hpp"

namespace iCal {

// Applies when end is earlier than start, or also when equal if moveEqualEnd is set; true when
// it moved the end.
bool applyEndRule(const CICalendarDateTime& start, CICalendarDateTime& end, bool& endFromDuration, bool moveEqualEnd);

}  // namespace iCal
