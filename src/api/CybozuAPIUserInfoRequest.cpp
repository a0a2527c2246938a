/*
 * Keeps the groupware user id given at construction and writes it as the request's only parameter,
 * a user_id text element.
 */
#include "api/CybozuAPIUserInfoRequest.hpp"

namespace Orvy {
namespace API {

CybozuAPIUserInfoRequest::CybozuAPIUserInfoRequest(const Entity::DnNUser& u, const std::string& groupwareUserId)
    : CybozuAPIBaseRequest(u), userId(groupwareUserId) {}

void CybozuAPIUserInfoRequest::writeParameters(Poco::XML::Document* document, Poco::XML::Element* parameters) const {
    appendTextElement(document, parameters, "user_id", userId);
}

}  // namespace API
}  // namespace Orvy
