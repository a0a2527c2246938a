// Transport details against the emulator: headers and keep-alive, basic authentication, proxies,
// certificate checks, time-outs, and the CGI program's view of a request.
#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "api/CybozuAPIClient.hpp"
#include "api/support/ApiTestHome.hpp"
#include "api/support/FailureKindPrinter.hpp"
#include "api/support/GroupwarePeer.hpp"
#include "app/Exception.hpp"
#include "platform/Sleeper.hpp"
#include "support/ScopedEnv.hpp"

#include <Poco/Exception.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <sys/socket.h>

using apitest::Transport;
using Orvy::API::CybozuAPIClient;
using Failure = CybozuAPIClient::FailureKind;

// Two calls over HTTP. Both log entries report connection 1, so the second request reused the
// first connection. jsonQuery's arguments are Python expressions over the log, with `data` as its
// list of entries.
TEST(ClientTransport, RequestsGoWithTheirHeadersOverOneKeptAliveConnection) {
    apitest::GroupwarePeer peer(Transport::HTTP);
    CybozuAPIClient client;
    ASSERT_TRUE(client.getCybozuUser(peer.user));
    ASSERT_TRUE(client.getCybozuUser(peer.user));
    const std::string log = peer.requestLog("BaseGetUsersById");
    EXPECT_EQ("[1, 1]", apitest::jsonQuery(log, "[e['transport']['connection'] for e in data]"));
    EXPECT_EQ("POST /scripts/cbag/ag.exe?page=PApiBase",
              apitest::jsonQuery(log, "data[0]['transport']['method'] + ' ' + data[0]['transport']['path']"));
    // These header values are what the emulator recorded for the first request, in the order the
    // join lists them.
    EXPECT_EQ("brelvaro/1.0|BaseGetUsersById|utf-8|application/soap+xml|no-cache|no-cache",
              apitest::jsonQuery(log,
                                 "'|'.join(data[0]['transport']['headers'][k] for k in "
                                 "('User-Agent', 'action', 'charset', 'Content-Type', 'Cache-Control', 'Pragma'))"));
    // No Authorization header is sent without basic-auth settings.
    EXPECT_EQ("False", apitest::jsonQuery(log, "'Authorization' in data[0]['transport']['headers']"));
    EXPECT_EQ("ok", apitest::jsonQuery(log, "data[1]['outcome']"));
}

// The peer demands gate:b-secret. A password without a user sends no header, and a wrong password
// is refused as well; a refusal surfaces as a thrown Orvy::Exception with "status: 401" in the
// log.
TEST(ClientTransport, BasicAuthenticationIsSentOnlyWithAUserAndKeepsThePasswordOutOfTheLog) {
    struct Case {
        std::vector<std::string> settings;
        bool accepted;
    } cases[] = {
        {{"BASIC_AUTH_USER=gate", "BASIC_AUTH_PASSWORD=b-secret"}, true},
        {{"BASIC_AUTH_PASSWORD=b-secret"}, false},  // no user: no Authorization header at all
        {{"BASIC_AUTH_USER=gate", "BASIC_AUTH_PASSWORD=other"}, false},
    };
    for (const auto& c : cases) {
        apitest::GroupwarePeer peer(Transport::HTTP, {"--basic-auth", "gate:b-secret"});
        // configure writes the settings that the client built next uses for this case.
        peer.configure(c.settings);
        CybozuAPIClient client;
        if (c.accepted) {
            EXPECT_TRUE(client.getCybozuUser(peer.user));
            EXPECT_EQ("gate",
                      apitest::jsonQuery(peer.requestLog("BaseGetUsersById"), "data[0]['transport']['auth_user']"));
        } else {
            EXPECT_THROW(client.getCybozuUser(peer.user), Orvy::Exception) << c.settings.back();
            EXPECT_NE(std::string::npos, peer.home.log().find("status: 401"));
        }
        EXPECT_EQ(std::string::npos, peer.home.log().find("secret")) << c.settings.back();
    }
}

