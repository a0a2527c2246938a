#pragma once
// Walking a read answer by qualified element names, prefixes included, exactly as written.
#include <string_view>
#include <vector>

#include "api/XmlTree.hpp"

namespace Orvy {
namespace API {

// The first child element of that name, or null.
const XmlElement* firstChildElement(const XmlElement* parent, std::string_view name);

// The element at a "/"-separated path of first children of those names, or null.
const XmlElement* findElement(const XmlElement* parent, std::string_view path);

// The child elements in document order; with a name, only those of exactly that name.
std::vector<const XmlElement*> childElements(const XmlElement* parent, std::string_view name = std::string_view());

}  // namespace API
}  // namespace Orvy
