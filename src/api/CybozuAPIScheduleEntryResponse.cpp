/*
 * Reads the answer of whichever entry operation was sent: an added or modified event fills the
 * schedule, and a repeat modification fills it from the modified part and, when one is present,
 * the original from the original part.
 */
#include "api/CybozuAPIScheduleEntryResponse.hpp"

#include "api/XmlPath.hpp"

namespace Orvy {
namespace API {

bool CybozuAPIScheduleEntryResponse::readResult(const XmlElement* soapBody) {
    // The add answer is tried first, then the modify answer; finding either one event element is
    // enough for success.
    const XmlElement* event = findElement(soapBody, "schedule:ScheduleAddEventsResponse/returns/schedule_event");
    if (!event) event = findElement(soapBody, "schedule:ScheduleModifyEventsResponse/returns/schedule_event");
    if (event) {
        schedule = Entity::CybozuSchedule::fromXml(event);
        return true;
    }
    const XmlElement* repeatResult =
        findElement(soapBody, "schedule:ScheduleModifyRepeatEventsResponse/returns/result");
    if (!repeatResult) return false;
    // Without the modified schedule there is nothing to hand back: a parse failure.
    const XmlElement* modified = firstChildElement(repeatResult, "modified");
    if (!modified) return false;
    if (const XmlElement* original = firstChildElement(repeatResult, "original"))
        originalSchedule = Entity::CybozuSchedule::fromXml(original);
    schedule = Entity::CybozuSchedule::fromXml(modified);
    return true;
}

}  // namespace API
}  // namespace Orvy