// The emulator's proxy demands pu:p-secret. The second case is accepted only because DN_PROXY_URI
// is used over its DN_PROXY_HOST and DN_PROXY_PORT. The third sends no credentials and is refused
// with 407.
TEST(ClientTransport, RequestsPassAForwardProxyOnlyWithItsCredentials) {
    for (Transport transport : {Transport::HTTP, Transport::HTTPS}) {
        apitest::GroupwarePeer peer(transport);
        const int proxyPort = peer.emulator.proxy({"--proxy-auth", "pu:p-secret"});
        const std::string port = std::to_string(proxyPort);
        struct Case {
            std::vector<std::string> settings;
            bool accepted;
        } cases[] = {
            {{"DN_PROXY_HOST=127.0.0.1", "DN_PROXY_PORT=" + port, "DN_PROXY_USER=pu", "DN_PROXY_PASSWORD=p-secret"},
             true},
            {{"DN_PROXY_URI=http://127.0.0.1:" + port, "DN_PROXY_HOST=192.0.2.1", "DN_PROXY_PORT=1", "DN_PROXY_USER=pu",
              "DN_PROXY_PASSWORD=p-secret"},
             true},
            {{"DN_PROXY_HOST=127.0.0.1", "DN_PROXY_PORT=" + port}, false},
        };
        for (const auto& c : cases) {
            peer.configure(c.settings);
            CybozuAPIClient client;
            const std::string name = apitest::transportName(transport) + " " + c.settings.front();
            bool ok = false;
            try {
                ok = client.getCybozuUser(peer.user);
            } catch (const Orvy::Exception&) {
                ok = false;  // 407 through the plain proxy is an error status
            }
            EXPECT_EQ(c.accepted, ok) << name;
            EXPECT_EQ(std::string::npos, peer.home.log().find("p-secret")) << name;
        }
        // The outcomes the proxy recorded across all three cases must include the 407, plus a
        // forwarded 200 for HTTP or a tunnel for HTTPS.
        const std::string proxied = apitest::jsonQuery(peer.requestLog(),
                                                       "sorted(set(e['outcome'] for e in data "
                                                       "if e['face'] == 'proxy'))");
        EXPECT_NE(std::string::npos, proxied.find("http:407")) << proxied;
        EXPECT_NE(std::string::npos, proxied.find(transport == Transport::HTTP ? "forwarded:200" : "tunnel"))
            << proxied;
    }
}

TEST(ClientTransport, HttpsVerifiesCertificateAndHostName) {
    apitest::GroupwarePeer peer(Transport::HTTPS);
    const std::string uri = "HOST_URI=https://127.0.0.1:" + std::to_string(peer.port);
    const std::string byName = "HOST_URI=https://localhost:" + std::to_string(peer.port);
    const std::string caFolder = peer.home.path() + "/cas";
    boost::filesystem::create_directories(caFolder);
    // openssl rehash creates the hash-named links that OpenSSL needs to find a CA in a folder.
    boost::filesystem::copy_file(peer.certificates.ca, caFolder + "/test-ca.pem");
    apitest::run({"openssl", "rehash", caFolder});

    // A second server whose certificate, signed by the same CA, names another host.
    const std::string otherFolder = peer.home.path() + "/other";
    boost::filesystem::create_directories(otherFolder);
    apitest::Certificates other = apitest::makeCertificates(otherFolder, "DNS:gw.example");
    const int otherPort = peer.emulator.serve({"--tls-cert", other.certificate, "--tls-key", other.key});
    const std::string otherUri = "HOST_URI=https://127.0.0.1:" + std::to_string(otherPort);

    struct Case {
        const char* name;
        std::vector<std::string> settings;
        bool accepted;
    } cases[] = {
        {"trusted CA file", {uri, "HTTPS_CA_LOCATION=" + peer.certificates.ca}, true},
        {"trusted CA folder", {byName, "HTTPS_CA_LOCATION=" + caFolder}, true},
        {"unknown CA", {uri}, false},
        {"unknown CA, checks off", {uri, "HTTPS_VERIFY=false"}, true},
        {"other host name", {otherUri, "HTTPS_CA_LOCATION=" + other.ca}, false},
        {"other host name, checks off", {otherUri, "HTTPS_VERIFY=FALSE"}, true},
    };
    for (const auto& c : cases) {
        // Only the settings change between cases; both servers stay up.
        peer.home.writeSettings(c.settings);
        CybozuAPIClient client;
        EXPECT_EQ(c.accepted, client.getCybozuUser(peer.user)) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(Failure::kTransport, client.getLastFailureKind()) << c.name;
        }
    }
}

