#pragma once
// Offsets of zones that a calendar names by TZID without defining them (RFC 7809), taken from
// the system's zone data: IANA names and Windows zone names ("Tokyo Standard Time").
#include <cstdint>
#include <string>

namespace iCal {

class CICalendarDateTime;

class SystemTimezone {
public:
    // Whether the system's zone data knows the TZID.
    static bool knows(const std::string& tzid);
    // Seconds east of UTC at the local fields of t (a local time in the spring-forward gap takes
    // the offset before the gap, one in the repeated hour its first occurrence, RFC 5545
    // 3.3.5); false when the TZID is not known.
    static bool getOffset(const std::string& tzid, const CICalendarDateTime& t, int32_t& offset);
};

}  // namespace iCal
