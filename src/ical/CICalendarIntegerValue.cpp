#include "ical/CICalendarIntegerValue.hpp"

#include <cctype>
#include <limits>
#include <ostream>

namespace iCal {

// Leading white space and a sign, then digits up to the first other byte; 0 without digits.
// Numbers beyond the 32-bit range are held at its limit.
void CICalendarIntegerValue::parse(const std::string& text) {
    std::string::size_type pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    const int64_t limit =
        negative ? -int64_t{std::numeric_limits<int32_t>::min()} : std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    const std::string::size_type digits = pos;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > limit) value = limit;
    }
    value_ = static_cast<int32_t>(negative ? -value : value);
    if (pos == digits) {
        markUnusable(text);
    } else if (pos != text.size() || value == limit) {
        keepTextAsRead(text);  // bytes after the number, or a number beyond the range
    }
}

void CICalendarIntegerValue::writeTo(std::ostream& out) const { out << value_; }

void CICalendarIntegerValue::appendTo(std::string& out) const { out += std::to_string(value_); }

}  // namespace iCal
