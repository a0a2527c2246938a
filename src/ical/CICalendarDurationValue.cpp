#include "ical/CICalendarDurationValue.hpp"

namespace iCal {

namespace {

bool readDigitsThen(const std::string& text, std::string::size_type& pos, char designator) {
    const std::string::size_type begin = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    if (pos == begin || pos >= text.size() || text[pos] != designator) {
        pos = begin;
        return false;
    }
    ++pos;
    return true;
}

}  // namespace

// [+|-] "P" then weeks, or days and a time part, or a time part; a time part is "T" and at least
// one of hours, minutes and seconds, in that order.
bool isDurationText(const std::string& text) {
    std::string::size_type pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (pos >= text.size() || text[pos] != 'P') return false;
    ++pos;
    if (readDigitsThen(text, pos, 'W')) return pos == text.size();
    const bool days = readDigitsThen(text, pos, 'D');
    if (pos == text.size()) return days;
    if (text[pos] != 'T') return false;
    ++pos;
    bool any = false;
    for (char designator : {'H', 'M', 'S'}) any = readDigitsThen(text, pos, designator) || any;
    return any && pos == text.size();
}

void CICalendarDurationValue::parse(const std::string& text) {
    // Blanks after it leave the length known, as after a date-time; the text is written as read.
    const std::string form(text, 0, text.find_last_not_of(" \t") + 1);
    value_.parse(form);
    if (!isDurationText(form))
        markUnusable(text);
    else if (form.size() != text.size())
        keepTextAsRead(text);
}
void CICalendarDurationValue::writeTo(std::ostream& out) const { value_.writeTo(out); }

}  // namespace iCal
