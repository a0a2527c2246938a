#pragma once
// The one object through which a batch run reaches the groupware: transport set-up from vesk.ini,
// request sending with the fault 19108 rule, the groupware operations, a run-long cache of
// schedule copies and the synchronisation period.
#include <set>
#include <string>
#include <unordered_map>

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/SharedPtr.h>
#include <Poco/URI.h>
#include <boost/shared_ptr.hpp>

#include "api/CybozuMessage.hpp"
#include "api/CybozuProfiles.hpp"
#include "api/CybozuSchedule.hpp"
#include "api/CybozuSchedules.hpp"
#include "api/DnNUser.hpp"
#include "ical/CICalendarDateTime.hpp"

namespace Orvy {
namespace API {

class CybozuAPIBaseRequest;
class CybozuAPIBaseResponse;
class CybozuAPILogger;
class ExchangeDeadline;
class CybozuAPIScheduleInfoRequest;
class CybozuAPIScheduleRemovalRequest;
struct OperationTexts;

class CybozuAPIClient {
public:
    // Why the last operation returned false. ANSWER: the groupware answered with a refusal (a SOAP
    // fault) or said the schedule is not there. TRANSPORT: no usable answer (network error,
    // time-out, HTTP error status, a reply that could not be read); such a failure says nothing
    // about the schedule.
    enum class FailureKind { kNone, kAnswer, kTransport };

    CybozuAPIClient();
    virtual ~CybozuAPIClient();
    CybozuAPIClient(const CybozuAPIClient&) = delete;
    CybozuAPIClient& operator=(const CybozuAPIClient&) = delete;

    // Groupware operations. Each returns false when the groupware refused or could not be
    // reached; getLastFailureKind() tells which.
    bool getCybozuUser(Entity::DnNUser& user);
    bool getCybozuSchedules(Entity::DnNUser& user, const iCal::CICalendarDateTime& start,
                            const iCal::CICalendarDateTime& end, Entity::CybozuSchedules& schedules);
    bool getCybozuScheduleById(Entity::DnNUser& user, const std::string& id, Entity::CybozuSchedulePtr& schedule);
    bool getCybozuSchedulesById(Entity::DnNUser& user, const std::set<std::string>& ids,
                                Entity::CybozuSchedules& schedules);
    // `evenOutsidePeriod`: the schedule stands for something the groupware holds inside the period
    // (a moved occurrence of a repeat there), so it is sent wherever it lies now.
    bool addCybozuSchedule(Entity::DnNUser& user, Entity::CybozuSchedulePtr& schedule, bool evenOutsidePeriod = false);
    bool modifyCybozuSchedule(Entity::DnNUser& user, Entity::CybozuSchedulePtr& schedule, const std::string& date);
    bool deleteCybozuSchedule(Entity::DnNUser& user, Entity::CybozuSchedulePtr& schedule, const std::string& date,
                              const std::string& typeCode);
    bool leaveCybozuSchedule(Entity::DnNUser& user, Entity::CybozuSchedulePtr& schedule, const std::string& typeCode,
                             const std::string& date);
    bool createCybozuMessage(Entity::DnNUser& sender, const boost::shared_ptr<Entity::CybozuMessage>& message);
    // Empty when it could not be fetched; the next call asks again.
    boost::shared_ptr<Entity::CybozuSystemProfile> getCybozuSystemProfile(Entity::DnNUser& user);

    FailureKind getLastFailureKind() const { return lastFailure; }
    // Whether the last add, modify, delete or leave returned true without sending anything,
    // because the schedule lies outside the synchronisation period.
    bool wasLastSkippedOutsidePeriod() const { return lastSkippedOutsidePeriod; }
    // The fault code of the last refused operation ("19108" and the like); empty otherwise.
    const std::string& getLastFaultCode() const { return lastFaultCode; }

    // One exchange. Network-library failures raise Poco::Exception kinds, a status other than 200
    // raises Orvy::Exception; the session is reset before either leaves.
    // A stored password that cannot go into a request (not CP932, control characters) is never
    // sent: the user is handled as refused (status 21 and the notice) and Poco::DataFormatException
    // is raised.
    void send(CybozuAPIBaseRequest& request, CybozuAPIBaseResponse& response);
    // What a refusal of the user's credentials brings: status 21 and, unless the refused request is
    // the notice itself, one notice to the user sent by an administrator.
    void refuseCredentials(const CybozuAPIBaseRequest& request);
    bool notifyAdministrators(const Entity::DnNUser& user);
    boost::shared_ptr<Entity::DnNUser> getAdministratorUser(int usersId);

