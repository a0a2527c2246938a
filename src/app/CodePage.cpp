#include "app/CodePage.hpp"

#include <unicode/ucnv.h>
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

bool isPrintableSjis(const std::string& sjis) {
    for (unsigned char byte : sjis)
        if (byte < 0x20 || byte == 0x7f) return false;  // no lead byte of CP932 lies there
    if (sjis.empty()) return true;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("MS932", &status);
    if (U_FAILURE(status)) return false;
    // Stop at the first byte sequence that is no character instead of substituting it.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::vector<UChar> out(sjis.size() + 1);
    if (U_SUCCESS(status))
        ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()), sjis.data(),
                      static_cast<int32_t>(sjis.size()), &status);
    ucnv_close(converter);
    return U_SUCCESS(status);
}

}  // namespace Orvy
