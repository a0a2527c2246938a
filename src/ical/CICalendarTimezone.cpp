/*
 * Compares two zones: a floating zone matches any zone; otherwise both must be UTC, or share the
 * same TZID text.
 */
#include "ical/CICalendarTimezone.hpp"

namespace iCal {

bool CICalendarTimezone::equals(const CICalendarTimezone& other) const {
    if (isFloating() || other.isFloating()) return true;
    if (utc_ != other.utc_) return false;
    if (utc_) return true;
    return tzid_ == other.tzid_;
}

}  // namespace iCal
