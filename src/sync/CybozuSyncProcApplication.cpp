/*
 * Runs one user's synchronisation. init checks the stored credentials against the groupware
 * through the client and fills the user record; every later client call uses that record, so init
 * must come before run. run fetches the period's schedules and drives the passes in a fixed order,
 * then fails the run if the client turned additions away. The fetched schedules, the
 * known-schedule index, the matching and the refused keys live on this object. They reach the
 * executor through the SyncContext that getContext builds on each call, while link lookups build a
 * fresh UserLinks from the user's row id each time.
 */
#include "sync/CybozuSyncProcApplication.hpp"

#include "api/CybozuAPIClient.hpp"
#include "app/CodePage.hpp"
#include "app/Exception.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "db/LogService.hpp"
#include "db/ServiceManager.hpp"
#include "platform/Mutex.hpp"
#include "sync/SyncTexts.hpp"

namespace Orvy {
namespace {}  // namespace

CybozuSyncProcApplication::CybozuSyncProcApplication(API::CybozuAPIClient* c, DB::Users* row,
                                                     const std::shared_ptr<DB::DesknetsUser>& cred)
    : client(c), usersRow(row), credential(cred) {}

CybozuSyncProcApplication::~CybozuSyncProcApplication() = default;

void CybozuSyncProcApplication::init() {
    // userLog is set first so that the debug and error lines below already carry the user's id.
    userLog = UserLog(usersRow->id);
    logDebug(syncTexts().initStart);
    user.groupwareId = toString(usersRow->dn_user_id);
    user.usersId = usersRow->id;
    user.password = credential->password;
    user.loginName = credential->login_id;
    // The user record must be filled before this call. A false answer ends the run here with the
    // login-failed text, and no synchronisation runs without a verified user.
    if (!client->getCybozuUser(user)) {
        logError(format("CybozuAPIClient::getCybozuUser() failed. user_id=%d", usersRow->dn_user_id));
        throw ApplicationInitializeException(syncTexts().loginFailed);
    }
    logDebug(syncTexts().initEnd);
}

void CybozuSyncProcApplication::run() {
    logDebug(syncTexts().logicStart);
    // Read once, so the before and after dumps either both appear or neither does.
    const bool tracing = Logger::tracing();
    if (tracing) {
        logTrace(format("USER INFO ID:%s, NAME:%s", user.groupwareId, utf8ToSjis(user.displayName)));
        logTrace("SYNC BEFORE CYBOZU SCHEDULE START");
        // The dump fetches again, so schedules and knownSchedules show the groupware as it stood
        // before synchronize, which then fetches afresh itself.
        dumpCybozuSchedules();
        logTrace("SYNC BEFORE CYBOZU SCHEDULE END");
    }
    synchronize();
    if (tracing) {
        logTrace("SYNC AFTER CYBOZU SCHEDULE START");
        // This dump replaces the fetched state with the groupware after the run; nothing later in
        // run decides anything from it.
        dumpCybozuSchedules();
        logTrace("SYNC AFTER CYBOZU SCHEDULE END");
    }
    logDebug(syncTexts().logicEnd);
}

void CybozuSyncProcApplication::synchronize() {
    // The period text is built only when debug output is on.
    if (Logger::debugging())
        logDebug(format(syncTexts().periodFormat, getPeriodStart().getText(), getPeriodEnd().getText()));
    // The fetch gives every later pass its schedules. Changes noted by a run that ended early are
    // settled before any pass compares the two sides. Removals, updates and the two addition
    // passes then follow in that order. The refused-addition check comes last, so every pass has
    // finished before the run is failed.
    fetchCybozuSchedules();
    settleNotedChanges();
    syncRemoved();
    syncUpdated();
    operateAddCalendar();
    operateAddCybozu();
    failOnRefusedAdditions();
}

// The run chooses only what the period holds, by the client's own rule; an addition turned away
// all the same never reached the groupware, and a run that ended as if it had would hide that.
void CybozuSyncProcApplication::failOnRefusedAdditions() {
    // With nothing refused, the run ends normally.
    if (refusedAdditions.empty()) return;
    const std::string message =
        format("ADDITIONS REFUSED AS OUTSIDE THE PERIOD MAPKEYS[%s]: NOT IN THE GROUPWARE; THE NEXT RUN TRIES AGAIN",
               join(refusedAdditions, ","));
    logError(message);
    throw FromCalendarToCybozuException(message);
}

void CybozuSyncProcApplication::fetchCybozuSchedules() {
    const iCal::CICalendarDateTime start = getPeriodStart();
    const iCal::CICalendarDateTime end = getPeriodEnd();
    // Cleared first, so a schedule absent from this answer does not linger from an earlier fetch.
    schedules.clear();
    // A failed fetch ends the run, naming the user and the period; no pass runs on a partial list.
    if (!client->getCybozuSchedules(user, start, end, schedules))
        throw ApplicationInitializeException(
            format("CybozuAPIClient::getCybozuSchedules() user_id[%s] start_date[%s] end_date[%s]", user.groupwareId,
                   start.getText(), end.getText()));
    // The known index is rebuilt from this fetch, and only after it succeeded.
    knownSchedules.reset(schedules);
}

void CybozuSyncProcApplication::dumpCybozuSchedules() {
    fetchCybozuSchedules();
    for (const auto& entry : schedules.scheduleMap) logTrace(entry.second->toLogLine(true));
}

// Each link getter builds a new UserLinks for the user's row id and reads one side of it:
// kCalendar by map key, kCybozu by SID.
std::vector<std::string> CybozuSyncProcApplication::getCalendarLinkKeys() {
    return getLinks().linkIds(LinkSide::kCalendar);
}
std::vector<std::string> CybozuSyncProcApplication::getCybozuLinkKeys() {
    return getLinks().linkIds(LinkSide::kCybozu);
}

iCal::CICalendarDateTime CybozuSyncProcApplication::getCalendarLinkTime(const std::string& mapKey) {
    return getLinks().linkTime(LinkSide::kCalendar, mapKey);
}
iCal::CICalendarDateTime CybozuSyncProcApplication::getCybozuLinkTime(const std::string& sid) {
    return getLinks().linkTime(LinkSide::kCybozu, sid);
}

void CybozuSyncProcApplication::removeCybozuSchedule(const std::string& sid) { getContext().removeCybozuSchedule(sid); }

void CybozuSyncProcApplication::noteScheduleGone(const std::string& sid) { getContext().noteScheduleGone(sid); }

// The period comes from the client, so the fetch, the debug line and the client's own checks all
// use the same bounds.
iCal::CICalendarDateTime CybozuSyncProcApplication::getPeriodStart() const { return client->periodBegin; }
iCal::CICalendarDateTime CybozuSyncProcApplication::getPeriodEnd() const { return client->periodEnd; }

std::vector<std::string> CybozuSyncProcApplication::getSidsOfKey(const std::string& mapKey) {
    return getLinks().sidsOfKey(mapKey);
}
std::vector<std::string> CybozuSyncProcApplication::getKeysOfSid(const std::string& sid) {
    return getLinks().keysOfSid(sid);
}

void CybozuSyncProcApplication::logTrace(const std::string& text) const { userLog.trace(text); }
void CybozuSyncProcApplication::logDebug(const std::string& text) const { userLog.debug(text); }
void CybozuSyncProcApplication::logInfo(const std::string& text) const { userLog.info(text); }
void CybozuSyncProcApplication::logWarn(const std::string& text) const { userLog.warn(text); }
void CybozuSyncProcApplication::logError(const std::string& text) const { userLog.error(text); }

void CybozuSyncProcApplication::recordFailure(const OrvyException& failure, const std::string& warnText,
                                              const std::string& place, const std::string& constant) {
    logWarn(warnText);
    // Besides the WARN line, this writes one batch-type log-table row: the place becomes an item
    // code, and the text is the constant followed by the failure message in brackets, so constant
    // "X" and message "timeout" give "X [timeout]".
    Service::serviceManager.getLogService().warning(Service::LogService::passItemCode(place),
                                                    constant + " [" + failure.getMessage() + "]", usersRow->id,
                                                    Service::LogService::kBatchType);
}

}  // namespace Orvy
