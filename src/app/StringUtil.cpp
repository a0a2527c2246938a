/*
 * Implements the shared byte-string helpers: joining, trimming, integer text, newline folding and
 * blank widening, each building a new std::string and leaving its input unchanged.
 */
#include "app/StringUtil.hpp"

#include <sstream>

namespace Orvy {

std::string join(const std::vector<std::string>& items, const std::string& separator) {
    std::string out;
    std::size_t written = 0;
    for (const auto& item : items) {
        if (item.empty()) {
            continue;
        }
        // The counter counts only written items, so skipped empty items add no separator: {"a",
        // "", "b"} joined with "," gives "a,b".
        if (written++ > 0) {
            out += separator;
        }
        out += item;
    }
    return out;
}

// The view points into text, which outlives the copy made from it here.
std::string trimmedCopy(const std::string& text) { return std::string(trimmedView(text)); }

std::string_view trimmedView(std::string_view text) {
    static constexpr std::string_view kWhite = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(kWhite);
    // An empty or all-blank text has no non-blank byte and gives an empty view.
    if (first == std::string_view::npos) return std::string_view();
    const auto last = text.find_last_not_of(kWhite);
    // For "  ab " first is 2 and last is 3, so the view is 2 bytes long.
    return text.substr(first, last - first + 1);
}

bool isNotEmpty(const std::string& text) { return !text.empty(); }

std::string toString(int value) {
    try {
        std::ostringstream out;
        out << value;
        return out.str();
    } catch (...) {
        return std::string();
    }
}

std::string normalizeNewlines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The '\r' of a pair is dropped and its '\n' is copied on the next pass; a '\r' as the
        // last byte stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string spacesToRegex(const std::string& text) {
    std::string out;
    // Reserves for the worst case, in which every byte is a blank and the length doubles.
    out.reserve(text.size() * 2);
    for (char c : text) {
        out += c;
        if (c == ' ') {
            out += '+';
        }
    }
    return out;
}

}  // namespace Orvy
