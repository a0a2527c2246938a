#include "app/CodePage.hpp"

#include <unicode/unistr.h>

#include <vector>

namespace Orvy {
namespace {

std::string convert(const std::string& input, const char* from, const char* to) {
    if (input.empty()) {
        return std::string();
    }
    const icu::UnicodeString unicode(input.c_str(), from);
    const int32_t needed = unicode.extract(0, unicode.length(), nullptr, 0, to);
    if (needed <= 0) {
        return std::string();
    }
    std::vector<char> bytes(static_cast<std::size_t>(needed) + 1, '\0');
    const int32_t written = unicode.extract(0, unicode.length(), bytes.data(), static_cast<uint32_t>(needed + 1), to);
    if (written <= 0) {
        return std::string();
    }
    return std::string(bytes.data(), static_cast<std::size_t>(written < needed ? written : needed));
}

}  // namespace

std::string utf8ToSjis(const std::string& utf8) { return convert(utf8, "utf8", "MS932"); }

std::string sjisToUtf8(const std::string& sjis) { return convert(sjis, "MS932", "utf8"); }

}  // namespace Orvy
