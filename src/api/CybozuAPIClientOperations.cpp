// The groupware operations, the schedule cache and the period tests.
#include <climits>

#include <Poco/Exception.h>
#include <boost/lexical_cast.hpp>

#include "api/ApiTexts.hpp"
#include "api/CybozuAPIClient.hpp"
#include "api/CybozuAPILogger.hpp"
#include "api/CybozuAPIMessageEntryRequest.hpp"
#include "api/CybozuAPIMessageEntryResponse.hpp"
#include "api/CybozuAPIScheduleDeleteRequest.hpp"
#include "api/CybozuAPIScheduleDeleteResponse.hpp"
#include "api/CybozuAPIScheduleEntryRequest.hpp"
#include "api/CybozuAPIScheduleEntryResponse.hpp"
#include "api/CybozuAPIScheduleInfoRequest.hpp"
#include "api/CybozuAPIScheduleInfoResponse.hpp"
#include "api/CybozuAPIScheduleLeaveRequest.hpp"
#include "api/CybozuAPIScheduleLeaveResponse.hpp"
#include "api/CybozuAPIScheduleProfileRequest.hpp"
#include "api/CybozuAPIScheduleProfileResponse.hpp"
#include "api/CybozuAPIUserInfoRequest.hpp"
#include "api/CybozuAPIUserInfoResponse.hpp"
#include "api/CybozuDateText.hpp"
#include "app/StringUtil.hpp"

