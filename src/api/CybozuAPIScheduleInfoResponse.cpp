/*
 * Reads a schedule events answer from either the ScheduleGetEvents or the ScheduleGetEventsById
 * returns element, parsing each schedule_event child and appending it to the schedules already
 * held, in answer order.
 */
#include "api/CybozuAPIScheduleInfoResponse.hpp"

#include "api/XmlPath.hpp"

namespace Orvy {
namespace API {

bool CybozuAPIScheduleInfoResponse::readResult(const XmlElement* soapBody) {
    const XmlElement* returns = findElement(soapBody, "schedule:ScheduleGetEventsResponse/returns");
    // Tried only when the ScheduleGetEvents answer is absent; when neither is found the read fails
    // and adds nothing.
    if (!returns) returns = findElement(soapBody, "schedule:ScheduleGetEventsByIdResponse/returns");
    if (!returns) return false;
    for (const XmlElement* event : childElements(returns, "schedule_event"))
        schedules.push_back(Entity::CybozuSchedule::fromXml(event));
    return true;
}

}  // namespace API
}  // namespace Orvy
