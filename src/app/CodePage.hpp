#pragma once
// The only place where text changes code page: CP932 (ICU "MS932") inside, UTF-8 outside.
#include <string>

namespace Orvy {

// Both stop at the input's first zero byte. Characters the target cannot hold become the
// converter's substitution character; an unusable converter gives an empty text.
std::string utf8ToSjis(const std::string& utf8);
std::string sjisToUtf8(const std::string& sjis);

// Text for a console: CP932 in the character set `codeset` names (a CODESET text of the C library).
// Unchanged where that set is CP932 or Shift_JIS; UTF-8 where it is ASCII or unknown, since these
// cannot hold the texts and UTF-8 is what current terminals and mail read.
std::string sjisToCodeset(const std::string& sjis, const std::string& codeset);
// sjisToCodeset with the character set of the user's locale (LC_ALL, LC_CTYPE, LANG), found once.
std::string sjisToConsole(const std::string& sjis);

// True when every byte belongs to a valid CP932 character and none is a control character
// (C0, DEL): such a text survives the way into an XML document unchanged.
bool isPrintableSjis(const std::string& sjis);

}  // namespace Orvy
