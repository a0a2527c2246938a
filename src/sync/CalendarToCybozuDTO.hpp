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
    // The occurrences of the event's own series within the period (overridden ones left out).
    static void expandOccurrences(const iCal::CICalendarDateTime& periodStart,
                                  const iCal::CICalendarDateTime& periodEnd, iCal::CICalendar& calendar,
                                  const iCal::CICalendarVEvent& event, Occurrences& out);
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
