/*
 * Reads and writes a component's property collection. Typed loaders fetch one property of a name
 * and accept its value only when it is usable and of the expected value class, and the recurrence
 * loaders gather every property of a name into a recurrence set. Both writers emit the properties
 * in the collection's order, and takeText pairs a load with removal of the name.
 */
#include "ical/CICalendarComponentBase.hpp"

#include "ical/CICalendarDateTimeValue.hpp"
#include "ical/CICalendarDurationValue.hpp"
#include "ical/CICalendarIntegerValue.hpp"
#include "ical/CICalendarMultiValue.hpp"
#include "ical/CICalendarPeriodValue.hpp"
#include "ical/CICalendarPlainTextValue.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarRecurrenceValue.hpp"
#include "ical/CICalendarUTCOffsetValue.hpp"

namespace iCal {

const CICalendarProperty* CICalendarComponentBase::findProperty(const std::string& name) const {
    // When several properties share the name, find yields one of them, and only that one is seen
    // by the typed loaders.
    const auto found = properties_.find(name);
    return found == properties_.end() ? nullptr : &*found;
}

const CICalendarValue* CICalendarComponentBase::firstValue(const std::string& name) const {
    const CICalendarProperty* property = findProperty(name);
    const CICalendarValue* value = property == nullptr ? nullptr : property->getValue();
    // A value that is present but unusable is treated like a missing one; hasUnusableValue tells
    // the two apart.
    return value != nullptr && value->isUsable() ? value : nullptr;
}

bool CICalendarComponentBase::hasUnusableValue(const std::string& name) const {
    const CICalendarProperty* property = findProperty(name);
    return property != nullptr && property->getValue() != nullptr && !property->getValue()->isUsable();
}

bool CICalendarComponentBase::loadPeriod(const std::string& name, CICalendarPeriod& period) const {
    // A dynamic_cast of null yields null, so a missing property, an unusable value and a value of
    // another class all return false and leave the output untouched.
    const auto* value = dynamic_cast<const CICalendarPeriodValue*>(firstValue(name));
    if (value == nullptr) return false;
    period = value->getValue();
    return true;
}

bool CICalendarComponentBase::loadDuration(const std::string& name, CICalendarDuration& duration) const {
    const auto* value = dynamic_cast<const CICalendarDurationValue*>(firstValue(name));
    if (value == nullptr) return false;
    duration = value->getValue();
    return true;
}

bool CICalendarComponentBase::loadDateTime(const std::string& name, CICalendarDateTime& dateTime) const {
    const auto* value = dynamic_cast<const CICalendarDateTimeValue*>(firstValue(name));
    if (value == nullptr) return false;
    dateTime = value->getValue();
    return true;
}

bool CICalendarComponentBase::loadText(const std::string& name, std::string& text) const {
    const auto* value = dynamic_cast<const CICalendarPlainTextValue*>(firstValue(name));
    if (value == nullptr) return false;
    text = value->getValue();
    return true;
}

bool CICalendarComponentBase::loadInteger(const std::string& name, int32_t& number,
                                          CICalendarValue::ValueType type) const {
    const CICalendarValue* value = firstValue(name);
    // The requested type picks the value class to expect; any type other than kInteger or
    // kUtcOffset returns false without looking at the value.
    if (type == CICalendarValue::kInteger) {
        const auto* integer = dynamic_cast<const CICalendarIntegerValue*>(value);
        if (integer == nullptr) return false;
        number = integer->getValue();
        return true;
    }
    if (type == CICalendarValue::kUtcOffset) {
        const auto* offset = dynamic_cast<const CICalendarUTCOffsetValue*>(value);
        if (offset == nullptr) return false;
        number = offset->getValue();
        return true;
    }
    return false;
}

void CICalendarComponentBase::addProperty(const CICalendarProperty& property) { properties_.insert(property); }

void CICalendarComponentBase::addProperty(CICalendarProperty&& property) { properties_.insert(std::move(property)); }

void CICalendarComponentBase::writeProperties(std::ostream& out) {
    for (CICalendarProperty& property : properties_) property.writeTo(out);
}

void CICalendarComponentBase::appendProperties(std::string& out) {
    for (CICalendarProperty& property : properties_) property.appendTo(out);
}

bool CICalendarComponentBase::takeText(const std::string& name, std::string& text) {
    // Removal follows only a successful load, so an unreadable property stays in place; on success
    // every property of the name goes, not just the one that was read.
    if (!loadText(name, text)) return false;
    removeProperties(name);
    return true;
}

// Erasing by name removes every property with that name.
void CICalendarComponentBase::removeProperties(const std::string& name) { properties_.erase(name); }

bool CICalendarComponentBase::loadRecurrenceRules(const std::string& name, CICalendarRecurrenceSet& set,
                                                  bool rruleSide) const {
    // Every property of the name is read, and values that are unusable or not recurrences are
    // skipped. The result reports only whether any property of the name exists, so it is true even
    // when none was usable.
    const auto range = properties_.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        const auto* value = dynamic_cast<const CICalendarRecurrenceValue*>(it->getValue());
        if (value != nullptr && value->isUsable())
            (rruleSide ? set.getRules() : set.getExrules()).push_back(value->getValue());
    }
    return range.first != range.second;
}

bool CICalendarComponentBase::loadRecurrenceDates(const std::string& name, CICalendarRecurrenceSet& set,
                                                  bool rdateSide) const {
    const auto range = properties_.equal_range(name);
    // The flag picks the RDATE or the EXDATE lists once for the whole loop.
    std::vector<CICalendarDateTime>& dates = rdateSide ? set.getDates() : set.getExdates();
    std::vector<CICalendarPeriod>& periods = rdateSide ? set.getDatePeriods() : set.getExdatePeriods();
    for (auto it = range.first; it != range.second; ++it) {
        const auto* list = dynamic_cast<const CICalendarMultiValue*>(it->getValue());
        if (list == nullptr) continue;
        // A TZID parameter applies to every element of that property, e.g. one RDATE with TZID X
        // and two times sets X on both.
        const bool hasTzid = it->hasParameter("TZID");
        const std::string tzid = it->getParameterValue("TZID");
        for (const auto& element : list->getValues()) {
            if (!element->isUsable()) continue;
            if (const auto* date = dynamic_cast<const CICalendarDateTimeValue*>(element.get())) {
                CICalendarDateTime t = date->getValue();
                if (hasTzid) t.setNamedTimezoneID(tzid);
                dates.push_back(t);
            } else if (const auto* period = dynamic_cast<const CICalendarPeriodValue*>(element.get())) {
                // Kept whole: a period reduced to its start would lose its end when the
                // recurrence is written again.
                CICalendarPeriod p = period->getValue();
                if (hasTzid) p.setTimezoneID(tzid);
                periods.push_back(p);
            }
        }
    }
    return range.first != range.second;
}

}  // namespace iCal
