#include "ical/CICalendarDateTimeValue.hpp"

namespace iCal {

void CICalendarDateTimeValue::parse(const std::string& text) {
    if (!value_.parse(text)) markUnusable(text);
}
void CICalendarDateTimeValue::writeTo(std::ostream& out) const { value_.writeTo(out); }

}  // namespace iCal
