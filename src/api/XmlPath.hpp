#pragma once
// Walking a DOM tree by qualified element names, prefixes included, exactly as written.
#include <string>
#include <vector>

#include <Poco/DOM/Element.h>

namespace Orvy {
namespace API {

// The first child element of that name, or null.
const Poco::XML::Element* firstChildElement(const Poco::XML::Node* parent, const std::string& name);

// The element at a "/"-separated path of first children of those names, or null.
const Poco::XML::Element* findElement(const Poco::XML::Node* parent, const std::string& path);

// The child elements in document order; with a name, only those of exactly that name.
std::vector<const Poco::XML::Element*> childElements(const Poco::XML::Node* parent,
                                                     const std::string& name = std::string());

}  // namespace API
}  // namespace Orvy
