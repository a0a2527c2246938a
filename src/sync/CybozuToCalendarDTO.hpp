#pragma once
// One groupware schedule carried into one calendar VEVENT (a new one or one changed in place),
// and the occurrences of a schedule that the calendar holds as several events.
#include <set>
#include <string>
#include <utility>

#include "ical/CICalendarRecurrence.hpp"
#include "sync/OrvyDTO.hpp"

namespace Orvy {

// Occurrences by start, then end.
struct OccurrenceOrder {
    bool operator()(const std::pair<iCal::CICalendarDateTime, iCal::CICalendarDateTime>& a,
                    const std::pair<iCal::CICalendarDateTime, iCal::CICalendarDateTime>& b) const;
};
using Occurrences = std::set<std::pair<iCal::CICalendarDateTime, iCal::CICalendarDateTime>, OccurrenceOrder>;

class CybozuToCalendarDTO : public OrvyDTO {
public:
    CybozuToCalendarDTO(ConversionMode mode, iCal::CICalendar* calendar, const Entity::CybozuSchedulePtr& schedule,
                        iCal::CICalendarVEvent* event);
    ~CybozuToCalendarDTO() override = default;

    void copy();
    void copyBasic();
    void copyTiming(const iCal::CICalendarDateTime& start, const iCal::CICalendarDateTime& end);
    // The repeat condition as one RRULE with the exclusions as EXDATEs (days the calendar holds as
    // overridden instances stay), and the first occurrence's timing.
    void copyRepeat();
    // Whether the schedule becomes one event per occurrence: a tentative schedule, or a repeat at
    // the end of every month.
    bool isDivisionType() const;
    // The occurrences of a divided schedule: every candidate of a tentative schedule; the month
    // ends within the period (and not after the repeat's end date) of a month-end repeat.
    void expandOccurrences(const iCal::CICalendarDateTime& periodStart, const iCal::CICalendarDateTime& periodEnd,
                           Occurrences& out) const;

    ConversionMode getMode() const { return mode; }
    iCal::CICalendarVEvent* getEvent() const { return event; }
    const Entity::CybozuSchedulePtr& getSchedule() const { return schedule; }

    bool resyncAdopted = false;
    bool inclusionAdopted = false;

private:
    ConversionMode mode;
    iCal::CICalendar* calendar;
    Entity::CybozuSchedulePtr schedule;
    iCal::CICalendarVEvent* event;
};

}  // namespace Orvy
