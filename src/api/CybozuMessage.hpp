#pragma once
// A message thread sent through the groupware's message service. Texts are UTF-8.
#include <list>
#include <string>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Element.h>
#include <boost/shared_ptr.hpp>

#include "api/DnNUser.hpp"

namespace Poco {
namespace XML {
class Document;
}
}  // namespace Poco

namespace Orvy {
namespace Entity {

class CybozuMessage {
public:
    struct Address {
        std::string user_id;
        std::string name;
        bool deleted = false;
        bool confirmed = false;
    };

    struct Content {
        std::string body;
        std::string html_body;
    };

    CybozuMessage();

    // Addressed to the user's groupware id, under the user's display name.
    void addAddressee(const DnNUser& user);

    // The message's "thread" element, not yet appended anywhere.
    static Poco::AutoPtr<Poco::XML::Element> writeThread(Poco::XML::Document* document, const CybozuMessage& message);
    static Poco::AutoPtr<Poco::XML::Element> writeAddressee(Poco::XML::Document* document, const Address& address);
    static Poco::AutoPtr<Poco::XML::Element> writeContent(Poco::XML::Document* document, const Content& content);

    std::string id = "-1";
    std::string version = "-1";
    std::string subject;
    bool confirm = false;
    bool snapshot = false;
    bool is_draft = false;
    std::list<boost::shared_ptr<Address>> addressees;
    boost::shared_ptr<Content> content;
};

}  // namespace Entity
}  // namespace Orvy
