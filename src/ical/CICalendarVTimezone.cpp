#include "ical/CICalendarVTimezone.hpp"

#include <algorithm>

#include "ical/CICalendarVTimezoneElement.hpp"

namespace iCal {

void CICalendarVTimezone::finishLoading() {
    loadText("TZID", tzid_);
    Embedded& observances = getEmbeddedList();
    std::stable_sort(observances.begin(), observances.end(), [](const auto& a, const auto& b) {
        const auto* x = dynamic_cast<const CICalendarVTimezoneElement*>(a.get());
        const auto* y = dynamic_cast<const CICalendarVTimezoneElement*>(b.get());
        return x != nullptr && y != nullptr && x->getStart().compare(y->getStart()) < 0;
    });
    CICalendarComponent::finishLoading();
}

bool CICalendarVTimezone::addEmbedded(std::unique_ptr<CICalendarComponent>& component) {
    const ComponentType type = component->getComponentType();
    if (type != eSTANDARD && type != eDAYLIGHT) return false;
    appendEmbedded(component);
    return true;
}

CICalendarVTimezoneElement* CICalendarVTimezone::findObservance(const CICalendarDateTime& local) const {
    CICalendarDateTime t(local);
    t.setTimezoneID(std::string());
    t.setUTC(false);
    CICalendarVTimezoneElement* standard = nullptr;
    CICalendarVTimezoneElement* daylight = nullptr;
    for (const auto& child : getEmbedded()) {
        auto* observance = dynamic_cast<CICalendarVTimezoneElement*>(child.get());
        if (observance == nullptr || observance->getStart().compare(t) >= 0) continue;
        (observance->getComponentType() == eSTANDARD ? standard : daylight) = observance;
    }
    CICalendarVTimezoneElement* result = nullptr;
    CICalendarDateTime resultOnset;
    if (standard != nullptr) {
        const CICalendarDateTime onset = standard->getOnsetBefore(t);
        if (onset.compare(t) <= 0) {
            result = standard;
            resultOnset = onset;
        }
    }
    if (daylight != nullptr) {
        const CICalendarDateTime onset = daylight->getOnsetBefore(t);
        if (onset.compare(t) <= 0 && (result == nullptr || onset.compare(resultOnset) > 0)) result = daylight;
    }
    return result;
}

}  // namespace iCal
