/*
 * Writes the parameters of a thread creation: the message's thread element, made by
 * CybozuMessage::writeThread, goes inside a create_thread element under the request's parameters.
 */
#include "api/CybozuAPIMessageEntryRequest.hpp"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

namespace Orvy {
namespace API {

void CybozuAPIMessageEntryRequest::writeParameters(Poco::XML::Document* document,
                                                   Poco::XML::Element* parameters) const {
    Poco::AutoPtr<Poco::XML::Element> create = document->createElement("create_thread");
    create->appendChild(Entity::CybozuMessage::writeThread(document, *message));
    parameters->appendChild(create);
}

}  // namespace API
}  // namespace Orvy
