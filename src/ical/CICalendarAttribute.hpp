#pragma once
// One property parameter: a name and its values in order.
#include <string>
#include <vector>

namespace iCal {

class CICalendarAttribute {
public:
    CICalendarAttribute() = default;
    CICalendarAttribute(const std::string& name, const std::string& value)
        : name_(name), first_(value), hasValue_(true) {}

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    std::vector<std::string> getValues() const;
    // The first value; empty when there is none.
    const std::string& getFirstValue() const { return first_; }
    bool hasValues() const { return hasValue_; }
    void addValue(const std::string& value);

    // name "=" values joined by ","; a value that the reader would otherwise cut is quoted.
    void writeTo(std::string& out) const;

private:
    std::string name_;
    // Held apart from the rest: nearly every parameter has one value, which then needs no list.
    std::string first_;
    std::vector<std::string> rest_;
    bool hasValue_ = false;
};

}  // namespace iCal
