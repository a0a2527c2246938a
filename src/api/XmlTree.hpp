#pragma once
// A read-only tree of one answer, read with POCO's SAX parser set up as its DOMParser sets itself
// up: the same texts are accepted and refused, and names, attributes and inner texts read the
// same as from a DOM tree. Answers are large and read once, so the tree is a few flat arrays
// instead of a heap node per element, attribute and text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Orvy {
namespace API {

class XmlTree;
class XmlTreeBuilder;

// One element; it lives as long as its tree.
class XmlElement {
public:
    // The qualified name as written, prefix included ("soap:Envelope").
    const std::string& nodeName() const;
    // The value of the attribute of that qualified name; empty when there is none. Namespace
    // declarations are not attributes.
    std::string getAttribute(std::string_view name) const;
    // All character data inside, in document order, CDATA sections included; comments and
    // processing instructions add nothing.
    std::string innerText() const;

    // Child elements in document order; null after the last.
    const XmlElement* firstChildElement() const;
    const XmlElement* nextSiblingElement() const;

private:
    friend class XmlTree;
    friend class XmlTreeBuilder;
    static constexpr std::uint32_t kNone = UINT32_MAX;

    const XmlTree* tree = nullptr;
    std::uint32_t name = 0;
    std::uint32_t attributesBegin = 0;
    std::uint32_t attributesEnd = 0;
    std::uint32_t firstChild = kNone;
    std::uint32_t nextSibling = kNone;
    std::size_t textBegin = 0;
    std::size_t textEnd = 0;
};

class XmlTree {
public:
    // Text that is not well-formed XML raises Poco::XML::XMLException, and more distinct names
    // (qualified name and namespace) than a POCO DOM document holds raise
    // Poco::PoolOverflowException, both as POCO's DOMParser does. External entities are not read.
    explicit XmlTree(const std::string& text);
    ~XmlTree();
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    // What a DOM document is to its elements: its only child element is the document element.
    const XmlElement* documentNode() const { return &elements.front(); }
    const XmlElement* documentElement() const { return documentNode()->firstChildElement(); }

    // Every element in document order (start tags' order), the document node left out.
    const XmlElement* begin() const { return elements.data() + 1; }
    const XmlElement* end() const { return elements.data() + elements.size(); }

private:
    friend class XmlElement;
    friend class XmlTreeBuilder;

    struct Attribute {
        std::uint32_t name;
        std::size_t valueBegin;
        std::size_t valueEnd;
    };

    std::vector<std::string> names;  // each qualified name once per namespace it is in
    std::vector<XmlElement> elements;
    std::vector<Attribute> attributes;
    std::string values;         // attribute values, back to back
    std::string characterData;  // character data of the whole document in document order
};

inline const std::string& XmlElement::nodeName() const { return tree->names[name]; }

inline const XmlElement* XmlElement::firstChildElement() const {
    return firstChild == kNone ? nullptr : &tree->elements[firstChild];
}

inline const XmlElement* XmlElement::nextSiblingElement() const {
    return nextSibling == kNone ? nullptr : &tree->elements[nextSibling];
}

}  // namespace API
}  // namespace Orvy
