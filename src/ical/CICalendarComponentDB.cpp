#include "ical/CICalendarComponentDB.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>

#include "app/StringUtil.hpp"
#include "ical/CICalendarComponent.hpp"
#include "ical/CICalendarComponentRecur.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CalendarTables.hpp"
#include "ical/TimezoneOffset.hpp"

namespace iCal {
namespace {

// Events of one summary, the white space around it aside (as matching compares them), share a
// key; other summaries rarely do (an equal key is no more than a candidate).
uint64_t summaryKeyOf(std::string_view summary) { return std::hash<std::string_view>()(Orvy::trimmedView(summary)); }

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

// Bounds of the instance starts of a series, which decide whether an instance lies in a period
// (an overridden instance's RANGE moves the times only after): the earliest, and the latest moved
// on by the length, so that a period starting there or later surely holds none. False when they
// cannot be told surely: a rule without an end, one that needs more work than an expansion may
// take, instances of periods or of times of different kinds, a length of nothing.
bool seriesBounds(CICalendarComponentRecur& series, CICalendarComponentDB::TimeBound& first,
                  CICalendarComponentDB::TimeBound& last) {
    using Bound = CICalendarComponentDB::TimeBound;
    CICalendarRecurrenceSet* set = series.getRecurrenceSet();
    if (set == nullptr || series.hasUnusableTiming() || series.hasRecurrenceID() || !set->getDatePeriods().empty())
        return false;
    for (const CICalendarRecurrence& rule : set->getRules())
        if (!rule.getUseUntil() && !rule.getUseCount()) return false;
    CICalendarDateTime earliest;
    earliest.parse("18000101");
    CICalendarDateTime latest;
    latest.parse("99991231");
    std::vector<CICalendarDateTime> starts;
    if (!set->expand(series.getStart(), CICalendarPeriod(earliest, latest), starts) || starts.empty()) return false;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const CICalendarDateTime end = series.instanceEndAt(starts[i]);
        if (end.compare(starts[i]) <= 0) return false;
        const Bound startBound = boundOf(starts[i]);
        const Bound endBound = boundOf(end);
        if (startBound.kind == Bound::kUnknown || endBound.kind != startBound.kind) return false;
        if (i == 0) {
            first = startBound;
            last = endBound;
            continue;
        }
        if (startBound.kind != first.kind) return false;
        first.wall = std::min(first.wall, startBound.wall);
        first.epoch = std::min(first.epoch, startBound.epoch);
        last.wall = std::max(last.wall, endBound.wall);
        last.epoch = std::max(last.epoch, endBound.epoch);
    }
    return true;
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
        !(component->getComponentType() == CICalendarComponent::kVTimezone && component->hasProperty("TZID")))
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
    if (auto* recur = dynamic_cast<CICalendarComponentRecur*>(component.get())) recur->setHeldInStore(false);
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
    clearTimeIndex();
    std::sort(held.begin(), held.end(), std::less<CICalendarComponent*>());
    for (CICalendarComponent* component : held) delete component;
}

void CICalendarComponentDB::indexAdded(iterator place) {
    auto* recur = dynamic_cast<CICalendarComponentRecur*>(place->second);
    if (recur != nullptr) recur->setHeldInStore(true);
    if (!timeIndexed_) return;
    if (timeEntries_.size() + 1 != size()) {
        timeIndexed_ = false;
        return;
    }
    const auto made = timeEntries_.emplace(place->second, TimeEntry{place, recur});
    if (!made.second) {
        timeIndexed_ = false;
        return;
    }
    refreshEntry(made.first->second);
}

void CICalendarComponentDB::clearTimeIndex() {
    timeEntries_.clear();
    shortSpans_ = StartShelf();
    daySpans_ = StartShelf();
    others_.clear();
    byWalls_.clear();
    byDays_.clear();
    lowestOffset_ = highestOffset_ = 0;
    anyZoned_ = false;
    anyFloating_ = false;
}

void CICalendarComponentDB::rebuildTimeIndex(uint32_t generation) {
    clearTimeIndex();
    timeEntries_.reserve(size());
    for (auto place = begin(); place != end(); ++place) {
        auto* recur = dynamic_cast<CICalendarComponentRecur*>(place->second);
        if (recur != nullptr) recur->setHeldInStore(true);
        refreshEntry(timeEntries_.emplace(place->second, TimeEntry{place, recur}).first->second);
    }
    indexedGeneration_ = generation;
    indexedTimingChanges_ = CICalendarComponentRecur::heldTimingChanges();
    timeIndexed_ = true;
}

