// A calendar text from the input: parse it (its VTIMEZONEs reach the time-zone store), expand its
// events over a window, look up the offsets of its zones and write it back. Nothing may crash,
// loop or recurse without end.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarTimezoneStore.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    iCal::CICalendar calendar;
    calendar.parse(in);
    const iCal::CICalendarDateTime from(2013, 1, 1, 0, 0, 0), to(2014, 1, 1, 0, 0, 0);
    std::vector<iCal::CICalendarComponentExpandedShared> instances;
    calendar.getExpandedVEvents(iCal::CICalendarPeriod(from, to), instances);
    for (const auto& entry : calendar.getVTimezoneDB()) {
        for (const iCal::CICalendarDateTime& t : {from, to, iCal::CICalendarDateTime(1969, 12, 31, 23, 0, 0)})
            iCal::CICalendarTimezoneStore::getTimezoneOffset(entry.first, t);
    }
    std::ostringstream out;
    calendar.writeTo(out, true);
    return 0;
}
