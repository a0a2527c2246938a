/*
 * Writes an unknown component back by folding each stored unfolded line in order, either to a
 * stream or appended to a string.
 */
#include "ical/CICalendarUnknownComponent.hpp"

#include "ical/ContentLine.hpp"

namespace iCal {

void CICalendarUnknownComponent::writeTo(std::ostream& out) const {
    for (const std::string& line : lines_) writeFoldedLine(out, line);
}

void CICalendarUnknownComponent::appendTo(std::string& out) const {
    for (const std::string& line : lines_) appendFoldedLine(out, line);
}

}  // namespace iCal
