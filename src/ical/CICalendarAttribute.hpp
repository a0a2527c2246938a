#pragma once
// One property parameter: a name and its values in order.
#include <string>
#include <vector>

namespace iCal {

class CICalendarAttribute {
public:
    CICalendarAttribute() = default;
    CICalendarAttribute(const std::string& name, const std::string& value) : name_(name), values_{value} {}

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::vector<std::string>& getValues() const { return values_; }
    // The first value; empty when there is none.
    std::string getFirstValue() const { return values_.empty() ? std::string() : values_.front(); }
    void addValue(const std::string& value) { values_.push_back(value); }

    // name "=" values joined by ","; a value that the reader would otherwise cut or trim is quoted.
    void writeTo(std::string& out) const;

private:
    std::string name_;
    std::vector<std::string> values_;
};

}  // namespace iCal
