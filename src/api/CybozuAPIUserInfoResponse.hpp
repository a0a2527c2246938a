#pragma once
#include "api/CybozuAPIBaseResponse.hpp"

namespace Orvy {
namespace API {

// The answer of "BaseGetUsersById": the user's name and whether ADMINISTRATORS lists them.
class CybozuAPIUserInfoResponse : public CybozuAPIBaseResponse {
public:
    bool readResult(const XmlElement* soapBody) override;
    // Whether the login name of the "user" element is listed in the ADMINISTRATORS setting.
    bool isAdministrator(const XmlElement* user) const;

    const std::string& getName() const { return name; }
    const std::string& getAdministrator() const { return administrator; }

private:
    std::string name;
    std::string administrator;
};

}  // namespace API
}  // namespace Orvy
