#include "ical/CICalendarDateTimeValue.hpp"

namespace iCal {

bool isDateTimeText(const std::string& text) {
    return text.size() == 8 || (text.size() == 15 && text[8] == 'T') ||
           (text.size() == 16 && text[8] == 'T' && text[15] == 'Z');
}

// The date-time reader takes the date of any longer text: a time cut short or a date of nine
// digits would be written back as a DATE, and the rest of the text lost.
void CICalendarDateTimeValue::parse(const std::string& text) {
    // Blanks after the value (some producers pad their lines) leave its time known; the text is
    // still written back as it was read.
    const std::string::size_type end = text.find_last_not_of(" \t") + 1;
    // A date with a "Z" after it (as some exporters write RDATEs) is that date, as other readers
    // take it; it too is written back as read.
    const bool dateWithZ = end == 9 && text[8] == 'Z';
    const std::string form(text, 0, dateWithZ ? 8 : end);
    if (!isDateTimeText(form) || !value_.parse(form)) {
        markUnusable(text);
    } else if (end != text.size() || dateWithZ) {
        keepTextAsRead(text);
    }
}
void CICalendarDateTimeValue::writeTo(std::ostream& out) const { value_.writeTo(out); }

}  // namespace iCal
