#pragma once
// The store of one component kind in a calendar: components by map key, the higher SEQUENCE
// kept when two share a key, and the RECURRENCE-IDs of overridden instances by UID. The
// calendar owns the components; the store only holds them.
#include <list>
#include <map>
#include <memory>
#include <string>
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
    void collectNear(const CICalendarPeriod& period, std::vector<CICalendarComponent*>& out);

    // Where a time stands for comparing (see collectNear).
    struct TimeBound {
        enum Kind { kUnknown, kDate, kFloating, kZoned };
        int64_t wall;   // wall-clock seconds as written
        int64_t epoch;  // UTC seconds, of a zoned time
        Kind kind;
    };

private:
    struct TimeEntry {
        iterator place;
        CICalendarComponentRecur* recur;  // null: another kind, always listed
        TimeBound start{};
        TimeBound end{};
        uint32_t version = 0;
        uint32_t generation = 0;
        bool known = false;
        bool farOff = false;  // may be left out when its times lie outside the period
    };

    void indexAdded(iterator place);
    void rebuildTimeIndex();
    static void refreshEntry(TimeEntry& entry, uint32_t generation);

    // Unlinks the overridden instances whose master is the given component.
    void detachInstances(const CICalendarComponent& master);

    std::map<std::string, std::vector<CICalendarDateTime>> recurrenceIds_;
    // In key order, one entry per component held while `timeIndexed_`; dropped when one leaves.
    std::vector<TimeEntry> timeIndex_;
    bool timeIndexed_ = false;
};

}  // namespace iCal
