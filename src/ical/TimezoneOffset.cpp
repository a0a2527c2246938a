#include "ical/TimezoneOffset.hpp"

namespace iCal {

// Stand-in until the time-zone store exists: every TZID is unknown.
int32_t getTimezoneOffset(const std::string&, const CICalendarDateTime&) { return 0; }

}  // namespace iCal
