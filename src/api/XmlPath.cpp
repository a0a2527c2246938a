/*
 * Navigates a parsed answer by linear scans of sibling lists, comparing qualified names exactly;
 * findElement repeats the first-child lookup once per path segment.
 */
#include "api/XmlPath.hpp"

namespace Orvy {
namespace API {

const XmlElement* firstChildElement(const XmlElement* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (const XmlElement* e = parent->firstChildElement(); e; e = e->nextSiblingElement()) {
        if (e->nodeName() == name) return e;
    }
    return nullptr;
}

const XmlElement* findElement(const XmlElement* parent, std::string_view path) {
    const XmlElement* current = parent;
    std::string_view::size_type begin = 0;
    // A null parent, or any segment with no match, leaves current null and ends the walk, so
    // "a/b/c" with no "b" gives null.
    while (current) {
        const std::string_view::size_type slash = path.find('/', begin);
        current =
            firstChildElement(current, path.substr(begin, slash == std::string_view::npos ? slash : slash - begin));
        if (slash == std::string_view::npos) break;
        begin = slash + 1;
    }
    return current;
}

std::vector<const XmlElement*> childElements(const XmlElement* parent, std::string_view name) {
    std::vector<const XmlElement*> result;
    if (!parent) return result;
    for (const XmlElement* e = parent->firstChildElement(); e; e = e->nextSiblingElement()) {
        if (name.empty() || e->nodeName() == name) result.push_back(e);
    }
    return result;
}

}  // namespace API
}  // namespace Orvy