    bool setupSession(const std::string& settingsPath);
    static int getIntSetting(const std::string& section, const std::string& key, const std::string& settingsPath,
                             int defaultValue);
    static int getProxyPort(const std::string& section, const std::string& key, const std::string& settingsPath);
    void setProxyUri(const std::string& uri, const std::string& user, const std::string& password);
    void setProxy(const std::string& host, int port, const std::string& user, const std::string& password);
    iCal::CICalendarDateTime getSyncPeriodDate(const std::string& which) const;
    // The same from a given "now" (UTC).
    iCal::CICalendarDateTime getSyncPeriodDate(const std::string& which, const iCal::CICalendarDateTime& nowUtc) const;

    bool isInSyncPeriod(const Entity::CybozuSchedule& schedule) const;
    bool isInSyncPeriodFor(const std::string& typeCode, const std::string& date,
                           const Entity::CybozuSchedule& schedule) const;

    Poco::SharedPtr<Poco::Net::HTTPClientSession> getSession() const { return session; }
    const Poco::URI& getHostUri() const { return hostUri; }
    const std::string& getBasicAuthUser() const { return basicAuthUser; }
    int getApiWait() const { return apiWait; }
    int getApiLoopNum() const { return apiLoopNum; }
    int getMaxAnswerMegabytes() const { return maxAnswerMegabytes; }
    const std::string& getProxyHost() const { return proxyHost; }
    int getProxyPortApplied() const { return proxyPort; }
    const std::string& getProxyUser() const { return proxyUser; }

    // The synchronisation period, read by the synchronisation engine.
    iCal::CICalendarDateTime periodBegin;
    int periodBeginDate = 0;
    iCal::CICalendarDateTime periodEnd;
    int periodEndDate = 0;

private:
    // Keeps the TLS library initialised for as long as any session may use it.
    struct SslLibrary {
        SslLibrary();
        ~SslLibrary();
    };

    void putScheduleCache(const Entity::CybozuSchedulePtr& schedule);
    Entity::CybozuSchedulePtr findScheduleCache(const std::string& id) const;
    void removeScheduleCache(const std::string& id, const std::string& typeCode);
    // Sends inside the guard of an operation and writes its failure lines; true for an "ok" answer.
    bool perform(const CybozuAPILogger& log, const OperationTexts& texts, CybozuAPIBaseRequest& request,
                 CybozuAPIBaseResponse& response);
    // The answer's schedules join the list and the cache, in the answer's order.
    bool fetchSchedules(const CybozuAPILogger& log, const OperationTexts& texts, CybozuAPIScheduleInfoRequest& request,
                        Entity::CybozuSchedules& schedules);
    // Delete and leave: after the exchange the id leaves the cache.
    bool removeSchedule(const CybozuAPILogger& log, const OperationTexts& texts,
                        CybozuAPIScheduleRemovalRequest& request, CybozuAPIBaseResponse& response,
                        const std::string& id, const std::string& typeCode);
    // The body of a 200 answer, refused with AnswerTooLargeException once it is larger than
    // API_MAX_RESPONSE_MB; an answer cut off or broken off raises a Poco::Exception.
    std::string readAnswer(std::istream& in, const Poco::Net::HTTPResponse& response, const ExchangeDeadline& deadline);
    void beginOperation();
    bool succeed();
    bool failByAnswer(const std::string& faultCode);
    // The period rule: a WARN line, success, nothing sent.
    bool skipOutsidePeriod(const CybozuAPILogger& log, const std::string& line);

    SslLibrary sslLibrary;
    Poco::SharedPtr<Poco::Net::HTTPClientSession> session;
    Poco::URI hostUri;
    std::string basicAuthUser;
    std::string basicAuthPassword;
    int apiWait = 0;
    int apiLoopNum = 0;
    int maxAnswerMegabytes = 0;
    std::string proxyHost;
    int proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword;
    // Looked up for every schedule of every answer; its order is never read.
    std::unordered_map<std::string, Entity::CybozuSchedulePtr> scheduleCache;
    std::set<std::string> deletedIds;
    boost::shared_ptr<Entity::CybozuPersonalProfile> personalProfile;
    boost::shared_ptr<Entity::CybozuSystemProfile> systemProfile;
    FailureKind lastFailure = FailureKind::kNone;
    std::string lastFaultCode;
    bool lastSkippedOutsidePeriod = false;
};

}  // namespace API
}  // namespace Orvy
