#pragma once
// Escaping of TEXT values. The model holds UTF-8, so every backslash is an escape both ways.
#include <iosfwd>
#include <string>
#include <string_view>

namespace iCal {

// CR -> \r, LF -> \n, ";" -> \;, "," -> \,, backslash -> two backslashes.
void escapeText(std::ostream& out, std::string_view text);
void escapeText(std::string& out, std::string_view text);

// \n or \N -> LF, \r -> CR, \, \; and a doubled backslash -> the byte; any other escaped byte is
// kept without its backslash; a lone backslash at the end is dropped.
std::string unescapeText(const std::string& text);
// The same into out, which is cleared first.
void unescapeText(const std::string& text, std::string& out);

}  // namespace iCal
