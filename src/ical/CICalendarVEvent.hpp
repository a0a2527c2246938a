#pragma once
// VEVENT. Built so far: reading (STATUS) and copying; the editing operations come with the rest
// of the components.
#include "ical/CICalendarComponentRecur.hpp"

namespace iCal {

class CICalendarVEvent : public CICalendarComponentRecur {
public:
    enum Status { STATUS_NONE = 0, STATUS_CONFIRMED = 1, STATUS_TENTATIVE = 2, STATUS_CANCELLED = 3 };

    explicit CICalendarVEvent(int32_t calendarRef) : CICalendarComponentRecur(calendarRef) {}
    CICalendarVEvent(const CICalendarVEvent&) = default;
    ~CICalendarVEvent() override = default;

    static CICalendarComponent* create(int32_t calendarRef) { return new CICalendarVEvent(calendarRef); }

    void finishLoading() override;
    CICalendarComponent* clone() const override { return new CICalendarVEvent(*this); }
    ComponentType getComponentType() const override { return VEVENT; }
    std::string getBeginText() const override { return "BEGIN:VEVENT"; }
    std::string getEndText() const override { return "END:VEVENT"; }
    std::string getTypeName() const override { return "vevent"; }
    int32_t getStatus() const { return status_; }

private:
    int32_t status_ = STATUS_NONE;
};

}  // namespace iCal
