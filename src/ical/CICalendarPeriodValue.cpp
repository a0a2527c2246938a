#include "ical/CICalendarPeriodValue.hpp"

namespace iCal {

void CICalendarPeriodValue::parse(const std::string& text) { value_.parse(text); }
void CICalendarPeriodValue::writeTo(std::ostream& out) const { value_.writeTo(out); }

}  // namespace iCal
