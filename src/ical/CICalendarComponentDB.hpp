#pragma once
// The store of one component kind in a calendar: components by map key, the higher SEQUENCE
// kept when two share a key, and the RECURRENCE-IDs of overridden instances by UID. The
// calendar owns the components; the store only holds them.
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ical/CICalendarDateTime.hpp"

namespace iCal {

class CICalendarComponent;
class CICalendarComponentRecur;
class CICalendarPeriod;

class CICalendarComponentDB : public std::map<std::string, CICalendarComponent*> {
public:
    CICalendarComponentDB() = default;
    CICalendarComponentDB(const CICalendarComponentDB&) = delete;
    CICalendarComponentDB& operator=(const CICalendarComponentDB&) = delete;
    virtual ~CICalendarComponentDB() = default;

    // Stores the component (released from the pointer) or refuses it (the pointer keeps it).
    // Links overridden instances and their master in both orders of arrival.
    bool addComponent(std::unique_ptr<CICalendarComponent>& component);
    CICalendarComponent* findComponent(const std::string& key) const;
    // Replaces the list's content with the RECURRENCE-IDs ever recorded for the UID (also those
    // whose instance has left); unchanged when there are none.
    void getRecurrenceIds(const std::string& uid, std::vector<CICalendarDateTime>& ids) const;
    // Appends the overridden instances of the UID that the store still holds, each once.
    void getOverriddenInstances(std::vector<CICalendarComponent*>& instances, const std::string& uid) const;
    CICalendarComponent* findOverriddenInstance(const std::string& uid, const CICalendarDateTime& rid) const;
    // Takes the component stored under the key out of the store and hands it over; null when
    // the key is free. Instances linked to a leaving master become their own master.
    std::unique_ptr<CICalendarComponent> release(const std::string& key);
    // Marks every component changed, then destroys them all.
    void clearComponents();
    // Destroys every component held and empties the store.
    void destroyComponents();
    // The components that may have an instance within the period, in key order: all but those
    // without a recurrence set whose own times surely lie outside it. Matching asks this for
    // every incoming schedule, so the times are kept in an index instead of visiting each one.
    // Which of the events without a recurrence set the caller wants: all, none, or those whose
    // start and end compare equal to given times and whose summary is the given one, the white
    // space around either aside. The store may then leave out the others.
    struct SingleEvents {
        enum Kind { kAll, kNone, kAt };
        Kind kind = kAll;
        const CICalendarDateTime* start = nullptr;
        const CICalendarDateTime* end = nullptr;
        const std::string* summary = nullptr;
    };
    void collectNear(const CICalendarPeriod& period, std::vector<CICalendarComponent*>& out);
    void collectNear(const CICalendarPeriod& period, std::vector<CICalendarComponent*>& out,
                     const SingleEvents& singles);

