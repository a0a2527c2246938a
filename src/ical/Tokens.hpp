#pragma once
// Token and name helpers of the content-line and recurrence-rule readers.
#include <string>
#include <string_view>
#include <vector>

namespace iCal {

// Reads a token at cursor after skipping blanks (0x20; kept with skipBlanks false). A token
// starting with a double quote
// runs to the next double quote (a backslash inside is an ordinary byte) and the cursor moves
// past the closing quote; otherwise the token runs up to the first byte of delimiters (or the
// end) and the cursor stops on it. False, cursor unchanged, for an unterminated quote. The token
// may be empty: callers decide whether that is allowed.
bool nextToken(const std::string& text, std::string::size_type& cursor, const char* delimiters, std::string& token,
               bool skipBlanks = true);

// Appends a token so that nextToken reads it back: in double quotes when it holds a byte of
// specials.
void appendToken(std::string& out, std::string_view token, const char* specials);

// Index of the name equal to text without regard to ASCII case, or -1.
int findName(const std::vector<std::string>& names, const std::string& text);
// Index of the first name that is a prefix of text without regard to ASCII case, or -1.
int findNamePrefix(const std::vector<std::string>& names, const std::string& text);

}  // namespace iCal
