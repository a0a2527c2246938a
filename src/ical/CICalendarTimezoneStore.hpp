#pragma once
// The process-wide time-zone store: the VTIMEZONEs of every calendar parsed in the process (the
// first one read for a TZID stays), the offset lookup by TZID, and the copying of the
// VTIMEZONEs a calendar needs into it before it is written.
//
// Every date-time made from groupware texts carries the TZID "Asia/Tokyo". When no parsed
// calendar supplied that VTIMEZONE, a built-in one (+0900 throughout, JST) stands in, so Tokyo
// times are not taken for UTC and written calendars carry the VTIMEZONE they name.
#include <cstdint>
#include <string>

namespace iCal {

class CICalendar;
class CICalendarDateTime;
class CICalendarVTimezone;

class CICalendarTimezoneStore {
public:
    // The calendar whose VTIMEZONE store is the time-zone store.
    static CICalendar& getStore();
    // The VTIMEZONE in force for the TZID: the stored one, else the built-in one for
    // "Asia/Tokyo"; null otherwise.
    static CICalendarVTimezone* findTimezone(const std::string& tzid);
    // Seconds east of UTC at the local fields of t; 0 when no VTIMEZONE or observance applies.
    static int32_t getTimezoneOffset(const std::string& tzid, const CICalendarDateTime& t);
    // Copies into the store the VTIMEZONEs of the calendar whose TZID it lacks.
    static void shareTimezones(CICalendar& calendar);
    // Copies into the calendar the VTIMEZONEs that its components name and it lacks.
    static void includeNeededTimezones(CICalendar& calendar);

private:
    // The calendar that holds the built-in "Asia/Tokyo" VTIMEZONE.
    static CICalendar& getBuiltIn();
};

}  // namespace iCal
