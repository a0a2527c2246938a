#pragma once
// Base of the two conversions and home of what both directions, the passes and the executor
// share: groupware date-time texts read as calendar date-times, the change stamps and spans of
// events and schedules, the resynchronisation switch and the search for an equal event.
#include <cstdint>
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
    AddSingle = 11,         // add a single item
    AddOccurrence = 12,     // add one occurrence of a divided item
    ModifySingle = 21,      // modify a single item
    ModifyOccurrence = 22,  // modify one occurrence
};

class OrvyDTO {
public:
    static constexpr const char* kLocalZone = "Asia/Tokyo";

    // One instance of an event within a period.
    struct Instance {
        iCal::CICalendarVEvent* component;
        iCal::CICalendarDateTime start;
        iCal::CICalendarDateTime end;
    };

    virtual ~OrvyDTO() = default;

    // "YYYYMMDD", "YYYYMMDDTHHMMSS" or "YYYYMMDDHHMMSS" (a trailing "Z" allowed) as a local time of
    // Asia/Tokyo; any other text gives 1970-01-01 00:00:00 without zone.
    static iCal::CICalendarDateTime toDateTime(const std::string& text);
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

    // RESYNCHRONIZE (or the old spelling RESYNCRONIZE); on when neither is set. While a
    // MatchingForRun lives, what it holds.
    static bool isResynchronize();

    // Matching for the run it lives through. The setting is read once: every addition asks, and
    // an edit of it takes effect with the next run. After a run that ended early, the items that
    // run wrote to one side without recording the link are matched and adopted, not copied,
    // whatever the setting says.
    class MatchingForRun {
    public:
        explicit MatchingForRun(bool afterEarlyEnd);
        ~MatchingForRun();
        MatchingForRun(const MatchingForRun&) = delete;
        MatchingForRun& operator=(const MatchingForRun&) = delete;
        bool resynchronize() const { return resynchronize_; }

    private:
        const MatchingForRun* previous_;
        bool resynchronize_;
    };

    // Whether the event has recurrence values of its own (RRULE, RDATE, EXRULE or EXDATE).
    static bool hasRecurrenceSet(const iCal::CICalendarVEvent& event);

    // The calendar's event instances within the span widened by one second on each side, sorted
    // all-day first, then by start.
    static void collectInstances(std::vector<Instance>& out, const iCal::CICalendarDateTime& start,
                                 const iCal::CICalendarDateTime& end, iCal::CICalendar& calendar);
    static bool isSameEvent(const iCal::CICalendarVEvent& candidate, const iCal::CICalendarVEvent& incoming,
                            iCal::CICalendar& calendar);
    static bool isIncludedEvent(const iCal::CICalendarVEvent& candidate, const iCal::CICalendarVEvent& incoming,
                                iCal::CICalendar& calendar);
    // The map key of an equal event that no groupware schedule is linked to, copied into the
    // target; empty when there is none or resynchronisation is off.
    static std::string findResyncEvent(iCal::CICalendar& calendar, int usersId, const iCal::CICalendarVEvent& incoming,
                                       iCal::CICalendarVEvent& target);
    static std::string findInclusionEvent(iCal::CICalendar& calendar, const iCal::CICalendarVEvent& incoming,
                                          iCal::CICalendarVEvent& target);
    // Appends the RECURRENCE-IDs of the event's overridden instances, then its EXDATEs.
    static void collectDateTimes(iCal::CICalendar& calendar, const iCal::CICalendarVEvent& event,
                                 std::vector<iCal::CICalendarDateTime>& out);
    static std::string dumpSchedule(const iCal::CICalendarVEvent& event);
};

}  // namespace Orvy
