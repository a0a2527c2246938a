#include "api/CybozuAPIScheduleProfileResponse.hpp"

#include <Poco/DOM/Element.h>

#include "api/XmlPath.hpp"

namespace Orvy {
namespace API {

bool CybozuAPIScheduleProfileResponse::readResult(const Poco::XML::Element* soapBody) {
    if (const Poco::XML::Element* p =
            findElement(soapBody, "schedule:ScheduleGetProfilesResponse/returns/personal_profile"))
        personalProfile = Entity::CybozuPersonalProfile::read(p);
    if (const Poco::XML::Element* s =
            findElement(soapBody, "schedule:ScheduleGetProfilesResponse/returns/system_profile"))
        systemProfile = Entity::CybozuSystemProfile::read(s);
    return true;
}

}  // namespace API
}  // namespace Orvy
