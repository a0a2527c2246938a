#pragma once
// Byte-string helpers shared by every subsystem. Texts are CP932 bytes unless a caller says UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include <boost/format.hpp>

namespace Orvy {

// printf-style text through Boost.Format; a malformed template or a wrong argument count throws
// the format library's exception.
template <class... Args>
std::string format(const std::string& pattern, const Args&... args) {
    boost::format f(pattern);
    return (f % ... % args).str();
}

// The non-empty items with the separator between each two of them.
std::string join(const std::vector<std::string>& items, const std::string& separator);

// Without leading and trailing blank, tab, line feed, vertical tab, form feed and carriage return.
std::string trimmedCopy(const std::string& text);
// The same text without the blanks at either end, as a view into it.
std::string_view trimmedView(std::string_view text);

bool isNotEmpty(const std::string& text);

// Decimal text of the value; an empty text if the conversion fails.
std::string toString(int value);

// Every "\r\n" becomes "\n"; a lone "\r" stays.
std::string normalizeNewlines(const std::string& text);

// Every blank becomes " +", so a fixed line of words matches one or more blanks between them.
std::string spacesToRegex(const std::string& text);

}  // namespace Orvy
