#pragma once
// VEVENT: a recurring component with STATUS and the editing operations through which the
// synchronisation builds and changes events. The operations change properties and members
// only; stamps, SEQUENCE and change records are the caller's business.
#include <memory>
#include <string>

#include "ical/CICalendarComponentRecur.hpp"

namespace iCal {

class CICalendarVEvent : public CICalendarComponentRecur {
public:
    enum Status : int32_t { kStatusNone = 0, kConfirmed = 1, kTentative = 2, kCancelled = 3 };

    explicit CICalendarVEvent(int32_t calendarRef) : CICalendarComponentRecur(calendarRef) {}
    CICalendarVEvent(const CICalendarVEvent&) = default;
    // Leaves status alone: callers copying whole events copy it beside.
    CICalendarVEvent& operator=(const CICalendarVEvent& other);
    ~CICalendarVEvent() override = default;

    static std::unique_ptr<CICalendarComponent> create(int32_t calendarRef);

    void finishLoading() override;
    std::unique_ptr<CICalendarComponent> clone() const override;
    ComponentType getComponentType() const override { return kVEvent; }
    std::string getBeginText() const override { return "BEGIN:VEVENT"; }
    std::string getEndText() const override { return "END:VEVENT"; }
    std::string getTypeName() const override { return "vevent"; }
    // VALARMs only.
    bool addEmbedded(std::unique_ptr<CICalendarComponent>& component) override;
    virtual int32_t getStatus() const { return status_; }
    void setStatus(int32_t status) { status_ = status; }

    void setSummary(const std::string& summary);
    void setDescriptionAndLocation(const std::string& description, const std::string& location);
    // DTSTART and DTEND as given; the members follow the end rule.
    void setTiming(const CICalendarDateTime& start, const CICalendarDateTime& end);
    // The set replaces the event's recurrence: one RRULE or EXRULE per rule, one RDATE or
    // EXDATE per date-time, and one RDATE or EXDATE with VALUE=PERIOD per period.
    void setRecurrence(const CICalendarRecurrenceSet& set);
    // Only for an event that has a recurrence set; ignored otherwise.
    void addExcludedDate(const CICalendarDateTime& dateTime);
    std::string getDescription() const;
    std::string getLocation() const;

private:
    int32_t status_ = kStatusNone;
};

}  // namespace iCal
