#pragma once
// A property value holding a DATE or DATE-TIME.
#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarValue.hpp"

namespace iCal {

// Whether the text has the form of a DATE, or of a DATE-TIME local or in UTC, and nothing more.
bool isDateTimeText(const std::string& text);

class CICalendarDateTimeValue : public CICalendarValue {
public:
    CICalendarDateTimeValue() = default;
    explicit CICalendarDateTimeValue(const CICalendarDateTime& value) : value_(value) {}
    std::unique_ptr<CICalendarValue> clone() const override { return std::make_unique<CICalendarDateTimeValue>(*this); }
    ValueType getType() const override { return value_.isDateOnly() ? kDate : kDateTime; }
    void parse(const std::string& text) override;
    void writeTo(std::ostream& out) const override;
    void appendTo(std::string& out) const override { value_.appendText(out); }

    const CICalendarDateTime& getValue() const { return value_; }
    CICalendarDateTime& getValue() { return value_; }
    void setValue(const CICalendarDateTime& value) { value_ = value; }

private:
    CICalendarDateTime value_{};
};

}  // namespace iCal
