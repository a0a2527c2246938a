/*
 * Converts text between UTF-8 and CP932 through an ICU UnicodeString: convert decodes the bytes
 * with one converter name, then encodes them with the other into a buffer sized by a first,
 * measuring extract call.
 */
#include "setup/CodePage.hpp"

#include <unicode/unistr.h>

#include <vector>

namespace setup {

namespace {

std::string convert(const std::string& text, const char* from, const char* to) {
    if (text.empty()) return std::string();
    const icu::UnicodeString unicode(text.data(), static_cast<int32_t>(text.size()), from);
    // With a null buffer and zero capacity, extract writes nothing and only returns the length the
    // output needs.
    const int32_t length = unicode.extract(0, unicode.length(), nullptr, 0u, to);
    // The extra byte leaves room for the terminator extract adds when space allows. The returned
    // string keeps only length bytes.
    std::vector<char> bytes(static_cast<std::size_t>(length) + 1);
    unicode.extract(0, unicode.length(), bytes.data(), static_cast<uint32_t>(bytes.size()), to);
    return std::string(bytes.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::string utf8ToSjis(const std::string& text) { return convert(text, "utf8", "MS932"); }
std::string sjisToUtf8(const std::string& text) { return convert(text, "MS932", "utf8"); }

}  // namespace setup
