#include "sync/OrvyDTO.hpp"

#include <time.h>

#include <algorithm>
#include <boost/lexical_cast.hpp>
#include <boost/regex.hpp>

#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarRecurrence.hpp"
#include "ical/CICalendarVEvent.hpp"

namespace Orvy {
namespace {

const char* const kRecurrenceProperties[] = {"RRULE", "RDATE", "EXRULE", "EXDATE"};

std::string settingValue(const std::string& key) {
    return Service::serviceManager.getSystemService().getValue("SETTINGS." + key);
}

bool sameTexts(const iCal::CICalendarVEvent& a, const iCal::CICalendarVEvent& b) {
    return trimmedCopy(a.getSummary()) == trimmedCopy(b.getSummary()) &&
           trimmedCopy(a.getLocation()) == trimmedCopy(b.getLocation()) &&
           trimmedCopy(a.getDescription()) == trimmedCopy(b.getDescription());
}

}  // namespace

iCal::CICalendarDateTime OrvyDTO::toDateTime(const std::string& text) {
    static const boost::regex compact("^[0-9]{8}[0-9]{6}$");
    static const boost::regex accepted("^[0-9]{8}[T]{0,1}[0-9]{0,6}[Z]{0,1}$");
    iCal::CICalendarDateTime result;
    std::string value = text;
    if (boost::regex_match(value, compact)) value.insert(8, "T");
    if (boost::regex_match(value, accepted) && result.parse(value)) {
        result.setUTC(false);
        result.setTimezoneID(kLocalZone);
    }
    return result;
}

iCal::CICalendarDateTime OrvyDTO::getLastModified(const iCal::CICalendarVEvent& event) {
    iCal::CICalendarDateTime result;
    event.loadDateTime("LAST-MODIFIED", result);
    return result;
}

iCal::CICalendarDateTime OrvyDTO::getDtStart(const iCal::CICalendarVEvent& event) { return event.getStart(); }
iCal::CICalendarDateTime OrvyDTO::getDtEnd(const iCal::CICalendarVEvent& event) { return event.getEnd(); }

iCal::CICalendarDateTime OrvyDTO::getVersionTime(const Entity::CybozuSchedule& schedule) {
    const auto seconds = static_cast<time_t>(boost::lexical_cast<long long>(schedule.version));
    struct tm fields {};
    gmtime_r(&seconds, &fields);
    iCal::CICalendarDateTime result(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                                    fields.tm_min, fields.tm_sec);
    result.setUTC(true);
    return result;
}

iCal::CICalendarDateTime OrvyDTO::getScheduleStart(const Entity::CybozuSchedule& schedule) {
    iCal::CICalendarDateTime result;
    if (schedule.repeat_info && schedule.repeat_info->condition) {
        const auto& condition = *schedule.repeat_info->condition;
        result = toDateTime(condition.getStartDate() + condition.getStartTime());
    } else if (schedule.datetimes.empty() && !schedule.dates.empty()) {
        result = toDateTime(schedule.dates.front()->getStart());
    } else if (!schedule.datetimes.empty()) {
        result = toDateTime(schedule.datetimes.front()->getStart());
    }
    if (schedule.allday) result.setDateOnly(true);
    return result;
}

iCal::CICalendarDateTime OrvyDTO::getScheduleEnd(const Entity::CybozuSchedule& schedule) {
    iCal::CICalendarDateTime result;
    if (schedule.repeat_info && schedule.repeat_info->condition) {
        const auto& condition = *schedule.repeat_info->condition;
        result = toDateTime(condition.getEndDate() + condition.getEndTime());
    } else if (schedule.datetimes.empty() && !schedule.dates.empty()) {
        result = toDateTime(schedule.dates.front()->getEnd());
    } else if (!schedule.datetimes.empty()) {
        const auto& entry = *schedule.datetimes.front();
        if (entry.end.empty()) {
            result = toDateTime(entry.getStart());
            result.setDateOnly(true);
        } else {
            result = toDateTime(entry.getEnd());
        }
    }
    if (schedule.allday) result.setDateOnly(true);
    return result;
}

bool OrvyDTO::isResynchronize() {
    std::string value = settingValue("RESYNCHRONIZE");
    if (value.empty()) value = settingValue("RESYNCRONIZE");
    if (value.empty()) return true;
    return value == "TRUE" || value == "true";
}

bool OrvyDTO::hasRecurrenceSet(const iCal::CICalendarVEvent& event) {
    for (const char* name : kRecurrenceProperties)
        if (event.hasProperty(name)) return true;
    return false;
}

bool OrvyDTO::isRecurringPart(const iCal::CICalendarVEvent& event) {
    return hasRecurrenceSet(event) || event.hasRecurrenceID();
}

void OrvyDTO::collectInstances(std::vector<Instance>& out, const iCal::CICalendarDateTime& start,
                               const iCal::CICalendarDateTime& end, iCal::CICalendar& calendar) {
    iCal::CICalendarDateTime from = start;
    iCal::CICalendarDateTime to = end;
    if (!from.isDateOnly()) {
        from.offsetByUnit(iCal::CICalendarDateTime::SECONDS, -1);
        from.normalise();
    }
    if (!to.isDateOnly()) {
        to.offsetByUnit(iCal::CICalendarDateTime::SECONDS, 1);
        to.normalise();
    }
    std::vector<Instance> found;
    for (const auto& entry : calendar.getVEventDB()) {
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(entry.second);
        if (event == nullptr || isRecurringPart(*event)) continue;
        if (event->getStart().compare(to) <= 0 && event->getEnd().compare(from) >= 0)
            found.push_back(Instance{event, event->getStart(), event->getEnd()});
    }
    std::stable_sort(found.begin(), found.end(), [](const Instance& a, const Instance& b) {
        if (a.start.isDateOnly() != b.start.isDateOnly()) return a.start.isDateOnly();
        return iCal::CICalendarDateTimeOrder()(a.start, b.start);
    });
    out.insert(out.end(), found.begin(), found.end());
}

bool OrvyDTO::isSameEvent(const iCal::CICalendarVEvent& candidate, const iCal::CICalendarVEvent& incoming,
                          iCal::CICalendar&) {
    // Series are compared only once they can be expanded; until then no series counts as equal,
    // so nothing is adopted on a guess.
    if (isRecurringPart(candidate) || isRecurringPart(incoming)) return false;
    if (!sameTexts(candidate, incoming)) return false;
    return candidate.getStart().compare(incoming.getStart()) == 0 &&
           candidate.getEnd().compare(incoming.getEnd()) == 0;
}

bool OrvyDTO::isIncludedEvent(const iCal::CICalendarVEvent& candidate, const iCal::CICalendarVEvent& incoming,
                              iCal::CICalendar& calendar) {
    if (hasRecurrenceSet(incoming) || !hasRecurrenceSet(candidate)) return false;
    if (!sameTexts(candidate, incoming)) return false;
    std::vector<Instance> instances;
    collectInstances(instances, incoming.getStart(), incoming.getEnd(), calendar);
    for (const auto& instance : instances) {
        if (instance.component->getUID() == candidate.getUID() && instance.start.compare(incoming.getStart()) == 0 &&
            instance.end.compare(incoming.getEnd()) == 0)
            return true;
    }
    return false;
}

std::string OrvyDTO::findResyncEvent(iCal::CICalendar& calendar, int usersId, const iCal::CICalendarVEvent& incoming,
                                     iCal::CICalendarVEvent& target) {
    if (!isResynchronize()) return std::string();
    std::vector<Instance> instances;
    collectInstances(instances, incoming.getStart(), incoming.getEnd(), calendar);
    for (const auto& instance : instances) {
        iCal::CICalendarVEvent* candidate = instance.component;
        if (!isSameEvent(*candidate, incoming, calendar)) continue;
        const std::string key = candidate->getMapKey();
        if (!Service::serviceManager.getUserService().getCalendarLinkByPearId(usersId, "CYBOZU", key)->empty())
            continue;
        if (&target != candidate) {
            target.setStatus(candidate->getStatus());
            target = *candidate;
        }
        return target.getMapKey();
    }
    return std::string();
}

std::string OrvyDTO::findInclusionEvent(iCal::CICalendar& calendar, const iCal::CICalendarVEvent& incoming,
                                        iCal::CICalendarVEvent& target) {
    if (!isResynchronize()) return std::string();
    std::vector<Instance> instances;
    collectInstances(instances, incoming.getStart(), incoming.getEnd(), calendar);
    for (const auto& instance : instances) {
        iCal::CICalendarVEvent* candidate = instance.component;
        if (!isIncludedEvent(*candidate, incoming, calendar)) continue;
        if (&target != candidate) {
            target.setStatus(candidate->getStatus());
            target = *candidate;
        }
        return target.getMapKey();
    }
    return std::string();
}

void OrvyDTO::collectDateTimes(iCal::CICalendar& calendar, const iCal::CICalendarVEvent& event,
                               std::vector<iCal::CICalendarDateTime>& out) {
    if (!event.hasRecurrenceID()) {
        std::vector<iCal::CICalendarDateTime> ids;
        calendar.getVEventDB().getRecurrenceIds(event.getUID(), ids);
        out.insert(out.end(), ids.begin(), ids.end());
    }
}

std::string OrvyDTO::dumpSchedule(const iCal::CICalendarVEvent& event) {
    const bool recurring = hasRecurrenceSet(event);
    std::string text = format("TYPE[%s] START[%s] END[%s]", recurring ? "REPEAT" : "NORMAL",
                              event.getStart().getText(), event.getEnd().getText());
    if (!recurring) return text;
    std::string ruleText;
    if (!event.loadText("RRULE", ruleText)) return text + " RULE[]";
    iCal::CICalendarRecurrence rule;
    rule.parse(ruleText);
    const int count = static_cast<int>(event.getProperties().count("EXDATE"));
    return format("%s FREQ[%d] INTERVAL[%d] UNTIL[%s] COUNT[%d] DELDATE[%d]", text, rule.getFreq(), rule.getInterval(),
                  rule.getUseUntil() ? rule.getUntil().getText() : std::string(), rule.getCount(), count);
}

}  // namespace Orvy
