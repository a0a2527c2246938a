// One exchange with the groupware, and the notice that fault 19108 triggers.
#include <Poco/Exception.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPResponse.h>
#include <boost/make_shared.hpp>

#include <chrono>
#include <exception>

#include "api/ApiTexts.hpp"
#include "api/CybozuAPIBaseRequest.hpp"
#include "api/CybozuAPIBaseResponse.hpp"
#include "api/CybozuAPIClient.hpp"
#include "api/CybozuAPIMessageEntryRequest.hpp"
#include "api/ExchangeLimits.hpp"
#include "api/PasswordMask.hpp"
#include "app/CodePage.hpp"
#include "app/Exception.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "app/UserLog.hpp"
#include "db/ServiceManager.hpp"
#include "platform/Sleeper.hpp"

namespace Orvy {
namespace API {
namespace {

// The groupware's fault for an expired or changed password or login id.
constexpr char kAuthenticationFault[] = "19108";
constexpr int kAdministratorAuthority = 2;

bool isTimeout(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Poco::TimeoutException&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string CybozuAPIClient::readAnswer(std::istream& in, const Poco::Net::HTTPResponse& response,
                                        const ExchangeDeadline& deadline) {
    const std::size_t limit = static_cast<std::size_t>(maxAnswerMegabytes) * 1024 * 1024;
    std::string text;
    if (response.hasContentLength() && response.getContentLength64() > static_cast<Poco::Int64>(limit))
        throw AnswerTooLargeException("announced", std::to_string(response.getContentLength64()));
    char buffer[8192];
    while (in) {
        in.read(buffer, sizeof(buffer));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > limit - text.size()) throw AnswerTooLargeException("grown past the limit");
        text.append(buffer, got);
    }
    if (deadline.cut()) throw Poco::TimeoutException("answer cut off");
    // The streams keep a failure of the connection to themselves: the answer is incomplete.
    if (in.bad()) {
        if (session->networkException()) session->networkException()->rethrow();
        throw Poco::IOException("the answer could not be read to its end");
    }
    return text;
}

void CybozuAPIClient::send(CybozuAPIBaseRequest& request, CybozuAPIBaseResponse& response) {
    const Entity::DnNUser& user = request.getUser();
    const ApiTexts& texts = apiTexts();
    const UserLog userLog(user.usersId);
    if (!isPrintableSjis(user.password)) {
        // A damaged value or a wrong key: the groupware could only refuse it, so it is treated as
        // refused without sending it.
        userLog.error("the stored groupware password cannot be sent");
        refuseCredentials(request);
        throw Poco::DataFormatException(
            format("USERSID[%d] the stored groupware password cannot be sent", user.usersId));
    }
    if (!basicAuthUser.empty()) Poco::Net::HTTPBasicCredentials(basicAuthUser, basicAuthPassword).authenticate(request);
    request.build();
    // The bodies of a large calendar are megabytes: their log texts are made only when written.
    const bool traced = Logger::tracing();
    if (traced) userLog.trace(format("requestBody : %s", utf8ToSjis(maskPasswords(request.getBody()))));
    const int timeoutSeconds = static_cast<int>(session->getTimeout().totalSeconds());
    {
        // Declared before the deadline: the watch is over before SIGPIPE is unblocked, and both
        // before the notice below, which is an exchange of its own.
        SigpipeBlock noSigpipe;
        ExchangeDeadline deadline{std::chrono::seconds(timeoutSeconds)};
        try {
            std::ostream& out = session->sendRequest(request);
            if (session->socket().impl()->initialized()) deadline.watch(session->socket().impl()->sockfd());
            out << request.getBody();
            // The network library keeps the request in its buffers until the answer is read; the
            // pause is meant to follow a request that has gone out.
            session->flushRequest();
            if (apiWait >= 1) {
                deadline.postpone(std::chrono::milliseconds(apiWait));
                platform::sleepMilliseconds(static_cast<unsigned int>(apiWait));
            }
            std::istream& in = session->receiveResponse(response);
            if (Logger::debugging())
                userLog.debug(
                    format("status: %s reason: %s", static_cast<int>(response.getStatus()), response.getReason()));
            if (Logger::tracing()) userLog.trace(format("content-type : %s", response.getContentType()));
            if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
                Logger::error(format(texts.accessFailedFormat, user.usersId, static_cast<int>(response.getStatus()),
                                     response.getReason()));
                // The operation and the status travel with the exception into the log-table row.
                throw Orvy::Exception(format(texts.errorResponseFormat, user.usersId) +
                                      format(" action[%s] status[%s %s]", request.getAction(),
                                             static_cast<int>(response.getStatus()), response.getReason()));
            }
            const std::string text = readAnswer(in, response, deadline);
            if (traced) userLog.trace(format("responseBody : %s", utf8ToSjis(normalizeNewlines(text))));
            response.parseBody(text);
        } catch (const AnswerTooLargeException&) {
            userLog.error(format("the answer to %s is larger than API_MAX_RESPONSE_MB (%d MB) and is refused",
                                 request.getAction(), maxAnswerMegabytes));
            // An unread answer or a broken exchange must not be left on a kept-alive connection,
            // where the next request would read it.
            session->reset();
            throw;
        } catch (...) {
            session->reset();
            // Whatever the cut socket made the network library raise, the answer took too long.
            const bool cut = deadline.cut();
            if (!cut && !isTimeout(std::current_exception())) throw;
            userLog.error(format("the answer to %s took too long: not complete within API_TIMEOUT (%d s)",
                                 request.getAction(), timeoutSeconds));
            if (cut)
                throw Poco::TimeoutException(
                    format("the answer to %s took longer than %d seconds", request.getAction(), timeoutSeconds));
            throw;
        }
    }

