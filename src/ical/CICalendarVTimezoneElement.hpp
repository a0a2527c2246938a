#pragma once
// The observances of a VTIMEZONE: STANDARD and DAYLIGHT, each with its onsets (DTSTART and the
// instances of its RRULE and RDATE) and the offset it gives.
#include <cstdint>
#include <string>
#include <vector>

#include "ical/CICalendarVTimezone.hpp"

namespace iCal {

class CICalendarVTimezoneElement : public CICalendarVTimezone {
public:
    explicit CICalendarVTimezoneElement(int32_t calendarRef) : CICalendarVTimezone(calendarRef) {}
    // The onset cache is not copied.
    CICalendarVTimezoneElement(const CICalendarVTimezoneElement& other);
    ~CICalendarVTimezoneElement() override = default;

    void finishLoading() override;
    bool addEmbedded(std::unique_ptr<CICalendarComponent>&) override { return false; }

    // The latest onset before the local time t (DTSTART when there is none, or when t is not
    // after it).
    CICalendarDateTime getOnsetBefore(const CICalendarDateTime& t);

    const CICalendarDateTime& getStart() const { return start_; }
    int32_t getOffset() const { return offset_; }
    // TZOFFSETFROM; TZOFFSETTO when the observance has none.
    int32_t getOffsetFrom() const { return offsetFrom_; }
    const std::string& getTZName() const { return tzname_; }

private:
    CICalendarDateTime start_;
    int32_t offset_ = 0;
    int32_t offsetFrom_ = 0;
    std::string tzname_;
    CICalendarRecurrenceSet recurrence_;
    // onsets_ holds every onset from onsetsFrom_ up to onsetsUntil_ (exclusive).
    CICalendarDateTime onsetsFrom_;
    CICalendarDateTime onsetsUntil_;
    std::vector<CICalendarDateTime> onsets_;
    // Set while onsets_ is being computed: a lookup that comes back here meanwhile gets DTSTART.
    bool computing_ = false;
};

class CICalendarVTimezoneStandard : public CICalendarVTimezoneElement {
public:
    explicit CICalendarVTimezoneStandard(int32_t calendarRef) : CICalendarVTimezoneElement(calendarRef) {}
    static std::unique_ptr<CICalendarComponent> create(int32_t calendarRef) {
        return std::make_unique<CICalendarVTimezoneStandard>(calendarRef);
    }
    std::unique_ptr<CICalendarComponent> clone() const override {
        return std::make_unique<CICalendarVTimezoneStandard>(*this);
    }
    ComponentType getComponentType() const override { return kStandard; }
    std::string getBeginText() const override { return "BEGIN:STANDARD"; }
    std::string getEndText() const override { return "END:STANDARD"; }
};

class CICalendarVTimezoneDaylight : public CICalendarVTimezoneElement {
public:
    explicit CICalendarVTimezoneDaylight(int32_t calendarRef) : CICalendarVTimezoneElement(calendarRef) {}
    static std::unique_ptr<CICalendarComponent> create(int32_t calendarRef) {
        return std::make_unique<CICalendarVTimezoneDaylight>(calendarRef);
    }
    std::unique_ptr<CICalendarComponent> clone() const override {
        return std::make_unique<CICalendarVTimezoneDaylight>(*this);
    }
    ComponentType getComponentType() const override { return kDaylight; }
    std::string getBeginText() const override { return "BEGIN:DAYLIGHT"; }
    std::string getEndText() const override { return "END:DAYLIGHT"; }
};

}  // namespace iCal