namespace Orvy {
namespace API {
namespace {

// Type code of the whole schedule. Add and modify always send it, and a delete or leave with it
// also records the id in deletedIds.
constexpr char kWhole[] = "3";

// Eight-digit day text becomes the same digits as an int, so days compare in calendar order. Empty
// or non-digit text raises boost::bad_lexical_cast, which nothing here catches.
int toDate(const std::string& text) { return boost::lexical_cast<int>(text); }

}  // namespace

// Sorts the outcome into the failure kinds. A Poco::Exception from send is TRANSPORT, a SOAP fault
// is ANSWER with its fault code, and an answer that was read yet is not "ok" is TRANSPORT. Any
// other exception leaves the operation with the kTransport set by beginOperation. Success is only
// logged here; the caller records it with succeed().
bool CybozuAPIClient::perform(const CybozuAPILogger& log, const OperationTexts& texts, CybozuAPIBaseRequest& request,
                              CybozuAPIBaseResponse& response) {
    try {
        send(request, response);
    } catch (const Poco::Exception& e) {
        log.logError(format(texts.failureByException, e.message(), e.code()));
        lastFailure = FailureKind::kTransport;
        return false;
    }
    if (response.isOk()) {
        log.logDebug(texts.success);
        return true;
    }
    log.logError(format(texts.failure, response.getErrorMessage()));
    if (response.isFault()) {
        failByAnswer(response.getFaultCode());
    } else {
        lastFailure = FailureKind::kTransport;  // an answer that could not be read
    }
    return false;
}

// Leaves lastSkippedOutsidePeriod alone, so after skipOutsidePeriod it stays true.
bool CybozuAPIClient::succeed() {
    lastFailure = FailureKind::kNone;
    lastFaultCode.clear();
    return true;
}

bool CybozuAPIClient::failByAnswer(const std::string& faultCode) {
    lastFailure = FailureKind::kAnswer;
    lastFaultCode = faultCode;
    return false;
}

// Every operation calls this first, so the three getters never report an earlier operation.
void CybozuAPIClient::beginOperation() {
    // Any exception leaving the operation then reads as "no usable answer".
    lastFailure = FailureKind::kTransport;
    lastFaultCode.clear();
    lastSkippedOutsidePeriod = false;
}

// Returns true with FailureKind kNone, so a skip reads as success; only
// wasLastSkippedOutsidePeriod tells it apart.
bool CybozuAPIClient::skipOutsidePeriod(const CybozuAPILogger& log, const std::string& line) {
    log.logWarn(line);
    lastSkippedOutsidePeriod = true;
    return succeed();
}

bool CybozuAPIClient::getCybozuUser(Entity::DnNUser& user) {
    beginOperation();
    const OperationTexts& texts = apiTexts().user;
    CybozuAPILogger log(user, texts.begin, texts.end);
    CybozuAPIUserInfoRequest request(user, user.groupwareId);
    CybozuAPIUserInfoResponse response;
    // The user is changed only after an "ok" answer.
    if (!perform(log, texts, request, response)) return false;
    user.displayName = response.getName();
    user.adminFlag = response.getAdministrator();
    return succeed();
}

bool CybozuAPIClient::getCybozuSchedules(Entity::DnNUser& user, const iCal::CICalendarDateTime& start,
                                         const iCal::CICalendarDateTime& end, Entity::CybozuSchedules& schedules) {
    beginOperation();
    const OperationTexts& texts = apiTexts().schedules;
    CybozuAPILogger log(user, texts.begin, texts.end);
    if (Logger::tracing()) log.logTrace(format(apiTexts().periodTraceFormat, start.getText(), end.getText()));
    CybozuAPIScheduleInfoRequest request(user, start, end);
    return fetchSchedules(log, texts, request, schedules);
}

bool CybozuAPIClient::getCybozuScheduleById(Entity::DnNUser& user, const std::string& id,
                                            Entity::CybozuSchedulePtr& schedule) {
    beginOperation();
    const OperationTexts& texts = apiTexts().schedules;
    CybozuAPILogger log(user, texts.begin, texts.end);
    if (Logger::tracing()) log.logTrace(format("=> %s", id));
    // The cache hands out a clone, so the caller may change the schedule without touching what
    // later lookups see.
    schedule = findScheduleCache(id);
    if (schedule) {
        log.logDebug(apiTexts().schedulesFromCache);
        return succeed();
    }
    CybozuAPIScheduleInfoRequest request(user, id);
    CybozuAPIScheduleInfoResponse response;
    if (!perform(log, texts, request, response)) return false;
    if (response.getSchedules().empty()) {
        // The groupware answered but holds no such schedule: it was deleted, an expected outcome
        // that the caller handles (a failed lookup is logged as an error where it fails).
        log.logInfo(format("SCHEDULE GONE SID[%s]: schedule_event(%s) not returned", id, id));
        // This reports ANSWER with an empty fault code, and the cache is left unchanged.
        return failByAnswer(std::string());
    }
    // Only the first schedule of the answer is used.
    schedule = response.getSchedules().front();
    putScheduleCache(schedule);
    return succeed();
}

bool CybozuAPIClient::getCybozuSchedulesById(Entity::DnNUser& user, const std::set<std::string>& ids,
                                             Entity::CybozuSchedules& schedules) {
    beginOperation();
    const OperationTexts& texts = apiTexts().schedules;
    CybozuAPILogger log(user, texts.begin, texts.end);
    if (Logger::tracing()) log.logTrace(format("=> %s", join(std::vector<std::string>(ids.begin(), ids.end()), ",")));
    // Cached ids are served from the cache, and ids deleted whole in this run are dropped without
    // asking; only the rest go in one request. The list thus gets cached schedules first, in id
    // order, then fetched ones in the answer's order.
    std::set<std::string> toFetch;
    for (const auto& id : ids) {
        if (Entity::CybozuSchedulePtr cached = findScheduleCache(id)) {
            schedules.add(cached);
        } else if (deletedIds.count(id) == 0) {
            toFetch.insert(id);
        }
    }
    // An empty id set, or one holding only deleted ids, also succeeds here with nothing sent.
    if (toFetch.empty()) {
        log.logDebug(apiTexts().schedulesFromCache);
        return succeed();
    }
    CybozuAPIScheduleInfoRequest request(user, toFetch);
    return fetchSchedules(log, texts, request, schedules);
}

bool CybozuAPIClient::fetchSchedules(const CybozuAPILogger& log, const OperationTexts& texts,
                                     CybozuAPIScheduleInfoRequest& request, Entity::CybozuSchedules& schedules) {
    CybozuAPIScheduleInfoResponse response;
    // On failure nothing from the answer is added, but cached schedules already added above stay
    // in the list.
    if (!perform(log, texts, request, response)) return false;
    // A period's fetch may bring a hundred thousand: the cache grows once, not by doubling.
    scheduleCache.reserve(scheduleCache.size() + response.getSchedules().size());
    for (const auto& schedule : response.getSchedules()) {
        schedules.add(schedule);
        putScheduleCache(schedule);
    }
    return succeed();
}

bool CybozuAPIClient::addCybozuSchedule(Entity::DnNUser& user, Entity::CybozuSchedulePtr& schedule,
                                        bool evenOutsidePeriod) {
    beginOperation();
    const OperationTexts& texts = apiTexts().add;
    CybozuAPILogger log(user, texts.begin, texts.end);
    // With evenOutsidePeriod the period test is skipped entirely.
    if (!evenOutsidePeriod && !isInSyncPeriod(*schedule)) return skipOutsidePeriod(log, apiTexts().addOutsidePeriod);
    CybozuAPIScheduleEntryRequest request(user, schedule, kWhole, std::string());
    CybozuAPIScheduleEntryResponse response;
    if (!perform(log, texts, request, response)) return false;
    // On success the caller's pointer is replaced by the groupware's answer, which the cache then
    // copies; a failure leaves the pointer as it was.
    schedule = response.getSchedule();
    putScheduleCache(schedule);
    return succeed();
}

bool CybozuAPIClient::modifyCybozuSchedule(Entity::DnNUser& user, Entity::CybozuSchedulePtr& schedule,
                                           const std::string& date) {
    beginOperation();
    const OperationTexts& texts = apiTexts().modify;
    CybozuAPILogger log(user, texts.begin, texts.end);
    // A change may take a schedule out of the period: it is still sent while the groupware holds
    // the schedule inside it, or it would never arrive.
    const Entity::CybozuSchedulePtr held = findScheduleCache(schedule->id);
    // Example: a schedule moved from inside the period to after its end fails the test, but its
    // cached copy passes, so the change is sent.
    if (!isInSyncPeriodFor(kWhole, date, *schedule) && !(held && isInSyncPeriodFor(kWhole, date, *held)))
        return skipOutsidePeriod(log, apiTexts().modifyOutsidePeriod);
    CybozuAPIScheduleEntryRequest request(user, schedule, kWhole, date);
    CybozuAPIScheduleEntryResponse response;
    if (!perform(log, texts, request, response)) return false;
    schedule = response.getSchedule();
    putScheduleCache(schedule);
    const Entity::CybozuSchedulePtr original = response.getOriginalSchedule();
    // An answer may also carry the original schedule. It is cached only under a different id, so
    // it cannot overwrite the new schedule just stored.
    if (original && original->id != schedule->id) putScheduleCache(original);
    return succeed();
}

bool CybozuAPIClient::deleteCybozuSchedule(Entity::DnNUser& user, Entity::CybozuSchedulePtr& schedule,
                                           const std::string& date, const std::string& typeCode) {
    beginOperation();
    const OperationTexts& texts = apiTexts().remove;
    CybozuAPILogger log(user, texts.begin, texts.end);
    // For a type other than "3" only the given day is tested, so one occurrence inside the period
    // is deleted even when the repeat reaches beyond it.
    if (!isInSyncPeriodFor(typeCode, date, *schedule))
        return skipOutsidePeriod(
            log, typeCode == kWhole ? apiTexts().removeOutsidePeriod : apiTexts().removePartOutsidePeriod);
    CybozuAPIScheduleDeleteRequest request(user, schedule, typeCode, date);
    CybozuAPIScheduleDeleteResponse response;
    return removeSchedule(log, texts, request, response, schedule->id, typeCode);
}

bool CybozuAPIClient::leaveCybozuSchedule(Entity::DnNUser& user, Entity::CybozuSchedulePtr& schedule,
                                          const std::string& typeCode, const std::string& date) {
    beginOperation();
    const OperationTexts& texts = apiTexts().leave;
    CybozuAPILogger log(user, texts.begin, texts.end);
    // Leave tests the whole schedule's span whatever typeCode is, unlike delete.
    if (!isInSyncPeriod(*schedule)) return skipOutsidePeriod(log, apiTexts().leaveOutsidePeriod);
    CybozuAPIScheduleLeaveRequest request(user, schedule, typeCode, date);
    CybozuAPIScheduleLeaveResponse response;
    return removeSchedule(log, texts, request, response, schedule->id, typeCode);
}

bool CybozuAPIClient::removeSchedule(const CybozuAPILogger& log, const OperationTexts& texts,
                                     CybozuAPIScheduleRemovalRequest& request, CybozuAPIBaseResponse& response,
                                     const std::string& id, const std::string& typeCode) {
    // The cache changes only after an "ok" answer. A part removal only drops the cached copy, so
    // the id is fetched again next time; a whole removal also bars the id from
    // getCybozuSchedulesById.
    if (!perform(log, texts, request, response)) return false;
    removeScheduleCache(id, typeCode);
    return succeed();
}

bool CybozuAPIClient::createCybozuMessage(Entity::DnNUser& sender,
                                          const boost::shared_ptr<Entity::CybozuMessage>& message) {
    beginOperation();
    const OperationTexts& texts = apiTexts().message;
    CybozuAPILogger log(sender, texts.begin, texts.end);
    CybozuAPIMessageEntryRequest request(sender, message);
    CybozuAPIMessageEntryResponse response;
    if (!perform(log, texts, request, response)) return false;
    return succeed();
}

// Asks the groupware once per client: a held system profile is returned without sending. On
// failure the member is still empty, so the empty pointer returned makes the next call ask again.
// The personal profile is kept from the same answer.
boost::shared_ptr<Entity::CybozuSystemProfile> CybozuAPIClient::getCybozuSystemProfile(Entity::DnNUser& user) {
    beginOperation();
    const OperationTexts& texts = apiTexts().systemProfile;
    CybozuAPILogger log(user, texts.begin, texts.end);
    if (systemProfile) {
        log.logDebug(apiTexts().systemProfileFromCache);
        succeed();
        return systemProfile;
    }
    CybozuAPIScheduleProfileRequest request(user);
    CybozuAPIScheduleProfileResponse response;
    if (!perform(log, texts, request, response)) return systemProfile;
    personalProfile = response.getPersonalProfile();
    systemProfile = response.getSystemProfile();
    succeed();
    return systemProfile;
}

void CybozuAPIClient::putScheduleCache(const Entity::CybozuSchedulePtr& schedule) {
    // operator[] inserts an empty slot for a new id, which the test below then fills with a clone.
    Entity::CybozuSchedulePtr& cached = scheduleCache[schedule->id];
    // Each addition reads back all that lies in its span, mostly schedules read before: a copy
    // is made only of what has changed.
    if (!cached || !cached->sameAs(*schedule)) cached = schedule->clone();
}

Entity::CybozuSchedulePtr CybozuAPIClient::findScheduleCache(const std::string& id) const {
    const auto found = scheduleCache.find(id);
    // Each hit returns a fresh clone, so two callers never share one cached object.
    return found == scheduleCache.end() ? Entity::CybozuSchedulePtr() : found->second->clone();
}

void CybozuAPIClient::removeScheduleCache(const std::string& id, const std::string& typeCode) {
    scheduleCache.erase(id);
    if (typeCode == kWhole) deletedIds.insert(id);
}

// Takes the span from the repeat condition; otherwise from the first datetimes entry cut to its
// first eight characters; otherwise from the first dates entry. A schedule with none of these
// counts as outside.
bool CybozuAPIClient::isInSyncPeriod(const Entity::CybozuSchedule& schedule) const {
    std::string startText, endText;
    if (schedule.repeat_info) {
        // Repeat information without a condition gives empty texts, which the strict
        // conversion refuses.
        if (schedule.repeat_info->condition) {
            startText = schedule.repeat_info->condition->getStartDate();
            endText = schedule.repeat_info->condition->getEndDate();
        }
    } else if (!schedule.datetimes.empty()) {
        startText = schedule.datetimes.front()->getStart().substr(0, 8);
        endText = schedule.datetimes.front()->getEnd().substr(0, 8);
    } else if (!schedule.dates.empty()) {
        startText = schedule.dates.front()->getStart();
        endText = schedule.dates.front()->getEnd();
    } else {
        return false;
    }
    // Without an end the schedule goes on for good.
    const int begin = toDate(startText);
    const int end = endText.empty() ? INT32_MAX : toDate(endText);
    // The overlap is judged against the period's date numbers set at construction.
    return Entity::daysMeetPeriod(begin, end, periodBeginDate, periodEndDate);
}

bool CybozuAPIClient::isInSyncPeriodFor(const std::string& typeCode, const std::string& date,
                                        const Entity::CybozuSchedule& schedule) const {
    // Any other type code tests a single day, with begin and end both the given date.
    if (typeCode == kWhole) return isInSyncPeriod(schedule);
    const int day = toDate(date);
    return Entity::daysMeetPeriod(day, day, periodBeginDate, periodEndDate);
}

}  // namespace API
}  // namespace Orvy
