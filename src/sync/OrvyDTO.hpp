#pragma once
// Base of the two conversions and home of what both directions, the passes and the executor
// share: groupware date-time texts read as calendar date-times, the change stamps and spans of
// events and schedules, the link rows of a pair. The search for an equal event is ResyncMatching's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/CybozuSchedule.hpp"
#include "ical/CICalendarDateTime.hpp"

namespace iCal {
class CICalendar;
class CICalendarRecurrence;
class CICalendarVEvent;
}  // namespace iCal

namespace Orvy {

namespace DB {
class CalendarLink;
}

// What a conversion is made for.
enum class ConversionMode : std::int32_t {
    kAddSingle = 11,         // add a single item
    kAddOccurrence = 12,     // add one occurrence of a divided item
    kModifySingle = 21,      // modify a single item
    kModifyOccurrence = 22,  // modify one occurrence
};

class OrvyDTO {
public:
    static constexpr const char* kLocalZone = "Asia/Tokyo";

    virtual ~OrvyDTO() = default;

    // "YYYYMMDD", "YYYYMMDDTHHMMSS" or "YYYYMMDDHHMMSS" (a trailing "Z" allowed) as a local time of
    // Asia/Tokyo; any other text gives 1970-01-01 00:00:00 without zone.
    static iCal::CICalendarDateTime toDateTime(const std::string& text);
    // What toDateTime makes of the groupware text a value's own fields are written as (a date or a
    // date-time, as `dateOnly` says), without writing and reading the text; none for a year the
    // compact texts do not hold in four digits.
    static std::optional<iCal::CICalendarDateTime> readBack(const iCal::CICalendarDateTime& value, bool dateOnly);
    // The day of such a text, as a day number (dayNumber); none for a text toDateTime does not read.
    static std::optional<int64_t> readDay(const std::string& text);
    // The day of a date-time's own fields, whatever its zone, counted from 1970-01-01.
    static int64_t dayNumber(const iCal::CICalendarDateTime& value);
    // The value moved by whole days, its time of day kept.
    static iCal::CICalendarDateTime daysAfter(iCal::CICalendarDateTime value, int days);
    // The last start a rule gives up to its UNTIL; false when none lies within a year before it.
    static bool lastStartUpTo(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& start,
                              iCal::CICalendarDateTime& last);
    static iCal::CICalendarDateTime getLastModified(const iCal::CICalendarVEvent& event);
    static iCal::CICalendarDateTime getDtStart(const iCal::CICalendarVEvent& event);
    static iCal::CICalendarDateTime getDtEnd(const iCal::CICalendarVEvent& event);
    // The version attribute as seconds after 1970 UTC; a version that is not an integer throws
    // boost::bad_lexical_cast.
    static iCal::CICalendarDateTime getVersionTime(const Entity::CybozuSchedule& schedule);
    static iCal::CICalendarDateTime getScheduleStart(const Entity::CybozuSchedule& schedule);
    static iCal::CICalendarDateTime getScheduleEnd(const Entity::CybozuSchedule& schedule);
    // The two rows of a linked pair, whichever way the change went: the event's row (keyed by its
    // map key) and the schedule's row (keyed by its SID), each naming the other and holding its own
    // side's change stamp, start and end.
    static void fillCalendarLink(int usersId, const iCal::CICalendarVEvent& event,
                                 const Entity::CybozuSchedule& schedule, DB::CalendarLink& row);
    static void fillCybozuLink(int usersId, const iCal::CICalendarVEvent& event, const Entity::CybozuSchedule& schedule,
                               DB::CalendarLink& row);

    // Whether the event has recurrence values of its own (RRULE, RDATE, EXRULE or EXDATE).
    static bool hasRecurrenceSet(const iCal::CICalendarVEvent& event);

    // Appends the RECURRENCE-IDs of the event's overridden instances, then its EXDATEs.
    static void collectDateTimes(iCal::CICalendar& calendar, const iCal::CICalendarVEvent& event,
                                 std::vector<iCal::CICalendarDateTime>& out);
    static std::string dumpSchedule(const iCal::CICalendarVEvent& event);
};

}  // namespace Orvy