// The injected delay exceeds the one-second time-out. A time-out and a closed connection both
// return false with kTransport rather than throwing, and the same client succeeds on the next
// call.
TEST(ClientTransport, TimeOutAndRefusedConnectionAreTransportFailures) {
    apitest::GroupwarePeer peer(Transport::HTTP);
    peer.configure({"API_TIMEOUT=1"});
    CybozuAPIClient client;
    peer.emulator.admin("inject", {"--action", "BaseGetUsersById", "--kind", "delay", "--value", "3"});
    EXPECT_FALSE(client.getCybozuUser(peer.user));
    EXPECT_EQ(Failure::kTransport, client.getLastFailureKind());
    EXPECT_TRUE(client.getCybozuUser(peer.user));

    peer.emulator.admin("inject", {"--action", "BaseGetUsersById", "--kind", "close"});
    EXPECT_FALSE(client.getCybozuUser(peer.user));
    EXPECT_EQ(Failure::kTransport, client.getLastFailureKind());
    EXPECT_TRUE(client.getCybozuUser(peer.user));

    // A new client picks up the new URI; nothing listens on port 1, so the connection is refused
    // and logged under the user's id.
    peer.home.writeSettings({"HOST_URI=http://127.0.0.1:1"});
    CybozuAPIClient refused;
    EXPECT_FALSE(refused.getCybozuUser(peer.user));
    EXPECT_EQ(Failure::kTransport, refused.getLastFailureKind());
    EXPECT_NE(std::string::npos, peer.home.log().find("[E][vesk_dn.exe] - USERSID["));
}

// The batch's HTTP_COOKIE survives the call unchanged. The CGI program saw POST, an empty cookie
// and a CONTENT_LENGTH equal to the body it read.
TEST(ClientTransport, CgiProgramSeesItsEnvironmentAndTheBatchKeepsItsOwn) {
    apitest::GroupwarePeer peer(Transport::LOCAL);
    const ScopedEnv cookie("HTTP_COOKIE", std::string("batch-cookie"));
    CybozuAPIClient client;
    ASSERT_TRUE(client.getCybozuUser(peer.user));
    EXPECT_STREQ("batch-cookie", std::getenv("HTTP_COOKIE"));
    const std::string log = peer.requestLog("BaseGetUsersById");
    EXPECT_EQ("POST||True", apitest::jsonQuery(log,
                                               "'|'.join([data[0]['transport']['REQUEST_METHOD'], "
                                               "data[0]['transport']['HTTP_COOKIE'], "
                                               "str(data[0]['transport']['CONTENT_LENGTH'] == "
                                               "str(data[0]['transport']['body_length']))])"));
}

// Each broken reply gets a fresh peer. These throw Orvy::OrvyException with kTransport, and the
// next call on the same client succeeds. With the program file removed, the call returns false
// instead and logs the error.
TEST(ClientTransport, CgiRepliesThatCannotBeReadAreTransportFailures) {
    for (const char* kind : {"cgi_no_blank_line", "cgi_stderr_only", "close"}) {
        apitest::GroupwarePeer peer(Transport::LOCAL);
        CybozuAPIClient client;
        peer.emulator.admin("inject", {"--action", "BaseGetUsersById", "--kind", kind});
        EXPECT_THROW(client.getCybozuUser(peer.user), Orvy::OrvyException) << kind;
        EXPECT_EQ(Failure::kTransport, client.getLastFailureKind()) << kind;
        EXPECT_TRUE(client.getCybozuUser(peer.user)) << kind;
    }
    apitest::GroupwarePeer peer(Transport::LOCAL);
    CybozuAPIClient client;
    boost::filesystem::remove(peer.home.path() + "/ag.exe");
    EXPECT_FALSE(client.getCybozuUser(peer.user));
    EXPECT_EQ(Failure::kTransport, client.getLastFailureKind());
    EXPECT_NE(std::string::npos, peer.home.log().find("[E][vesk_dn.exe] - error: "));
}

