#pragma once
// VFREEBUSY: a plain component with its own start and end; FREEBUSY values stay properties.
#include <memory>

#include "ical/CICalendarComponent.hpp"
#include "ical/CICalendarDateTime.hpp"

namespace iCal {

class CICalendarVFreeBusy : public CICalendarComponent {
public:
    explicit CICalendarVFreeBusy(int32_t calendarRef) : CICalendarComponent(calendarRef) {}
    CICalendarVFreeBusy(const CICalendarVFreeBusy&) = default;
    ~CICalendarVFreeBusy() override = default;

    static std::unique_ptr<CICalendarComponent> create(int32_t calendarRef);

    // Unlike the recurring kinds, an end equal to the start also moves to the next day.
    void finishLoading() override;
    std::unique_ptr<CICalendarComponent> clone() const override;
    ComponentType getComponentType() const override { return kVFreeBusy; }
    std::string getBeginText() const override { return "BEGIN:VFREEBUSY"; }
    std::string getEndText() const override { return "END:VFREEBUSY"; }
    std::string getTypeName() const override { return "vfreebusy"; }

    const CICalendarDateTime& getStart() const { return start_; }
    bool hasStart() const { return hasStart_; }
    const CICalendarDateTime& getEnd() const { return end_; }
    bool hasEnd() const { return hasEnd_; }
    bool isEndFromDuration() const { return endFromDuration_; }

private:
    CICalendarDateTime start_;
    bool hasStart_ = false;
    CICalendarDateTime end_;
    bool hasEnd_ = false;
    bool endFromDuration_ = false;
};

}  // namespace iCal
