#pragma once
// The process-wide time-zone store: the VTIMEZONEs of every calendar parsed in the process (the
// first one read for a TZID stays), the offset lookup by TZID, and the copying of the
// VTIMEZONEs a calendar needs into it before it is written.
//
// A TZID that no VTIMEZONE defines takes its offsets from the system's zone data; such a zone
// is never written out as a VTIMEZONE, so a calendar is written with the zones it was read with.
//
// Every date-time made from groupware texts carries the TZID "Asia/Tokyo". When no parsed
// calendar supplied that VTIMEZONE, a built-in one (+0900 throughout, JST) stands in, so Tokyo
// times are not taken for UTC and written calendars carry the VTIMEZONE they name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace iCal {

class CICalendar;
class CICalendarComponent;
class CICalendarDateTime;
class CICalendarVTimezone;

class CICalendarTimezoneStore {
public:
    // The calendar whose VTIMEZONE store is the time-zone store.
    static CICalendar& getStore();
    // The VTIMEZONE in force for the TZID: the stored one, else the built-in one for
    // "Asia/Tokyo"; null otherwise.
    static CICalendarVTimezone* findTimezone(const std::string& tzid);
    // Seconds east of UTC at the local fields of t: from the VTIMEZONE in force, else from the
    // system's zone data; 0 when neither knows the TZID or no observance applies.
    static int32_t getTimezoneOffset(const std::string& tzid, const CICalendarDateTime& t);
    // Copies into the store the VTIMEZONEs of the calendar whose TZID it lacks; true when it
    // copied any (the generation then changes).
    static bool shareTimezones(CICalendar& calendar);
    // Changes whenever the store learns a TZID.
    static uint32_t getGeneration();
    // Copies into the calendar the VTIMEZONEs that its components name and it lacks.
    static void includeNeededTimezones(CICalendar& calendar);

    // The store lives as long as the process: a test takes every VTIMEZONE out to start from
    // the store a fresh process has, and puts the taken ones back in place of its own after.
    // Both change the generation.
    static std::vector<std::unique_ptr<CICalendarComponent>> takeTimezones();
    static void putBackTimezones(std::vector<std::unique_ptr<CICalendarComponent>> timezones);

private:
    // The calendar that holds the built-in "Asia/Tokyo" VTIMEZONE.
    static CICalendar& getBuiltIn();
};

}  // namespace iCal
