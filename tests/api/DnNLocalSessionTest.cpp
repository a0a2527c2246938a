/*
 * Drives DnNLocalSession, which answers an HTTP exchange by running the ag.exe program in the test
 * home as a child process, feeding it the request body and reading its CGI-style output back as a
 * Poco response. runExchange makes the calls in the order the client does: sendRequest, write the
 * body, receiveResponse, then read the body stream. installProgram puts a shell script in the
 * program's place, and noChildLeft confirms afterwards that the session reaped its child. The
 * tests cover header parsing, the program's environment, pipes that fill up, bad output, status
 * codes, a missing program, time-outs and the CGI name.
 */
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/StreamCopier.h>
#include <gtest/gtest.h>

#include "api/DnNLocalSession.hpp"
#include "api/support/ApiTestHome.hpp"
#include "app/Exception.hpp"
#include "support/ScopedEnv.hpp"

using Orvy::API::DnNLocalSession;

namespace {

// The last path piece before the query, ag.exe, is what names the program to run.
const char* const kUri = "/scripts/cbag/ag.exe?page=PApiSchedule";

struct Exchange {
    int status = 0;
    std::string reason;
    std::string contentType;
    std::string body;
};

// One exchange through the session, the way the client drives it.
Exchange runExchange(DnNLocalSession& session, const std::string& requestBody = "<request/>") {
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_POST, kUri, Poco::Net::HTTPMessage::HTTP_1_1);
    // The body goes into the stream sendRequest returns; receiveResponse is called only once it is
    // all written.
    session.sendRequest(request) << requestBody;
    Poco::Net::HTTPResponse response;
    std::istream& in = session.receiveResponse(response);
    Exchange result;
    result.status = response.getStatus();
    result.reason = response.getReason();
    result.contentType = response.getContentType();
    Poco::StreamCopier::copyToString(in, result.body);
    return result;
}

void installProgram(const apitest::ApiTestHome& home, const std::string& script) {
    // The shebang line is added here, and the final true marks the file executable.
    apitest::writeFile(home.path() + "/ag.exe", "#!/bin/sh\n" + script, true);
}

// True when no child of this process is left unreaped.
bool noChildLeft() {
    int status = 0;
    // With WNOHANG a running child gives 0 and an exited unreaped one gives its pid; waitpid fails
    // with ECHILD only when no child exists at all.
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

}  // namespace

TEST(DnNLocalSession, RepliesAsWritten) {
    struct Case {
        const char* name;
        const char* output;  // printf format of the program's standard output
        int status;
        const char* reason;
        const char* contentType;
        const char* body;
    } cases[] = {
        {"crlf", "Status: 200 OK\\r\\nContent-Type: text/xml\\r\\n\\r\\n<a/>", 200, "OK", "text/xml", "<a/>"},
        {"no status line", "Content-Type: text/xml\\r\\n\\r\\n<a/>", 200, "", "text/xml", "<a/>"},
        {"lf only headers", "Status: 404 Not Found\\nContent-Type: text/xml\\n\\n<a/>", 200, "", "", "<a/>"},
        {"crlf headers lf empty line", "Status: 201 Created\\r\\n\\n<a/>", 201, "Created", "", "<a/>"},
        {"status 500", "Status: 500 Internal Server Error\\r\\n\\r\\nfault", 500, "Internal Server Error", "", "fault"},
        {"body with empty lines", "Status: 200 OK\\r\\n\\r\\nfirst\\r\\n\\r\\nsecond\\n\\n", 200, "OK", "",
         "first\r\n\r\nsecond\n\n"},
        {"status without reason blank", "Status: 200\\r\\n\\r\\nx", 200, "", "", "x"},
        {"second status line counts when the first is not one", "Status: abc\\r\\nStatus: 202 Fine\\r\\n\\r\\nx", 202,
         "Fine", "", "x"},
    };
    // Rows read as rules: with no Status line the status is 200 and the reason empty; LF-only
    // headers are not taken as headers, yet the body still starts after the blank line; a CRLF
    // header block may end with a bare LF; a Status line that fails to parse is passed over for a
    // later one.
    for (const auto& c : cases) {
        apitest::ApiTestHome home;
        // The backslash escapes reach printf in the script; cat > /dev/null first drains the
        // request body.
        installProgram(home, std::string("cat > /dev/null\nprintf '") + c.output + "'\n");
        DnNLocalSession session;
        const Exchange e = runExchange(session);
        EXPECT_EQ(c.status, e.status) << c.name;
        EXPECT_EQ(c.reason, e.reason) << c.name;
        EXPECT_EQ(c.contentType, e.contentType) << c.name;
        EXPECT_EQ(c.body, e.body) << c.name;
    }
}

