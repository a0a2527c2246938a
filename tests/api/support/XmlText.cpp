/*
 * parseXml runs a DOM parser with namespace processing off. toText serialises a node with a
 * default DOMWriter into a string stream.
 */
#include "api/support/XmlText.hpp"

#include <sstream>

#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/SAX/XMLReader.h>

namespace apitest {

Poco::AutoPtr<Poco::XML::Document> parseXml(const std::string& text) {
    Poco::XML::DOMParser parser;
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, false);
    // The returned document is owned by the AutoPtr.
    return parser.parseString(text);
}

std::string toText(Poco::XML::Node* node) {
    Poco::XML::DOMWriter writer;
    std::ostringstream out;
    writer.writeNode(out, node);
    return out.str();
}

}  // namespace apitest
