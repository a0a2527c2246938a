#include "api/XmlPath.hpp"

#include <Poco/DOM/Node.h>

namespace Orvy {
namespace API {

const Poco::XML::Element* firstChildElement(const Poco::XML::Node* parent, const std::string& name) {
    if (!parent) return nullptr;
    for (const Poco::XML::Node* n = parent->firstChild(); n; n = n->nextSibling()) {
        if (n->nodeType() == Poco::XML::Node::ELEMENT_NODE && n->nodeName() == name)
            return static_cast<const Poco::XML::Element*>(n);
    }
    return nullptr;
}

const Poco::XML::Element* findElement(const Poco::XML::Node* parent, const std::string& path) {
    const Poco::XML::Node* current = parent;
    std::string::size_type begin = 0;
    while (current) {
        const std::string::size_type slash = path.find('/', begin);
        current = firstChildElement(current, path.substr(begin, slash == std::string::npos ? slash : slash - begin));
        if (slash == std::string::npos) break;
        begin = slash + 1;
    }
    return static_cast<const Poco::XML::Element*>(current);
}

std::vector<const Poco::XML::Element*> childElements(const Poco::XML::Node* parent, const std::string& name) {
    std::vector<const Poco::XML::Element*> result;
    if (!parent) return result;
    for (const Poco::XML::Node* n = parent->firstChild(); n; n = n->nextSibling()) {
        if (n->nodeType() == Poco::XML::Node::ELEMENT_NODE && (name.empty() || n->nodeName() == name))
            result.push_back(static_cast<const Poco::XML::Element*>(n));
    }
    return result;
}

}  // namespace API
}  // namespace Orvy