TEST(DnNLocalSession, ProgramSeesTheCgiEnvironmentAndTheBatchKeepsItsOwn) {
    apitest::ApiTestHome home;
    // HTTP_COOKIE is set and CONTENT_LENGTH unset in the test's own environment: the program sees
    // an empty but set cookie, and a length equal to the 1234 bytes sent.
    const ScopedEnv cookie("HTTP_COOKIE", std::string("session=secret"));
    const ScopedEnv noLength("CONTENT_LENGTH", std::nullopt);
    installProgram(home,
                   "body=$(cat)\n"
                   "printf 'Status: 200 OK\\r\\n\\r\\n'\n"
                   "printf '%s|%s|%s|%s|%s' \"$REQUEST_METHOD\" \"$CONTENT_LENGTH\" \"${HTTP_COOKIE-unset}\" "
                   "\"${#body}\" \"$(pwd)\"\n");
    DnNLocalSession session;
    char cwd[4096];
    ASSERT_NE(nullptr, ::getcwd(cwd, sizeof(cwd)));
    const Exchange e = runExchange(session, std::string(1234, 'x'));
    // The program runs in the test's working directory, and ${#body} confirms that all 1234 bytes
    // arrived.
    EXPECT_EQ(std::string("POST|1234||1234|") + cwd, e.body);
    // Afterwards the test's environment still holds its own values.
    EXPECT_STREQ("session=secret", std::getenv("HTTP_COOKIE"));
    EXPECT_EQ(nullptr, std::getenv("CONTENT_LENGTH"));
    EXPECT_TRUE(noChildLeft());
}

TEST(DnNLocalSession, AProgramWritingBothOutputsBeforeReadingItsInputDoesNotHang) {
    apitest::ApiTestHome home;
    // Writes 1 MB to each output before it reads its input: a batch that wrote the whole body
    // first, or read one pipe to its end before the other, would wait for ever.
    installProgram(home,
                   "head -c 1048576 /dev/zero | tr '\\000' e >&2\n"
                   "printf 'Status: 200 OK\\r\\n\\r\\n'\n"
                   "head -c 1048576 /dev/zero | tr '\\000' o\n"
                   "wc -c | tr -d ' ' >&2\n");
    DnNLocalSession session;
    const Exchange e = runExchange(session, std::string(1048576, 'b'));
    EXPECT_EQ(200, e.status);
    EXPECT_EQ(std::string(1048576, 'o'), e.body);
    const std::string log = home.log();
    // The program's standard error is logged on one error message line: the 1 MB of e, then the
    // input byte count that wc printed last.
    EXPECT_NE(std::string::npos, log.find("error message: " + std::string(1048576, 'e') + "1048576"));
    EXPECT_TRUE(noChildLeft());
}

TEST(DnNLocalSession, AProgramThatStopsReadingEarlyStillGivesItsReply) {
    apitest::ApiTestHome home;
    // exec 0<&- closes standard input after the reply is printed, so the rest of the 4 MB body has
    // no reader; the reply is still returned whole.
    installProgram(home, "printf 'Status: 200 OK\\r\\n\\r\\ndone'\nexec 0<&-\n");
    DnNLocalSession session;
    EXPECT_EQ("done", runExchange(session, std::string(4 * 1048576, 'b')).body);
    EXPECT_TRUE(noChildLeft());
}

TEST(DnNLocalSession, OutputWithoutEmptyLineIsRefused) {
    struct Case {
        const char* name;
        const char* script;
        bool warns;
    } cases[] = {
        {"nothing", "cat > /dev/null\n", false},
        {"no empty line", "cat > /dev/null\nprintf 'Status: 200 OK\\r\\n<a/>'\n", false},
        {"standard error only", "cat > /dev/null\nprintf 'Status: 200 OK\\r\\n\\r\\n<a/>' >&2\n", true},
    };
    // The session throws an OrvyException with this message and also logs it as an error; output
    // found only on standard error is also logged as a warning.
    const std::string message = apitest::sjis("サイボウズ Office からレスポンスを正常に取得できませんでした。");
    for (const auto& c : cases) {
        apitest::ApiTestHome home;
        installProgram(home, c.script);
        DnNLocalSession session;
        try {
            runExchange(session);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Orvy::OrvyException& e) {
            EXPECT_EQ(message, e.message()) << c.name;
        }
        const std::string log = home.log();
        EXPECT_NE(std::string::npos, log.find("[E][vesk_dn.exe] - " + message)) << c.name;
        EXPECT_EQ(c.warns, log.find("[W][vesk_dn.exe] - error message: Status: 200 OK") != std::string::npos) << c.name;
        EXPECT_TRUE(noChildLeft()) << c.name;
    }
}

