/*
 * format_separator walks a format text left to right and hands out one piece per call to next: a
 * literal run, or a "%" directive with an optional decimal width and its letter.
 * basic_tokenmap::assign resets its own copy of the separator, collects every piece, then walks
 * the input with one cursor: literals are matched loosely, and each directive takes bytes up to
 * the literal that follows it or up to its width, storing them under its letter.
 */
#include "app/TokenMap.hpp"

#include <limits>

namespace clx {

format_separator::format_separator(const std::string& format, const std::string& letters)
    : format_(format), letters_(letters) {}

bool format_separator::next(piece& out) {
    out = piece();
    if (position_ >= format_.size()) {
        return false;
    }
    // A "%" starts a directive unless it is the first of "%%"; a lone "%" at the very end also
    // enters here and ends the walk with false.
    if (format_[position_] == escape_ && (position_ + 1 >= format_.size() || format_[position_ + 1] != escape_)) {
        std::size_t at = position_ + 1;
        std::size_t width = 0;
        bool hasWidth = false;
        while (at < format_.size() && letters_.find(format_[at]) == std::string::npos) {
            const char c = format_[at];
            // Only digits directly after the "%" build the width: "%12a" gives 12, while "%-5a"
            // gives 0 because the '-' ends the run before the digit.
            if (c >= '0' && c <= '9' && (hasWidth || at == position_ + 1)) {
                hasWidth = true;
                const std::size_t limit = std::numeric_limits<std::size_t>::max() / 10 - 9;
                // The width saturates at limit rather than wrapping, so a very long digit run
                // cannot overflow.
                width = width < limit ? width * 10 + static_cast<std::size_t>(c - '0') : limit;
            } else {
                hasWidth = false;
            }
            ++at;
        }
        // No letter before the end: the rest of the format is consumed and next reports the end.
        if (at >= format_.size()) {
            position_ = format_.size();
            return false;
        }
        out.directive = true;
        out.letter = format_[at];
        out.width = width;
        position_ = at + 1;
        return true;
    }
    while (position_ < format_.size()) {
        if (format_[position_] == escape_) {
            if (position_ + 1 < format_.size() && format_[position_ + 1] == escape_) {
                out.literal += escape_;
                position_ += 2;
                continue;
            }
            break;
        }
        out.literal += format_[position_++];
    }
    return true;
}

namespace {

// Matches a literal at `at`; an input blank is skipped where the literal has no blank, and the
// end of the input in the middle of the literal counts as a match.
bool matchLiteral(const std::string& literal, const std::string& input, std::size_t& at) {
    std::size_t i = 0;
    std::size_t j = at;
    while (i < literal.size()) {
        if (j >= input.size()) {
            break;
        }
        if (input[j] == literal[i]) {
            ++i;
            ++j;
        } else if (input[j] == ' ' && literal[i] != ' ') {
            ++j;
        } else {
            return false;
        }
    }
    // A partial match cut off by the end of the input still moves at to the input end, so the
    // loops of assign stop.
    at = j;
    return true;
}

}  // namespace

basic_tokenmap& basic_tokenmap::assign(const std::string& input) {
    values_.clear();
    std::vector<format_separator::piece> pieces;
    // Resetting lets each assign call see the whole format again.
    separator_.reset();
    for (format_separator::piece p; separator_.next(p);) {
        pieces.push_back(p);
    }
    std::size_t at = 0;
    // The loop ends once the input runs out, so later directives get no entry at all.
    for (std::size_t i = 0; i < pieces.size() && at < input.size(); ++i) {
        const auto& p = pieces[i];
        if (!p.directive) {
            if (!matchLiteral(p.literal, input, at)) {
                break;
            }
            continue;
        }
        // Only a literal directly after the directive bounds its value; with two directives in a
        // row and no width, the first takes the rest of the input.
        const bool followed = i + 1 < pieces.size() && !pieces[i + 1].directive;
        const std::string& literal = followed ? pieces[i + 1].literal : std::string();
        while (at < input.size() && input[at] == ' ') {
            ++at;
        }
        std::string value;
        bool literalTaken = false;
        while (at < input.size()) {
            // matchLiteral moves at past the literal, so it is consumed here and skipped by the
            // ++i below: format "%a-%b" on "12-34" gives a "12", consumes "-", then b "34".
            if (!literal.empty() && matchLiteral(literal, input, at)) {
                literalTaken = true;
                break;
            }
            // A width of 0 sets no limit.
            if (p.width > 0 && value.size() >= p.width) {
                break;
            }
            value += input[at++];
        }
        // emplace keeps the first value when a letter appears twice in the format.
        values_.emplace(p.letter, value);
        if (literalTaken) {
            ++i;
        }
    }
    return *this;
}

}  // namespace clx
