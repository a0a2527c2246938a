#pragma once
// A comma-separated list of values of one element type (CATEGORIES, RESOURCES, FREEBUSY,
// EXDATE, RDATE).
#include <vector>

#include "ical/CICalendarValue.hpp"

namespace iCal {

class CICalendarMultiValue : public CICalendarValue {
public:
    explicit CICalendarMultiValue(ValueType elementType) : elementType_(elementType) {}
    CICalendarMultiValue(const CICalendarMultiValue& other);
    CICalendarMultiValue& operator=(const CICalendarMultiValue& other);

    std::unique_ptr<CICalendarValue> clone() const override;
    ValueType getType() const override { return elementType_; }
    // Splits at every comma, for TEXT elements only at those that no backslash escapes; each
    // piece becomes one element, an empty piece included.
    void parse(const std::string& text) override;
    // The elements joined by ",".
    void writeTo(std::ostream& out) const override;
    void appendTo(std::string& out) const override;

    ValueType getElementType() const { return elementType_; }
    const std::vector<std::unique_ptr<CICalendarValue>>& getValues() const { return elements_; }
    std::vector<std::unique_ptr<CICalendarValue>>& getValues() { return elements_; }
    void addValue(std::unique_ptr<CICalendarValue> value) { elements_.push_back(std::move(value)); }

private:
    ValueType elementType_;
    std::vector<std::unique_ptr<CICalendarValue>> elements_;
};

}  // namespace iCal
