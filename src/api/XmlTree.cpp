#include "api/XmlTree.hpp"

#include <array>

#include <Poco/Exception.h>
#include <Poco/SAX/Attributes.h>
#include <Poco/SAX/ContentHandler.h>
#include <Poco/SAX/LexicalHandler.h>
#include <Poco/SAX/SAXParser.h>
#include <Poco/SAX/XMLReader.h>
#include <Poco/XML/NamePool.h>
#include <Poco/XML/XMLException.h>

namespace Orvy {
namespace API {

// Fills a tree from the parser's events; the parser reports character data only inside the
// document element, so every piece belongs to each element still open.
class XmlTreeBuilder : public Poco::XML::ContentHandler, public Poco::XML::LexicalHandler {
public:
    explicit XmlTreeBuilder(XmlTree& target) : tree(target) {
        slots.fill(XmlElement::kNone);
        tree.names.emplace_back("#document");
        uris.emplace_back();
        XmlElement document;
        document.tree = &tree;
        tree.elements.push_back(document);
        open.push_back({0, XmlElement::kNone});
    }

    void setDocumentLocator(const Poco::XML::Locator*) override {}
    void startDocument() override {}
    void endDocument() override {}

    void startElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                      const Poco::XML::XMLString& qname, const Poco::XML::Attributes& attributes) override {
        if (overflowed) return;
        const auto index = static_cast<std::uint32_t>(tree.elements.size());
        XmlElement element;
        element.tree = &tree;
        element.name = intern(qname.empty() ? localName : qname, uri);
        element.attributesBegin = static_cast<std::uint32_t>(tree.attributes.size());
        const int count = attributes.getLength();
        for (int i = 0; i < count; ++i) {
            const std::string& value = attributes.getValue(i);
            const std::size_t valueBegin = tree.values.size();
            tree.values += value;
            tree.attributes.push_back(
                {intern(attributes.getQName(i), attributes.getURI(i)), valueBegin, tree.values.size()});
        }
        element.attributesEnd = static_cast<std::uint32_t>(tree.attributes.size());
        element.textBegin = tree.characterData.size();

        Open& parent = open.back();
        if (parent.lastChild == XmlElement::kNone) {
            tree.elements[parent.element].firstChild = index;
        } else {
            tree.elements[parent.lastChild].nextSibling = index;
        }
        parent.lastChild = index;
        tree.elements.push_back(element);
        open.push_back({index, XmlElement::kNone});
    }

    void endElement(const Poco::XML::XMLString&, const Poco::XML::XMLString&, const Poco::XML::XMLString&) override {
        if (overflowed) return;
        tree.elements[open.back().element].textEnd = tree.characterData.size();
        open.pop_back();
    }

    void characters(const Poco::XML::XMLChar ch[], int start, int length) override {
        if (overflowed) return;
        tree.characterData.append(ch + start, static_cast<std::size_t>(length));
    }
    void ignorableWhitespace(const Poco::XML::XMLChar ch[], int start, int length) override {
        characters(ch, start, length);
    }

    void processingInstruction(const Poco::XML::XMLString&, const Poco::XML::XMLString&) override {}
    void startPrefixMapping(const Poco::XML::XMLString&, const Poco::XML::XMLString&) override {}
    void endPrefixMapping(const Poco::XML::XMLString&) override {}
    void skippedEntity(const Poco::XML::XMLString&) override {}

    // An answer never needs a document type, and its entities could expand into whatever is read
    // and logged. The parser reports the declaration in the document's own encoding, so this holds
    // for UTF-16 as well; it comes before the document element, with nothing of the tree held yet.
    void startDTD(const Poco::XML::XMLString&, const Poco::XML::XMLString&, const Poco::XML::XMLString&) override {
        throw Poco::XML::XMLException("a document type declaration is not accepted in an answer");
    }
    void endDTD() override {}
    void startEntity(const Poco::XML::XMLString&) override {}
    void endEntity(const Poco::XML::XMLString&) override {}
    void startCDATA() override {}
    void endCDATA() override {}
    void comment(const Poco::XML::XMLChar[], int, int) override {}

    // Whether the names overflowed what a DOM document holds. The answer is refused then, but
    // only once the parser has returned: an exception thrown through the parser leaks what it
    // holds for the element at hand.
    bool overflowed = false;

private:
    struct Open {
        std::uint32_t element;
        std::uint32_t lastChild;
    };

    // A DOM document keeps every name of its elements and attributes, with its namespace, in a
    // name pool of fixed size and refuses the document when it overflows; counting the same
    // names here refuses the same answers.
    std::uint32_t intern(const std::string& qname, const std::string& uri) {
        std::size_t slot = hash(qname, uri) & (kSlots - 1);
        for (; slots[slot] != XmlElement::kNone; slot = (slot + 1) & (kSlots - 1)) {
            const std::uint32_t id = slots[slot];
            if (tree.names[id] == qname && uris[id] == uri) return id;
        }
        if (uris.size() > POCO_XML_NAMEPOOL_DEFAULT_SIZE) {  // the document node's entry aside
            overflowed = true;
            return 0;
        }
        const auto id = static_cast<std::uint32_t>(tree.names.size());
        tree.names.push_back(qname);
        uris.push_back(uri);
        slots[slot] = id;
        return id;
    }

    static std::uint64_t hash(const std::string& qname, const std::string& uri) {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : qname) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        h *= 1099511628211ull;  // a zero byte between, which no name holds
        for (const char c : uri) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }

    // Open addressing that never fills up: the pool's limit comes first.
    static constexpr std::size_t kSlots = 1024;
    static_assert(kSlots >= 2 * POCO_XML_NAMEPOOL_DEFAULT_SIZE, "room for every name of a document");

    XmlTree& tree;
    std::vector<Open> open;
    std::vector<std::string> uris;  // the namespace of each name of the tree
    std::array<std::uint32_t, kSlots> slots;
};

XmlTree::XmlTree(const std::string& text) {
    XmlTreeBuilder builder(*this);
    // What POCO's DOMParser sets, and external entities off as the answers are read.
    Poco::XML::SAXParser parser;
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, true);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACE_PREFIXES, true);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
    parser.setContentHandler(&builder);
    parser.setProperty(Poco::XML::XMLReader::PROPERTY_LEXICAL_HANDLER,
                       static_cast<Poco::XML::LexicalHandler*>(&builder));
    try {
        parser.parseMemoryNP(text.data(), text.size());
    } catch (...) {
        // The DOM would have stopped at the overflow, before the parser found anything later.
        if (!builder.overflowed) throw;
    }
    if (builder.overflowed) throw Poco::PoolOverflowException("XML name pool");
}

XmlTree::~XmlTree() = default;

std::string XmlElement::getAttribute(std::string_view wanted) const {
    for (std::uint32_t i = attributesBegin; i < attributesEnd; ++i) {
        const XmlTree::Attribute& attribute = tree->attributes[i];
        if (tree->names[attribute.name] == wanted)
            return tree->values.substr(attribute.valueBegin, attribute.valueEnd - attribute.valueBegin);
    }
    return std::string();
}

std::string XmlElement::innerText() const { return tree->characterData.substr(textBegin, textEnd - textBegin); }

}  // namespace API
}  // namespace Orvy
