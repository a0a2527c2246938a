#pragma once
// The only place where text changes code page: CP932 (ICU "MS932") inside, UTF-8 outside.
#include <string>

namespace Orvy {

// Both stop at the input's first zero byte. Characters the target cannot hold become the
// converter's substitution character; an unusable converter gives an empty text.
std::string utf8ToSjis(const std::string& utf8);
std::string sjisToUtf8(const std::string& sjis);

// True when every byte belongs to a valid CP932 character and none is a control character
// (C0, DEL): such a text survives the way into an XML document unchanged.
bool isPrintableSjis(const std::string& sjis);

}  // namespace Orvy
