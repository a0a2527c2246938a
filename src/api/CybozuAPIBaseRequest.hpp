#pragma once
// One SOAP 1.2 request to the groupware: a POST to its CGI program whose body is an envelope with
// the user's credentials, a time stamp, the operation name and its parameters.
#include <string>

#include <Poco/Net/HTTPRequest.h>

#include "api/DnNUser.hpp"

namespace Poco {
namespace XML {
class Document;
class Element;
}  // namespace XML
}  // namespace Poco

namespace Orvy {
namespace API {

class CybozuAPIBaseRequest : public Poco::Net::HTTPRequest {
public:
    // Kinds of request the system sends: the groupware service each goes to.
    static constexpr int kBaseApi = 0;
    static constexpr int kScheduleApi = 1;
    static constexpr int kMessageApi = 5;

    explicit CybozuAPIBaseRequest(const Entity::DnNUser& user);
    ~CybozuAPIBaseRequest() override;

    virtual int getApiKind() const = 0;
    virtual std::string getAction() const = 0;
    virtual void writeParameters(Poco::XML::Document* document, Poco::XML::Element* parameters) const = 0;

    // Throw std::invalid_argument for a kind outside 0 to 11.
    std::string getNamespace() const;
    std::string getPageName() const;

    // Fills in the request line, the header fields and the body.
    void build();

    const std::string& getBody() const { return body; }
    const Entity::DnNUser& getUser() const { return user; }

protected:
    // Appends the element <name>text</name> to the parent.
    static void appendTextElement(Poco::XML::Document* document, Poco::XML::Element* parent, const std::string& name,
                                  const std::string& text);

    Entity::DnNUser user;
    std::string body;
};

// Groupware operation type of a type code: "3" all, "2" after, "1" this, anything else empty.
std::string toOperationType(const std::string& typeCode);
// "20140315" becomes "2014-03-15"; an empty date stays empty.
std::string toRequestDate(const std::string& localDate);

}  // namespace API
}  // namespace Orvy
