#include "ical/TextEscape.hpp"

#include <ostream>

namespace iCal {

void escapeText(std::ostream& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
            case '\r': out << "\\r"; break;
            case '\n': out << "\\n"; break;
            case ';': out << "\\;"; break;
            case ',': out << "\\,"; break;
            case '\\': out << "\\\\"; break;
            default: out << c; break;
        }
    }
}

std::string unescapeText(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        if (++i >= text.size()) break;
        switch (text[i]) {
            case 'n':
            case 'N': result += '\n'; break;
            case 'r': result += '\r'; break;
            default: result += text[i]; break;
        }
    }
    return result;
}

}  // namespace iCal
