#pragma once
// Properties of a calendar or a component, kept by name, with the loaders that read typed
// values out of them. Loaders answer false (output untouched) for an absent property or a value
// of another class.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "ical/CICalendarProperty.hpp"
#include "ical/CICalendarValue.hpp"
#include "ical/NamedList.hpp"

namespace iCal {

class CICalendarDateTime;
class CICalendarDuration;
class CICalendarPeriod;
class CICalendarRecurrenceSet;

class CICalendarComponentBase {
public:
    // Byte order of names; properties of one name keep the order in which they were added.
    using Properties = NamedList<CICalendarProperty>;

    CICalendarComponentBase() = default;
    CICalendarComponentBase(const CICalendarComponentBase&) = default;
    CICalendarComponentBase& operator=(const CICalendarComponentBase&) = default;
    virtual ~CICalendarComponentBase() = default;

    virtual void finishLoading() = 0;
    virtual void writeTo(std::ostream& out, bool withPrivate) = 0;

    // The loaders give false for a value that did not read (isUsable): it is not there to use.
    virtual bool loadPeriod(const std::string& name, CICalendarPeriod& period) const;
    virtual bool loadDuration(const std::string& name, CICalendarDuration& duration) const;
    virtual bool loadDateTime(const std::string& name, CICalendarDateTime& dateTime) const;
    virtual bool loadText(const std::string& name, std::string& text) const;
    // Value type 8 (INTEGER) or 14 (UTC-OFFSET); the property's value must be of that class.
    virtual bool loadInteger(const std::string& name, int32_t& number, CICalendarValue::ValueType type) const;
    // Every property of the name (RECUR values) appended to the set's RRULE list, or its
    // EXRULE list; true when the name is present.
    virtual bool loadRecurrenceRules(const std::string& name, CICalendarRecurrenceSet& set, bool rruleSide) const;
    // Every date-time of every property of the name (with the property's TZID) appended to the
    // set's RDATE list, or its EXDATE list, every PERIOD to the matching period list. True when
    // the name is present.
    virtual bool loadRecurrenceDates(const std::string& name, CICalendarRecurrenceSet& set, bool rdateSide) const;
    // A copy goes after the properties of the same name.
    void addProperty(const CICalendarProperty& property);
    void addProperty(CICalendarProperty&& property);
    // Moves every property in, in order; the list is left empty.
    void addProperties(std::vector<CICalendarProperty>& properties) { properties_.insertAll(properties); }
    void writeProperties(std::ostream& out);
    void appendProperties(std::string& out);
    // loadText, and on success every property of the name leaves the list.
    bool takeText(const std::string& name, std::string& text);
    void removeProperties(const std::string& name);
    bool hasProperty(const std::string& name) const { return properties_.count(name) != 0; }
    // The first property of the name, or null.
    const CICalendarProperty* findProperty(const std::string& name) const;
    // True when the first property of the name holds a value whose text did not read.
    bool hasUnusableValue(const std::string& name) const;

    // Ahead of a walk over the properties: the list itself, then (once the list is there) what
    // each property holds.
    void prefetchProperties() const { properties_.prefetch(); }
    void prefetchPropertyValues() const {
        for (const CICalendarProperty& property : properties_) property.prefetch();
    }

    const Properties& getProperties() const { return properties_; }
    Properties& getProperties() { return properties_; }

private:
    // The value of the first property of the name, or null.
    const CICalendarValue* firstValue(const std::string& name) const;

    Properties properties_;
};

}  // namespace iCal
