#pragma once
// Resynchronisation matching: finding the calendar event that already stands for an item about to
// be added, so that the two are linked instead of a copy being made. A run owns one.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ical/CICalendarDateTime.hpp"

namespace iCal {
class CICalendar;
class CICalendarVEvent;
}  // namespace iCal

namespace Orvy {

class ResyncMatching {
public:
    // One instance of an event within a period.
    struct Instance {
        iCal::CICalendarVEvent* component;
        iCal::CICalendarDateTime start;
        iCal::CICalendarDateTime end;
    };

    // Asks the setting each time.
    ResyncMatching() = default;
    // Matching for one run. The setting is read once: every addition asks, and an edit of it takes
    // effect with the next run. After a run that ended early, the items that run wrote to one side
    // without recording the link are matched and adopted, not copied, whatever the setting says.
    static ResyncMatching forRun(bool afterEarlyEnd);

    // RESYNCHRONIZE (or the old spelling RESYNCRONIZE); on when neither is set.
    static bool readSetting();
    bool resynchronize() const;

    // The map key of an equal event that no groupware schedule is linked to, copied into the
    // target; empty when there is none or resynchronisation is off.
    std::string findEvent(iCal::CICalendar& calendar, int usersId, const iCal::CICalendarVEvent& incoming,
                          iCal::CICalendarVEvent& target) const;
    // The map key of a series one of whose instances is the incoming single event, copied into the
    // target; empty when there is none or resynchronisation is off. A series for which `taken` says
    // that another item stands for that instance already is passed over.
    using InstanceTaken = std::function<bool(const iCal::CICalendarVEvent& series)>;
    std::string findInclusion(iCal::CICalendar& calendar, const iCal::CICalendarVEvent& incoming,
                              iCal::CICalendarVEvent& target, const InstanceTaken& taken = InstanceTaken()) const;

    // The calendar's event instances within the span widened by one second on each side, sorted
    // all-day first, then by start.
    static void collectInstances(std::vector<Instance>& out, const iCal::CICalendarDateTime& start,
                                 const iCal::CICalendarDateTime& end, iCal::CICalendar& calendar);
    static bool isSameEvent(const iCal::CICalendarVEvent& candidate, const iCal::CICalendarVEvent& incoming,
                            iCal::CICalendar& calendar);
    static bool isIncludedEvent(const iCal::CICalendarVEvent& candidate, const iCal::CICalendarVEvent& incoming,
                                iCal::CICalendar& calendar);

private:
    std::optional<bool> fixed_;
};

}  // namespace Orvy
