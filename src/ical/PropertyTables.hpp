#pragma once
// The static tables that tie property names and VALUE texts to value types.
#include <string>
#include <string_view>

#include "ical/CICalendarValue.hpp"

namespace iCal {

// What the tables below say of one property name.
struct PropertyTraits {
    bool hasDefault = false;
    CICalendarValue::ValueType defaultType = CICalendarValue::kText;
    bool multiValue = false;
    bool textKeptAsRead = false;
};
// All of them in one look-up.
PropertyTraits findPropertyTraits(const std::string& propertyName);

// A property or parameter name held once for the whole process, with what the tables say of it
// as a property name: a calendar repeats a few dozen names hundreds of thousands of times, and a
// pointer is all a property or parameter needs to keep of its name.
struct InternedName {
    std::string text;
    PropertyTraits traits;
    // No byte of ";:,=" in the text: written as a property or parameter name it needs no quotes.
    bool plain = false;
};
// The entry of the name (exact bytes), made on first use; entries live as long as the process.
const InternedName& internName(const std::string& name);
// The entry of the empty name.
const InternedName& emptyName();

// Default value type of a property name (exact, case-sensitive); false for a name without one.
bool findDefaultValueType(const std::string& propertyName, CICalendarValue::ValueType& type);
// Value type of a VALUE parameter text (exact); false for a text the table lacks.
bool findValueTypeByName(std::string_view valueText, CICalendarValue::ValueType& type);
// VALUE text of a value type; false for a number without a name.
bool findValueTypeName(CICalendarValue::ValueType type, std::string& name);
// Properties whose value is a comma-separated list.
bool isMultiValueProperty(const std::string& propertyName);
// Properties whose value text is kept as read: a TEXT with a structure of its own (RFC 5545), and
// the damaged BEGIN and END lines read as properties.
bool isTextKeptAsRead(const std::string& propertyName);

}  // namespace iCal
