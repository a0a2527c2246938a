#include "ical/CICalendarVEvent.hpp"

#include "ical/CICalendarRecurrenceValue.hpp"

namespace iCal {
namespace {

const char kSummary[] = "SUMMARY";
const char kDescription[] = "DESCRIPTION";
const char kLocation[] = "LOCATION";
const char kStatus[] = "STATUS";

}  // namespace

CICalendarVEvent& CICalendarVEvent::operator=(const CICalendarVEvent& other) {
    CICalendarComponentRecur::operator=(other);
    return *this;
}

std::unique_ptr<CICalendarComponent> CICalendarVEvent::create(int32_t calendarRef) {
    return std::make_unique<CICalendarVEvent>(calendarRef);
}

void CICalendarVEvent::finishLoading() {
    CICalendarComponentRecur::finishLoading();
    std::string status;
    if (!loadText(kStatus, status)) return;
    if (status == "TENTATIVE") {
        status_ = eTentative;
    } else if (status == "CONFIRMED") {
        status_ = eConfirmed;
    } else if (status == "CANCELLED") {
        status_ = eCancelled;
    }
}

std::unique_ptr<CICalendarComponent> CICalendarVEvent::clone() const {
    return std::make_unique<CICalendarVEvent>(*this);
}

bool CICalendarVEvent::addEmbedded(std::unique_ptr<CICalendarComponent>& component) {
    if (!component || component->getComponentType() != eVALARM) return false;
    appendEmbedded(component);
    return true;
}

void CICalendarVEvent::setSummary(const std::string& summary) {
    setSummaryMember(summary);
    removeProperties(kSummary);
    if (!summary.empty()) addProperty(CICalendarProperty(kSummary, summary, CICalendarValue::TYPE_TEXT));
}

void CICalendarVEvent::setDescriptionAndLocation(const std::string& description, const std::string& location) {
    removeProperties(kDescription);
    removeProperties(kLocation);
    if (!description.empty()) {
        addProperty(CICalendarProperty(kDescription, description, CICalendarValue::TYPE_TEXT));
    }
    if (!location.empty()) addProperty(CICalendarProperty(kLocation, location, CICalendarValue::TYPE_TEXT));
}

void CICalendarVEvent::setTiming(const CICalendarDateTime& start, const CICalendarDateTime& end) {
    setTimingMembers(start, end);
    for (const char* name : {"DTSTART", "DTEND", "DURATION", "DUE"}) removeProperties(name);
    addProperty(CICalendarProperty("DTSTART", start));
    addProperty(CICalendarProperty("DTEND", end));
}

std::string CICalendarVEvent::getDescription() const {
    std::string text;
    loadText(kDescription, text);
    return text;
}

std::string CICalendarVEvent::getLocation() const {
    std::string text;
    loadText(kLocation, text);
    return text;
}

void CICalendarVEvent::setRecurrence(const CICalendarRecurrenceSet& set) {
    recurrenceSetMember() = set;
    for (const char* name : {"RRULE", "EXRULE", "RDATE", "EXDATE"}) removeProperties(name);
    auto addRules = [&](const char* name, const std::vector<CICalendarRecurrence>& rules) {
        for (const CICalendarRecurrence& rule : rules) {
            CICalendarProperty property(name, std::string(), CICalendarValue::TYPE_RECUR);
            property.setValue(std::make_unique<CICalendarRecurrenceValue>(rule));
            property.updateValueParameter();
            addProperty(property);
        }
    };
    addRules("RRULE", set.getRules());
    addRules("EXRULE", set.getExrules());
    for (const CICalendarDateTime& t : set.getDates()) addProperty(CICalendarProperty("RDATE", t));
    for (const CICalendarDateTime& t : set.getExdates()) addProperty(CICalendarProperty("EXDATE", t));
}

void CICalendarVEvent::addExcludedDate(const CICalendarDateTime& dateTime) {
    CICalendarRecurrenceSet* set = getRecurrenceSet();
    if (set == nullptr) return;
    set->getExdates().push_back(dateTime);
    addProperty(CICalendarProperty("EXDATE", dateTime));
}

}  // namespace iCal
