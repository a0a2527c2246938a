#pragma once
// One instance of a component within a period: the component, its start and end.
#include <memory>

#include "ical/CICalendarDateTime.hpp"

namespace iCal {

class CICalendarComponentRecur;

class CICalendarComponentExpanded {
public:
    // An instance of the component at t (the component's own times when t is null); the
    // component sets the start and end (CICalendarComponentRecur::initInstance).
    CICalendarComponentExpanded(CICalendarComponentRecur* component, const CICalendarDateTime* t);
    virtual ~CICalendarComponentExpanded() = default;

    // Borrowed: owned by the calendar's store.
    CICalendarComponentRecur* getComponent() const { return component_; }
    const CICalendarDateTime& getInstanceStart() const { return instanceStart_; }
    const CICalendarDateTime& getInstanceEnd() const { return instanceEnd_; }
    bool isRecurring() const { return recurring_; }

private:
    friend class CICalendarComponentRecur;

    CICalendarComponentRecur* component_;
    CICalendarDateTime instanceStart_;
    CICalendarDateTime instanceEnd_;
    bool recurring_ = false;
};

using CICalendarComponentExpandedShared = std::shared_ptr<CICalendarComponentExpanded>;

}  // namespace iCal
