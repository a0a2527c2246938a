/*
 * Converts TEXT values between their plain and escaped forms, each in one forward pass that copies
 * unescaped runs whole. The stream form of escapeText builds a string through the string form and
 * writes it once. The returning unescapeText delegates to the out-parameter form.
 */
#include "ical/TextEscape.hpp"

#include <ostream>

namespace iCal {

void escapeText(std::ostream& out, std::string_view text) {
    std::string escaped;
    escapeText(escaped, text);
    out << escaped;
}

void escapeText(std::string& out, std::string_view text) {
    // Reserves only the unchanged length; each escape adds one byte more, which append grows into.
    out.reserve(out.size() + text.size());
    std::string::size_type plain = 0;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        char escaped;
        switch (text[i]) {
            case '\r': escaped = 'r'; break;
            case '\n': escaped = 'n'; break;
            case ';': escaped = ';'; break;
            case ',': escaped = ','; break;
            case '\\': escaped = '\\'; break;
            // Any other byte stays in the pending run that starts at plain.
            default: continue;
        }
        // Runs of plain bytes go over in one piece.
        out.append(text.data() + plain, i - plain);
        out += '\\';
        out += escaped;
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

std::string unescapeText(const std::string& text) {
    std::string result;
    unescapeText(text, result);
    return result;
}

void unescapeText(const std::string& text, std::string& result) {
    result.clear();
    result.reserve(text.size());
    std::string::size_type plain = 0;
    for (;;) {
        const std::string::size_type slash = text.find('\\', plain);
        if (slash == std::string::npos) break;
        result.append(text, plain, slash - plain);
        // A backslash as the last byte is dropped; nothing follows it, so returning here loses no
        // text.
        if (slash + 1 >= text.size()) return;
        switch (text[slash + 1]) {
            case 'n':
            case 'N': result += '\n'; break;
            case 'r': result += '\r'; break;
            default: result += text[slash + 1]; break;
        }
        // Steps over both bytes of the pair. So a doubled backslash followed by n gives a
        // backslash and then n, not a newline.
        plain = slash + 2;
    }
    result.append(text, plain, std::string::npos);
}

}  // namespace iCal