    if (response.getFaultCode() == kAuthenticationFault) refuseCredentials(request);
}

void CybozuAPIClient::refuseCredentials(const CybozuAPIBaseRequest& request) {
    const Entity::DnNUser& user = request.getUser();
    const ApiTexts& texts = apiTexts();
    if (user.hasStatus(DB::Users::kStatusInactive) || user.hasStatus(DB::Users::kStatusStopped)) return;
    if (!user.updateStatus(DB::Users::kStatusStopped)) {
        Logger::error(format(texts.statusUpdateFailedFormat, user.usersId));
        return;
    }
    if (dynamic_cast<const CybozuAPIMessageEntryRequest*>(&request)) return;
    if (!notifyAdministrators(user)) Logger::error(format(texts.noticeFailedFormat, user.usersId));
}

bool CybozuAPIClient::notifyAdministrators(const Entity::DnNUser& user) {
    const ApiTexts& texts = apiTexts();
    if (user.usersId == -1) {
        Logger::error(texts.noticeBeforeInit);
        return false;
    }
    boost::shared_ptr<Entity::DnNUser> administrator = getAdministratorUser(user.usersId);
    if (!administrator) {
        Logger::error(format(texts.noAdministratorFormat, user.usersId));
        return false;
    }
    auto message = boost::make_shared<Entity::CybozuMessage>();
    message->subject = sjisToUtf8(texts.noticeSubject);
    message->content->body = sjisToUtf8(texts.noticeBody);
    message->addAddressee(user);
    return createCybozuMessage(*administrator, message);
}

boost::shared_ptr<Entity::DnNUser> CybozuAPIClient::getAdministratorUser(int usersId) {
    Service::UserService& users = Service::serviceManager.getUserService();
    boost::shared_ptr<Entity::DnNUser> result;
    int bestStatus = DB::Users::kStatusInactive;
    const DB::UsersListPtr all = users.getAllUsers();
    for (const DB::UsersPtr& row : *all) {
        if (row->id == 0 || row->id == usersId) continue;
        if (row->status == DB::Users::kStatusNoCredentials || row->status <= bestStatus) continue;
        const DB::DesknetsUserPtr credentials = users.getDesknetsUser(row->id);
        if (credentials->id == 0 || credentials->authority != kAdministratorAuthority) continue;
        bestStatus = row->status;
        result = boost::make_shared<Entity::DnNUser>();
        result->groupwareId = toString(row->dn_user_id);
        result->usersId = row->id;
        result->loginName = credentials->login_id;
        result->password = credentials->password;
        result->rssId = credentials->rss_id;
        result->stoken = credentials->stoken;
        result->adminFlag = "1";
    }
    return result;
}

}  // namespace API
}  // namespace Orvy