void CICalendarComponentDB::refreshEntry(TimeEntry& entry) {
    unshelve(entry);
    if (entry.recur != nullptr) {
        const CICalendarComponentRecur& recur = *entry.recur;
        entry.version = recur.getTimingVersion();
        entry.start = boundOf(recur.getStart());
        entry.end = boundOf(recur.getEnd());
        entry.summaryKey = summaryKeyOf(recur.getSummary());
        // A component is judged by its times alone when they bound its instances: its own when it
        // expands as its own single instance, else those of all its instances. One whose last
        // expansion was cut is visited so that the mark is cleared as before.
        entry.series = recur.getRecurrenceSet() != nullptr;
        entry.farOff =
            !recur.wasExpansionCut() && (!entry.series || seriesBounds(*entry.recur, entry.start, entry.end));
    }
    shelve(entry);
}

namespace {

constexpr int64_t kEarliest = std::numeric_limits<int64_t>::min();
constexpr int64_t kLatest = std::numeric_limits<int64_t>::max();
constexpr int64_t kShortSpan = 6 * 3600;
constexpr int64_t kDaySpan = 2 * 86400;
// A zone further than this from UTC is no zone of this world: its events are looked at always.
constexpr int64_t kUsualOffset = 86400;

bool usualOffset(const CICalendarComponentDB::TimeBound& bound) {
    if (bound.kind != CICalendarComponentDB::TimeBound::kZoned) return true;
    const int64_t offset = bound.wall - bound.epoch;
    return offset >= -kUsualOffset && offset <= kUsualOffset;
}

int64_t dayOf(int64_t wall) { return wall / 86400 - (wall % 86400 < 0 ? 1 : 0); }

std::pair<int64_t, int64_t> daysOf(const std::pair<int64_t, int64_t>& walls) {
    return {dayOf(walls.first), dayOf(walls.second)};
}

}  // namespace

void CICalendarComponentDB::shelve(TimeEntry& entry) {
    const int64_t span = entry.end.wall - entry.start.wall;
    const bool shelvable = entry.recur != nullptr && !entry.series && entry.farOff &&
                           entry.start.kind != TimeBound::kUnknown && entry.end.kind != TimeBound::kUnknown &&
                           span <= kDaySpan && usualOffset(entry.start) && usualOffset(entry.end);
    if (!shelvable) {
        entry.shelf = nullptr;
        others_.insert(&entry);
        return;
    }
    StartShelf& shelf = span <= kShortSpan ? shortSpans_ : daySpans_;
    shelf.longestSpan = std::max(shelf.longestSpan, span);
    for (const TimeBound* bound : {&entry.start, &entry.end}) {
        if (bound->kind == TimeBound::kFloating) anyFloating_ = true;
        if (bound->kind != TimeBound::kZoned) continue;
        const int64_t offset = bound->wall - bound->epoch;
        lowestOffset_ = anyZoned_ ? std::min(lowestOffset_, offset) : offset;
        highestOffset_ = anyZoned_ ? std::max(highestOffset_, offset) : offset;
        anyZoned_ = true;
    }
    entry.shelf = &shelf;
    const WallPair walls(entry.start.wall, entry.end.wall);
    entry.waitingAt = shelf.waiting.size();
    shelf.waiting.emplace_back(walls, &entry);
    chain(byWalls_, ChainKey{walls, entry.summaryKey}, entry, &TimeEntry::sameWalls);
    chain(byDays_, ChainKey{daysOf(walls), entry.summaryKey}, entry, &TimeEntry::sameDays);
}

void CICalendarComponentDB::unshelve(TimeEntry& entry) {
    if (entry.shelf != nullptr) {
        const WallPair walls(entry.start.wall, entry.end.wall);
        unchain(byWalls_, ChainKey{walls, entry.summaryKey}, entry, &TimeEntry::sameWalls);
        unchain(byDays_, ChainKey{daysOf(walls), entry.summaryKey}, entry, &TimeEntry::sameDays);
        StartShelf& shelf = *entry.shelf;
        if (entry.waitingAt == kNotWaiting) {
            shelf.entries.erase(entry.slot);
        } else {
            // The last waiting entry takes its place.
            shelf.waiting[entry.waitingAt] = shelf.waiting.back();
            shelf.waiting[entry.waitingAt].second->waitingAt = entry.waitingAt;
            shelf.waiting.pop_back();
            entry.waitingAt = kNotWaiting;
        }
        entry.shelf = nullptr;
    } else {
        others_.erase(&entry);
    }
}

void CICalendarComponentDB::settle(StartShelf& shelf) {
    if (shelf.waiting.empty()) return;
    std::sort(shelf.waiting.begin(), shelf.waiting.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& waiting : shelf.waiting) {
        waiting.second->slot = shelf.entries.emplace(waiting.first, waiting.second);
        waiting.second->waitingAt = kNotWaiting;
    }
    shelf.waiting.clear();
}

