#include "ical/Tokens.hpp"

#include <cstring>

namespace iCal {
namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(const char* a, const char* b, std::string::size_type length) {
    for (std::string::size_type i = 0; i < length; ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

// The sets are a few bytes long: a plain loop beats a library call per byte.
bool isOneOf(char c, const char* set) {
    for (; *set != '\0'; ++set) {
        if (*set == c) return true;
    }
    return false;
}

}  // namespace

bool nextToken(const std::string& text, std::string::size_type& cursor, const char* delimiters, std::string& token,
               bool skipBlanks) {
    std::string::size_type pos = cursor;
    while (skipBlanks && pos < text.size() && text[pos] == ' ') ++pos;
    if (pos < text.size() && text[pos] == '"') {
        const std::string::size_type close = text.find('"', pos + 1);
        if (close == std::string::npos) return false;
        token.assign(text, pos + 1, close - pos - 1);
        cursor = close + 1;
        return true;
    }
    std::string::size_type end = pos;
    while (end < text.size() && !isOneOf(text[end], delimiters)) ++end;
    token.assign(text, pos, end - pos);
    cursor = end;
    return true;
}

void appendToken(std::string& out, const std::string& token, const char* specials) {
    bool quote = false;
    for (std::string::size_type i = 0; i < token.size() && !quote; ++i) quote = isOneOf(token[i], specials);
    if (quote) out += '"';
    out += token;
    if (quote) out += '"';
}

int findName(const std::vector<std::string>& names, const std::string& text) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].size() == text.size() && equalsNoCase(names[i].data(), text.data(), text.size()))
            return static_cast<int>(i);
    }
    return -1;
}

int findNamePrefix(const std::vector<std::string>& names, const std::string& text) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].size() <= text.size() && equalsNoCase(names[i].data(), text.data(), names[i].size()))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace iCal
