#pragma once
// The common part of the kinds that can recur (VEVENT, VTODO, VJOURNAL): typed start, end,
// summary and RECURRENCE-ID, the store key, and the link from an overridden instance to its
// master, whose values stand in for those the instance lacks; the recurrence set and the
// expansion into instances within a period.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendarComponent.hpp"
#include "ical/CICalendarComponentExpanded.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarDuration.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"

namespace iCal {

class CICalendarComponentRecur : public CICalendarComponent {
public:
    explicit CICalendarComponentRecur(int32_t calendarRef);
    // The copy follows the source's master unless the source is its own master.
    CICalendarComponentRecur(const CICalendarComponentRecur& other);
    CICalendarComponentRecur& operator=(const CICalendarComponentRecur& other);
    ~CICalendarComponentRecur() override = default;

    void finishLoading() override;

    // Own properties first, then the master's.
    bool loadPeriod(const std::string& name, CICalendarPeriod& period) const override;
    bool loadDuration(const std::string& name, CICalendarDuration& duration) const override;
    bool loadDateTime(const std::string& name, CICalendarDateTime& dateTime) const override;
    bool loadText(const std::string& name, std::string& text) const override;
    bool loadInteger(const std::string& name, int32_t& number, CICalendarValue::ValueType type) const override;
    bool loadRecurrenceRules(const std::string& name, CICalendarRecurrenceSet& set, bool rruleSide) const override;
    bool loadRecurrenceDates(const std::string& name, CICalendarRecurrenceSet& set, bool rdateSide) const override;

    // "u:" + UID for a master, "r:" + UID + RECURRENCE-ID text for an overridden instance.
    std::string getMapKey() const override { return mapKey_; }
    std::string getMasterKey() const override { return "u:" + getUID(); }
    void initUID(const std::string& text) override;
    void initDTSTAMP() override;
    bool isMaster() const override { return !isOverride_; }

    // Links an overridden instance to its master (null: the instance is its own master again)
    // and completes its start and end from the master.
    void setMaster(CICalendarComponentRecur* master);
    const CICalendarComponentRecur* getMaster() const { return master_; }
    void initFromMaster();
    // finishLoading again, completed from the master when the instance is linked to one.
    void refreshFromMaster();

    const std::string& getSummary() const { return summary_; }
    const CICalendarDateTime& getStamp() const { return dtstamp_; }
    bool hasStamp() const { return hasDTSTAMP_; }
    const CICalendarDateTime& getStart() const { return start_; }
    bool hasStart() const { return hasStart_; }
    const CICalendarDateTime& getEnd() const { return end_; }
    bool hasEnd() const { return hasEnd_; }
    bool isEndFromDuration() const { return endFromDuration_; }
    bool hasRecurrenceID() const { return isOverride_; }
    const CICalendarDateTime& getRecurrenceID() const { return recurrenceId_; }
    bool isRangeThisAndFuture() const { return rangeThisAndFuture_; }
    bool isRangeThisAndPrior() const { return rangeThisAndPrior_; }
    // Null when the component has no RRULE, RDATE, EXRULE or EXDATE that reads.
    CICalendarRecurrenceSet* getRecurrenceSet() const { return recurrenceSet_.get(); }
    // True when its own DTSTART, DTEND, DURATION or RECURRENCE-ID did not read: its times are
    // not known.
    bool hasUnusableTiming() const;

    // One shared instance per instance of this component within the period: a master's
    // instances with those that overridden instances replace left out (they expand on their
    // own), each governed by the RANGE override in force at its start. False when the work
    // bound of a rule cut the instances short (also kept: wasExpansionCut).
    bool expandInstances(const CICalendarPeriod& period, std::vector<CICalendarComponentExpandedShared>& out);
    // Whether the last expandInstances was cut short: instances in its window may be missing.
    bool wasExpansionCut() const { return expansionCut_; }
    // Moves on whenever the start, the end, the recurrence set or the summary may have changed:
    // a store's time index looks at the component again then.
    uint32_t getTimingVersion() const { return timingVersion_; }
    // Whether a store holds the component: the timing changes of held components are counted
    // over the whole process, so that a store knows at a glance that none of its own moved.
    void setHeldInStore(bool held) { heldInStore_ = held; }
    static uint64_t heldTimingChanges() { return heldTimingChanges_; }
    // Whether the component has an instance within the period.
    bool isWithinPeriod(const CICalendarPeriod& period);
    // Sets the start and end of an instance of this component at t (its own times when t is null).
    void initInstance(CICalendarComponentExpanded& instance, const CICalendarDateTime* t) const;
    // The end of an instance starting at t: t plus the DURATION its end was made from, or else
    // plus the exact time from DTSTART to DTEND (RFC 5545 3.8.5.3), which a change of daylight
    // saving between them does not alter.
    CICalendarDateTime instanceEndAt(const CICalendarDateTime& t) const;
    // a before b: all-day instances first (by start); then the earlier start, the later end,
    // the earlier DTSTAMP.
    static bool compareExpanded(const CICalendarComponentExpandedShared& a, const CICalendarComponentExpandedShared& b);
    // a before b: the earlier DTSTART; on equal ones a date-only DTSTART first.
    static bool compareByStart(const CICalendarComponentRecur* a, const CICalendarComponentRecur* b);

protected:
    void setSummaryMember(const std::string& summary) {
        summary_ = summary;
        timingChanged();
    }
    void setTimingMembers(const CICalendarDateTime& start, const CICalendarDateTime& end);
    // The set is created when absent.
    CICalendarRecurrenceSet& recurrenceSetMember();
    void setEndMember(const CICalendarDateTime& end, bool hasEnd) {
        end_ = end;
        hasEnd_ = hasEnd;
        timingChanged();
    }

private:
    void timingChanged() {
        ++timingVersion_;
        if (heldInStore_) ++heldTimingChanges_;
    }
    bool asMaster() const { return master_ != nullptr && master_ != this; }
    // The master while its calendar's store still holds it under the master key, else null: a
    // copy of an instance may outlive the master it was copied with.
    const CICalendarComponentRecur* linkedMaster() const;
    bool masterFallback(const std::string& name) const;
    void rebuildMapKey();

    CICalendarComponentRecur* master_;
    std::string mapKey_;
    std::string summary_;
    CICalendarDateTime dtstamp_;
    bool hasDTSTAMP_ = false;
    CICalendarDateTime start_;
    bool hasStart_ = false;
    CICalendarDateTime end_;
    bool hasEnd_ = false;
    bool endFromDuration_ = false;
    // The DURATION the end was made from, when it was.
    bool lengthIsDuration_ = false;
    CICalendarDuration duration_;
    bool isOverride_ = false;
    bool rangeThisAndFuture_ = false;
    bool rangeThisAndPrior_ = false;
    CICalendarDateTime recurrenceId_;
    std::unique_ptr<CICalendarRecurrenceSet> recurrenceSet_;
    bool expansionCut_ = false;
    uint32_t timingVersion_ = 0;
    // Not copied: a copy is held by no store.
    bool heldInStore_ = false;
    static inline uint64_t heldTimingChanges_ = 0;
};

}  // namespace iCal
