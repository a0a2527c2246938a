/*
 * Implements what every value type shares: copying that duplicates the kept text read, text output
 * built on writeTo, and the factory that maps a value-type number to a concrete class. Types
 * without a class of their own fall back to a dummy value.
 */
#include "ical/CICalendarValue.hpp"

#include <sstream>

#include "ical/CICalendarDateTimeValue.hpp"
#include "ical/CICalendarDurationValue.hpp"
#include "ical/CICalendarIntegerValue.hpp"
#include "ical/CICalendarPeriodValue.hpp"
#include "ical/CICalendarPlainTextValue.hpp"
#include "ical/CICalendarRecurrenceValue.hpp"
#include "ical/CICalendarUTCOffsetValue.hpp"

namespace iCal {

// The kept text is deep-copied, so each copy owns its own string; a null pointer stays null.
CICalendarValue::CICalendarValue(const CICalendarValue& other)
    : usable_(other.usable_),
      textAsRead_(other.textAsRead_ ? std::make_unique<std::string>(*other.textAsRead_) : nullptr) {}

CICalendarValue& CICalendarValue::operator=(const CICalendarValue& other) {
    if (this != &other) {
        usable_ = other.usable_;
        textAsRead_ = other.textAsRead_ ? std::make_unique<std::string>(*other.textAsRead_) : nullptr;
    }
    return *this;
}

const std::string& CICalendarValue::getTextAsRead() const {
    // A value with no kept text returns one shared empty string, so the reference stays valid
    // after the call.
    static const std::string none;
    return textAsRead_ ? *textAsRead_ : none;
}

void CICalendarValue::appendTo(std::string& out) const {
    std::ostringstream text;
    writeTo(text);
    out += text.str();
}

// Built on appendTo, so a subclass that overrides appendTo also changes what getText returns.
std::string CICalendarValue::getText() const {
    std::string text;
    appendTo(text);
    return text;
}

std::unique_ptr<CICalendarValue> CICalendarValue::createValue(ValueType type) {
    switch (type) {
        case kCalAddress: return std::make_unique<CICalendarCalAddressValue>();
        // Both numbers give the same class, constructed without the requested type.
        case kDate:
        case kDateTime: return std::make_unique<CICalendarDateTimeValue>();
        case kDuration: return std::make_unique<CICalendarDurationValue>();
        case kInteger: return std::make_unique<CICalendarIntegerValue>();
        case kPeriod: return std::make_unique<CICalendarPeriodValue>();
        case kText: return std::make_unique<CICalendarTextValue>();
        case kUri: return std::make_unique<CICalendarURIValue>();
        case kUtcOffset: return std::make_unique<CICalendarUTCOffsetValue>();
        case kRecur: return std::make_unique<CICalendarRecurrenceValue>();
        // kBinary, kBoolean, kFloat, kGeo, kTime and any number outside the enum land here. The
        // requested type is handed to the dummy value.
        default: return std::make_unique<CICalendarDummyValue>(type);
    }
}

}  // namespace iCal
