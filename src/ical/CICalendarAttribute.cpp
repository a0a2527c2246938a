/*
 * Holds one parameter's name and values, keeping the first value inline and any further ones in a
 * list that is created on the second addValue, and writes them back as name=value,value text.
 */
#include "ical/CICalendarAttribute.hpp"

#include "ical/Tokens.hpp"

namespace iCal {

CICalendarAttribute::CICalendarAttribute(const CICalendarAttribute& other)
    : name_(other.name_),
      first_(other.first_),
      rest_(other.rest_ ? std::make_unique<std::vector<std::string>>(*other.rest_) : nullptr),
      hasValue_(other.hasValue_) {}

CICalendarAttribute& CICalendarAttribute::operator=(const CICalendarAttribute& other) {
    // Builds a full copy first and then move-assigns it, so the deep copy of the extra-value list
    // happens only in the copy constructor.
    if (this != &other) *this = CICalendarAttribute(other);
    return *this;
}

std::vector<std::string> CICalendarAttribute::getValues() const {
    std::vector<std::string> values;
    if (!hasValue_) return values;
    values.push_back(first_.str());
    if (rest_) values.insert(values.end(), rest_->begin(), rest_->end());
    return values;
}

void CICalendarAttribute::addValue(const std::string& value) {
    if (hasValue_) {
        if (!rest_) rest_ = std::make_unique<std::vector<std::string>>();
        rest_->push_back(value);
    } else {
        first_.assign(value);
        hasValue_ = true;
    }
}

void CICalendarAttribute::writeTo(std::string& out) const {
    // A name flagged plain is written as it is; any other name goes through appendToken with "="
    // as the character to guard.
    if (name_->plain)
        out += name_->text;
    else
        appendToken(out, name_->text, "=");
    out += '=';
    // A parameter without values still writes its trailing "=".
    if (!hasValue_) return;
    appendToken(out, first_.view(), ":;,");
    if (!rest_) return;
    for (const std::string& value : *rest_) {
        out += ',';
        appendToken(out, value, ":;,");
    }
}

}  // namespace iCal
