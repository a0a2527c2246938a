/*
 * Parses a PERIOD value, then checks its form separately and marks it unusable unless both halves
 * are valid.
 */
#include "ical/CICalendarPeriodValue.hpp"

#include "ical/CICalendarDateTimeValue.hpp"
#include "ical/CICalendarDurationValue.hpp"

namespace iCal {

void CICalendarPeriodValue::parse(const std::string& text) {
    value_.parse(text);
    const std::string::size_type slash = text.find('/');
    CICalendarDateTime check;
    const auto isTime = [&check](const std::string& part) { return isDateTimeText(part) && check.parse(part); };
    // The slash test comes first, so no substr runs with npos; a start must also parse as a
    // date-time, not only look like one.
    const bool usable = slash != std::string::npos && isTime(text.substr(0, slash)) &&
                        (text.compare(slash + 1, 1, "P") == 0 ? isDurationText(text.substr(slash + 1))
                                                              : isTime(text.substr(slash + 1)));
    if (!usable) markUnusable(text);
}
void CICalendarPeriodValue::writeTo(std::ostream& out) const { value_.writeTo(out); }

}  // namespace iCal