std::size_t CICalendarComponentDB::ChainKeyHash::operator()(const ChainKey& key) const {
    // Walls are whole seconds, mostly of round minutes: mixed so that the low bits differ.
    uint64_t h = static_cast<uint64_t>(key.walls.first) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<uint64_t>(key.walls.second) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
    h ^= key.summary + 0x94D049BB133111EBULL + (h << 6) + (h >> 2);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

void CICalendarComponentDB::chain(ChainHeads& heads, const ChainKey& key, TimeEntry& entry,
                                  TimeEntry::Links TimeEntry::*links) {
    const auto made = heads.emplace(key, &entry);
    (entry.*links).prev = nullptr;
    (entry.*links).next = nullptr;
    if (made.second) return;
    TimeEntry* first = made.first->second;
    (entry.*links).next = first;
    (first->*links).prev = &entry;
    made.first->second = &entry;
}

void CICalendarComponentDB::unchain(ChainHeads& heads, const ChainKey& key, TimeEntry& entry,
                                    TimeEntry::Links TimeEntry::*links) {
    TimeEntry* prev = (entry.*links).prev;
    TimeEntry* next = (entry.*links).next;
    if (next != nullptr) (next->*links).prev = prev;
    if (prev != nullptr) {
        (prev->*links).next = next;
    } else if (next != nullptr) {
        heads.at(key) = next;
    } else {
        heads.erase(key);
    }
    (entry.*links).prev = nullptr;
    (entry.*links).next = nullptr;
}

// Within the period means: ends after its start and starts before its end.
bool CICalendarComponentDB::outside(const TimeEntry& entry, const TimeBound& from, const TimeBound& to) {
    return entry.recur != nullptr && entry.farOff &&
           (surelyAtOrAfter(from, entry.end) || surelyAtOrAfter(entry.start, to));
}

bool CICalendarComponentDB::equalWalls(const TimeBound& bound, std::vector<WallPair>& ranges) const {
    switch (bound.kind) {
        case TimeBound::kDate:
            // A date compares with any time by its day.
            ranges.emplace_back(bound.wall, bound.wall + 86399);
            return true;
        case TimeBound::kZoned: {
            // A floating time compares by UTC seconds of its own reckoning: the shelves do not say.
            if (anyFloating_ || !usualOffset(bound)) return false;
            // A date by the day, at the day's midnight; the same zone by the wall clock; another
            // zone by UTC seconds, whose wall clock lies as far off as the zones differ.
            const int64_t offset = bound.wall - bound.epoch;
            const int64_t midnight = bound.wall - ((bound.wall % 86400) + 86400) % 86400;
            ranges.emplace_back(midnight, midnight);
            ranges.emplace_back(bound.wall + (anyZoned_ ? std::min<int64_t>(0, lowestOffset_ - offset) : 0),
                                bound.wall + (anyZoned_ ? std::max<int64_t>(0, highestOffset_ - offset) : 0));
            return true;
        }
        default: return false;
    }
}

bool CICalendarComponentDB::collectAt(const SingleEvents& singles, std::vector<TimeEntry*>& out) {
    if (singles.start == nullptr || singles.end == nullptr || singles.summary == nullptr) return false;
    std::vector<WallPair> starts;
    std::vector<WallPair> ends;
    if (!equalWalls(boundOf(*singles.start), starts) || !equalWalls(boundOf(*singles.end), ends)) return false;
    const uint64_t summaryKey = summaryKeyOf(*singles.summary);
    for (const WallPair& startRange : starts) {
        for (const WallPair& endRange : ends) {
            if (startRange.first == startRange.second && endRange.first == endRange.second) {
                const auto found = byWalls_.find(ChainKey{WallPair(startRange.first, endRange.first), summaryKey});
                if (found == byWalls_.end()) continue;
                for (TimeEntry* entry = found->second; entry != nullptr; entry = entry->sameWalls.next)
                    out.push_back(entry);
                continue;
            }
            const WallPair startDays = daysOf(startRange);
            const WallPair endDays = daysOf(endRange);
            // A whole day, as a date gives, and ends within one day: the entries of that pair of days.
            if (startDays.first == startDays.second && startRange.first == startDays.first * 86400 &&
                startRange.second == startRange.first + 86399 && endDays.first == endDays.second) {
                const auto found = byDays_.find(ChainKey{WallPair(startDays.first, endDays.first), summaryKey});
                if (found == byDays_.end()) continue;
                for (TimeEntry* entry = found->second; entry != nullptr; entry = entry->sameDays.next) {
                    if (entry->end.wall >= endRange.first && entry->end.wall <= endRange.second) out.push_back(entry);
                }
                continue;
            }
            collectWalls(startRange, endRange, summaryKey, out);
        }
    }
    return true;
}

void CICalendarComponentDB::collectWalls(const WallPair& starts, const WallPair& ends, uint64_t summaryKey,
                                         std::vector<TimeEntry*>& out) {
    // Start by start, straight to the ends wanted: a day's start range holds every event of that
    // day, and a busy calendar has many more events a day than start times.
    for (StartShelf* shelf : {&shortSpans_, &daySpans_}) {
        settle(*shelf);
        const auto stop = shelf->entries.upper_bound(WallPair(starts.second, kLatest));
        auto at = shelf->entries.lower_bound(WallPair(starts.first, kEarliest));
        while (at != stop) {
            const int64_t startWall = at->first.first;
            for (at = shelf->entries.lower_bound(WallPair(startWall, ends.first));
                 at != stop && at->first.first == startWall && at->first.second <= ends.second; ++at) {
                if (at->second->summaryKey == summaryKey) out.push_back(at->second);
            }
            if (at != stop && at->first.first == startWall)
                at = shelf->entries.upper_bound(WallPair(startWall, kLatest));
        }
    }
}

void CICalendarComponentDB::collectNear(const CICalendarPeriod& period, std::vector<CICalendarComponent*>& out) {
    collectNear(period, out, SingleEvents());
}

void CICalendarComponentDB::collectNear(const CICalendarPeriod& period, std::vector<CICalendarComponent*>& out,
                                        const SingleEvents& singles) {
    // Epoch seconds of zoned times depend on the zones known.
    const uint32_t generation = zoneGeneration();
    if (!timeIndexed_ || timeEntries_.size() != size() || generation != indexedGeneration_) {
        rebuildTimeIndex(generation);
    } else if (CICalendarComponentRecur::heldTimingChanges() != indexedTimingChanges_) {
        for (auto& held : timeEntries_) {
            TimeEntry& entry = held.second;
            if (entry.recur != nullptr && entry.version != entry.recur->getTimingVersion()) refreshEntry(entry);
        }
        indexedTimingChanges_ = CICalendarComponentRecur::heldTimingChanges();
    }
    const TimeBound from = boundOf(period.getStart());
    const TimeBound to = boundOf(period.getEnd());
    if (from.kind == TimeBound::kUnknown || to.kind == TimeBound::kUnknown || !usualOffset(from) || !usualOffset(to)) {
        // The shelves cannot narrow such a period: every component is looked at.
        for (auto place = begin(); place != end(); ++place)
            if (!outside(timeEntries_.at(place->second), from, to)) out.push_back(place->second);
        return;
    }
    std::vector<TimeEntry*> near;
    for (TimeEntry* entry : others_)
        if (!outside(*entry, from, to)) near.push_back(entry);
    // A zoned bound may compare before another by its UTC seconds though its wall clock is later:
    // the search reaches as far as the zones of the shelved entries and the period's differ.
    std::vector<TimeEntry*> starting;
    if (singles.kind == SingleEvents::kNone || (singles.kind == SingleEvents::kAt && collectAt(singles, starting))) {
        for (TimeEntry* entry : starting)
            if (!outside(*entry, from, to)) near.push_back(entry);
        // The same entry may have been met by two of the searches.
        std::sort(near.begin(), near.end(),
                  [](const TimeEntry* a, const TimeEntry* b) { return a->place->first < b->place->first; });
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (const TimeEntry* entry : near) out.push_back(entry->place->second);
        return;
    }
    const int64_t behind = from.kind == TimeBound::kZoned && anyZoned_
                               ? std::max<int64_t>(0, (from.wall - from.epoch) - lowestOffset_)
                               : 0;
    const int64_t ahead =
        to.kind == TimeBound::kZoned && anyZoned_ ? std::max<int64_t>(0, highestOffset_ - (to.wall - to.epoch)) : 0;
    for (StartShelf* shelf : {&shortSpans_, &daySpans_}) {
        const WallPair lowest(from.wall - behind - shelf->longestSpan - 1, kEarliest);
        const WallPair highest(to.wall + ahead + 1, kLatest);
        // A period that ends well before it starts holds no start at all: the walk would begin
        // past its stop and run off the index.
        if (highest < lowest) continue;
        settle(*shelf);
        const auto stop = shelf->entries.upper_bound(highest);
        for (auto at = shelf->entries.lower_bound(lowest); at != stop; ++at)
            if (!outside(*at->second, from, to)) near.push_back(at->second);
    }
    // In key order, as the whole store would give them.
    std::sort(near.begin(), near.end(),
              [](const TimeEntry* a, const TimeEntry* b) { return a->place->first < b->place->first; });
    for (const TimeEntry* entry : near) out.push_back(entry->place->second);
}

}  // namespace iCal
