/*
 * Wraps a CICalendarDuration as a property value whose type is always kDuration; parse fills the
 * duration leniently, then marks the value unusable when the trimmed text is no valid DURATION.
 */
#pragma once
// A property value holding a DURATION.
#include "ical/CICalendarDuration.hpp"
#include "ical/CICalendarValue.hpp"

namespace iCal {

// Whether the text is a DURATION value of RFC 5545.
bool isDurationText(const std::string& text);

class CICalendarDurationValue : public CICalendarValue {
public:
    CICalendarDurationValue() = default;
    explicit CICalendarDurationValue(const CICalendarDuration& value) : value_(value) {}
    std::unique_ptr<CICalendarValue> clone() const override { return std::make_unique<CICalendarDurationValue>(*this); }
    ValueType getType() const override { return kDuration; }
    void parse(const std::string& text) override;
    void writeTo(std::ostream& out) const override;
    // Appends the same text as writeTo, built from the held counts.
    void appendTo(std::string& out) const override { value_.appendText(out); }

    const CICalendarDuration& getValue() const { return value_; }
    CICalendarDuration& getValue() { return value_; }
    void setValue(const CICalendarDuration& value) { value_ = value; }

private:
    CICalendarDuration value_{};
};

}  // namespace iCal