TEST(DnNLocalSession, StatusBeyondWhatTheNetworkLibraryHoldsIsAReplyThatCannotBeRead) {
    struct Case {
        const char* status;
        bool readable;
    } cases[] = {{"511", true}, {"512", false}, {"881", false}, {"999", false}};
    for (const auto& c : cases) {
        apitest::ApiTestHome home;
        installProgram(home, std::string("cat > /dev/null\nprintf 'Status: ") + c.status + " Odd\\r\\n\\r\\nx'\n");
        DnNLocalSession session;
        if (c.readable) {
            EXPECT_EQ(std::atoi(c.status), runExchange(session).status) << c.status;
        } else {
            EXPECT_THROW(runExchange(session), Poco::SyntaxException) << c.status;
        }
    }
}

TEST(DnNLocalSession, ProgramThatCannotRunGivesNoReply) {
    struct Case {
        const char* name;
        bool create;
        bool executable;
    } cases[] = {{"missing", false, false}, {"not executable", true, false}};
    for (const auto& c : cases) {
        apitest::ApiTestHome home;
        // The missing row creates no file and the other writes one without the executable flag;
        // both throw a SyntaxException, leave the status text empty and log the path tried.
        if (c.create) apitest::writeFile(home.path() + "/ag.exe", "#!/bin/sh\nprintf 'x'\n", c.executable);
        DnNLocalSession session;
        EXPECT_THROW(runExchange(session), Poco::SyntaxException) << c.name;
        EXPECT_EQ("", session.getStatus());
        const std::string log = home.log();
        EXPECT_NE(std::string::npos, log.find("[E][vesk_dn.exe] - error: ")) << c.name;
        EXPECT_NE(std::string::npos, log.find("cgi path: " + home.path() + "/ag.exe")) << c.name;
        EXPECT_TRUE(noChildLeft()) << c.name;
    }
}

// The session's time-out (API_TIMEOUT) bounds the program's whole run: one that hangs, or closes its
// output and keeps running, is ended and the exchange fails as a network time-out does.
TEST(DnNLocalSession, ProgramThatDoesNotEndInTimeIsEndedAndTheExchangeFails) {
    struct Case {
        const char* name;
        const char* script;
    } cases[] = {
        {"hangs", "exec sleep 30\n"},
        {"closes its output and keeps running",
         "cat > /dev/null\nprintf 'Status: 200 OK\\r\\n\\r\\n<a/>'\nexec >&- 2>&-\nexec sleep 30\n"},
    };
    for (const auto& c : cases) {
        apitest::ApiTestHome home;
        installProgram(home, c.script);
        DnNLocalSession session;
        // One second against a 30-second sleep; the second row shows that closing the outputs does
        // not end the wait, only the program's exit or the time-out does.
        session.setTimeout(Poco::Timespan(1, 0));
        EXPECT_THROW(runExchange(session), Poco::TimeoutException) << c.name;
        EXPECT_NE(std::string::npos, home.log().find("[E][vesk_dn.exe] - error: the CGI program did not end within 1 "
                                                     "seconds: " +
                                                     home.path() + "/ag.exe"))
            << c.name;
        EXPECT_TRUE(noChildLeft()) << c.name;
    }
}

TEST(DnNLocalSession, TheCgiNameIsTheLastPieceOfThePathBeforeTheQuery) {
    // The name is the text after the last slash before the question mark; slashes in the query do
    // not count.
    EXPECT_EQ("ag.exe", DnNLocalSession::getCgiName("/scripts/cbag/ag.exe?page=PApiBase"));
    EXPECT_EQ("ag.exe", DnNLocalSession::getCgiName("/ag.exe"));
    EXPECT_EQ("x", DnNLocalSession::getCgiName("/a/b/x?page=/c/d"));
    apitest::ApiTestHome home;
    // Without a slash before the query there is no name, so the call throws and logs the message
    // checked next.
    EXPECT_THROW(DnNLocalSession::getCgiName("ag.exe?page=/x"), Orvy::OrvyException);
    EXPECT_NE(std::string::npos, home.log().find(apitest::sjis("アクセス先のCGI名を正常に取得できませんでした。")));
}
