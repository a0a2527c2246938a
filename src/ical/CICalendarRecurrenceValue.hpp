#pragma once
// A property value holding a RECUR (RRULE, EXRULE).
#include "ical/CICalendarRecurrence.hpp"
#include "ical/CICalendarValue.hpp"

namespace iCal {

class CICalendarRecurrenceValue : public CICalendarValue {
public:
    CICalendarRecurrenceValue() = default;
    explicit CICalendarRecurrenceValue(const CICalendarRecurrence& value) : value_(value) {}
    std::unique_ptr<CICalendarValue> clone() const override {
        return std::make_unique<CICalendarRecurrenceValue>(*this);
    }
    ValueType getType() const override { return kRecur; }
    // A rule that does not read whole is written back as read: RSCALE, X- parts and the like
    // would otherwise vanish and the rule silently become another.
    void parse(const std::string& text) override {
        const bool whole = value_.parse(text);
        if (!value_.isUsable()) {
            markUnusable(text);
        } else if (!whole) {
            keepTextAsRead(text);
        }
    }
    void writeTo(std::ostream& out) const override { value_.writeTo(out); }

    const CICalendarRecurrence& getValue() const { return value_; }
    CICalendarRecurrence& getValue() { return value_; }
    void setValue(const CICalendarRecurrence& value) { value_ = value; }

private:
    CICalendarRecurrence value_;
};

}  // namespace iCal
