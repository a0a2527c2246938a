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
    if (type != kStandard && type != kDaylight) return false;
    appendEmbedded(component);
    return true;
}

// An onset is a local time of the offset before it. A forward shift leaves a gap of local times
// that never occur, and RFC 5545 gives them the offset before the gap; a backward shift repeats
// an hour, whose first (earlier) occurrence counts. So an observance is in effect from its onset
// plus its forward shift on.
CICalendarVTimezoneElement* CICalendarVTimezone::findObservance(const CICalendarDateTime& local) const {
    CICalendarDateTime t(local);
    t.setTimezoneID(std::string());
    t.setUTC(false);
    // Onsets before the bound are those up to t less the observance's gap.
    auto boundOf = [&](const CICalendarVTimezoneElement& observance) {
        CICalendarDateTime bound(t);
        bound.offsetByUnit(CICalendarDateTime::kSeconds,
                           1 - std::max(0, observance.getOffset() - observance.getOffsetFrom()));
        return bound;
    };
    CICalendarVTimezoneElement* standard = nullptr;
    CICalendarVTimezoneElement* daylight = nullptr;
    for (const auto& child : getEmbedded()) {
        auto* observance = dynamic_cast<CICalendarVTimezoneElement*>(child.get());
        if (observance == nullptr || observance->getStart().compare(boundOf(*observance)) >= 0) continue;
        (observance->getComponentType() == kStandard ? standard : daylight) = observance;
    }
    CICalendarVTimezoneElement* result = nullptr;
    CICalendarDateTime resultOnset;
    for (CICalendarVTimezoneElement* observance : {standard, daylight}) {
        if (observance == nullptr) continue;
        const CICalendarDateTime bound = boundOf(*observance);
        const CICalendarDateTime onset = observance->getOnsetBefore(bound);
        // with equal onsets STANDARD, the first tried, wins
        if (onset.compare(bound) < 0 && (result == nullptr || onset.compare(resultOnset) > 0)) {
            result = observance;
            resultOnset = onset;
        }
    }
    return result;
}

}  // namespace iCal
