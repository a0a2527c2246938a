#pragma once
// UTC offset of a TZID at a local date-time, in seconds east of UTC: from the process-wide
// time-zone store, else from the system's zone data; 0 for a TZID that neither knows, so such
// local times count as UTC.
#include <cstdint>
#include <string>

namespace iCal {

class CICalendarDateTime;

int32_t getTimezoneOffset(const std::string& tzid, const CICalendarDateTime& local);

// Changes whenever the time-zone store learns a TZID: an offset computed before may be stale.
uint32_t zoneGeneration();

}  // namespace iCal