// ScopedSleeper replaces the real pause with a recorder. Two requests give two pauses of the set
// length for 3000 and 1; the -5 wait gives none. One peer serves all cases.
TEST(ClientTransport, APositiveWaitPausesAfterEveryRequest) {
    struct Case {
        const char* wait;
        std::vector<unsigned int> pauses;
    } cases[] = {{"API_WAIT=3000", {3000, 3000}}, {"API_WAIT=-5", {}}, {"API_WAIT=1", {1, 1}}};
    apitest::GroupwarePeer peer(Transport::HTTP);
    for (const auto& c : cases) {
        std::vector<unsigned int> pauses;
        platform::ScopedSleeper sleeper([&pauses](unsigned int ms) { pauses.push_back(ms); });
        peer.configure({c.wait});
        CybozuAPIClient client;
        EXPECT_TRUE(client.getCybozuUser(peer.user));
        EXPECT_TRUE(client.getCybozuUser(peer.user));
        EXPECT_EQ(c.pauses, pauses) << c.wait;
    }
}

// The pause throttles requests that have been sent: the whole request must have left before it,
// not sit in the stream's buffer until the answer is read. A plain loopback server looks at what
// arrived while the client pauses, then answers.
TEST(ClientTransport, WholeRequestLeavesBeforeThePause) {
    // Port 0 lets the system choose a free port, which the URI then takes from server.address().
    // API_WAIT=5 makes the client pause once, after sending, and the sleeper below plays the
    // server during that pause.
    Poco::Net::ServerSocket server(Poco::Net::SocketAddress("127.0.0.1", 0));
    apitest::ApiTestHome home({"HOST_URI=http://127.0.0.1:" + std::to_string(server.address().port()), "API_WAIT=5"});
    const std::string answer =
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:base=\"urn:b\"><soap:Body>"
        "<base:BaseGetUsersByIdResponse><returns><user name=\"n\" login_name=\"taro\"/></returns>"
        "</base:BaseGetUsersByIdResponse></soap:Body></soap:Envelope>";
    Poco::Net::StreamSocket connection;
    std::string arrived;
    platform::ScopedSleeper sleeper([&](unsigned int) {
        connection = server.acceptConnection();
        char buffer[65536];
        // Non-blocking reads take only what has already arrived, then stop at the first read that
        // would block. A request still sitting in the client's buffer would be missing here.
        connection.setBlocking(false);
        for (int n; (n = ::recv(connection.impl()->sockfd(), buffer, sizeof(buffer), MSG_DONTWAIT)) > 0;)
            arrived.append(buffer, static_cast<std::size_t>(n));
        connection.setBlocking(true);
        // The Content-Length lets the client read exactly this answer, whose single user carries
        // the login taro.
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answer.size()) + "\r\n\r\n" + answer;
        connection.sendBytes(reply.data(), static_cast<int>(reply.size()));
    });
    // Without a peer the user is built by hand.
    Orvy::Entity::DnNUser user;
    user.usersId = 3;
    user.loginName = "taro";
    user.password = "pw";
    CybozuAPIClient client;
    EXPECT_TRUE(client.getCybozuUser(user));
    const std::string::size_type bodyAt = arrived.find("\r\n\r\n");
    ASSERT_NE(std::string::npos, bodyAt) << arrived;
    const std::string body = arrived.substr(bodyAt + 4);
    // The Content-Length the request declared must equal the body that arrived, and that body must
    // end with the envelope's closing tag.
    EXPECT_NE(std::string::npos, arrived.find("Content-Length: " + std::to_string(body.size()) + "\r\n")) << arrived;
    EXPECT_NE(std::string::npos, body.find("</soap:Envelope>")) << body;
}

TEST(ClientTransport, UnreadableCaLocationFailsConstruction) {
    // A CA location that cannot be read makes the constructor throw a Poco::Exception.
    apitest::ApiTestHome home({"HOST_URI=https://127.0.0.1:1", "HTTPS_CA_LOCATION=/nonexistent/ca.pem"});
    EXPECT_THROW(CybozuAPIClient client, Poco::Exception);
}
