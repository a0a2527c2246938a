#pragma once
// Builders of small calendar texts for the model's tests.
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "ical/CICalendar.hpp"

namespace icaltest {

// Lines joined with CRLF, each ending in CRLF.
inline std::string crlf(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

// A VCALENDAR around the given lines.
inline std::string calendarText(std::initializer_list<const char*> lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + crlf(lines) + "END:VCALENDAR\r\n";
}

inline bool parseInto(iCal::CICalendar& calendar, const std::string& text) {
    std::istringstream in(text);
    return calendar.parse(in);
}

inline std::string written(iCal::CICalendar& calendar, bool withPrivate = true) {
    std::ostringstream out;
    calendar.writeTo(out, withPrivate);
    return out.str();
}

template <typename T>
T* find(iCal::CICalendar& calendar, const std::string& key) {
    return dynamic_cast<T*>(calendar.findComponent(key));
}

}  // namespace icaltest
