/*
 * Holds a clone of each known schedule by id, plus a key index from timing texts to ids. The key
 * index lets candidates() search only the schedules that share a repeat condition, first timed
 * entry or first day entry. reset() replaces everything from a fetch and marks the index unbuilt.
 * put() and erase() keep byId_ and byKey_ in step. The index is built at the first candidates()
 * call, and from then on put() adds keys as it inserts. The keys, the index and the built flag are
 * mutable so the const search can build them.
 */
#include "sync/KnownSchedules.hpp"

#include <algorithm>

namespace Orvy {

// One key per kind the schedule holds, pushed in the order R, T, D. The prefix keeps a repeat key
// from equalling a timed key with the same texts, and candidates() relies on an R key coming
// first.
std::vector<std::string> KnownSchedules::keysOf(const Entity::CybozuSchedule& schedule) {
    // The separator between fields keeps texts such as "1"+"23" and "12"+"3" from forming the same
    // key.
    static const char kSeparator = '\x1f';
    std::vector<std::string> keys;
    if (schedule.repeat_info && schedule.repeat_info->condition) {
        const auto& c = *schedule.repeat_info->condition;
        keys.push_back(std::string("R") + kSeparator + c.type + kSeparator + c.getStartDate() + kSeparator +
                       c.getStartTime() + kSeparator + c.getEndDate() + kSeparator + c.getEndTime() + kSeparator +
                       c.day + kSeparator + c.week);
    }
    // Only the first entry counts. Schedules with timed entries [A,B] and [A,C] share the T key of
    // A, so both come back as candidates.
    if (!schedule.datetimes.empty()) {
        const auto& entry = *schedule.datetimes.front();
        keys.push_back(std::string("T") + kSeparator + entry.getStart() + kSeparator + entry.getEnd());
    }
    if (!schedule.dates.empty()) {
        const auto& entry = *schedule.dates.front();
        keys.push_back(std::string("D") + kSeparator + entry.getStart() + kSeparator + entry.getEnd());
    }
    return keys;
}

// Clearing keyed_ makes the next candidates() call build keys for the new set.
void KnownSchedules::reset(const Entity::CybozuSchedules& fetched) {
    byId_.clear();
    byKey_.clear();
    keyed_ = false;
    // A copy: what the run does to its own schedule objects later must not move them in here.
    // The fetch holds them in id order already.
    for (const auto& entry : fetched.scheduleMap) {
        // Null entries are skipped. The hint at the end is cheap when ids arrive ascending, and
        // still inserts correctly when they do not. Keys start empty.
        if (entry.second) byId_.emplace_hint(byId_.end(), entry.first, Known{entry.second->clone(), {}});
    }
}

// Erasing first takes the old schedule's id out of the buckets of its old keys, so no stale id
// stays behind. Before the index is built, keys stay empty and makeKeys adds them later.
void KnownSchedules::put(const Entity::CybozuSchedulePtr& schedule) {
    if (!schedule) return;
    erase(schedule->id);
    const Known& known = byId_.emplace(schedule->id, Known{schedule->clone(), {}}).first->second;
    if (keyed_) addKeys(schedule->id, known);
}

// The keys are stored on the entry so that erase() can find the buckets to clean.
void KnownSchedules::addKeys(const std::string& sid, const Known& known) const {
    known.keys = keysOf(*known.schedule);
    for (const std::string& key : known.keys) byKey_[key].push_back(sid);
}

void KnownSchedules::makeKeys() const {
    if (keyed_) return;
    for (const auto& entry : byId_) addKeys(entry.first, entry.second);
    keyed_ = true;
}

// Before the index is built, the entry's keys are empty and only the id entry goes. Otherwise the
// id leaves each of its buckets, and emptied buckets are dropped.
void KnownSchedules::erase(const std::string& sid) {
    const auto found = byId_.find(sid);
    if (found == byId_.end()) return;
    for (const std::string& key : found->second.keys) {
        const auto bucket = byKey_.find(key);
        if (bucket == byKey_.end()) continue;
        bucket->second.erase(std::remove(bucket->second.begin(), bucket->second.end(), sid), bucket->second.end());
        if (bucket->second.empty()) byKey_.erase(bucket);
    }
    byId_.erase(found);
}

std::vector<Entity::CybozuSchedulePtr> KnownSchedules::candidates(const Entity::CybozuSchedule& target) const {
    makeKeys();
    std::vector<std::string> keys = keysOf(target);
    // A repeat is equal by its condition alone; other kinds by their first timed or day entry.
    if (target.isRepeat()) {
        // A repeat target without a condition has no R key and gets no candidates. For a repeat,
        // resize(1) keeps only the R key, since keysOf pushes it first.
        if (keys.empty() || keys.front()[0] != 'R') return {};
        keys.resize(1);
    } else if (!keys.empty() && keys.front()[0] == 'R') {
        // A non-repeat target that still carries a condition loses its R key and is matched by its
        // T and D keys alone.
        keys.erase(keys.begin());
    }
    std::vector<std::string> sids;
    for (const std::string& key : keys) {
        const auto bucket = byKey_.find(key);
        if (bucket != byKey_.end()) sids.insert(sids.end(), bucket->second.begin(), bucket->second.end());
    }
    // Sorting and unique drop an id found under both its T and D keys. The order is by text, so
    // "10" comes before "9".
    std::sort(sids.begin(), sids.end());
    sids.erase(std::unique(sids.begin(), sids.end()), sids.end());
    std::vector<Entity::CybozuSchedulePtr> found;
    found.reserve(sids.size());
    // at() finds every id, since byKey_ only holds ids of byId_: erase() removes both together.
    // The stored clones are returned.
    for (const std::string& sid : sids) found.push_back(byId_.at(sid).schedule);
    return found;
}

}  // namespace Orvy
