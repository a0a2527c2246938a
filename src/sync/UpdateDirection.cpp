/*
 * Each side counts as changed when its current time differs from the time its link row kept. When
 * both changed, the later of the two current times picks the direction.
 */
#include "sync/UpdateDirection.hpp"

namespace Orvy {

UpdateDirection updateDirection(const iCal::CICalendarDateTime& calendarTime,
                                const iCal::CICalendarDateTime& calendarLinkTime,
                                const iCal::CICalendarDateTime& cybozuTime,
                                const iCal::CICalendarDateTime& cybozuLinkTime) {
    const bool calendarChanged = calendarTime.compare(calendarLinkTime) != 0;
    const bool cybozuChanged = cybozuTime.compare(cybozuLinkTime) != 0;
    if (calendarChanged && !cybozuChanged) return UpdateDirection::kCalendarChanged;
    // Reached only when both sides changed. For example, an event at 10:00 and a schedule at 10:05
    // give kBothCybozuNewer, while equal times fall through to the next line.
    if (calendarChanged && cybozuTime.compare(calendarTime) > 0) return UpdateDirection::kBothCybozuNewer;
    if (calendarChanged) return UpdateDirection::kBothCalendarNewer;
    if (cybozuChanged) return UpdateDirection::kCybozuChanged;
    return UpdateDirection::kUnchanged;
}

}  // namespace Orvy
