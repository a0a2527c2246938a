/*
 * Declares the VJOURNAL component on top of the recurring base. It adds only its type number,
 * BEGIN and END texts, type name and a factory. Everything it loads or holds comes from the base.
 */
#pragma once
// VJOURNAL: a recurring component with nothing of its own; it takes no embedded components.
#include <memory>

#include "ical/CICalendarComponentRecur.hpp"

namespace iCal {

class CICalendarVJournal : public CICalendarComponentRecur {
public:
    explicit CICalendarVJournal(int32_t calendarRef) : CICalendarComponentRecur(calendarRef) {}
    CICalendarVJournal(const CICalendarVJournal&) = default;
    ~CICalendarVJournal() override = default;

    static std::unique_ptr<CICalendarComponent> create(int32_t calendarRef) {
        return std::make_unique<CICalendarVJournal>(calendarRef);
    }

    // Copies through the defaulted copy constructor, so a clone holds exactly what the base's copy
    // constructor copies.
    std::unique_ptr<CICalendarComponent> clone() const override { return std::make_unique<CICalendarVJournal>(*this); }
    ComponentType getComponentType() const override { return kVJournal; }
    std::string getBeginText() const override { return "BEGIN:VJOURNAL"; }
    std::string getEndText() const override { return "END:VJOURNAL"; }
    std::string getTypeName() const override { return "vjournal"; }
};

}  // namespace iCal
