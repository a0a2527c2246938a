#pragma once
// One calendar VEVENT carried into the content of one groupware schedule (a new one, or the
// fetched one that stands for the event).
#include <optional>
#include <string>

#include "sync/CybozuToCalendarDTO.hpp"
#include "sync/OrvyDTO.hpp"

namespace Orvy {

class CalendarToCybozuDTO : public OrvyDTO {
public:
    CalendarToCybozuDTO(ConversionMode mode, iCal::CICalendar* calendar, iCal::CICalendarVEvent* event,
                        const Entity::CybozuSchedulePtr& target, int minuteUnit);
    ~CalendarToCybozuDTO() override = default;

    void copy();
    void copyBasic();
    void copyTiming(const iCal::CICalendarDateTime& start, const iCal::CICalendarDateTime& end);
    // The RRULEs as the one repeat condition, overridden instances and EXDATEs as exclusions.
    void copyRepeat();
    // Whether the event must go to the groupware as one schedule per occurrence.
    bool isDivisionType() const;
    // The occurrences of the event's own series that the period holds (overridden ones left out):
    // those whose schedules meet the period's days on the Tokyo days the groupware holds them on,
    // up to the day before its end day. What a divided series sends, and what its period test reads.
    static void expandOccurrences(const iCal::CICalendarDateTime& periodStart,
                                  const iCal::CICalendarDateTime& periodEnd, iCal::CICalendar& calendar,
                                  const iCal::CICalendarVEvent& event, Occurrences& out);
    // Whether the schedule of something from start to end lies in the days firstDay to lastDay
    // (both included) by the Tokyo days the groupware holds it on: the client's own period check.
    static bool heldWithin(const iCal::CICalendarDateTime& start, const iCal::CICalendarDateTime& end,
                           const iCal::CICalendarDateTime& firstDay, const iCal::CICalendarDateTime& lastDay);
    // The period test of an event: a recurring one lies in the period when it has an occurrence
    // there (expandOccurrences), any other by its own Tokyo days, both of the period's included.
    static bool isWithinPeriod(const iCal::CICalendarDateTime& periodStart, const iCal::CICalendarDateTime& periodEnd,
                               iCal::CICalendar& calendar, const iCal::CICalendarVEvent& event);
    void appendMembers(const Entity::CybozuSchedulePtr& previous);
    // Writes the previous schedule's comments into the event's DESCRIPTION, in one block.
    static void mergeFollows(iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& previous);
    void adoptResyncTarget(const Entity::CybozuSchedulePtr& schedule);
    // The schedule the groupware stored in place of the target.
    void setTarget(const Entity::CybozuSchedulePtr& schedule);
    // The target's start and end as getScheduleStart and getScheduleEnd read them: the values
    // copyTiming wrote, while the target holds its texts; read from the target's texts otherwise.
    iCal::CICalendarDateTime targetStart() const;
    iCal::CICalendarDateTime targetEnd() const;

    ConversionMode getMode() const { return mode; }
    iCal::CICalendarVEvent* getEvent() const { return event; }
    const Entity::CybozuSchedulePtr& getTarget() const { return target; }

    // CLASS:PRIVATE keeps a schedule private in the groupware. On, because the other direction
    // writes CLASS:PRIVATE for every private schedule: with it off, changing such an event in the
    // calendar would make the schedule visible to every groupware user.
    bool classSwitch = true;
    bool resyncAdopted = false;

private:
    // The start and end a schedule holds for an occurrence: Tokyo wall times, or the days of an
    // all-day one with its last day included; minutes cut to the unit.
    struct HeldTimes {
        iCal::CICalendarDateTime start;
        iCal::CICalendarDateTime end;
        bool allDay;
    };
    static HeldTimes heldTimes(const iCal::CICalendarDateTime& start, const iCal::CICalendarDateTime& end, int unit);
    // Keeps what copyTiming wrote as values, when both read back as themselves.
    void keepWritten(const std::optional<iCal::CICalendarDateTime>& start,
                     const std::optional<iCal::CICalendarDateTime>& end);

    ConversionMode mode;
    iCal::CICalendar* calendar;
    iCal::CICalendarVEvent* event;
    Entity::CybozuSchedulePtr target;
    int minuteUnit;
    std::optional<iCal::CICalendarDateTime> writtenStart;
    std::optional<iCal::CICalendarDateTime> writtenEnd;
};

}  // namespace Orvy
