/*
 * Forwards both queries unchanged to the static functions of CICalendarTimezoneStore.
 */
#include "ical/TimezoneOffset.hpp"

#include "ical/CICalendarTimezoneStore.hpp"

namespace iCal {

int32_t getTimezoneOffset(const std::string& tzid, const CICalendarDateTime& local) {
    return CICalendarTimezoneStore::getTimezoneOffset(tzid, local);
}

uint32_t zoneGeneration() { return CICalendarTimezoneStore::getGeneration(); }

}  // namespace iCal
