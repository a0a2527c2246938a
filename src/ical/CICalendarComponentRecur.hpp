#pragma once
// The common part of the kinds that can recur (VEVENT, VTODO, VJOURNAL): typed start, end,
// RECURRENCE-ID and recurrence set, the store key, the link of an overridden instance to its
// master, and the expansion into instances within a period.
#include <memory>
#include <string>
#include <vector>

#include "ical/CICalendarComponent.hpp"
#include "ical/CICalendarComponentExpanded.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"

namespace iCal {

class CICalendarComponentRecur : public CICalendarComponent {
public:
    explicit CICalendarComponentRecur(int32_t calendarRef);
    CICalendarComponentRecur(const CICalendarComponentRecur& other);
    ~CICalendarComponentRecur() override = default;

    void finishLoading() override;
    bool loadPeriod(const std::string& name, CICalendarPeriod& value) const override;
    bool loadDuration(const std::string& name, CICalendarDuration& value) const override;
    bool loadDateTime(const std::string& name, CICalendarDateTime& value) const override;
    bool loadText(const std::string& name, std::string& value) const override;
    bool loadInteger(const std::string& name, int32_t& value, CICalendarValue::ValueType valueType) const override;
    bool loadRecurrenceRules(const std::string& name, CICalendarRecurrenceSet& set, bool rruleSide) const override;
    bool loadRecurrenceDates(const std::string& name, CICalendarRecurrenceSet& set, bool rdateSide) const override;
    std::string getMapKey() const override { return mapKey_; }
    std::string getMasterKey() const override { return "u:" + uid_; }
    bool isMaster() const override { return !isOverride_; }

    // Instances within the period, one shared object each.
    void expandInstances(const CICalendarPeriod& period, std::vector<CICalendarComponentExpandedShared>& out);
    bool isWithinPeriod(const CICalendarPeriod& period);
    // Completes an overridden instance from its master (set first with setMaster).
    void initFromMaster();
    void setMaster(CICalendarComponentRecur* master) { master_ = master; }

    // a before b: the earlier DTSTART; on equal ones a date-only DTSTART first.
    static bool compareByStart(const CICalendarComponentRecur* a, const CICalendarComponentRecur* b);

    const CICalendarDateTime& getStart() const { return start_; }
    const CICalendarDateTime& getEnd() const { return end_; }
    const CICalendarDateTime& getStamp() const { return dtstamp_; }
    bool hasStart() const { return hasStart_; }
    bool hasEnd() const { return hasEnd_; }
    bool hasRecurrenceID() const { return isOverride_; }
    const CICalendarDateTime& getRecurrenceID() const { return recurrenceId_; }
    bool isThisAndFuture() const { return rangeThisAndFuture_; }
    bool isThisAndPrior() const { return rangeThisAndPrior_; }
    CICalendarRecurrenceSet* getRecurrenceSet() const { return recurrenceSet_.get(); }
    const std::string& getSummary() const { return summary_; }
    CICalendarComponentRecur* getMaster() const { return master_; }

protected:
    // A later start than the end: the end becomes 00:00 of the day after the start (a date-only
    // start: the day after, marked as from a duration).
    void adjustEnd();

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
    bool isOverride_ = false;
    bool rangeThisAndFuture_ = false;
    bool rangeThisAndPrior_ = false;
    CICalendarDateTime recurrenceId_;
    std::unique_ptr<CICalendarRecurrenceSet> recurrenceSet_;
};

}  // namespace iCal
