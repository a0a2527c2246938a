// One exchange with the groupware, and the notice that fault 19108 triggers.
#include <Poco/Exception.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/StreamCopier.h>
#include <boost/make_shared.hpp>

#include "api/ApiTexts.hpp"
#include "api/CybozuAPIBaseRequest.hpp"
#include "api/CybozuAPIBaseResponse.hpp"
#include "api/CybozuAPIClient.hpp"
#include "api/CybozuAPIMessageEntryRequest.hpp"
#include "api/PasswordMask.hpp"
#include "app/CodePage.hpp"
#include "app/Exception.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "db/ServiceManager.hpp"
#include "platform/Sleeper.hpp"

namespace Orvy {
namespace API {
namespace {

// The groupware's fault for an expired or changed password or login id.
constexpr char kAuthenticationFault[] = "19108";
constexpr int kAdministratorAuthority = 2;

}  // namespace

void CybozuAPIClient::send(CybozuAPIBaseRequest& request, CybozuAPIBaseResponse& response) {
    const Entity::DnNUser& user = request.getUser();
    const ApiTexts& texts = apiTexts();
    if (!isPrintableSjis(user.password)) {
        // A damaged value or a wrong key: the groupware could only refuse it, so it is treated as
        // refused without sending it.
        Logger::error(format("USERSID[%d] the stored groupware password cannot be sent", user.usersId));
        refuseCredentials(request);
        throw Poco::DataFormatException(
            format("USERSID[%d] the stored groupware password cannot be sent", user.usersId));
    }
    if (!basicAuthUser.empty()) Poco::Net::HTTPBasicCredentials(basicAuthUser, basicAuthPassword).authenticate(request);
    request.build();
    // The bodies of a large calendar are megabytes: their log texts are made only when written.
    const bool traced = Logger::tracing();
    if (traced)
        Logger::trace(
            format("USERSID[%d] requestBody : %s", user.usersId, utf8ToSjis(maskPasswords(request.getBody()))));
    try {
        std::ostream& out = session->sendRequest(request);
        out << request.getBody();
        // The network library keeps the request in its buffers until the answer is read; the
        // pause is meant to follow a request that has gone out.
        session->flushRequest();
        if (apiWait >= 1) platform::sleepMilliseconds(static_cast<unsigned int>(apiWait));
        std::istream& in = session->receiveResponse(response);
        Logger::debug(format("USERSID[%d] status: %s reason: %s", user.usersId, static_cast<int>(response.getStatus()),
                             response.getReason()));
        Logger::trace(format("USERSID[%d] content-type : %s", user.usersId, response.getContentType()));
        if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
            Logger::error(format(texts.accessFailedFormat, user.usersId, static_cast<int>(response.getStatus()),
                                 response.getReason()));
            // The operation and the status travel with the exception into the log-table row.
            throw Orvy::Exception(format(texts.errorResponseFormat, user.usersId) +
                                  format(" action[%s] status[%s %s]", request.getAction(),
                                         static_cast<int>(response.getStatus()), response.getReason()));
        }
        std::string text;
        Poco::StreamCopier::copyToString(in, text, 8192);
        if (traced)
            Logger::trace(format("USERSID[%d] responseBody : %s", user.usersId, utf8ToSjis(normalizeNewlines(text))));
        response.parseBody(text);
    } catch (...) {
        // An unread answer or a broken exchange must not be left on a kept-alive connection,
        // where the next request would read it.
        session->reset();
        throw;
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
