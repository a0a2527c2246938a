/*
 * Converts between CP932 bytes, UTF-8 and the console's codeset by way of ICU Unicode strings; the
 * console codeset is read once from the user's locale, and a target that cannot be opened or
 * converted to falls back to UTF-8.
 */
#include "app/CodePage.hpp"

#include <langinfo.h>
#include <locale.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace Orvy {
namespace {

std::string convert(const std::string& input, const char* from, const char* to) {
    if (input.empty()) {
        return std::string();
    }
    const icu::UnicodeString unicode(input.c_str(), from);
    // The first extract, given no buffer, only measures the output; the second fills a buffer one
    // byte longer, leaving room for the terminator.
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

// Upper case without "-" and "_": "Shift_JIS", "SHIFT-JIS" and "shiftjis" name one set.
std::string squeezed(const std::string& name) {
    std::string out;
    for (char c : name)
        if (c != '-' && c != '_') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string localeCodeset() {
    // Asked of a locale object of its own: the process's locale stays "C" for everything else.
    const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    // If the user's locale cannot be made, the ASCII name returned here squeezes to
    // "ANSIX3.41968", which sjisToCodeset answers with UTF-8.
    if (user == static_cast<locale_t>(0)) return "ANSI_X3.4-1968";
    // Copied into a string before freelocale, because the returned text belongs to the locale
    // object.
    const std::string codeset = ::nl_langinfo_l(CODESET, user);
    ::freelocale(user);
    return codeset;
}

}  // namespace

std::string sjisToCodeset(const std::string& sjis, const std::string& codeset) {
    static const char* const kSjisNames[] = {"CP932", "MS932",      "WINDOWS31J",   "SHIFTJIS",
                                             "SJIS",  "CSSHIFTJIS", "CSWINDOWS31J", "IBM943"};
    static const char* const kUtf8Names[] = {"UTF8", "ANSIX3.41968", "ASCII", "USASCII", ""};
    const std::string name = squeezed(codeset);
    const auto among = [&](const auto& names) {
        return std::find(std::begin(names), std::end(names), name) != std::end(names);
    };
    // A CP932-compatible target needs no conversion: "Shift_JIS" squeezes to SHIFTJIS, and the
    // input is returned as is.
    if (among(kSjisNames)) return sjis;
    if (among(kUtf8Names) || sjis.empty()) return sjisToUtf8(sjis);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* target = ucnv_open(codeset.c_str(), &status);
    if (U_FAILURE(status)) return sjisToUtf8(sjis);
    const icu::UnicodeString unicode(sjis.c_str(), "MS932");
    // Sized at four bytes per UTF-16 unit plus 16; if that is too small, the overflow status sends
    // the result to the UTF-8 fallback.
    std::vector<char> bytes(static_cast<std::size_t>(unicode.length()) * 4 + 16);
    status = U_ZERO_ERROR;
    const int32_t written = unicode.extract(bytes.data(), static_cast<int32_t>(bytes.size()), target, status);
    ucnv_close(target);
    if (U_FAILURE(status) || written < 0) return sjisToUtf8(sjis);
    return std::string(bytes.data(), static_cast<std::size_t>(written));
}

std::string sjisToConsole(const std::string& sjis) {
    // The codeset is read once per process, so a locale change after that is not seen.
    static const std::string codeset = localeCodeset();
    return sjisToCodeset(sjis, codeset);
}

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
    // CP932 gives at most one UTF-16 unit per byte, so the buffer fits, and only an invalid
    // sequence leaves the status failed.
    if (U_SUCCESS(status))
        ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()), sjis.data(),
                      static_cast<int32_t>(sjis.size()), &status);
    ucnv_close(converter);
    return U_SUCCESS(status);
}

}  // namespace Orvy
