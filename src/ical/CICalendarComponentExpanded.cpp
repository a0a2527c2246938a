#include "ical/CICalendarComponentExpanded.hpp"

#include "ical/CICalendarComponentRecur.hpp"
#include "ical/CICalendarDuration.hpp"

namespace iCal {

CICalendarComponentExpanded::CICalendarComponentExpanded(CICalendarComponentRecur* component,
                                                         const CICalendarDateTime* t)
    : component_(component) {
    initInstance(t);
}

void CICalendarComponentExpanded::initInstance(const CICalendarDateTime* t) {
    const CICalendarComponentRecur& c = *component_;
    const CICalendarDuration length = c.getEnd().difference(c.getStart());
    if (t == nullptr) {
        instanceStart_ = c.getStart();
        instanceEnd_ = c.getEnd();
        recurring_ = false;
        return;
    }
    recurring_ = true;
    if (!c.hasRecurrenceID()) {
        instanceStart_ = *t;
        instanceEnd_ = t->plusDuration(length);
    } else if (t->compare(c.getRecurrenceID()) == 0) {
        instanceStart_ = c.getStart();
        instanceEnd_ = c.getEnd();
    } else {
        // An instance governed through RANGE moves as the override moved its own instance.
        instanceStart_ = t->plusDuration(c.getStart().difference(c.getRecurrenceID()));
        instanceEnd_ = instanceStart_.plusDuration(length);
    }
}

bool CICalendarComponentExpanded::compareExpanded(const std::shared_ptr<CICalendarComponentExpanded>& a,
                                                  const std::shared_ptr<CICalendarComponentExpanded>& b) {
    const bool aDate = a->instanceStart_.isDateOnly();
    const bool bDate = b->instanceStart_.isDateOnly();
    if (aDate != bDate) return aDate;
    const int start = a->instanceStart_.compare(b->instanceStart_);
    if (aDate || start != 0) return start < 0;
    const int end = a->instanceEnd_.compare(b->instanceEnd_);
    if (end != 0) return end > 0;
    return a->component_->getStamp().compare(b->component_->getStamp()) < 0;
}

}  // namespace iCal
