/*
 * Holds the profiles answer as two shared pointers that readResult fills; either may stay null
 * when the answer lacks that element, so callers check before use.
 */
#pragma once
#include "api/CybozuAPIBaseResponse.hpp"
#include "api/CybozuProfiles.hpp"

namespace Orvy {
namespace API {

// The answer of "ScheduleGetProfiles".
class CybozuAPIScheduleProfileResponse : public CybozuAPIBaseResponse {
public:
    bool readResult(const XmlElement* soapBody) override;

    boost::shared_ptr<Entity::CybozuPersonalProfile> getPersonalProfile() const { return personalProfile; }
    boost::shared_ptr<Entity::CybozuSystemProfile> getSystemProfile() const { return systemProfile; }

private:
    boost::shared_ptr<Entity::CybozuPersonalProfile> personalProfile;
    boost::shared_ptr<Entity::CybozuSystemProfile> systemProfile;
};

}  // namespace API
}  // namespace Orvy
