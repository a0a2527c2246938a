/*
 * The period bounds come from the groupware client, and the schedules the run stores go into its
 * shared record.
 */
#include "sync/SyncContext.hpp"

#include "api/CybozuAPIClient.hpp"

namespace Orvy {

iCal::CICalendarDateTime SyncContext::periodStart() const { return client.periodBegin; }
iCal::CICalendarDateTime SyncContext::periodEnd() const { return client.periodEnd; }

void SyncContext::noteScheduleStored(const Entity::CybozuSchedulePtr& schedule) {
    // A null schedule, or one whose id is "-1", is not recorded.
    if (schedule && schedule->id != "-1") known_.put(schedule);
}

}  // namespace Orvy
