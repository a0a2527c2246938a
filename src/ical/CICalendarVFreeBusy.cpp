/*
 * Builds VFREEBUSY components and reads their start and end after the base has loaded. The end
 * comes from DTEND, else from the start plus DURATION, else it equals the start, and applyEndRule
 * then sees the pair only when DTSTART was found.
 */
#include "ical/CICalendarVFreeBusy.hpp"

#include "ical/CICalendarDuration.hpp"
#include "ical/EndRule.hpp"

namespace iCal {

std::unique_ptr<CICalendarComponent> CICalendarVFreeBusy::create(int32_t calendarRef) {
    return std::make_unique<CICalendarVFreeBusy>(calendarRef);
}

void CICalendarVFreeBusy::finishLoading() {
    CICalendarComponent::finishLoading();
    hasStart_ = loadDateTime("DTSTART", start_);
    CICalendarDuration duration;
    if (loadDateTime("DTEND", end_)) {
        hasEnd_ = true;
    } else if (loadDuration("DURATION", duration)) {
        end_ = start_.plusDuration(duration);
        endFromDuration_ = true;
    } else {
        // With neither DTEND nor DURATION, hasEnd_ and endFromDuration_ both stay false.
        end_ = start_;
    }
    if (hasStart_) applyEndRule(start_, end_, endFromDuration_, true);
}

std::unique_ptr<CICalendarComponent> CICalendarVFreeBusy::clone() const {
    return std::make_unique<CICalendarVFreeBusy>(*this);
}

}  // namespace iCal
