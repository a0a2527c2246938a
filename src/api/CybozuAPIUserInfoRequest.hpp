/*
 * Declares the base-service request that asks for one user by groupware id; the id is copied in at
 * construction and written by writeParameters.
 */
#pragma once
#include "api/CybozuAPIBaseRequest.hpp"

namespace Orvy {
namespace API {

// "BaseGetUsersById" for one groupware user id.
class CybozuAPIUserInfoRequest : public CybozuAPIBaseRequest {
public:
    CybozuAPIUserInfoRequest(const Entity::DnNUser& u, const std::string& groupwareUserId);

    int getApiKind() const override { return kBaseApi; }
    std::string getAction() const override { return "BaseGetUsersById"; }
    void writeParameters(Poco::XML::Document* document, Poco::XML::Element* parameters) const override;

private:
    std::string userId;
};

}  // namespace API
}  // namespace Orvy
