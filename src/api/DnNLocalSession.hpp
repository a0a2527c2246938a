#pragma once
// The transport of ACCESS_METHOD=local: every exchange runs the groupware's CGI program from the
// home folder, hands it the request body on standard input, and reads its CGI reply as the
// HTTP response. It never connects anywhere.
#include <cstdint>
#include <sstream>
#include <string>

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/SharedPtr.h>

namespace Orvy {
namespace API {

class DnNLocalSession : public Poco::Net::HTTPClientSession {
public:
    DnNLocalSession();
    ~DnNLocalSession() override;

    std::ostream& sendRequest(Poco::Net::HTTPRequest& request) override;
    // Runs the program. Without a reply (the program could not be run) the empty status makes
    // the network library raise Poco::SyntaxException.
    std::istream& receiveResponse(Poco::Net::HTTPResponse& response) override;

    // Status, reason and content type of the last reply onto the response; Poco::SyntaxException
    // for a status the response cannot hold (none, or above 511).
    void applyReply(Poco::Net::HTTPResponse& response) const;
    // Runs the program. Poco::TimeoutException when it has not ended within the session's
    // time-out (it is ended then with whatever it started in its group), AnswerTooLargeException
    // once its output passes the answer limit.
    void runCgi();
    // Most bytes of output (standard output and error together) taken from one run.
    void setAnswerLimit(std::size_t bytes) { answerLimit = bytes; }
    // The file name after the last "/" of the URI's path; Orvy::OrvyException when there is no "/".
    static std::string getCgiName(const std::string& uri);
    // Splits the CGI reply at its first empty line; Orvy::OrvyException when there is none.
    void parseCgiResponse(const std::string& output);

    const std::string& getStatus() const { return status; }
    const std::string& getReason() const { return reason; }
    const std::string& getContentType() const { return contentType; }
    const std::string& getReplyBody() const { return body; }

private:
    Poco::SharedPtr<std::ostringstream> requestStream;
    Poco::SharedPtr<std::istringstream> replyStream;
    std::string method;
    std::string uri;
    std::string status;
    std::string reason;
    std::string contentType;
    std::string body;
    std::size_t answerLimit = SIZE_MAX;
};

}  // namespace API
}  // namespace Orvy
