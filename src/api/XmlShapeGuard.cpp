/*
 * Scans an answer's raw text tag by tag before it is parsed, tracking element depth and refusing
 * document type declarations; comments, CDATA and processing instructions are skipped whole, so
 * markup inside them is not counted.
 */
#include "api/XmlShapeGuard.hpp"

#include <Poco/XML/XMLException.h>

namespace Orvy {
namespace API {
namespace {

using Size = std::string::size_type;

// Position after the terminator, or the end of the text.
Size skipPast(const std::string& text, Size from, const char* terminator) {
    // An unterminated construct takes up the rest of the text, which ends the scan.
    const Size at = text.find(terminator, from);
    return at == std::string::npos ? text.size() : at + std::char_traits<char>::length(terminator);
}

// Position after the tag's closing ">", honouring quoted attribute values; `selfClosing` tells
// whether it ended with "/>".
Size skipTag(const std::string& text, Size from, bool& selfClosing) {
    // Quotes are tracked because a ">" inside an attribute value, as in a="x>y", does not end the
    // tag.
    char quote = 0;
    for (Size i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            selfClosing = i > from && text[i - 1] == '/';
            return i + 1;
        }
    }
    selfClosing = false;
    return text.size();
}

}  // namespace

void checkXmlShape(const std::string& text) {
    int depth = 0;
    Size i = text.find('<');
    while (i != std::string::npos && i < text.size()) {
        // The comment, CDATA and processing-instruction forms must be tested before the bare "<!",
        // which is refused.
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipPast(text, i + 4, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipPast(text, i + 9, "]]>");
        } else if (text.compare(i, 2, "<?") == 0) {
            i = skipPast(text, i + 2, "?>");
        } else if (text.compare(i, 2, "<!") == 0) {
            throw Poco::XML::XMLException("a document type declaration is not accepted in an answer");
        } else if (text.compare(i, 2, "</") == 0) {
            bool ignored = false;
            i = skipTag(text, i + 2, ignored);
            // End tags only lower the depth; whether they match their start tags is not checked
            // here.
            --depth;
        } else {
            bool selfClosing = false;
            i = skipTag(text, i + 1, selfClosing);
            // Only a start tag that is not self-closing adds a level, so the 257th level still
            // open raises.
            if (!selfClosing && ++depth > kMaxXmlDepth)
                throw Poco::XML::XMLException("elements nested too deeply in an answer");
        }
        i = text.find('<', i);
    }
}

}  // namespace API
}  // namespace Orvy
