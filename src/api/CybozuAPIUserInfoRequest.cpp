#include "api/CybozuAPIUserInfoRequest.hpp"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/Text.h>

namespace Orvy {
namespace API {

CybozuAPIUserInfoRequest::CybozuAPIUserInfoRequest(const Entity::DnNUser& user, const std::string& groupwareUserId)
    : CybozuAPIBaseRequest(user), userId(groupwareUserId) {}

void CybozuAPIUserInfoRequest::writeParameters(Poco::XML::Document* document, Poco::XML::Element* parameters) const {
    Poco::AutoPtr<Poco::XML::Element> id = document->createElement("user_id");
    Poco::AutoPtr<Poco::XML::Text> text = document->createTextNode(userId);
    id->appendChild(text);
    parameters->appendChild(id);
}

}  // namespace API
}  // namespace Orvy
