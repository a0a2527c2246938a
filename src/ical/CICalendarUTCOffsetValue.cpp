#include "ical/CICalendarUTCOffsetValue.hpp"

#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace iCal {
namespace {

bool readTwoDigits(const std::string& text, std::string::size_type pos, int32_t& value) {
    const char a = text[pos], b = text[pos + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    value = (a - '0') * 10 + (b - '0');
    return true;
}

}  // namespace

// "+HHMM" or "+HHMMSS"; negative unless the sign is "+". A field that is no two-digit number
// gives 0. Minutes or seconds above 59 are counted as they stand, so "+0960" keeps its meaning
// when written back as "+1000".
void CICalendarUTCOffsetValue::parse(const std::string& text) {
    value_ = 0;
    if (text.size() != 5 && text.size() != 7) return markUnusable(text);
    if (text[0] != '+' && text[0] != '-') keepTextAsRead(text);
    int32_t hours = 0, minutes = 0, seconds = 0;
    if (!readTwoDigits(text, 1, hours) || !readTwoDigits(text, 3, minutes)) return markUnusable(text);
    if (text.size() == 7 && !readTwoDigits(text, 5, seconds)) return markUnusable(text);
    const int32_t total = hours * 3600 + minutes * 60 + seconds;
    value_ = text[0] == '+' ? total : -total;
}

void CICalendarUTCOffsetValue::writeTo(std::ostream& out) const {
    std::string text;
    appendTo(text);
    out << text;
}

void CICalendarUTCOffsetValue::appendTo(std::string& out) const {
    const int64_t magnitude = std::llabs(int64_t{value_});
    char buffer[64];
    const int64_t seconds = magnitude % 60;
    int length = std::snprintf(buffer, sizeof buffer, "%c%02lld%02lld", value_ < 0 ? '-' : '+',
                               static_cast<long long>(magnitude / 3600), static_cast<long long>(magnitude / 60 % 60));
    if (seconds != 0) std::snprintf(buffer + length, sizeof buffer - length, "%02lld", static_cast<long long>(seconds));
    out += buffer;
}

}  // namespace iCal
