#pragma once
// The instance computation behind CICalendarRecurrence::expand: the rule's periods (one per
// step of FREQ and INTERVAL from the start), the candidate set of each period built by the BY
// lists, and the walk that emits the candidates in order until COUNT, UNTIL or the period end.
//
// Candidates are plain fields, not date-times, so that a day the month lacks (31 February from
// BYMONTH, 29 February of a common year) can be recognised and dropped instead of rolling into
// the next month. Values outside their RFC 5545 range contribute nothing.
#include <cstdint>
#include <vector>

#include "ical/CICalendarDateTime.hpp"

namespace iCal {

class CICalendarRecurrence;

namespace recurrence {

struct Outcome {
    bool ended = false;   // COUNT or UNTIL ended the rule before the period end
    bool capped = false;  // the work bound stopped the walk; the instances are incomplete
};

// Index of the first period whose instances may reach periodStart: 0 for a rule with COUNT
// (every earlier instance counts) unless each of its periods has exactly one instance,
// otherwise a period shortly before periodStart.
int64_t firstUsefulPeriod(const CICalendarRecurrence& rule, const CICalendarDateTime& start,
                          const CICalendarDateTime& periodStart);

// Walks the periods from fromPeriod on (from period 0 the start itself comes first) up to
// periodEnd and appends the instances at or after floor; earlier ones still count toward COUNT.
Outcome expandFrom(const CICalendarRecurrence& rule, const CICalendarDateTime& start, int64_t fromPeriod,
                   const CICalendarDateTime& floor, const CICalendarDateTime& periodEnd,
                   std::vector<CICalendarDateTime>& out);

}  // namespace recurrence
}  // namespace iCal
