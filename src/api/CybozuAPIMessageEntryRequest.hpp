/*
 * Request that sends one message thread to the groupware; when an answer refuses the user's
 * password, refuseCredentials still stops the user but sends no administrator notice if the
 * refused request is of this type.
 */
#pragma once
#include "api/CybozuAPIBaseRequest.hpp"
#include "api/CybozuMessage.hpp"

namespace Orvy {
namespace API {

// "MessageCreateThreads" with one thread.
class CybozuAPIMessageEntryRequest : public CybozuAPIBaseRequest {
public:
    CybozuAPIMessageEntryRequest(const Entity::DnNUser& u, const boost::shared_ptr<Entity::CybozuMessage>& m)
        : CybozuAPIBaseRequest(u), message(m) {}

    int getApiKind() const override { return kMessageApi; }
    std::string getAction() const override { return "MessageCreateThreads"; }
    void writeParameters(Poco::XML::Document* document, Poco::XML::Element* parameters) const override;

private:
    boost::shared_ptr<Entity::CybozuMessage> message;
};

}  // namespace API
}  // namespace Orvy
