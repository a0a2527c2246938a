#include "ical/CICalendarDurationValue.hpp"

namespace iCal {

void CICalendarDurationValue::parse(const std::string& text) { value_.parse(text); }
void CICalendarDurationValue::writeTo(std::ostream& out) const { value_.writeTo(out); }

}  // namespace iCal
