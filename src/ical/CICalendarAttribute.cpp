#include "ical/CICalendarAttribute.hpp"

#include "ical/Tokens.hpp"

namespace iCal {

void CICalendarAttribute::writeTo(std::string& out) const {
    appendToken(out, name_, "=");
    out += '=';
    bool first = true;
    for (const std::string& value : values_) {
        if (!first) out += ',';
        first = false;
        appendToken(out, value, ":;,");
    }
}

}  // namespace iCal
