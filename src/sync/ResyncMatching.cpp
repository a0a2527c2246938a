#include "sync/ResyncMatching.hpp"

#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarRecurrence.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/OrvyDTO.hpp"
#include "sync/UserLinks.hpp"

namespace Orvy {
namespace {

std::string settingValue(const std::string& key) {
    return Service::serviceManager.getSystemService().getValue("SETTINGS." + key);
}

bool hasRecurrenceSet(const iCal::CICalendarVEvent& event) { return OrvyDTO::hasRecurrenceSet(event); }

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

// The instances of the period in the order getExpandedVEvents gives them, leaving out events
// without a recurrence set that keepPlain refuses (a subset of a stable sort keeps its order).
// Every event with a recurrence set is expanded all the same: the expansion marks the event
// (wasExpansionCut), which later steps read.
template <class KeepPlain>
void collectInstancesWhere(std::vector<ResyncMatching::Instance>& out, const iCal::CICalendarDateTime& start,
                           const iCal::CICalendarDateTime& end, iCal::CICalendar& calendar, KeepPlain keepPlain,
                           const iCal::CICalendarComponentDB::SingleEvents& singles = {}) {
    iCal::CICalendarDateTime from = start;
    iCal::CICalendarDateTime to = end;
    from.offsetByUnit(iCal::CICalendarDateTime::kSeconds, -1);
    from.normalise();
    to.offsetByUnit(iCal::CICalendarDateTime::kSeconds, 1);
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
            out.push_back(ResyncMatching::Instance{event, instance->getInstanceStart(), instance->getInstanceEnd()});
    }
}

}  // namespace

bool ResyncMatching::readSetting() {
    std::string value = settingValue("RESYNCHRONIZE");
    if (value.empty()) value = settingValue("RESYNCRONIZE");
    if (value.empty()) return true;
    return value == "TRUE" || value == "true";
}

ResyncMatching ResyncMatching::forRun(bool afterEarlyEnd) {
    ResyncMatching matching;
    matching.fixed_ = afterEarlyEnd || readSetting();
    return matching;
}

bool ResyncMatching::resynchronize() const { return fixed_ ? *fixed_ : readSetting(); }

void ResyncMatching::collectInstances(std::vector<Instance>& out, const iCal::CICalendarDateTime& start,
                                      const iCal::CICalendarDateTime& end, iCal::CICalendar& calendar) {
    collectInstancesWhere(out, start, end, calendar, [](const iCal::CICalendarComponentRecur&) { return true; });
}

bool ResyncMatching::isSameEvent(const iCal::CICalendarVEvent& candidate, const iCal::CICalendarVEvent& incoming,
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

bool ResyncMatching::isIncludedEvent(const iCal::CICalendarVEvent& candidate, const iCal::CICalendarVEvent& incoming,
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

std::string ResyncMatching::findEvent(iCal::CICalendar& calendar, int usersId, const iCal::CICalendarVEvent& incoming,
                                      iCal::CICalendarVEvent& target) const {
    if (!resynchronize()) return std::string();
    std::vector<Instance> instances;
    // isSameEvent wants both or neither to recur, and a single event at the very same times and
    // with the same texts: the others of a busy day are left out before they are expanded and sorted.
    const bool plainWanted = !hasRecurrenceSet(incoming);
    const iCal::CICalendarDateTime incomingStart = incoming.getStart();
    const iCal::CICalendarDateTime incomingEnd = incoming.getEnd();
    iCal::CICalendarComponentDB::SingleEvents singles;
    singles.kind = plainWanted ? singles.kAt : singles.kNone;
    singles.start = &incomingStart;
    singles.end = &incomingEnd;
    singles.summary = &incoming.getSummary();
    collectInstancesWhere(
        instances, incoming.getStart(), incoming.getEnd(), calendar,
        [&](const iCal::CICalendarComponentRecur& event) {
            if (!plainWanted || !sameTimes(event, incoming)) return false;
            const auto* candidate = dynamic_cast<const iCal::CICalendarVEvent*>(&event);
            return candidate == nullptr || sameTexts(*candidate, incoming);
        },
        singles);
    for (const auto& instance : instances) {
        iCal::CICalendarVEvent* candidate = instance.component;
        if (!isSameEvent(*candidate, incoming, calendar)) continue;
        const std::string key = candidate->getMapKey();
        if (!UserLinks(usersId).isUnlinked(LinkSide::kCalendar, key)) continue;
        if (&target != candidate) {
            target.setStatus(candidate->getStatus());
            target = *candidate;
        }
        return target.getMapKey();
    }
    return std::string();
}

std::string ResyncMatching::findInclusion(iCal::CICalendar& calendar, const iCal::CICalendarVEvent& incoming,
                                          iCal::CICalendarVEvent& target, const InstanceTaken& taken) const {
    if (!resynchronize()) return std::string();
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
        if (taken && taken(*candidate)) continue;
        if (&target != candidate) {
            target.setStatus(candidate->getStatus());
            target = *candidate;
        }
        return target.getMapKey();
    }
    return std::string();
}

}  // namespace Orvy