    // Where a time stands for comparing (see collectNear).
    struct TimeBound {
        enum Kind { kUnknown, kDate, kFloating, kZoned };
        int64_t wall;   // wall-clock seconds as written
        int64_t epoch;  // UTC seconds, of a zoned time
        Kind kind;
    };

private:
    struct TimeEntry;
    // By the wall clocks of start and end.
    using WallPair = std::pair<int64_t, int64_t>;
    using StartIndex = std::multimap<WallPair, TimeEntry*>;
    // A time index of single events by the wall clock of their start, one for short spans and one
    // for spans up to two days: the events of a busy calendar near a period are found without
    // visiting the others. What does not fit is looked at for every period.
    // Entries come on the shelf's index only when a search walks it: a first run adds every event
    // and asks only the look-ups of equal times, and entries added in order of their walls walk
    // the index's tree where the last one did instead of across all of it.
    struct StartShelf {
        StartIndex entries;
        std::vector<std::pair<WallPair, TimeEntry*>> waiting;  // shelved, not yet in `entries`
        int64_t longestSpan = 0;  // wall seconds, of any entry put here since the index was made
    };
    static constexpr std::size_t kNotWaiting = static_cast<std::size_t>(-1);
    struct TimeEntry {
        TimeEntry(iterator at, CICalendarComponentRecur* held) : place(at), recur(held) {}
        iterator place;
        CICalendarComponentRecur* recur;  // null: another kind, always listed
        TimeBound start{};
        TimeBound end{};
        uint32_t version = 0;
        uint64_t summaryKey = 0;
        bool farOff = false;          // may be left out when its times lie outside the period
        bool series = false;          // has a recurrence set: never shelved; its times bound all its instances
        StartShelf* shelf = nullptr;  // null: among the others
        StartIndex::iterator slot{};  // when not waiting
        std::size_t waitingAt = kNotWaiting;
        // The other shelved entries of the same start and end walls, and of the same start and end
        // days, each with the same summary key.
        struct Links {
            TimeEntry* prev = nullptr;
            TimeEntry* next = nullptr;
        };
        Links sameWalls;
        Links sameDays;
    };
    // Two walls (or days) and a summary key.
    struct ChainKey {
        WallPair walls;
        uint64_t summary;
        bool operator==(const ChainKey& other) const { return walls == other.walls && summary == other.summary; }
    };
    struct ChainKeyHash {
        std::size_t operator()(const ChainKey& key) const;
    };
    // The first of a chain of shelved entries (linked through the Links member) by its key.
    using ChainHeads = std::unordered_map<ChainKey, TimeEntry*, ChainKeyHash>;
    static void chain(ChainHeads& heads, const ChainKey& key, TimeEntry& entry, TimeEntry::Links TimeEntry::*links);
    static void unchain(ChainHeads& heads, const ChainKey& key, TimeEntry& entry, TimeEntry::Links TimeEntry::*links);

    void indexAdded(iterator place);
    void rebuildTimeIndex(uint32_t generation);
    // Empties every structure of the time index (not whether it is in use).
    void clearTimeIndex();
    void refreshEntry(TimeEntry& entry);
    // Puts the entry on its shelf, or among the others; takes it off again.
    void shelve(TimeEntry& entry);
    void unshelve(TimeEntry& entry);
    // Puts the shelf's waiting entries on its index, before a search walks it.
    static void settle(StartShelf& shelf);
    static bool outside(const TimeEntry& entry, const TimeBound& from, const TimeBound& to);
    // Appends the shelved entries whose start and end may compare equal to the times and whose
    // summary key is the summary's; false when the shelves cannot tell (the caller then looks at
    // the period's).
    bool collectAt(const SingleEvents& singles, std::vector<TimeEntry*>& out);
    // Appends the shelved entries of the summary key whose start wall lies in the first range and
    // end wall in the second.
    void collectWalls(const WallPair& starts, const WallPair& ends, uint64_t summaryKey, std::vector<TimeEntry*>& out);
    // The wall clocks of the bounds that may compare equal to the bound, as ranges (lowest,
    // highest); false when that cannot be told from the wall clock.
    bool equalWalls(const TimeBound& bound, std::vector<WallPair>& ranges) const;

    // Unlinks the overridden instances whose master is the given component.
    void detachInstances(const CICalendarComponent& master);

    std::map<std::string, std::vector<CICalendarDateTime>> recurrenceIds_;
    // One entry per component held while `timeIndexed_`; the index is made anew when one leaves.
    std::unordered_map<const CICalendarComponent*, TimeEntry> timeEntries_;
    StartShelf shortSpans_;
    StartShelf daySpans_;
    std::unordered_set<TimeEntry*> others_;
    // The shelved entries once more, by the walls of start and end and by their days, and by their
    // summaries: a search for given times costs a look-up, not a walk down the shelves' trees,
    // which in a calendar of a hundred thousand events missed the cache at nearly every step, nor
    // a walk over all of a busy day's whole-day events.
    ChainHeads byWalls_;
    ChainHeads byDays_;
    // The zones' generation and the held components' timing changes the entries stand for.
    uint32_t indexedGeneration_ = 0;
    uint64_t indexedTimingChanges_ = 0;
    // Wall clock less UTC, in seconds, of the zoned bounds shelved, lowest and highest.
    int64_t lowestOffset_ = 0;
    int64_t highestOffset_ = 0;
    bool anyZoned_ = false;
    bool anyFloating_ = false;
    bool timeIndexed_ = false;
};

}  // namespace iCal
