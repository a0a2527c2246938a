#pragma once
// One synchronisation run for one user: proves the groupware credentials, fetches the period's
// schedules and runs the removal, update and two addition passes; the executor
// (CybozuOperation) carries their decisions out on the context the run hands it.
#include <memory>
#include <string>
#include <vector>

#include "api/CybozuSchedules.hpp"
#include "api/DnNUser.hpp"
#include "app/Application.hpp"
#include "app/UserLog.hpp"
#include "db/Entities.hpp"
#include "db/UserService.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/KnownSchedules.hpp"
#include "sync/PairAction.hpp"
#include "sync/ResyncMatching.hpp"
#include "sync/SyncContext.hpp"
#include "sync/UserLinks.hpp"

namespace Orvy {

namespace API {
class CybozuAPIClient;
}

class OrvyException;
class CybozuOperation;

class CybozuSyncProcApplication : public Application {
public:
    // SETTINGS key: "true" lets a run remove the schedules of a calendar that lost every linked event.
    static constexpr char kRemoveAllSetting[] = "ALLOW_REMOVING_ALL_SCHEDULES";

    CybozuSyncProcApplication(API::CybozuAPIClient* client, DB::Users* usersRow,
                              const std::shared_ptr<DB::DesknetsUser>& credential);
    ~CybozuSyncProcApplication() override;
    CybozuSyncProcApplication(const CybozuSyncProcApplication&) = delete;
    CybozuSyncProcApplication& operator=(const CybozuSyncProcApplication&) = delete;

    void init() override;
    void run() override;

    void synchronize();
    void fetchCybozuSchedules();
    void dumpCybozuSchedules();
    // Before the passes: the groupware changes a run that ended early noted and did not record.
    void settleNotedChanges();
    void settleAdditionsByChanges(CybozuOperation& operation, const std::vector<Service::UserService::RunNote>& added,
                                  const std::vector<Service::UserService::RunNote>& changed);
    void settleNotedModifications(CybozuOperation& operation,
                                  const std::vector<Service::UserService::RunNote>& changed);
    void settleNotedAdditions(CybozuOperation& operation, const std::vector<Service::UserService::RunNote>& added);
    void syncRemoved();
    // Ends the run before any removal when every one of two or more linked events is gone and the
    // removals would reach two or more groupware schedules, unless the setting allows it.
    void refuseRemovingEverything(const std::vector<std::string>& linkKeys);
    void syncUpdated();
    void operateAddCalendar();
    void operateAddCybozu();
    enum class AddingToCybozu { kNewEvent, kSettlingNote };
    void addToCybozu(CybozuOperation& operation, iCal::CICalendarVEvent& event, AddingToCybozu kind);
    // Ends the run as failed when the client's period check turned away an addition the run chose.
    void failOnRefusedAdditions();

    std::vector<std::string> getCalendarLinkKeys();
    std::vector<std::string> getCybozuLinkKeys();
    iCal::CICalendarDateTime getCalendarLinkTime(const std::string& mapKey);
    iCal::CICalendarDateTime getCybozuLinkTime(const std::string& sid);
    // A schedule a run that ended early deleted: out of the fetched ones and the known ones.
    void removeCybozuSchedule(const std::string& sid);
    void noteScheduleGone(const std::string& sid);
    // How this run matches an item about to be added with one already on the other side.
    void setMatching(const ResyncMatching& m) { matching = m; }
    iCal::CICalendarDateTime getPeriodStart() const;
    iCal::CICalendarDateTime getPeriodEnd() const;

    // SIDs of a map key and map keys of a SID, under the user service's mutex.
    std::vector<std::string> getSidsOfKey(const std::string& mapKey);
    std::vector<std::string> getKeysOfSid(const std::string& sid);

    void logTrace(const std::string& text) const;
    void logDebug(const std::string& text) const;
    void logInfo(const std::string& text) const;
    void logWarn(const std::string& text) const;
    void logError(const std::string& text) const;

    iCal::CICalendar& getCalendar() { return calendar; }
    UserLinks getLinks() const { return UserLinks(usersRow->id); }
    // What the executor works on for this run.
    SyncContext getContext() {
        return SyncContext(calendar, *client, user, usersRow->id, schedules, knownSchedules, matching,
                           refusedAdditions);
    }

private:
    void operateRemoveCalendar(iCal::CICalendarVEvent& event);
    void operateRemoveCybozu(const std::vector<std::string>& sids, const std::string& mapKey);
    // The schedule's change into the calendar, and the event's change into the groupware.
    void operateModifyCalendar(iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& schedule);
    void operateModifyCybozu(iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& schedule);
    // What both share, for a pair that changed on one side (kCybozuChanged or kCalendarChanged).
    void operateModify(PairStep step, iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& schedule);
    void checkUpdate(iCal::CICalendarVEvent& event, const Entity::CybozuSchedulePtr& schedule);
    // False, after a failure record, when the event must be left out of the update pass.
    bool isSendable(iCal::CICalendarVEvent& event);
    // The linked schedule of a SID for the two passes that look one up; false when the groupware
    // says it is not there. No answer at all raises Orvy::Exception: that says nothing about
    // the schedule.
    bool lookUpLinkedSchedule(const std::string& sid, Entity::CybozuSchedulePtr& schedule);
    // WARN line and log-table row of a failed item.
    void recordFailure(const OrvyException& failure, const std::string& warnText, const std::string& place,
                       const std::string& constant);

    API::CybozuAPIClient* client;
    iCal::CICalendar calendar;
    Entity::DnNUser user;
    DB::Users* usersRow;
    Entity::CybozuSchedules schedules;
    KnownSchedules knownSchedules;
    ResyncMatching matching;
    // Map keys of the events whose addition the client's period check turned away.
    std::vector<std::string> refusedAdditions;
    std::shared_ptr<DB::DesknetsUser> credential;
    UserLog userLog;
};

}  // namespace Orvy
