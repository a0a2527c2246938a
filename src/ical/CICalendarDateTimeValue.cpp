#include "ical/CICalendarDateTimeValue.hpp"

namespace iCal {

void CICalendarDateTimeValue::parse(const std::string& text) { value_.parse(text); }
void CICalendarDateTimeValue::writeTo(std::ostream& out) const { value_.writeTo(out); }

}  // namespace iCal
