#include "ical/CICalendarComponentDB.hpp"

#include <algorithm>
#include <functional>

#include "ical/CICalendarComponent.hpp"
#include "ical/CICalendarComponentRecur.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CalendarTables.hpp"
#include "ical/TimezoneOffset.hpp"

namespace iCal {
namespace {

// What decides how a time compares with another (see CICalendarDateTime::compare): a date-only
// side compares dates, a floating side or one zone compares wall clocks, two zones compare UTC
// moments.
CICalendarComponentDB::TimeBound boundOf(const CICalendarDateTime& t) {
    CICalendarComponentDB::TimeBound bound{0, 0, CICalendarComponentDB::TimeBound::kUnknown};
    // Wall clocks order as the fields do only when every field lies in its range (a leap second
    // would reach the next day); the day numbers step back once where the Julian years end.
    if (t.getYear() < 1800 || t.getYear() > 100000 || t.getMonth() < 1 || t.getMonth() > 12 || t.getDay() < 1 ||
        t.getDay() > daysInMonth(t.getMonth(), t.getYear()))
        return bound;
    bound.wall = daysFromCivil(t.getYear(), t.getMonth(), t.getDay()) * 86400;
    if (t.isDateOnly()) {
        bound.kind = CICalendarComponentDB::TimeBound::kDate;
        return bound;
    }
    if (t.getHours() < 0 || t.getHours() > 23 || t.getMinutes() < 0 || t.getMinutes() > 59 || t.getSeconds() < 0 ||
        t.getSeconds() > 59)
        return bound;
    bound.wall += int64_t{t.getHours()} * 3600 + int64_t{t.getMinutes()} * 60 + t.getSeconds();
    if (t.getTimezone().isFloating()) {
        bound.kind = CICalendarComponentDB::TimeBound::kFloating;
        return bound;
    }
    bound.epoch = t.getEpochSeconds();
    bound.kind = CICalendarComponentDB::TimeBound::kZoned;
    return bound;
}

// Whether a surely compares at or after b, whichever way the two compare.
bool surelyAtOrAfter(const CICalendarComponentDB::TimeBound& a, const CICalendarComponentDB::TimeBound& b) {
    using Bound = CICalendarComponentDB::TimeBound;
    if (a.kind == Bound::kUnknown || b.kind == Bound::kUnknown) return false;
    // by dates: a wall clock at or after the other's midnight is on that day or later
    if (a.kind == Bound::kDate || b.kind == Bound::kDate) return a.wall >= b.wall;
    if (a.kind == Bound::kFloating || b.kind == Bound::kFloating) return a.wall >= b.wall;
    return a.wall >= b.wall && a.epoch >= b.epoch;
}

}  // namespace

bool CICalendarComponentDB::addComponent(std::unique_ptr<CICalendarComponent>& component) {
    if (!component) return false;
    const std::string key = component->getMapKey();
    // A VTIMEZONE may be named by the empty text ("TZID:"), and its events by "TZID=".
    if (key.empty() &&
        !(component->getComponentType() == CICalendarComponent::eVTIMEZONE && component->hasProperty("TZID")))
        return false;
    const auto place = lower_bound(key);
    CICalendarComponent* stored = nullptr;
    if (place != end() && place->first == key) {
        if (place->second->getSequence() >= component->getSequence()) return false;
        std::unique_ptr<CICalendarComponent> displaced = release(key);
        stored = component.release();
        indexAdded(emplace(key, stored).first);
    } else {
        stored = component.release();
        indexAdded(emplace_hint(place, key, stored));
    }
    if (auto* recur = dynamic_cast<CICalendarComponentRecur*>(stored)) {
        if (recur->hasRecurrenceID()) {
            recurrenceIds_[recur->getUID()].push_back(recur->getRecurrenceID());
            if (auto* master = dynamic_cast<CICalendarComponentRecur*>(findComponent("u:" + recur->getUID()))) {
                recur->setMaster(master);
            }
        } else {
            const auto ids = recurrenceIds_.find(recur->getUID());
            if (ids != recurrenceIds_.end()) {
                for (const CICalendarDateTime& rid : ids->second) {
                    auto* instance =
                        dynamic_cast<CICalendarComponentRecur*>(findOverriddenInstance(recur->getUID(), rid));
                    if (instance != nullptr) instance->setMaster(recur);
                }
            }
        }
    }
    stored->markChangedDeep();
    return true;
}

CICalendarComponent* CICalendarComponentDB::findComponent(const std::string& key) const {
    const auto found = find(key);
    return found == end() ? nullptr : found->second;
}

void CICalendarComponentDB::getRecurrenceIds(const std::string& uid, std::vector<CICalendarDateTime>& ids) const {
    const auto found = recurrenceIds_.find(uid);
    if (found != recurrenceIds_.end()) ids = found->second;
}

void CICalendarComponentDB::getOverriddenInstances(std::vector<CICalendarComponent*>& instances,
                                                   const std::string& uid) const {
    const auto found = recurrenceIds_.find(uid);
    if (found == recurrenceIds_.end()) return;
    const auto first = static_cast<std::ptrdiff_t>(instances.size());
    for (const CICalendarDateTime& rid : found->second) {
        CICalendarComponent* instance = findOverriddenInstance(uid, rid);
        // The index lists a RECURRENCE-ID once per addition; each held instance goes out once.
        if (instance != nullptr && std::find(instances.begin() + first, instances.end(), instance) == instances.end())
            instances.push_back(instance);
    }
}

CICalendarComponent* CICalendarComponentDB::findOverriddenInstance(const std::string& uid,
                                                                   const CICalendarDateTime& rid) const {
    return findComponent("r:" + uid + rid.getText());
}

std::unique_ptr<CICalendarComponent> CICalendarComponentDB::release(const std::string& key) {
    const auto found = find(key);
    if (found == end()) return nullptr;
    std::unique_ptr<CICalendarComponent> component(found->second);
    erase(found);
    timeIndexed_ = false;
    detachInstances(*component);
    return component;
}

void CICalendarComponentDB::detachInstances(const CICalendarComponent& master) {
    const auto ids = recurrenceIds_.find(master.getUID());
    if (ids == recurrenceIds_.end()) return;
    for (const CICalendarDateTime& rid : ids->second) {
        auto* instance = dynamic_cast<CICalendarComponentRecur*>(findOverriddenInstance(master.getUID(), rid));
        if (instance != nullptr && instance->getMaster() == &master) instance->setMaster(nullptr);
    }
}

void CICalendarComponentDB::clearComponents() {
    for (auto& entry : *this) entry.second->markChanged();
    destroyComponents();
}

void CICalendarComponentDB::destroyComponents() {
    // In the order they lie in memory, about the order they were read: in key order the frees
    // of a large calendar jumped across the whole heap and cost more than reading it. No
    // component looks at another (an instance at its master) while it is destroyed.
    std::vector<CICalendarComponent*> held;
    held.reserve(size());
    for (auto& entry : *this) held.push_back(entry.second);
    clear();
    timeIndexed_ = false;
    timeIndex_.clear();
    std::sort(held.begin(), held.end(), std::less<CICalendarComponent*>());
    for (CICalendarComponent* component : held) delete component;
}

void CICalendarComponentDB::indexAdded(iterator place) {
    if (!timeIndexed_) return;
    if (timeIndex_.size() + 1 != size()) {
        timeIndexed_ = false;
        return;
    }
    const auto at =
        std::lower_bound(timeIndex_.begin(), timeIndex_.end(), place->first,
                         [](const TimeEntry& entry, const std::string& key) { return entry.place->first < key; });
    timeIndex_.insert(at, TimeEntry{place, dynamic_cast<CICalendarComponentRecur*>(place->second)});
}

void CICalendarComponentDB::rebuildTimeIndex() {
    timeIndex_.clear();
    timeIndex_.reserve(size());
    for (auto place = begin(); place != end(); ++place)
        timeIndex_.push_back(TimeEntry{place, dynamic_cast<CICalendarComponentRecur*>(place->second)});
    timeIndexed_ = true;
}

void CICalendarComponentDB::refreshEntry(TimeEntry& entry, uint32_t generation) {
    const CICalendarComponentRecur& recur = *entry.recur;
    entry.version = recur.getTimingVersion();
    entry.generation = generation;
    entry.known = true;
    entry.start = boundOf(recur.getStart());
    entry.end = boundOf(recur.getEnd());
    // Only a component that expands as its own single instance is judged by its times alone; one
    // whose last expansion was cut is visited so that the mark is cleared as before.
    entry.farOff = recur.getRecurrenceSet() == nullptr && !recur.wasExpansionCut();
}

void CICalendarComponentDB::collectNear(const CICalendarPeriod& period, std::vector<CICalendarComponent*>& out) {
    if (!timeIndexed_ || timeIndex_.size() != size()) rebuildTimeIndex();
    const TimeBound from = boundOf(period.getStart());
    const TimeBound to = boundOf(period.getEnd());
    // Epoch seconds of zoned times depend on the zones known.
    const uint32_t generation = zoneGeneration();
    for (TimeEntry& entry : timeIndex_) {
        if (entry.recur != nullptr) {
            if (!entry.known || entry.version != entry.recur->getTimingVersion() || entry.generation != generation)
                refreshEntry(entry, generation);
            // Within the period means: ends after its start and starts before its end.
            if (entry.farOff && (surelyAtOrAfter(from, entry.end) || surelyAtOrAfter(entry.start, to))) continue;
        }
        out.push_back(entry.place->second);
    }
}

}  // namespace iCal
