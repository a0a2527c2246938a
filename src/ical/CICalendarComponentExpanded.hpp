#pragma once
// One instance of a component within a period: the component, its start and end.
#include <memory>

#include "ical/CICalendarDateTime.hpp"

namespace iCal {

class CICalendarComponentRecur;

class CICalendarComponentExpanded {
public:
    // An instance of the component at t (the component's own times when t is null).
    CICalendarComponentExpanded(CICalendarComponentRecur* component, const CICalendarDateTime* t);
    virtual ~CICalendarComponentExpanded() = default;

    // Borrowed: owned by the calendar's store.
    CICalendarComponentRecur* getComponent() const { return component_; }
    const CICalendarDateTime& getInstanceStart() const { return instanceStart_; }
    const CICalendarDateTime& getInstanceEnd() const { return instanceEnd_; }
    bool isRecurring() const { return recurring_; }

    // a before b: all-day instances first (by start); then the earlier start, the later end,
    // the earlier DTSTAMP.
    static bool compareExpanded(const std::shared_ptr<CICalendarComponentExpanded>& a,
                                const std::shared_ptr<CICalendarComponentExpanded>& b);

private:
    void initInstance(const CICalendarDateTime* t);

    CICalendarComponentRecur* component_;
    CICalendarDateTime instanceStart_;
    CICalendarDateTime instanceEnd_;
    bool recurring_ = false;
};

using CICalendarComponentExpandedShared = std::shared_ptr<CICalendarComponentExpanded>;

}  // namespace iCal
