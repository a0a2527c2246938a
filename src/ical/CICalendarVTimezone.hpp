#pragma once
// VTIMEZONE with its STANDARD and DAYLIGHT observances: which observance is in effect at a
// local time, and so the UTC offset of a TZID.
#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendarComponent.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"

namespace iCal {

class CICalendarVTimezoneElement;

class CICalendarVTimezone : public CICalendarComponent {
public:
    explicit CICalendarVTimezone(int32_t calendarRef) : CICalendarComponent(calendarRef) {}
    CICalendarVTimezone(const CICalendarVTimezone&) = default;
    ~CICalendarVTimezone() override = default;

    static std::unique_ptr<CICalendarComponent> create(int32_t calendarRef) {
        return std::make_unique<CICalendarVTimezone>(calendarRef);
    }

    // TZID, then the observances sorted by their DTSTART.
    void finishLoading() override;
    std::unique_ptr<CICalendarComponent> clone() const override { return std::make_unique<CICalendarVTimezone>(*this); }
    ComponentType getComponentType() const override { return kVTimezone; }
    std::string getBeginText() const override { return "BEGIN:VTIMEZONE"; }
    std::string getEndText() const override { return "END:VTIMEZONE"; }
    std::string getTypeName() const override { return std::string(); }
    // Takes STANDARD and DAYLIGHT only.
    bool addEmbedded(std::unique_ptr<CICalendarComponent>& component) override;
    std::string getMapKey() const override { return tzid_; }

    const std::string& getTZID() const { return tzid_; }

    // The observance in effect at the local fields of t (its zone ignored); null when none is.
    // A local time skipped by a forward shift keeps the offset before it, one repeated by a
    // backward shift takes its first occurrence; with equal onsets STANDARD wins.
    CICalendarVTimezoneElement* findObservance(const CICalendarDateTime& t) const;

protected:
    std::string tzid_;
};

}  // namespace iCal
