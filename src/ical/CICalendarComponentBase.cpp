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

const CICalendarValue* CICalendarComponentBase::firstValue(const std::string& name) const {
    const auto it = properties_.find(name);
    return it == properties_.end() ? nullptr : it->second.getValue();
}

bool CICalendarComponentBase::loadPeriod(const std::string& name, CICalendarPeriod& value) const {
    const auto* v = dynamic_cast<const CICalendarPeriodValue*>(firstValue(name));
    if (v == nullptr) return false;
    value = v->getValue();
    return true;
}

bool CICalendarComponentBase::loadDuration(const std::string& name, CICalendarDuration& value) const {
    const auto* v = dynamic_cast<const CICalendarDurationValue*>(firstValue(name));
    if (v == nullptr) return false;
    value = v->getValue();
    return true;
}

bool CICalendarComponentBase::loadDateTime(const std::string& name, CICalendarDateTime& value) const {
    const auto* v = dynamic_cast<const CICalendarDateTimeValue*>(firstValue(name));
    if (v == nullptr) return false;
    value = v->getValue();
    return true;
}

bool CICalendarComponentBase::loadText(const std::string& name, std::string& value) const {
    const auto* v = dynamic_cast<const CICalendarPlainTextValue*>(firstValue(name));
    if (v == nullptr) return false;
    value = v->getValue();
    return true;
}

bool CICalendarComponentBase::loadInteger(const std::string& name, int32_t& value,
                                          CICalendarValue::ValueType valueType) const {
    const CICalendarValue* v = firstValue(name);
    if (valueType == CICalendarValue::TYPE_INTEGER) {
        if (const auto* i = dynamic_cast<const CICalendarIntegerValue*>(v)) {
            value = i->getValue();
            return true;
        }
    } else if (valueType == CICalendarValue::TYPE_UTC_OFFSET) {
        if (const auto* o = dynamic_cast<const CICalendarUTCOffsetValue*>(v)) {
            value = o->getValue();
            return true;
        }
    }
    return false;
}

bool CICalendarComponentBase::loadRecurrenceRules(const std::string& name, CICalendarRecurrenceSet& set,
                                                  bool rruleSide) const {
    const auto range = properties_.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        if (const auto* v = dynamic_cast<const CICalendarRecurrenceValue*>(it->second.getValue()))
            (rruleSide ? set.getRules() : set.getExrules()).push_back(v->getValue());
    }
    return range.first != range.second;
}

bool CICalendarComponentBase::loadRecurrenceDates(const std::string& name, CICalendarRecurrenceSet& set,
                                                  bool rdateSide) const {
    const auto range = properties_.equal_range(name);
    std::vector<CICalendarDateTime>& dates = rdateSide ? set.getDates() : set.getExdates();
    for (auto it = range.first; it != range.second; ++it) {
        const auto* list = dynamic_cast<const CICalendarMultiValue*>(it->second.getValue());
        if (list == nullptr) continue;
        const bool hasTzid = it->second.hasParameter("TZID");
        const std::string tzid = it->second.getParameterValue("TZID");
        for (const auto& element : list->getValues()) {
            if (const auto* d = dynamic_cast<const CICalendarDateTimeValue*>(element.get())) {
                CICalendarDateTime t = d->getValue();
                if (hasTzid) t.setTimezoneID(tzid);
                dates.push_back(t);
            } else if (const auto* p = dynamic_cast<const CICalendarPeriodValue*>(element.get())) {
                dates.push_back(p->getValue().getStart());
            }
        }
    }
    return range.first != range.second;
}

void CICalendarComponentBase::addProperty(const CICalendarProperty& property) {
    properties_.emplace(property.getName(), property);
}

void CICalendarComponentBase::writeProperties(std::ostream& out) {
    for (auto& entry : properties_) entry.second.writeTo(out);
}

bool CICalendarComponentBase::takeText(const std::string& name, std::string& value) {
    if (!loadText(name, value)) return false;
    removeProperties(name);
    return true;
}

void CICalendarComponentBase::removeProperties(const std::string& name) { properties_.erase(name); }

}  // namespace iCal
