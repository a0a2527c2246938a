#include "api/CybozuAPIScheduleInfoResponse.hpp"

#include <Poco/DOM/Element.h>

#include "api/XmlPath.hpp"

namespace Orvy {
namespace API {

bool CybozuAPIScheduleInfoResponse::readResult(const Poco::XML::Element* soapBody) {
    const Poco::XML::Element* returns = findElement(soapBody, "schedule:ScheduleGetEventsResponse/returns");
    if (!returns) returns = findElement(soapBody, "schedule:ScheduleGetEventsByIdResponse/returns");
    if (!returns) return false;
    for (const Poco::XML::Element* event : childElements(returns, "schedule_event"))
        schedules.push_back(Entity::CybozuSchedule::fromXml(event));
    return true;
}

}  // namespace API
}  // namespace Orvy
