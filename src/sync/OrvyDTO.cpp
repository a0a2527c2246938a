#include "sync/OrvyDTO.hpp"

#include <time.h>

#include <algorithm>
#include <boost/lexical_cast.hpp>
#include <boost/regex.hpp>

#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarRecurrence.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarVEvent.hpp"

namespace Orvy {
namespace {

std::string settingValue(const std::string& key) {
    return Service::serviceManager.getSystemService().getValue("SETTINGS." + key);
}

// What a single event must share with an incoming one to be the same (and resynchronising's
// filter asks just this before the events are expanded).
bool sameTimes(const iCal::CICalendarComponentRecur& a, const iCal::CICalendarComponentRecur& b) {
    return a.getStart().compare(b.getStart()) == 0 && a.getEnd().compare(b.getEnd()) == 0;
}

// A schedule holds no place: an incoming event without one is the same as a candidate that names
// one, or no event with a place would ever be adopted.
bool sameTexts(const iCal::CICalendarVEvent& candidate, const iCal::CICalendarVEvent& incoming) {
    // The texts got by value live to the end of the whole expression, the views with them.
    return trimmedView(candidate.getSummary()) == trimmedView(incoming.getSummary()) &&
           (trimmedView(incoming.getLocation()).empty() ||
            trimmedView(candidate.getLocation()) == trimmedView(incoming.getLocation())) &&
           trimmedView(candidate.getDescription()) == trimmedView(incoming.getDescription());
}

// Two rules from the same start end alike when their last occurrences are the same: the groupware
// keeps only the day of the last one, and the UNTIL that comes back is that day's end time.
bool sameEnding(const iCal::CICalendarRecurrence& a, const iCal::CICalendarRecurrence& b,
                const iCal::CICalendarDateTime& start) {
    if (a.getUntil().compare(b.getUntil()) == 0) return true;
    iCal::CICalendarDateTime lastA;
    iCal::CICalendarDateTime lastB;
    return OrvyDTO::lastStartUpTo(a, start, lastA) && OrvyDTO::lastStartUpTo(b, start, lastB) &&
           lastA.compare(lastB) == 0;
}

}  // namespace

bool OrvyDTO::lastStartUpTo(const iCal::CICalendarRecurrence& rule, const iCal::CICalendarDateTime& start,
                            iCal::CICalendarDateTime& last) {
    const iCal::CICalendarDateTime& until = rule.getUntil();
    iCal::CICalendarDateTime from = until;
    from.offsetByUnit(iCal::CICalendarDateTime::DAYS, -366);
    from.normalise();
    iCal::CICalendarDateTime to = until;
    to.offsetByUnit(until.isDateOnly() ? iCal::CICalendarDateTime::DAYS : iCal::CICalendarDateTime::SECONDS, 1);
    to.normalise();
    iCal::CICalendarRecurrence expanded = rule;
    std::vector<iCal::CICalendarDateTime> starts;
    expanded.expand(start, iCal::CICalendarPeriod(from, to), starts);
    if (starts.empty()) return false;
    last = starts.back();
    return true;
}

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

void OrvyDTO::fillCalendarLink(int usersId, const iCal::CICalendarVEvent& event, const Entity::CybozuSchedule& schedule,
                               DB::CalendarLink& row) {
    row.status = DB::kStatusInUse;
    row.users_id = usersId;
    row.link_id = event.getMapKey();
    row.link_type = "ICALENDAR";
    row.pear_id = schedule.id;
    row.update_tz = getLastModified(event).getText();
    row.start_tz = getDtStart(event).getText();
    row.end_tz = getDtEnd(event).getText();
}

void OrvyDTO::fillCybozuLink(int usersId, const iCal::CICalendarVEvent& event, const Entity::CybozuSchedule& schedule,
                             DB::CalendarLink& row) {
    row.status = DB::kStatusInUse;
    row.users_id = usersId;
    row.link_id = schedule.id;
    row.link_type = "CYBOZU";
    row.pear_id = event.getMapKey();
    row.update_tz = getVersionTime(schedule).getText();
    row.start_tz = getScheduleStart(schedule).getText();
    row.end_tz = getScheduleEnd(schedule).getText();
}

namespace {
const OrvyDTO::MatchingForRun* runMatching = nullptr;

bool readResynchronize() {
    std::string value = settingValue("RESYNCHRONIZE");
    if (value.empty()) value = settingValue("RESYNCRONIZE");
    if (value.empty()) return true;
    return value == "TRUE" || value == "true";
}
}  // namespace

OrvyDTO::MatchingForRun::MatchingForRun(bool afterEarlyEnd)
    : previous_(runMatching), resynchronize_(afterEarlyEnd || readResynchronize()) {
    runMatching = this;
}

OrvyDTO::MatchingForRun::~MatchingForRun() { runMatching = previous_; }

bool OrvyDTO::isResynchronize() { return runMatching != nullptr ? runMatching->resynchronize() : readResynchronize(); }

bool OrvyDTO::hasRecurrenceSet(const iCal::CICalendarVEvent& event) {
    const iCal::CICalendarRecurrenceSet* set = event.getRecurrenceSet();
    return set != nullptr && !set->isEmpty();
}

namespace {

// The instances of the period in the order getExpandedVEvents gives them, leaving out events
// without a recurrence set that keepPlain refuses (a subset of a stable sort keeps its order).
// Every event with a recurrence set is expanded all the same: the expansion marks the event
// (wasExpansionCut), which later steps read.
template <class KeepPlain>
void collectInstancesWhere(std::vector<OrvyDTO::Instance>& out, const iCal::CICalendarDateTime& start,
                           const iCal::CICalendarDateTime& end, iCal::CICalendar& calendar, KeepPlain keepPlain,
                           const iCal::CICalendarComponentDB::SingleEvents& singles = {}) {
    iCal::CICalendarDateTime from = start;
    iCal::CICalendarDateTime to = end;
    from.offsetByUnit(iCal::CICalendarDateTime::SECONDS, -1);
    from.normalise();
    to.offsetByUnit(iCal::CICalendarDateTime::SECONDS, 1);
    to.normalise();
    const iCal::CICalendarPeriod period(from, to);
    std::vector<iCal::CICalendarComponentExpandedShared> expanded;
    calendar.getExpandedVEvents(
        period, expanded,
        [&](const iCal::CICalendarComponentRecur& event) {
            const iCal::CICalendarRecurrenceSet* set = event.getRecurrenceSet();
            return (set != nullptr && !set->isEmpty()) || keepPlain(event);
        },
        singles);
    for (const auto& instance : expanded) {
        auto* event = dynamic_cast<iCal::CICalendarVEvent*>(instance->getComponent());
        if (event != nullptr)
            out.push_back(OrvyDTO::Instance{event, instance->getInstanceStart(), instance->getInstanceEnd()});
    }
}

}  // namespace

void OrvyDTO::collectInstances(std::vector<Instance>& out, const iCal::CICalendarDateTime& start,
                               const iCal::CICalendarDateTime& end, iCal::CICalendar& calendar) {
    collectInstancesWhere(out, start, end, calendar, [](const iCal::CICalendarComponentRecur&) { return true; });
}

bool OrvyDTO::isSameEvent(const iCal::CICalendarVEvent& candidate, const iCal::CICalendarVEvent& incoming,
                          iCal::CICalendar& calendar) {
    const bool candidateRecurs = hasRecurrenceSet(candidate);
    const bool incomingRecurs = hasRecurrenceSet(incoming);
    if (candidateRecurs != incomingRecurs) return false;
    if (!sameTexts(candidate, incoming)) return false;
    if (!candidateRecurs) return sameTimes(candidate, incoming);
    const auto& candidateRules = candidate.getRecurrenceSet()->getRules();
    const auto& incomingRules = incoming.getRecurrenceSet()->getRules();
    if (candidateRules.size() != incomingRules.size()) return false;
    for (const auto& in : incomingRules) {
        for (const auto& can : candidateRules) {
            if (in.getFreq() != can.getFreq() || in.getInterval() != can.getInterval()) return false;
            if (candidate.getStart().compare(incoming.getStart()) != 0) return false;
            if (in.getUseUntil() && can.getUseUntil() && !sameEnding(in, can, candidate.getStart())) return false;
        }
    }
    std::vector<iCal::CICalendarDateTime> known = candidate.getRecurrenceSet()->getExdates();
    std::vector<iCal::CICalendarDateTime> rids;
    calendar.getVEventDB().getRecurrenceIds(candidate.getUID(), rids);
    known.insert(known.end(), rids.begin(), rids.end());
    for (const auto& excluded : incoming.getRecurrenceSet()->getExdates()) {
        bool found = false;
        for (const auto& k : known) found = found || excluded.compare(k) == 0;
        if (!found) return false;
    }
    return true;
}

bool OrvyDTO::isIncludedEvent(const iCal::CICalendarVEvent& candidate, const iCal::CICalendarVEvent& incoming,
                              iCal::CICalendar& calendar) {
    if (hasRecurrenceSet(incoming) || !hasRecurrenceSet(candidate)) return false;
    if (!sameTexts(candidate, incoming)) return false;
    std::vector<Instance> instances;
    // Only the candidate's own instances count (its overrides have no recurrence set).
    const std::string& uid = candidate.getUID();
    collectInstancesWhere(instances, incoming.getStart(), incoming.getEnd(), calendar,
                          [&](const iCal::CICalendarComponentRecur& event) { return event.getUID() == uid; });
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
    // isSameEvent wants both or neither to recur, and a single event at the very same times: the
    // others of a busy day are left out before they are expanded and sorted.
    const bool plainWanted = !hasRecurrenceSet(incoming);
    const iCal::CICalendarDateTime incomingStart = incoming.getStart();
    const iCal::CICalendarDateTime incomingEnd = incoming.getEnd();
    iCal::CICalendarComponentDB::SingleEvents singles;
    singles.kind = plainWanted ? singles.kAt : singles.kNone;
    singles.start = &incomingStart;
    singles.end = &incomingEnd;
    collectInstancesWhere(
        instances, incoming.getStart(), incoming.getEnd(), calendar,
        [&](const iCal::CICalendarComponentRecur& event) { return plainWanted && sameTimes(event, incoming); },
        singles);
    for (const auto& instance : instances) {
        iCal::CICalendarVEvent* candidate = instance.component;
        if (!isSameEvent(*candidate, incoming, calendar)) continue;
        const std::string key = candidate->getMapKey();
        Service::UserService& users = Service::serviceManager.getUserService();
        if (!users.getCalendarLinkByPearId(usersId, "CYBOZU", key)->empty()) continue;
        // An event of a divided schedule other than the last one written is linked by its own row only.
        if (users.getCalendarLinkByLinkId(usersId, "ICALENDAR", key)->id != 0) continue;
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
    // isIncludedEvent wants a candidate with a recurrence set.
    iCal::CICalendarComponentDB::SingleEvents singles;
    singles.kind = singles.kNone;
    collectInstancesWhere(
        instances, incoming.getStart(), incoming.getEnd(), calendar,
        [](const iCal::CICalendarComponentRecur&) { return false; }, singles);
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
    if (hasRecurrenceSet(event)) {
        const auto& exdates = event.getRecurrenceSet()->getExdates();
        out.insert(out.end(), exdates.begin(), exdates.end());
    }
}

std::string OrvyDTO::dumpSchedule(const iCal::CICalendarVEvent& event) {
    const bool recurring = hasRecurrenceSet(event);
    std::string text = format("TYPE[%s] START[%s] END[%s]", recurring ? "REPEAT" : "NORMAL", event.getStart().getText(),
                              event.getEnd().getText());
    if (!recurring) return text;
    const iCal::CICalendarRecurrenceSet& set = *event.getRecurrenceSet();
    const int deleted = static_cast<int>(set.getExdates().size());
    if (set.getRules().empty())
        return format("%s RDATE[%d] DELDATE[%d]", text, static_cast<int>(set.getDates().size()), deleted);
    const iCal::CICalendarRecurrence& rule = set.getRules().front();
    return format("%s FREQ[%d] INTERVAL[%d] UNTIL[%s] COUNT[%d] DELDATE[%d]", text, rule.getFreq(), rule.getInterval(),
                  rule.getUseUntil() ? rule.getUntil().getText() : std::string(), rule.getCount(), deleted);
}

}  // namespace Orvy
