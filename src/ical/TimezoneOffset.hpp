#pragma once
// UTC offset of a TZID at a local date-time, in seconds east of UTC; 0 for a TZID that the
// process-wide time-zone store lacks, so such local times count as UTC.
#include <cstdint>
#include <string>

namespace iCal {

class CICalendarDateTime;

int32_t getTimezoneOffset(const std::string& tzid, const CICalendarDateTime& local);

}  // namespace iCal
