#pragma once
// Checks an answer's text before it is parsed. Whatever walks a tree recursively (a DOM tree is
// built and released that way) would overflow the stack on an answer nested deep enough; and a
// SOAP message carries no document type declaration, whose entities could add nesting that a
// scan of the text cannot see.
#include <string>

namespace Orvy {
namespace API {

// More than enough for every answer of the groupware (an envelope holds about a dozen levels).
constexpr int kMaxXmlDepth = 256;

// Raises Poco::XML::XMLException for a document type declaration or for elements nested deeper
// than kMaxXmlDepth. Text that is not well-formed otherwise is left to the parser.
void checkXmlShape(const std::string& text);

}  // namespace API
}  // namespace Orvy
