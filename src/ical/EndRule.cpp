/*
 * Moves an end not after its start to the next day's midnight, or to the next date for a date-only
 * start; for example, a start of 5 March 10:30 gives an end of 6 March 00:00.
 */
#include "ical/EndRule.hpp"

namespace iCal {

bool applyEndRule(const CICalendarDateTime& start, CICalendarDateTime& end, bool& endFromDuration, bool moveEqualEnd) {
    const int order = end.compare(start);
    if (order > 0 || (order == 0 && !moveEqualEnd)) return false;
    end = start;
    endFromDuration = false;
    end.offsetByUnit(CICalendarDateTime::kDays, 1);
    if (start.isDateOnly()) {
        endFromDuration = true;
    } else if (end.getHours() != 0 || end.getMinutes() != 0 || end.getSeconds() != 0) {
        end.setTime(0, 0, 0);
    }
    return true;
}

}  // namespace iCal
