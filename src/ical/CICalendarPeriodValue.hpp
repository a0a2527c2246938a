/*
 * Wraps a CICalendarPeriod as a property value of type kPeriod; parse reads and validates the
 * text, and the period writes it back in the form it was read or built in.
 */
#pragma once
// A property value holding a PERIOD.
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarValue.hpp"

namespace iCal {

class CICalendarPeriodValue : public CICalendarValue {
public:
    CICalendarPeriodValue() = default;
    explicit CICalendarPeriodValue(const CICalendarPeriod& value) : value_(value) {}
    std::unique_ptr<CICalendarValue> clone() const override { return std::make_unique<CICalendarPeriodValue>(*this); }
    ValueType getType() const override { return kPeriod; }
    void parse(const std::string& text) override;
    void writeTo(std::ostream& out) const override;
    void appendTo(std::string& out) const override { value_.appendText(out); }

    const CICalendarPeriod& getValue() const { return value_; }
    // Lets callers change the held period in place.
    CICalendarPeriod& getValue() { return value_; }
    void setValue(const CICalendarPeriod& value) { value_ = value; }

private:
    CICalendarPeriod value_{};
};

}  // namespace iCal
