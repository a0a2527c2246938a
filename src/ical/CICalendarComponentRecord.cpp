#include "ical/CICalendarComponentRecord.hpp"

namespace iCal {

CICalendarComponentRecord::CICalendarComponentRecord(int32_t action, const std::string& uid, int32_t seq,
                                                     const std::string& rid, const std::string& rurl,
                                                     const std::string& etag)
    : action_(action), uid_(uid), seq_(seq), rid_(rid), rurl_(rurl), etag_(etag) {}

int32_t CICalendarComponentRecord::mergeAction(int32_t held, int32_t incoming, bool overriddenInstance) {
    switch (held) {
        case eAdded: return incoming == eRemoved ? eRemovedAdded : eAdded;
        case eChanged: return incoming == eRemoved ? eRemoved : eChanged;
        case eRemoved: return incoming == eAdded && overriddenInstance ? eChanged : eRemoved;
        case eRemovedAdded: return incoming == eAdded && overriddenInstance ? eAdded : eRemovedAdded;
        default: return held;
    }
}

}  // namespace iCal
