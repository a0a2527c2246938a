#pragma once
// UTF-8 and CP932 (ICU converter "MS932") conversions of the launcher's texts.
#include <string>

namespace setup {

std::string utf8ToSjis(const std::string& text);
std::string sjisToUtf8(const std::string& text);

}  // namespace setup
