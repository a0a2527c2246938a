/*
 * Wraps a signed offset in seconds as a property value. parse turns "+HHMM" or "+HHMMSS" into
 * seconds, and writeTo and appendTo write it back with the seconds part only when it is nonzero.
 * For example, -19800 gives magnitude 19800, 5 hours and 30 minutes, so "-0530".
 */
#pragma once
// A property value holding a UTC-OFFSET in seconds east of UTC.
#include "ical/CICalendarValue.hpp"

namespace iCal {

class CICalendarUTCOffsetValue : public CICalendarValue {
public:
    CICalendarUTCOffsetValue() = default;
    explicit CICalendarUTCOffsetValue(const int32_t& value) : value_(value) {}
    std::unique_ptr<CICalendarValue> clone() const override {
        return std::make_unique<CICalendarUTCOffsetValue>(*this);
    }
    ValueType getType() const override { return kUtcOffset; }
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
