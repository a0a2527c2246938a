/*
 * Loads VEVENT status and implements the event's editing operations. Each setter updates the
 * member kept by the recurring base class and then rewrites the matching properties, so members
 * and written text agree. Recurrence sets become properties through helpers that wrap each rule,
 * date-time or period in a property of its own. Date values get a TZID parameter only when they
 * are local times with a zone.
 */
#include "ical/CICalendarVEvent.hpp"

#include "ical/CICalendarDateTimeValue.hpp"
#include "ical/CICalendarMultiValue.hpp"
#include "ical/CICalendarPeriodValue.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarRecurrenceValue.hpp"

namespace iCal {
namespace {

const char kSummary[] = "SUMMARY";
const char kDescription[] = "DESCRIPTION";
const char kLocation[] = "LOCATION";
const char kStatus[] = "STATUS";
const char kRRule[] = "RRULE";
const char kExRule[] = "EXRULE";
const char kRDate[] = "RDATE";
const char kExDate[] = "EXDATE";

// Builds one RRULE or EXRULE property per rule. The VALUE parameter is updated only once the value
// is in place.
CICalendarProperty ruleProperty(const char* name, const CICalendarRecurrence& rule) {
    CICalendarProperty property;
    property.setName(name);
    property.setValue(std::make_unique<CICalendarRecurrenceValue>(rule));
    property.updateValueParameter();
    return property;
}

// RDATE and EXDATE hold lists, as when they are read; the TZID goes with a local time.
CICalendarProperty dateListProperty(const char* name, std::unique_ptr<CICalendarValue> element,
                                    const CICalendarDateTime& zoneOf) {
    CICalendarProperty property;
    property.setName(name);
    // The list takes its element's type, so date-time and period lists differ. Each list holds a
    // single element, so every date becomes its own property.
    auto list = std::make_unique<CICalendarMultiValue>(element->getType());
    list->addValue(std::move(element));
    property.setValue(std::move(list));
    property.updateValueParameter();
    // For example, a local 10:00 in "Asia/Tokyo" gets TZID=Asia/Tokyo, while a date-only, UTC or
    // floating value gets no TZID.
    if (!zoneOf.isDateOnly() && !zoneOf.isUTC() && zoneOf.hasTimezoneID()) {
        property.addParameter(CICalendarAttribute("TZID", zoneOf.getTimezoneID()));
    }
    return property;
}

CICalendarProperty dateProperty(const char* name, const CICalendarDateTime& dateTime) {
    return dateListProperty(name, std::make_unique<CICalendarDateTimeValue>(dateTime), dateTime);
}

CICalendarProperty periodProperty(const char* name, const CICalendarPeriod& period) {
    // A period's TZID follows its start.
    return dateListProperty(name, std::make_unique<CICalendarPeriodValue>(period), period.getStart());
}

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
    // With no STATUS property, or unrecognised text, status_ keeps its current value, which is
    // kStatusNone on a new event.
    if (!loadText(kStatus, status)) return;
    if (status == "TENTATIVE") {
        status_ = kTentative;
    } else if (status == "CONFIRMED") {
        status_ = kConfirmed;
    } else if (status == "CANCELLED") {
        status_ = kCancelled;
    }
}

std::unique_ptr<CICalendarComponent> CICalendarVEvent::clone() const {
    return std::make_unique<CICalendarVEvent>(*this);
}

bool CICalendarVEvent::addEmbedded(std::unique_ptr<CICalendarComponent>& component) {
    // A null component or a non-VALARM is refused with false and is not appended.
    if (!component || component->getComponentType() != kVAlarm) return false;
    appendEmbedded(component);
    return true;
}

void CICalendarVEvent::setSummary(const std::string& summary) {
    // The member is updated even to the empty text, and the empty text leaves no SUMMARY property.
    setSummaryMember(summary);
    removeProperties(kSummary);
    if (!summary.empty()) addProperty(CICalendarProperty(kSummary, summary, CICalendarValue::kText));
}

void CICalendarVEvent::setDescriptionAndLocation(const std::string& description, const std::string& location) {
    removeProperties(kDescription);
    removeProperties(kLocation);
    // Each empty text removes its property without adding a replacement.
    if (!description.empty()) {
        addProperty(CICalendarProperty(kDescription, description, CICalendarValue::kText));
    }
    if (!location.empty()) addProperty(CICalendarProperty(kLocation, location, CICalendarValue::kText));
}

void CICalendarVEvent::setTiming(const CICalendarDateTime& start, const CICalendarDateTime& end) {
    setTimingMembers(start, end);
    // DURATION and DUE go too, so afterwards the event's span comes only from the new DTSTART and
    // DTEND.
    for (const char* name : {"DTSTART", "DTEND", "DURATION", "DUE"}) removeProperties(name);
    addProperty(CICalendarProperty("DTSTART", start));
    addProperty(CICalendarProperty("DTEND", end));
}

void CICalendarVEvent::setRecurrence(const CICalendarRecurrenceSet& set) {
    // The member is assigned first, then every recurrence property is rebuilt from the set in a
    // fixed order: rules, exclusion rules, dates, excluded dates, then periods.
    recurrenceSetMember() = set;
    for (const char* name : {kRRule, kExRule, kRDate, kExDate}) removeProperties(name);
    for (const CICalendarRecurrence& rule : set.getRules()) addProperty(ruleProperty(kRRule, rule));
    for (const CICalendarRecurrence& rule : set.getExrules()) addProperty(ruleProperty(kExRule, rule));
    for (const CICalendarDateTime& date : set.getDates()) addProperty(dateProperty(kRDate, date));
    for (const CICalendarDateTime& date : set.getExdates()) addProperty(dateProperty(kExDate, date));
    for (const CICalendarPeriod& period : set.getDatePeriods()) addProperty(periodProperty(kRDate, period));
    for (const CICalendarPeriod& period : set.getExdatePeriods()) addProperty(periodProperty(kExDate, period));
}

void CICalendarVEvent::addExcludedDate(const CICalendarDateTime& dateTime) {
    CICalendarRecurrenceSet* set = getRecurrenceSet();
    // Without a recurrence set, neither the member nor the properties change.
    if (set == nullptr) return;
    // Existing EXDATEs stay, and the date is appended to both the member and the properties;
    // nothing checks whether it is already there.
    set->getExdates().push_back(dateTime);
    addProperty(dateProperty(kExDate, dateTime));
}

std::string CICalendarVEvent::getDescription() const {
    std::string text;
    // text starts empty and is returned whatever loadText reports.
    loadText(kDescription, text);
    return text;
}

std::string CICalendarVEvent::getLocation() const {
    std::string text;
    loadText(kLocation, text);
    return text;
}

}  // namespace iCal
