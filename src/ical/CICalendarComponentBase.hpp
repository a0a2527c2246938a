#pragma once
// What the calendar and every component share: the property multimap and the typed loaders
// that read values out of it.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

#include "ical/CICalendarProperty.hpp"

namespace iCal {

class CICalendarDateTime;
class CICalendarDuration;
class CICalendarPeriod;
class CICalendarRecurrenceSet;

class CICalendarComponentBase {
public:
    using Properties = std::multimap<std::string, CICalendarProperty>;

    CICalendarComponentBase() = default;
    CICalendarComponentBase(const CICalendarComponentBase&) = default;
    CICalendarComponentBase& operator=(const CICalendarComponentBase&) = default;
    virtual ~CICalendarComponentBase() = default;

    virtual void finishLoading() = 0;
    virtual void writeTo(std::ostream& out, bool withPrivate) = 0;

    // Each reads the first property of the name; false (output untouched) when it is absent or
    // holds a value of another class.
    virtual bool loadPeriod(const std::string& name, CICalendarPeriod& value) const;
    virtual bool loadDuration(const std::string& name, CICalendarDuration& value) const;
    virtual bool loadDateTime(const std::string& name, CICalendarDateTime& value) const;
    virtual bool loadText(const std::string& name, std::string& value) const;
    // valueType 8 (INTEGER) or 14 (UTC-OFFSET).
    virtual bool loadInteger(const std::string& name, int32_t& value, CICalendarValue::ValueType valueType) const;
    // Every property of the name into the RRULE (EXRULE) list; true when the name is present.
    virtual bool loadRecurrenceRules(const std::string& name, CICalendarRecurrenceSet& set, bool rruleSide) const;
    // Every property of the name into the RDATE (EXDATE) date list; a PERIOD element gives its
    // start. True when the name is present.
    virtual bool loadRecurrenceDates(const std::string& name, CICalendarRecurrenceSet& set, bool rdateSide) const;

    void addProperty(const CICalendarProperty& property);
    void writeProperties(std::ostream& out);
    bool takeText(const std::string& name, std::string& value);
    void removeProperties(const std::string& name);
    bool hasProperty(const std::string& name) const { return properties_.count(name) != 0; }
    const Properties& getProperties() const { return properties_; }

protected:
    const CICalendarValue* firstValue(const std::string& name) const;

    Properties properties_;
};

}  // namespace iCal
