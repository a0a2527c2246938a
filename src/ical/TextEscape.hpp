#pragma once
// Escaping of TEXT values. The model holds UTF-8, so every backslash is an escape both ways.
#include <iosfwd>
#include <string>

namespace iCal {

// CR -> \r, LF -> \n, ";" -> \;, "," -> \,, backslash -> two backslashes.
void escapeText(std::ostream& out, const std::string& text);
void escapeText(std::string& out, const std::string& text);

// \n or \N -> LF, \r -> CR, \, \; and a doubled backslash -> the byte; any other escaped byte is
// kept without its backslash; a lone backslash at the end is dropped.
std::string unescapeText(const std::string& text);

}  // namespace iCal
