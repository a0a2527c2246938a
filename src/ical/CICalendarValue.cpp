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
    static const std::string none;
    return textAsRead_ ? *textAsRead_ : none;
}

void CICalendarValue::appendTo(std::string& out) const {
    std::ostringstream text;
    writeTo(text);
    out += text.str();
}

std::string CICalendarValue::getText() const {
    std::string text;
    appendTo(text);
    return text;
}

std::unique_ptr<CICalendarValue> CICalendarValue::createValue(ValueType type) {
    switch (type) {
        case TYPE_CAL_ADDRESS: return std::make_unique<CICalendarCalAddressValue>();
        case TYPE_DATE:
        case TYPE_DATE_TIME: return std::make_unique<CICalendarDateTimeValue>();
        case TYPE_DURATION: return std::make_unique<CICalendarDurationValue>();
        case TYPE_INTEGER: return std::make_unique<CICalendarIntegerValue>();
        case TYPE_PERIOD: return std::make_unique<CICalendarPeriodValue>();
        case TYPE_TEXT: return std::make_unique<CICalendarTextValue>();
        case TYPE_URI: return std::make_unique<CICalendarURIValue>();
        case TYPE_UTC_OFFSET: return std::make_unique<CICalendarUTCOffsetValue>();
        case TYPE_RECUR: return std::make_unique<CICalendarRecurrenceValue>();
        default: return std::make_unique<CICalendarDummyValue>(type);
    }
}

}  // namespace iCal
