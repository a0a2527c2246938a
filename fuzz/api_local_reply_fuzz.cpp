// A CGI reply of arbitrary bytes through the local session's framing and on into an HTTP
// response, as receiveResponse hands it to the client. The one intended failure is the missing
// empty line; otherwise the framing must agree with a split made here independently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPResponse.h>

#include "api/DnNLocalSession.hpp"
#include "app/Exception.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Where the body starts: after the first line end that another line end follows directly.
std::string::size_type bodyStart(const std::string& output) {
    const auto lf = output.find("\n\n");
    const auto crlf = output.find("\n\r\n");
    if (lf == std::string::npos && crlf == std::string::npos) return std::string::npos;
    return lf < crlf ? lf + 2 : crlf + 3;
}

bool isDigits(const std::string& text) {
    if (text.size() != 3) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string output(reinterpret_cast<const char*>(data), size);
    const std::string::size_type bodyAt = bodyStart(output);
    Orvy::API::DnNLocalSession session;
    try {
        session.parseCgiResponse(output);
    } catch (const Orvy::OrvyException&) {
        check(bodyAt == std::string::npos);
        return 0;
    }
    check(bodyAt != std::string::npos);
    check(session.getReplyBody() == output.substr(bodyAt));

    const std::string header = output.substr(0, bodyAt);
    const std::string& status = session.getStatus();
    const std::string& reason = session.getReason();
    check(isDigits(status));
    check(reason.find("\r\n") == std::string::npos);
    check(session.getContentType().find("\r\n") == std::string::npos);
    if (status != "200" || !reason.empty())
        check(header.find("Status: " + status + " " + reason + "\r\n") != std::string::npos);
    if (!session.getContentType().empty())
        check(header.find("Content-Type: " + session.getContentType() + "\r\n") != std::string::npos);

    Poco::Net::HTTPResponse response;
    const int number = std::atoi(status.c_str());
    try {
        session.applyReply(response);
    } catch (const Poco::SyntaxException&) {
        check(number > Poco::Net::HTTPResponse::HTTP_NETWORK_AUTHENTICATION_REQUIRED);
        return 0;
    }
    check(static_cast<int>(response.getStatus()) == number);
    check(response.getReason() == reason);
    std::ostringstream written;
    response.write(written);
    return 0;
}
