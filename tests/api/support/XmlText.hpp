#pragma once
// Parsing and writing small XML texts in tests.
#include <string>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

namespace apitest {

// Parses the text (namespaces off, so qualified names stay as written).
Poco::AutoPtr<Poco::XML::Document> parseXml(const std::string& text);
// The element serialised without pretty printing.
std::string toText(Poco::XML::Node* node);

}  // namespace apitest
