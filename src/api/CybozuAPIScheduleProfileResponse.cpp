/*
 * Reads the profiles answer: the personal and system profile elements are each parsed only when
 * present, and their pointers stay null otherwise. A missing element never makes the read fail.
 */
#include "api/CybozuAPIScheduleProfileResponse.hpp"

#include "api/XmlPath.hpp"

namespace Orvy {
namespace API {

bool CybozuAPIScheduleProfileResponse::readResult(const XmlElement* soapBody) {
    if (const XmlElement* p = findElement(soapBody, "schedule:ScheduleGetProfilesResponse/returns/personal_profile"))
        personalProfile = Entity::CybozuPersonalProfile::read(p);
    if (const XmlElement* s = findElement(soapBody, "schedule:ScheduleGetProfilesResponse/returns/system_profile"))
        systemProfile = Entity::CybozuSystemProfile::read(s);
    return true;
}

}  // namespace API
}  // namespace Orvy
