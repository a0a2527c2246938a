#pragma once
// A property: name, parameters and one typed value; read from and written as a content line.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "ical/CICalendarAttribute.hpp"
#include "ical/CICalendarValue.hpp"
#include "ical/NamedList.hpp"
#include "ical/Prefetch.hpp"
#include "ical/PropertyTables.hpp"

namespace iCal {

class CICalendarDateTime;

class CICalendarProperty {
public:
    // By name, those of one name in the order added.
    using Parameters = NamedList<CICalendarAttribute>;

    CICalendarProperty() = default;
    // A value of the type; the text is used only by TEXT, URI and CAL-ADDRESS values.
    CICalendarProperty(const std::string& name, const std::string& text, CICalendarValue::ValueType type);
    CICalendarProperty(const std::string& name, const CICalendarDateTime& dateTime);
    CICalendarProperty(const std::string& name, int32_t number);
    CICalendarProperty(const CICalendarProperty& other);
    CICalendarProperty& operator=(const CICalendarProperty& other);
    CICalendarProperty(CICalendarProperty&& other) noexcept = default;
    CICalendarProperty& operator=(CICalendarProperty&& other) noexcept = default;
    ~CICalendarProperty() = default;

    const std::string& getName() const { return name_->text; }
    void setName(const std::string& name) { name_ = &internName(name); }

    const Parameters& getParameters() const { return parameters_; }
    // Added after any parameter of the same name.
    void addParameter(const CICalendarAttribute& parameter);
    void addParameter(CICalendarAttribute&& parameter);
    void removeParameters(const std::string& name);
    bool hasParameter(const std::string& name) const;
    // First value of the first parameter of that name; empty when there is none.
    std::string getParameterValue(const std::string& name) const;

    // Null until a value is made.
    const CICalendarValue* getValue() const { return value_.get(); }
    CICalendarValue* getValue() { return value_.get(); }
    void setValue(std::unique_ptr<CICalendarValue> value) { holdValue(std::move(value)); }
    // False when the value is surely no DATE or DATE-TIME: told without reaching the value, which
    // lies elsewhere in memory, when every property is looked through for time zones.
    bool mayHoldDateTime() const { return mayHoldDateTime_; }

    // The value and the parameters, asked for ahead of writing the property.
    void prefetch() const {
        prefetchMemory(value_.get());
        parameters_.prefetch();
    }

    // Makes the value by name, VALUE parameter and list rule, and parses the text into it.
    void createValue(const std::string& text);
    // Keeps the VALUE parameter such that reading the property again gives its value's type.
    void updateValueParameter();
    // DATE or DATE-TIME value; a local time with a TZID gets that TZID parameter.
    void setDateTimeValue(const CICalendarDateTime& dateTime);

    // Fills an empty property from one unfolded content line; false when it is no property line.
    bool parse(const std::string& line);
    // Writes the property as a folded content line ending in CRLF (VALUE brought in line first).
    void writeTo(std::ostream& out);
    // The same text, appended.
    void appendTo(std::string& out);

private:
    void holdValue(std::unique_ptr<CICalendarValue> value);
    void appendUnfolded(std::string& line);

    // With what the tables say of the name, looked up once.
    const InternedName* name_ = &emptyName();
    Parameters parameters_;
    std::unique_ptr<CICalendarValue> value_;
    bool mayHoldDateTime_ = false;
};

}  // namespace iCal
