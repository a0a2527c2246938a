#include "api/CybozuAPIScheduleEntryResponse.hpp"

#include <Poco/DOM/Element.h>

#include "api/XmlPath.hpp"

namespace Orvy {
namespace API {

bool CybozuAPIScheduleEntryResponse::readResult(const Poco::XML::Element* soapBody) {
    const Poco::XML::Element* event =
        findElement(soapBody, "schedule:ScheduleAddEventsResponse/returns/schedule_event");
    if (!event) event = findElement(soapBody, "schedule:ScheduleModifyEventsResponse/returns/schedule_event");
    if (event) {
        schedule = Entity::CybozuSchedule::fromXml(event);
        return true;
    }
    const Poco::XML::Element* repeatResult =
        findElement(soapBody, "schedule:ScheduleModifyRepeatEventsResponse/returns/result");
    if (!repeatResult) return false;
    // Without the modified schedule there is nothing to hand back: a parse failure.
    const Poco::XML::Element* modified = firstChildElement(repeatResult, "modified");
    if (!modified) return false;
    if (const Poco::XML::Element* original = firstChildElement(repeatResult, "original"))
        originalSchedule = Entity::CybozuSchedule::fromXml(original);
    schedule = Entity::CybozuSchedule::fromXml(modified);
    return true;
}

}  // namespace API
}  // namespace Orvy
