/*
 * Writes the profile request's single parameter: the include_system_profile attribute as the text
 * true or false, taken from the request's flag.
 */
#include "api/CybozuAPIScheduleProfileRequest.hpp"

#include <Poco/DOM/Element.h>

namespace Orvy {
namespace API {

void CybozuAPIScheduleProfileRequest::writeParameters(Poco::XML::Document*, Poco::XML::Element* parameters) const {
    parameters->setAttribute("include_system_profile", includeSystemProfile ? "true" : "false");
}

}  // namespace API
}  // namespace Orvy
