/*
 * Runs a local CGI program in place of a network round trip for the HTTP client session.
 * sendRequest records the method and URI and hands out a buffer for the request body.
 * receiveResponse then runs the program through runCgi, which feeds that buffer to the program's
 * standard input under a deadline and an output limit. parseCgiResponse splits the reply into
 * status, reason, content type and body, applyReply copies these onto the response, and a stream
 * over the body is returned. All four are cleared at the start of each run, so a run that fails
 * leaves them empty.
 */
#include "api/DnNLocalSession.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <boost/filesystem/path.hpp>

#include "api/ApiTexts.hpp"
#include "api/ExchangeLimits.hpp"
#include "app/Exception.hpp"
#include "app/Logger.hpp"
#include "app/StringUtil.hpp"
#include "app/UserLog.hpp"
#include "db/ServiceManager.hpp"
#include "platform/ChildProcess.hpp"

namespace Orvy {
namespace API {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline for poll: -1 without one, at least 0.
int msLeft(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    // Clamped to 0..INT_MAX: a deadline 1.5 s ahead gives 1500, and one already past gives 0, so
    // poll returns at once with nothing ready and exchange reports the time-out.
    return static_cast<int>(std::max<long long>(0, std::min<long long>(left, INT_MAX)));
}

// Writes the body and drains both outputs at the same time, so that neither pipe can fill up
// and stall the program while another is being served. False when the deadline came first;
// AnswerTooLargeException once the outputs together pass the limit.
bool exchange(platform::GroupedChild& child, const std::string& input, std::string& output, std::string& errors,
              const std::optional<Clock::time_point>& deadline, std::size_t limit) {
    // SIGPIPE is held off while this runs, so a program that closed its input yields EPIPE from
    // write instead of ending this process.
    SigpipeBlock block;
    std::string::size_type written = 0;
    // With no body the input is closed at once, so the program sees end of file and the loop only
    // drains.
    if (input.empty()) child.closeInput();
    char buffer[8192];
    // Loops until all three pipes are closed. Each pass polls only the ones still open, so the
    // positions in fds are recorded anew each time.
    while (child.input() >= 0 || child.output() >= 0 || child.errors() >= 0) {
        pollfd fds[3];
        nfds_t n = 0;
        int inAt = -1, outAt = -1, errAt = -1;
        if (child.input() >= 0) {
            inAt = static_cast<int>(n);
            fds[n++] = pollfd{child.input(), POLLOUT, 0};
        }
        if (child.output() >= 0) {
            outAt = static_cast<int>(n);
            fds[n++] = pollfd{child.output(), POLLIN, 0};
        }
        if (child.errors() >= 0) {
            errAt = static_cast<int>(n);
            fds[n++] = pollfd{child.errors(), POLLIN, 0};
        }
        const int ready = ::poll(fds, n, msLeft(deadline));
        if (ready < 0) {
            // After EINTR the pass starts over and the time left is computed again.
            if (errno == EINTR) continue;
            throw Poco::SystemException("cannot wait for the CGI program's pipes");
        }
        // Nothing became ready before the deadline; the caller then ends the program's group.
        if (ready == 0) return false;
        if (inAt >= 0 && fds[inAt].revents) {
            // At most PIPE_BUF bytes go per pass; written counts what the program has taken so
            // far.
            const std::size_t chunk = std::min<std::size_t>(PIPE_BUF, input.size() - written);
            const ssize_t w = ::write(child.input(), input.data() + written, chunk);
            if (w > 0) written += static_cast<std::size_t>(w);
            if (w < 0 && errno != EINTR && errno != EAGAIN && errno != EPIPE)
                throw Poco::SystemException("cannot write to the CGI program");
            // EPIPE: the program has stopped reading; what it did not take is dropped.
            if (written == input.size() || (w < 0 && errno == EPIPE)) child.closeInput();
        }
        // Reads one buffer from a ready output pipe into its string, and end of file closes that
        // pipe through the given member. The limit counts both strings together: with a limit of
        // 10000 and 9000 bytes already held, a read of 1500 throws.
        auto drain = [&](int at, int fd, std::string& into, void (platform::GroupedChild::*close)()) {
            // revents also reports hang-up, where the read returns 0 and the pipe is closed.
            if (at < 0 || !fds[at].revents) return;
            const ssize_t r = ::read(fd, buffer, sizeof(buffer));
            if (r > 0) {
                if (static_cast<std::size_t>(r) > limit - output.size() - errors.size())
                    throw AnswerTooLargeException("the CGI program's output");
                into.append(buffer, static_cast<std::size_t>(r));
            } else if (r == 0) {
                (child.*close)();
            } else if (errno != EINTR && errno != EAGAIN) {
                throw Poco::SystemException("cannot read from the CGI program");
            }
        };
        drain(outAt, child.output(), output, &platform::GroupedChild::closeOutput);
        drain(errAt, child.errors(), errors, &platform::GroupedChild::closeErrors);
    }
    // Every pipe reached its end before the deadline; the program may still be running, which
    // waitUntil in runCgi covers.
    return true;
}

// Only a regular file that this process may execute passes; a folder or a file without the execute
// bit fails here.
bool isRunnable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

DnNLocalSession::DnNLocalSession() = default;

DnNLocalSession::~DnNLocalSession() = default;

// Drops the previous reply stream and starts a new body buffer. Whatever the caller writes into it
// becomes the program's standard input when receiveResponse runs.
std::ostream& DnNLocalSession::sendRequest(Poco::Net::HTTPRequest& request) {
    replyStream = nullptr;
    method = request.getMethod();
    uri = request.getURI();
    requestStream = new std::ostringstream;
    return *requestStream;
}

// The request buffer is released only after runCgi has read it. The reply stream holds its own
// copy of body, so it is read independently of later runs.
std::istream& DnNLocalSession::receiveResponse(Poco::Net::HTTPResponse& response) {
    runCgi();
    requestStream = nullptr;
    applyReply(response);
    replyStream = new std::istringstream(body);
    return *replyStream;
}

void DnNLocalSession::applyReply(Poco::Net::HTTPResponse& response) const {
    // The network library keeps the status in an enumeration that ends at 511; a larger number
    // stored there is undefined, so such a reply counts as one that cannot be read.
    if (!status.empty() && std::atoi(status.c_str()) > Poco::Net::HTTPResponse::HTTP_NETWORK_AUTHENTICATION_REQUIRED)
        throw Poco::SyntaxException("status beyond the HTTP range", status);
    response.setStatus(status);
    response.setReason(reason);
    response.setContentType(contentType);
}

// Only Poco::SystemException failures (program not runnable, not startable, pipe errors) are
// caught and logged here, leaving the status empty. Poco::TimeoutException and
// AnswerTooLargeException are not of that kind and pass out to the caller.
void DnNLocalSession::runCgi() {
    status.clear();
    reason.clear();
    contentType.clear();
    body.clear();
    // Without a prior sendRequest the program gets an empty body and a CONTENT_LENGTH of 0.
    const std::string requestBody = requestStream ? requestStream->str() : std::string();
    // The program sees exactly these; the batch's own environment stays as it is.
    std::map<std::string, std::string> env;
    env["REQUEST_METHOD"] = method;
    env["CONTENT_LENGTH"] = std::to_string(requestBody.size());
    env["HTTP_COOKIE"] = "";

    const std::string name = getCgiName(uri);
    if (Logger::debugging()) Logger::debug("cgi file name: " + name);
    // The program is looked up by file name in the service's home folder, whatever folders the URI
    // names.
    const std::string path = (boost::filesystem::path(Service::serviceManager.getHomePath()) / name).string();
    if (Logger::debugging()) Logger::debug("cgi path: " + path);
    try {
        // Checked before starting it, for a clearer line than the start's error number.
        if (!isRunnable(path)) throw Poco::SystemException("cannot run the CGI program", path);
        std::string output, errors;
        // API_TIMEOUT bounds the whole run of the program, its exit included; none when not positive.
        std::optional<Clock::time_point> deadline;
        // A time-out of 30 s sets the deadline 30000 ms from now, shared by the pipe exchange and
        // the wait for exit.
        if (getTimeout().totalMilliseconds() > 0)
            deadline = Clock::now() + std::chrono::milliseconds(getTimeout().totalMilliseconds());
        bool finished = false;
        {
            // A way out by an exception ends the program and what it started, like a time-out.
            std::optional<platform::GroupedChild> child = platform::GroupedChild::start(path, env);
            if (!child)
                throw Poco::SystemException(std::string("cannot start the CGI program: ") + std::strerror(errno), path);
            // Short-circuit: when exchange runs out of time the wait is skipped and finished stays
            // false.
            finished =
                exchange(*child, requestBody, output, errors, deadline, answerLimit) && child->waitUntil(deadline);
            // On a time-out the program's whole group is ended before the child leaves scope.
            if (!finished) child->endGroup();
        }
        if (!finished) {
            UserLog::forRun().error(format("error: the CGI program did not end within %d seconds: %s",
                                           static_cast<int>(getTimeout().totalSeconds()), path));
            throw Poco::TimeoutException("the CGI program did not end in time", path);
        }
        if (Logger::debugging()) Logger::debug("response message: " + output);
        // Standard error output is only logged as a warning and never fails the call.
        if (!errors.empty()) UserLog::forRun().warn("error message: " + errors);
        parseCgiResponse(output);
    } catch (const Poco::SystemException& e) {
        UserLog::forRun().error("error: " + e.message());
    }
}

// For "/cgi-bin/ag.cgi?page=X" the query is cut off and "ag.cgi" is returned; a URI whose path
// ends in "/" gives an empty name.
std::string DnNLocalSession::getCgiName(const std::string& uri) {
    const std::string path = uri.substr(0, uri.find('?'));
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        UserLog::forRun().error(apiTexts().cgiNameMissing);
        throw OrvyException(apiTexts().cgiNameMissing);
    }
    return path.substr(slash + 1);
}

void DnNLocalSession::parseCgiResponse(const std::string& output) {
    // The empty line: a line end (LF or CR LF) directly followed by another one.
    std::string::size_type lineEnd = output.find('\n');
    std::string::size_type bodyAt = std::string::npos;
    while (lineEnd != std::string::npos) {
        if (output.compare(lineEnd + 1, 1, "\n") == 0) {
            bodyAt = lineEnd + 2;
            break;
        }
        if (output.compare(lineEnd + 1, 2, "\r\n") == 0) {
            bodyAt = lineEnd + 3;
            break;
        }
        lineEnd = output.find('\n', lineEnd + 1);
    }
    if (bodyAt == std::string::npos) {
        UserLog::forRun().error(apiTexts().cgiResponseMissing);
        throw OrvyException(apiTexts().cgiResponseMissing);
    }
    // The header runs through the line end just before the empty line.
    const std::string header = output.substr(0, lineEnd + 1);
    body = output.substr(bodyAt);

    // Without a usable Status line the reply counts as 200 with an empty reason.
    status = "200";
    reason.clear();
    static const std::string statusTag = "Status: ";
    // Takes the first "Status: " that is followed by three digits and a space, and skips any that
    // is not. That line must end in CR LF, otherwise the default stays, e.g. "Status: 404 Not
    // Found\r\n" gives "404" and "Not Found".
    for (std::string::size_type at = header.find(statusTag); at != std::string::npos;
         at = header.find(statusTag, at + 1)) {
        const std::string::size_type digits = at + statusTag.size();
        if (header.size() < digits + 4) break;
        if (!isdigit(static_cast<unsigned char>(header[digits])) ||
            !isdigit(static_cast<unsigned char>(header[digits + 1])) ||
            !isdigit(static_cast<unsigned char>(header[digits + 2])) || header[digits + 3] != ' ')
            continue;
        const std::string::size_type crlf = header.find("\r\n", digits + 4);
        if (crlf != std::string::npos) {
            status = header.substr(digits, 3);
            reason = header.substr(digits + 4, crlf - digits - 4);
        }
        break;
    }

    // Only the first Content-Type line counts, and only when it ends in CR LF; a header with
    // LF-only lines leaves it empty.
    contentType.clear();
    static const std::string typeTag = "Content-Type: ";
    const std::string::size_type at = header.find(typeTag);
    if (at != std::string::npos) {
        const std::string::size_type crlf = header.find("\r\n", at + typeTag.size());
        if (crlf != std::string::npos) contentType = header.substr(at + typeTag.size(), crlf - at - typeTag.size());
    }
}

}  // namespace API
}  // namespace Orvy
