// The two texts of a calendar row (split at the first NUL byte) through loadCalendarCache and
// saveCalendarCache: only the documented exceptions may come out.
#include <boost/property_tree/exceptions.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Exception.hpp"
#include "ical/CICalendar.hpp"
#include "sync/CalendarRowText.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    const auto split = all.find('\0');
    const std::string text = all.substr(0, split);
    const std::string cache = split == std::string::npos ? std::string() : all.substr(split + 1);
    iCal::CICalendar calendar;
    try {
        Orvy::loadCalendarCache(text, cache, calendar);
    } catch (const Orvy::CalendarObjectException&) {
        return 0;
    } catch (const boost::property_tree::ptree_error&) {
    }
    std::string savedData, savedCache;
    Orvy::saveCalendarCache(calendar, savedData, savedCache);
    iCal::CICalendar again;
    Orvy::loadCalendarCache(savedData, savedCache, again);
    return 0;
}
