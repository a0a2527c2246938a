#pragma once
// What the executor works on, handed to it by the run: the calendar, the groupware client and
// user, the user's link rows, the period, the run's record of the groupware's schedules and its
// resynchronisation matching.
#include <string>
#include <vector>

#include "api/CybozuSchedules.hpp"
#include "api/DnNUser.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "sync/KnownSchedules.hpp"
#include "sync/ResyncMatching.hpp"
#include "sync/UserLinks.hpp"

namespace Orvy {

namespace API {
class CybozuAPIClient;
}

class SyncContext {
public:
    SyncContext(iCal::CICalendar& runCalendar, API::CybozuAPIClient& runClient, Entity::DnNUser& runUser, int usersId,
                Entity::CybozuSchedules& fetched, KnownSchedules& known, const ResyncMatching& runMatching,
                std::vector<std::string>& refused)
        : calendar(runCalendar),
          client(runClient),
          user(runUser),
          links(usersId),
          matching(runMatching),
          fetched_(fetched),
          known_(known),
          refused_(refused) {}

    iCal::CICalendar& calendar;
    API::CybozuAPIClient& client;
    Entity::DnNUser& user;
    UserLinks links;
    const ResyncMatching& matching;

    iCal::CICalendarDateTime periodStart() const;
    iCal::CICalendarDateTime periodEnd() const;

    // A schedule the run removed leaves the fetched ones the addition pass goes through.
    void removeCybozuSchedule(const std::string& sid) { fetched_.scheduleMap.erase(sid); }
    // What the run's own requests did to the groupware's schedules, for the search of equal ones:
    // a schedule stored (added or changed), and one gone as a whole for the user.
    void noteScheduleStored(const Entity::CybozuSchedulePtr& schedule);
    void noteScheduleGone(const std::string& sid) { known_.erase(sid); }
    const KnownSchedules& knownSchedules() const { return known_; }
    // An addition the run chose that the client's period check turned away: nothing was sent.
    void noteRefusedAddition(const std::string& mapKey) { refused_.push_back(mapKey); }

private:
    Entity::CybozuSchedules& fetched_;
    KnownSchedules& known_;
    std::vector<std::string>& refused_;
};

}  // namespace Orvy
