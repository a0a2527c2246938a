#pragma once
// The RRULE, EXRULE, RDATE and EXDATE values of one component, merged into instance starts.
#include <vector>

#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarRecurrence.hpp"

namespace iCal {

class CICalendarRecurrenceSet {
public:
    CICalendarRecurrenceSet() = default;
    CICalendarRecurrenceSet(const CICalendarRecurrenceSet&) = default;
    CICalendarRecurrenceSet& operator=(const CICalendarRecurrenceSet&) = default;
    virtual ~CICalendarRecurrenceSet() = default;

    // All six lists empty: no recurrence.
    bool isEmpty() const;

    // Appends the instance starts within the period of a component whose DTSTART is start,
    // ascending and without duplicates (equality by compare, so a DATE EXDATE removes every
    // instance of its day). False when a rule's expansion was cut short.
    bool expand(const CICalendarDateTime& start, const CICalendarPeriod& period, std::vector<CICalendarDateTime>& out);

    std::vector<CICalendarRecurrence>& getRules() { return rrules_; }
    std::vector<CICalendarRecurrence>& getExrules() { return exrules_; }
    std::vector<CICalendarDateTime>& getDates() { return rdates_; }
    std::vector<CICalendarDateTime>& getExdates() { return exdates_; }
    std::vector<CICalendarPeriod>& getDatePeriods() { return rdatePeriods_; }
    std::vector<CICalendarPeriod>& getExdatePeriods() { return exdatePeriods_; }
    const std::vector<CICalendarRecurrence>& getRules() const { return rrules_; }
    const std::vector<CICalendarRecurrence>& getExrules() const { return exrules_; }
    const std::vector<CICalendarDateTime>& getDates() const { return rdates_; }
    const std::vector<CICalendarDateTime>& getExdates() const { return exdates_; }
    const std::vector<CICalendarPeriod>& getDatePeriods() const { return rdatePeriods_; }
    const std::vector<CICalendarPeriod>& getExdatePeriods() const { return exdatePeriods_; }

private:
    std::vector<CICalendarRecurrence> rrules_;
    std::vector<CICalendarRecurrence> exrules_;
    std::vector<CICalendarDateTime> rdates_;
    std::vector<CICalendarDateTime> exdates_;
    std::vector<CICalendarPeriod> rdatePeriods_;
    std::vector<CICalendarPeriod> exdatePeriods_;
};

}  // namespace iCal
