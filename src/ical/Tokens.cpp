/*
 * Scans and writes content-line tokens and looks up names without regard to ASCII case. nextToken
 * and appendToken build a ByteSet from their delimiter or special string on every call and test
 * each byte against it. findName and findNamePrefix walk the names in order with equalsNoCase.
 */
#include "ical/Tokens.hpp"

#include <cstdint>
#include <cstring>

namespace iCal {
namespace {

// Only A to Z fold; bytes of UTF-8 sequences pass through unchanged.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Callers make sure both ranges hold at least length bytes.
bool equalsNoCase(const char* a, const char* b, std::string::size_type length) {
    for (std::string::size_type i = 0; i < length; ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

// The delimiters as bits, one per byte value: a token is scanned with one test per byte.
class ByteSet {
public:
    explicit ByteSet(const char* set) {
        for (; *set != '\0'; ++set) {
            const auto c = static_cast<unsigned char>(*set);
            // Four 64-bit words cover all 256 byte values: c >> 6 picks the word and c & 63 the
            // bit. For example, ';' (59) sets bit 59 of word 0.
            bits_[c >> 6] |= uint64_t{1} << (c & 63);
        }
    }
    bool has(char byte) const {
        const auto c = static_cast<unsigned char>(byte);
        return (bits_[c >> 6] >> (c & 63)) & 1;
    }

private:
    uint64_t bits_[4] = {0, 0, 0, 0};
};

}  // namespace

bool nextToken(const std::string& text, std::string::size_type& cursor, const char* delimiters, std::string& token,
               bool skipBlanks) {
    std::string::size_type pos = cursor;
    while (skipBlanks && pos < text.size() && text[pos] == ' ') ++pos;
    if (pos < text.size() && text[pos] == '"') {
        const std::string::size_type close = text.find('"', pos + 1);
        // Returns before cursor or token is written, so both keep their prior contents.
        if (close == std::string::npos) return false;
        token.assign(text, pos + 1, close - pos - 1);
        // A quoted token ignores the delimiters. For the text "a;b";x the token is a;b and the
        // cursor stops on the second semicolon.
        cursor = close + 1;
        return true;
    }
    const ByteSet stops(delimiters);
    const char* const data = text.data();
    std::string::size_type end = pos;
    while (end < text.size() && !stops.has(data[end])) ++end;
    token.assign(text, pos, end - pos);
    // The delimiter is not consumed; the caller steps over it.
    cursor = end;
    return true;
}

void appendToken(std::string& out, std::string_view token, const char* specials) {
    const ByteSet special(specials);
    bool quote = false;
    for (const char c : token) {
        // One special byte anywhere in the token is enough to quote all of it.
        if (special.has(c)) {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out.append(token.data(), token.size());
        return;
    }
    out += '"';
    out.append(token.data(), token.size());
    out += '"';
}

int findName(const std::vector<std::string>& names, const std::string& text) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Sizes are compared first, so equalsNoCase never reads past either string.
        if (names[i].size() == text.size() && equalsNoCase(names[i].data(), text.data(), text.size()))
            return static_cast<int>(i);
    }
    return -1;
}

int findNamePrefix(const std::vector<std::string>& names, const std::string& text) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Names are tried in order, so an earlier, shorter name wins: with names TZ and TZID, the
        // text TZID:x matches index 0.
        if (names[i].size() <= text.size() && equalsNoCase(names[i].data(), text.data(), names[i].size()))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace iCal
