#include "ical/CICalendarAttribute.hpp"

#include "ical/Tokens.hpp"

namespace iCal {

std::vector<std::string> CICalendarAttribute::getValues() const {
    std::vector<std::string> values;
    if (!hasValue_) return values;
    values.reserve(1 + rest_.size());
    values.push_back(first_);
    values.insert(values.end(), rest_.begin(), rest_.end());
    return values;
}

void CICalendarAttribute::addValue(const std::string& value) {
    if (hasValue_) {
        rest_.push_back(value);
    } else {
        first_ = value;
        hasValue_ = true;
    }
}

void CICalendarAttribute::writeTo(std::string& out) const {
    appendToken(out, name_, "=");
    out += '=';
    if (!hasValue_) return;
    appendToken(out, first_, ":;,");
    for (const std::string& value : rest_) {
        out += ',';
        appendToken(out, value, ":;,");
    }
}

}  // namespace iCal
