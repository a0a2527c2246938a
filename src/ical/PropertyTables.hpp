#pragma once
// The static tables that tie property names and VALUE texts to value types.
#include <string>

#include "ical/CICalendarValue.hpp"

namespace iCal {

// What the tables below say of one property name.
struct PropertyTraits {
    bool hasDefault = false;
    CICalendarValue::ValueType defaultType = CICalendarValue::TYPE_TEXT;
    bool multiValue = false;
    bool textKeptAsRead = false;
};
// All of them in one look-up.
PropertyTraits findPropertyTraits(const std::string& propertyName);

// Default value type of a property name (exact, case-sensitive); false for a name without one.
bool findDefaultValueType(const std::string& propertyName, CICalendarValue::ValueType& type);
// Value type of a VALUE parameter text (exact); false for a text the table lacks.
bool findValueTypeByName(const std::string& valueText, CICalendarValue::ValueType& type);
// VALUE text of a value type; false for a number without a name.
bool findValueTypeName(CICalendarValue::ValueType type, std::string& name);
// Properties whose value is a comma-separated list.
bool isMultiValueProperty(const std::string& propertyName);
// Properties whose value text is kept as read: a TEXT with a structure of its own (RFC 5545), and
// the damaged BEGIN and END lines read as properties.
bool isTextKeptAsRead(const std::string& propertyName);

}  // namespace iCal
