/*
 * Reads a VTODO's own properties after the recurring base has loaded. The end is taken from DUE,
 * else from the start plus DURATION, else from the base's end. PRIORITY, STATUS, PERCENT-COMPLETE
 * and COMPLETED are then read into fields, and only VALARMs are accepted as embedded components.
 */
#include "ical/CICalendarVToDo.hpp"

#include "ical/CICalendarDuration.hpp"

namespace iCal {

std::unique_ptr<CICalendarComponent> CICalendarVToDo::create(int32_t calendarRef) {
    return std::make_unique<CICalendarVToDo>(calendarRef);
}

void CICalendarVToDo::finishLoading() {
    // Runs first because the DURATION and fallback branches below read getStart and getEnd from
    // the base.
    CICalendarComponentRecur::finishLoading();
    CICalendarDateTime due;
    CICalendarDuration duration;
    if (loadDateTime("DUE", due)) {
        setEndMember(due, true);
    } else if (loadDuration("DURATION", duration)) {
        setEndMember(getStart().plusDuration(duration), true);
    } else {
        // Neither DUE nor DURATION: the base's end is kept, passed with false where the two
        // branches above pass true.
        setEndMember(getEnd(), false);
    }
    loadInteger("PRIORITY", priority_, CICalendarValue::kInteger);
    std::string status;
    // A STATUS text other than the four known ones leaves status_ as it was.
    if (loadText("STATUS", status)) {
        if (status == "NEEDS-ACTION") {
            status_ = kNeedsAction;
        } else if (status == "IN-PROCESS") {
            status_ = kInProcess;
        } else if (status == "COMPLETED") {
            status_ = kCompleted;
        } else if (status == "CANCELLED") {
            status_ = kCancelled;
        }
    }
    loadInteger("PERCENT-COMPLETE", percentComplete_, CICalendarValue::kInteger);
    hasCompleted_ = loadDateTime("COMPLETED", completed_);
}

std::unique_ptr<CICalendarComponent> CICalendarVToDo::clone() const { return std::make_unique<CICalendarVToDo>(*this); }

bool CICalendarVToDo::addEmbedded(std::unique_ptr<CICalendarComponent>& component) {
    // A null component is refused before its type is read.
    if (!component || component->getComponentType() != kVAlarm) return false;
    appendEmbedded(component);
    return true;
}

}  // namespace iCal
