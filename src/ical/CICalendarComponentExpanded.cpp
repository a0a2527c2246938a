/*
 * Builds one instance by keeping the component and letting its initInstance set the start, end and
 * recurring flag.
 */
#include "ical/CICalendarComponentExpanded.hpp"

#include "ical/CICalendarComponentRecur.hpp"

namespace iCal {

CICalendarComponentExpanded::CICalendarComponentExpanded(CICalendarComponentRecur* component,
                                                         const CICalendarDateTime* t)
    : component_(component) {
    component->initInstance(*this, t);
}

}  // namespace iCal
