/*
 * Holds an INTEGER property value as an int32; parse clamps out-of-range numbers to the int32
 * limits and keeps the text as read when it overflowed or had trailing bytes.
 */
#pragma once
// A property value holding an INTEGER.
#include "ical/CICalendarValue.hpp"

namespace iCal {

class CICalendarIntegerValue : public CICalendarValue {
public:
    CICalendarIntegerValue() = default;
    explicit CICalendarIntegerValue(const int32_t& value) : value_(value) {}
    std::unique_ptr<CICalendarValue> clone() const override { return std::make_unique<CICalendarIntegerValue>(*this); }
    ValueType getType() const override { return kInteger; }
    void parse(const std::string& text) override;
    void writeTo(std::ostream& out) const override;
    void appendTo(std::string& out) const override;

    const int32_t& getValue() const { return value_; }
    int32_t& getValue() { return value_; }
    void setValue(const int32_t& value) { value_ = value; }

private:
    int32_t value_{};
};

}  // namespace iCal
