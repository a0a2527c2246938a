#include "ical/CICalendar.hpp"

#include <algorithm>
#include <istream>
#include <map>
#include <memory>
#include <ostream>

#include "ical/CICalendarComponentRecur.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarPlainTextValue.hpp"
#include "ical/CICalendarTimezoneStore.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "ical/CICalendarVTimezone.hpp"
#include "ical/CICalendarVTimezoneElement.hpp"
#include "ical/ContentLine.hpp"

namespace iCal {
namespace {

using Factory = CICalendarComponent* (*)(int32_t);

std::map<int32_t, CICalendar*>& registry() {
    static std::map<int32_t, CICalendar*> calendars;
    return calendars;
}

int32_t nextRef() {
    static int32_t next = 1;
    return next++;
}

const std::map<std::string, Factory>& componentFactories() {
    static const std::map<std::string, Factory> factories = {
        {"BEGIN:VEVENT", &CICalendarVEvent::create},
        {"BEGIN:VTIMEZONE", &CICalendarVTimezone::create},
    };
    return factories;
}

const std::map<std::string, Factory>& embeddedComponentFactories() {
    static const std::map<std::string, Factory> factories = {
        {"BEGIN:STANDARD", &CICalendarVTimezoneStandard::create},
        {"BEGIN:DAYLIGHT", &CICalendarVTimezoneDaylight::create},
    };
    return factories;
}

// A calendar-level VERSION other than plain "2.0", or CALSCALE other than "GREGORIAN", ends
// the reading.
bool isAcceptedCalendarProperty(const CICalendarProperty& property) {
    const std::string& name = property.getName();
    if (name != "VERSION" && name != "CALSCALE") return true;
    const auto* text = dynamic_cast<const CICalendarPlainTextValue*>(property.getValue());
    return text != nullptr && text->getValue() == (name == "VERSION" ? "2.0" : "GREGORIAN");
}

bool isFixedCalendarProperty(const std::string& name) {
    return name == "VERSION" || name == "CALSCALE" || name == "PRODID";
}

}  // namespace

CICalendar::CICalendar() : ref_(nextRef()) {
    registry()[ref_] = this;
    setDefaultProperties();
}

CICalendar::~CICalendar() {
    veventDB_.clearComponents();
    vtodoDB_.clearComponents();
    vjournalDB_.clearComponents();
    vfreebusyDB_.clearComponents();
    vtimezoneDB_.clearComponents();
    registry().erase(ref_);
}

CICalendar* CICalendar::getCalendar(int32_t ref) {
    const auto it = registry().find(ref);
    return it == registry().end() ? nullptr : it->second;
}

void CICalendar::setDefaultProperties() {
    addProperty(CICalendarProperty("PRODID", "-//vesk-dn.example.net//Brelvaro//EN", CICalendarValue::TYPE_TEXT));
    addProperty(CICalendarProperty("VERSION", "2.0", CICalendarValue::TYPE_TEXT));
    addProperty(CICalendarProperty("CALSCALE", "GREGORIAN", CICalendarValue::TYPE_TEXT));
}

CICalendarComponentDB& CICalendar::storeOf(int32_t componentType) {
    switch (componentType) {
        case CICalendarComponent::VTODO: return vtodoDB_;
        case CICalendarComponent::VJOURNAL: return vjournalDB_;
        case CICalendarComponent::VFREEBUSY: return vfreebusyDB_;
        case CICalendarComponent::VTIMEZONE: return vtimezoneDB_;
        default: return veventDB_;
    }
}

bool CICalendar::parse(std::istream& in) {
    enum State { OUTSIDE, IN_CALENDAR, IN_COMPONENT, IN_EMBEDDED };
    bool result = false;
    State state = OUTSIDE;
    std::unique_ptr<CICalendarComponent> current;
    std::unique_ptr<CICalendarComponent> parent;
    CICalendarComponentDB* target = nullptr;
    std::string lookahead, line;
    auto readProperty = [&](CICalendarProperty& property) { return property.parse(line); };
    while (in && readContentLine(lookahead, in, line)) {
        switch (state) {
            case OUTSIDE:
                if (line == "BEGIN:VCALENDAR") {
                    result = true;
                    state = IN_CALENDAR;
                }
                break;
            case IN_CALENDAR: {
                const auto factory = componentFactories().find(line);
                if (factory != componentFactories().end()) {
                    current.reset(factory->second(ref_));
                    target = &storeOf(current->getComponentType());
                    state = IN_COMPONENT;
                } else if (line == "END:VCALENDAR") {
                    finishLoading();
                    state = OUTSIDE;
                } else {
                    CICalendarProperty property;
                    if (!readProperty(property)) break;
                    if (!isAcceptedCalendarProperty(property)) return false;
                    if (!isFixedCalendarProperty(property.getName())) addProperty(property);
                }
                break;
            }
            case IN_COMPONENT: {
                if (line == current->getEndText()) {
                    current->finishLoading();
                    CICalendarComponent* component = current.release();
                    if (!target->addComponent(component)) delete component;
                    state = IN_CALENDAR;
                    break;
                }
                const auto factory = embeddedComponentFactories().find(line);
                if (factory != embeddedComponentFactories().end()) {
                    parent = std::move(current);
                    current.reset(factory->second(ref_));
                    state = IN_EMBEDDED;
                } else {
                    CICalendarProperty property;
                    if (readProperty(property)) current->addProperty(property);
                }
                break;
            }
            case IN_EMBEDDED:
                if (line == current->getEndText()) {
                    current->finishLoading();
                    CICalendarComponent* embedded = current.release();
                    if (!parent->addEmbedded(embedded)) delete embedded;
                    current = std::move(parent);
                    state = IN_COMPONENT;
                } else {
                    CICalendarProperty property;
                    if (readProperty(property)) current->addProperty(property);
                }
                break;
        }
    }
    if (sharesTimezones_) CICalendarTimezoneStore::shareTimezones(*this);
    return result;
}

void CICalendar::finishLoading() {
    loadText("X-WR-CALNAME", calName_);
    loadText("X-WR-CALDESC", calDesc_);
}

void CICalendar::writeTo(std::ostream& out, bool withPrivate) {
    CICalendarTimezoneStore::includeNeededTimezones(*this);
    out << "BEGIN:VCALENDAR\r\n";
    writeProperties(out);
    for (CICalendarComponentDB* store : {&vtimezoneDB_, &veventDB_, &vtodoDB_, &vjournalDB_, &vfreebusyDB_}) {
        for (auto& entry : *store) {
            if (entry.second != nullptr) entry.second->writeTo(out, withPrivate);
        }
    }
    out << "END:VCALENDAR\r\n";
}

void CICalendar::getExpandedVEvents(const CICalendarPeriod& period,
                                    std::vector<CICalendarComponentExpandedShared>& out) {
    for (auto& entry : veventDB_) {
        if (auto* event = dynamic_cast<CICalendarComponentRecur*>(entry.second)) event->expandInstances(period, out);
    }
    std::stable_sort(out.begin(), out.end(), CICalendarComponentExpanded::compareExpanded);
}

CICalendarComponent* CICalendar::findComponent(const std::string& key) const {
    for (const CICalendarComponentDB* store : {&veventDB_, &vtodoDB_, &vjournalDB_, &vfreebusyDB_, &vtimezoneDB_}) {
        if (CICalendarComponent* found = store->findComponent(key)) return found;
    }
    return nullptr;
}

}  // namespace iCal
