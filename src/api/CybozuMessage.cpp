/*
 * Writes a message thread as DOM elements: writeThread builds a thread element with the id,
 * version, subject and three flags, then appends one addressee element per address in list order
 * and a content element when content is set. Each writer creates its element from the given
 * document and returns it unattached for the caller to append. addAddressee fills an address from
 * a user's groupware id and display name, with both of its flags false.
 */
#include "api/CybozuMessage.hpp"

#include <Poco/DOM/Document.h>
#include <boost/make_shared.hpp>

namespace Orvy {
namespace Entity {
namespace {

// Flags go out as the texts true and false.
const char* kBool(bool value) { return value ? "true" : "false"; }

}  // namespace

// Content starts allocated, so a new message writes an empty content element unless content is set
// to null.
CybozuMessage::CybozuMessage() : content(boost::make_shared<Content>()) {}

void CybozuMessage::addAddressee(const DnNUser& user) {
    auto address = boost::make_shared<Address>();
    address->user_id = user.groupwareId;
    address->name = user.displayName;
    addressees.push_back(address);
}

Poco::AutoPtr<Poco::XML::Element> CybozuMessage::writeThread(Poco::XML::Document* document,
                                                             const CybozuMessage& message) {
    Poco::AutoPtr<Poco::XML::Element> thread = document->createElement("thread");
    // A message that was never given an id or version sends the header's default "-1" for both.
    thread->setAttribute("id", message.id);
    thread->setAttribute("version", message.version);
    thread->setAttribute("subject", message.subject);
    thread->setAttribute("confirm", kBool(message.confirm));
    thread->setAttribute("snapshot", kBool(message.snapshot));
    thread->setAttribute("is_draft", kBool(message.is_draft));
    // Addressees keep the order in which addAddressee or the caller added them.
    for (const auto& address : message.addressees) thread->appendChild(writeAddressee(document, *address));
    if (message.content) thread->appendChild(writeContent(document, *message.content));
    return thread;
}

Poco::AutoPtr<Poco::XML::Element> CybozuMessage::writeAddressee(Poco::XML::Document* document, const Address& address) {
    Poco::AutoPtr<Poco::XML::Element> element = document->createElement("addressee");
    element->setAttribute("user_id", address.user_id);
    element->setAttribute("name", address.name);
    element->setAttribute("deleted", kBool(address.deleted));
    element->setAttribute("confirmed", kBool(address.confirmed));
    return element;
}

Poco::AutoPtr<Poco::XML::Element> CybozuMessage::writeContent(Poco::XML::Document* document, const Content& content) {
    Poco::AutoPtr<Poco::XML::Element> element = document->createElement("content");
    element->setAttribute("body", content.body);
    element->setAttribute("html_body", content.html_body);
    return element;
}

}  // namespace Entity
}  // namespace Orvy
