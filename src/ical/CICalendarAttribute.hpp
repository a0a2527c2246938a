#pragma once
// One property parameter: a name and its values in order.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ical/CompactText.hpp"
#include "ical/PropertyTables.hpp"

namespace iCal {

class CICalendarAttribute {
public:
    CICalendarAttribute() = default;
    CICalendarAttribute(const std::string& name, const std::string& value)
        : name_(&internName(name)), first_(value), hasValue_(true) {}
    CICalendarAttribute(const CICalendarAttribute& other);
    CICalendarAttribute& operator=(const CICalendarAttribute& other);
    CICalendarAttribute(CICalendarAttribute&&) noexcept = default;
    CICalendarAttribute& operator=(CICalendarAttribute&&) noexcept = default;
    ~CICalendarAttribute() = default;

    const std::string& getName() const { return name_->text; }
    void setName(const std::string& name) { name_ = &internName(name); }
    std::vector<std::string> getValues() const;
    // The first value; empty when there is none.
    std::string_view getFirstValue() const { return first_.view(); }
    bool hasValues() const { return hasValue_; }
    void addValue(const std::string& value);

    // name "=" values joined by ","; a value that the reader would otherwise cut is quoted.
    void writeTo(std::string& out) const;

private:
    const InternedName* name_ = &emptyName();
    // Held apart from the rest: nearly every parameter has one value, which then needs no list.
    CompactText first_;
    std::unique_ptr<std::vector<std::string>> rest_;
    bool hasValue_ = false;
};

}  // namespace iCal
