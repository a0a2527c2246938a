/*
 * Builds change records from a component's identity or from given fields, and decides how a held
 * action absorbs a newer one.
 */
#include "ical/CICalendarComponentRecord.hpp"

#include "ical/CICalendarComponent.hpp"

namespace iCal {

CICalendarComponentRecord::CICalendarComponentRecord(const CICalendarComponent& component, int32_t action)
    : action_(action),
      uid_(component.getUID()),
      seq_(component.getSequence()),
      rurl_(component.getRURL()),
      etag_(component.getETag()) {}

CICalendarComponentRecord::CICalendarComponentRecord(int32_t action, const std::string& uid, int32_t seq,
                                                     const std::string& rid, const std::string& rurl,
                                                     const std::string& etag)
    : action_(action), uid_(uid), seq_(seq), rid_(rid), rurl_(rurl), etag_(etag) {}

// Examples: added then removed gives removedAdded; added then changed stays added; changed then
// removed gives removed; removed then added stays removed unless the component is an overridden
// instance, which gives changed. A held value outside the four actions passes through unchanged.
int32_t CICalendarComponentRecord::mergeAction(int32_t held, int32_t incoming, bool overriddenInstance) {
    switch (held) {
        case kAdded: return incoming == kRemoved ? kRemovedAdded : kAdded;
        case kChanged: return incoming == kRemoved ? kRemoved : kChanged;
        case kRemoved: return incoming == kAdded && overriddenInstance ? kChanged : kRemoved;
        case kRemovedAdded: return incoming == kAdded && overriddenInstance ? kAdded : kRemovedAdded;
        default: return held;
    }
}

}  // namespace iCal
