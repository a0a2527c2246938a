#pragma once
// The store of one component kind in a calendar: components by map key, the higher SEQUENCE
// kept for a shared key, and the RECURRENCE-IDs of overridden instances by UID.
#include <map>
#include <string>
#include <vector>

#include "ical/CICalendarDateTime.hpp"

namespace iCal {

class CICalendarComponent;
class CICalendarComponentRecur;

class CICalendarComponentDB : public std::map<std::string, CICalendarComponent*> {
public:
    CICalendarComponentDB() = default;
    CICalendarComponentDB(const CICalendarComponentDB&) = delete;
    CICalendarComponentDB& operator=(const CICalendarComponentDB&) = delete;
    // Frees only the maps: the calendar destroys the components (clearComponents).
    virtual ~CICalendarComponentDB() = default;

    // Stores the component (ownership passes to the store's calendar) or refuses it (false,
    // ownership stays with the caller).
    bool addComponent(CICalendarComponent* component);
    CICalendarComponent* findComponent(const std::string& key) const;
    // Replaces the list's content with the UID's RECURRENCE-IDs; unchanged when there are none.
    void getRecurrenceIds(const std::string& uid, std::vector<CICalendarDateTime>& ids) const;
    // Appends the overridden instances of the UID that the store still holds.
    void getOverriddenInstances(std::vector<CICalendarComponentRecur*>& out, const std::string& uid) const;
    CICalendarComponentRecur* findOverriddenInstance(const std::string& uid, const CICalendarDateTime& id) const;
    void clearComponents();

private:
    std::map<std::string, std::vector<CICalendarDateTime>> recurrenceIds_;
};

}  // namespace iCal
