// Answers a misbehaving proxy or a compromised server would send: trickled, oversized, a document
// type in another encoding, and a CGI program that hangs with a child of its own. Each one must
// end as a transport failure with a line that says why, and must not hold or exhaust the batch.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <Poco/Net/Context.h>
#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "api/CybozuAPIClient.hpp"
#include "api/support/ApiTestHome.hpp"
#include "api/support/FailureKindPrinter.hpp"
#include "api/support/GroupwarePeer.hpp"
#include "api/support/ScriptedServer.hpp"

using apitest::ScriptedServer;
using Orvy::API::CybozuAPIClient;
using Failure = CybozuAPIClient::FailureKind;

namespace {

constexpr int kMegabyte = 1024 * 1024;

Orvy::Entity::DnNUser testUser() {
    Orvy::Entity::DnNUser user;
    user.usersId = 3;
    user.loginName = "taro";
    user.password = "pw";
    return user;
}

std::string hostUri(const ScriptedServer& server, bool tls) {
    return std::string("HOST_URI=") + (tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(server.port());
}

// The server's side of HTTPS with a throw-away certificate; the client trusts its CA.
struct TlsPeer {
    explicit TlsPeer(const apitest::ApiTestHome& home)
        : certificates(apitest::makeCertificates(home.path(), "IP:127.0.0.1")),
          context(new Poco::Net::Context(Poco::Net::Context::SERVER_USE, certificates.key, certificates.certificate, "",
                                         Poco::Net::Context::VERIFY_NONE)) {}
    apitest::Certificates certificates;
    Poco::Net::Context::Ptr context;
};

std::string chunk(const std::string& data) {
    char size[32];
    std::snprintf(size, sizeof(size), "%zx\r\n", data.size());
    return size + data + "\r\n";
}

// Trickles `text` one byte every 100 ms, for at most about six seconds: long enough to outlast
// API_TIMEOUT=1 many times over, short enough that a client that waits it out still ends.
void trickle(ScriptedServer::Writer& out, const std::string& text) {
    for (int i = 0; i < 60; ++i)
        if (!out.sendThenPause(std::string(1, text[static_cast<std::size_t>(i) % text.size()]), 100)) return;
}

// The state letter of /proc/<pid>/stat; empty when the process is gone.
std::string processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::string();
    const std::string::size_type close = line.rfind(')');
    return close == std::string::npos ? std::string() : line.substr(close + 2, 1);
}

// One request with API_MAX_RESPONSE_MB=1: refused for its size, with its ERROR line, exactly when
// `refused`, and then as a transport failure, not a time-out.
void expectRefusedForSize(const apitest::ApiTestHome& home, bool refused, const std::string& name) {
    Orvy::Entity::DnNUser user = testUser();
    CybozuAPIClient client;
    EXPECT_EQ(!refused, client.getCybozuUser(user)) << name << "\n" << home.log();
    const bool logged = home.log().find(
                            "[E][vesk_dn.exe] - USERSID[3] the answer to BaseGetUsersById is larger "
                            "than API_MAX_RESPONSE_MB (1 MB) and is refused") != std::string::npos;
    EXPECT_EQ(refused, logged) << name;
    if (refused) {
        EXPECT_EQ(Failure::kTransport, client.getLastFailureKind()) << name;
        EXPECT_EQ(std::string::npos, home.log().find("took too long")) << name;
    }
    home.clearLog();
}

}  // namespace

TEST(HostileAnswers, TricklingAnswerEndsWhenTheTimeLimitHasPassed) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\n";
    struct Case {
        const char* name;
        ScriptedServer::Script script;
    } cases[] = {
        {"body",
         [&](ScriptedServer::Writer& out) {
             if (out.send(head + "Content-Length: 100000000\r\n\r\n")) trickle(out, "<soap:Envelope ");
         }},
        {"head",
         [&](ScriptedServer::Writer& out) { trickle(out, "HTTP/1.1 200 OK\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaa"); }},
        {"chunks",
         [&](ScriptedServer::Writer& out) {
             if (!out.send(head + "Transfer-Encoding: chunked\r\n\r\n")) return;
             for (int i = 0; i < 60; ++i)
                 if (!out.sendThenPause(chunk(" "), 100)) return;
         }},
    };
    for (const bool tls : {false, true}) {
        apitest::ApiTestHome home;
        const TlsPeer peer(home);
        for (const auto& c : cases) {
            const std::string name = std::string(tls ? "https " : "http ") + c.name;
            const ScriptedServer server(c.script, tls ? peer.context : nullptr);
            home.writeSettings({hostUri(server, tls), "HTTPS_CA_LOCATION=" + peer.certificates.ca, "API_TIMEOUT=1"});
            Orvy::Entity::DnNUser user = testUser();
            CybozuAPIClient client;
            EXPECT_FALSE(client.getCybozuUser(user)) << name;
            EXPECT_EQ(Failure::kTransport, client.getLastFailureKind()) << name;
            EXPECT_NE(std::string::npos,
                      home.log().find("USERSID[3] the answer to BaseGetUsersById took too long: not complete within "
                                      "API_TIMEOUT (1 s)"))
                << name << "\n"
                << home.log();
            home.clearLog();
        }
    }
}

// Our own pause between sending and reading is not the server's time.
TEST(HostileAnswers, PauseAfterSendingDoesNotCountAgainstTheTimeLimit) {
    const ScriptedServer server([](ScriptedServer::Writer& out) {
        const std::string answer = apitest::userAnswerXml();
        out.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answer.size()) + "\r\n\r\n" + answer);
    });
    apitest::ApiTestHome home({hostUri(server, false), "API_TIMEOUT=1", "API_WAIT=1500"});
    Orvy::Entity::DnNUser user = testUser();
    CybozuAPIClient client;
    EXPECT_TRUE(client.getCybozuUser(user)) << home.log();
}

TEST(HostileAnswers, AnswerLargerThanTheLimitIsRefusedAsItArrives) {
    const std::string answerAtLimit =
        apitest::userAnswerXml(std::string(kMegabyte - apitest::userAnswerXml().size(), ' '));
    const std::string overLimit = apitest::userAnswerXml(std::string(3 * kMegabyte, ' '));
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\n";
    struct Case {
        const char* name;
        ScriptedServer::Script script;
        bool refused;
    } cases[] = {
        // Announced beyond the limit, then nothing more: refused without waiting for the body.
        {"announced",
         [&](ScriptedServer::Writer& out) {
             out.sendThenPause(head + "Content-Length: " + std::to_string(overLimit.size()) + "\r\n\r\n<soap", 5000);
         },
         true},
        {"chunked",
         [&](ScriptedServer::Writer& out) {
             if (!out.send(head + "Transfer-Encoding: chunked\r\n\r\n")) return;
             for (std::size_t at = 0; at < overLimit.size(); at += 65536)
                 if (!out.send(chunk(overLimit.substr(at, 65536)))) return;
             out.send("0\r\n\r\n");
         },
         true},
        {"unannounced", [&](ScriptedServer::Writer& out) { out.send(head + "Connection: close\r\n\r\n" + overLimit); },
         true},
        {"exactly the limit",
         [&](ScriptedServer::Writer& out) {
             out.send(head + "Content-Length: " + std::to_string(answerAtLimit.size()) + "\r\n\r\n" + answerAtLimit);
         },
         false},
        {"exactly the limit, chunked",
         [&](ScriptedServer::Writer& out) {
             out.send(head + "Transfer-Encoding: chunked\r\n\r\n" + chunk(answerAtLimit) + "0\r\n\r\n");
         },
         false},
    };
    apitest::ApiTestHome home;
    for (const auto& c : cases) {
        const ScriptedServer server(c.script);
        home.writeSettings({hostUri(server, false), "API_TIMEOUT=3", "API_MAX_RESPONSE_MB=1"});
        expectRefusedForSize(home, c.refused, c.name);
    }
}

TEST(HostileAnswers, CgiOutputLargerThanTheLimitIsRefused) {
    struct Case {
        const char* name;
        const char* stream;  // where the program writes its bulk
        int megabytes;
        bool refused;
    } cases[] = {
        {"output", "stdout", 3, true},
        {"error output", "stderr", 3, true},
        {"output under the limit", "stdout", 0, false},
    };
    apitest::ApiTestHome home;
    for (const auto& c : cases) {
        // A valid answer with the bulk as white space inside it, so only the size can refuse it.
        const std::string answer = apitest::userAnswerXml();
        const std::string::size_type at = answer.find("<user ");
        apitest::writeFile(home.path() + "/ag.exe",
                           std::string("#!/usr/bin/env python3\nimport sys\n"
                                       "sys.stdin.read()\n"
                                       "sys.stdout.write('Status: 200 OK\\r\\nContent-Type: text/xml\\r\\n\\r\\n')\n"
                                       "sys.stdout.write('") +
                               answer.substr(0, at) + "')\nsys." + c.stream + ".write(' ' * " +
                               std::to_string(c.megabytes * kMegabyte) + ")\nsys.stdout.write('" + answer.substr(at) +
                               "')\n",
                           true);
        home.writeSettings({"ACCESS_METHOD=local", "API_TIMEOUT=10", "API_MAX_RESPONSE_MB=1"});
        expectRefusedForSize(home, c.refused, c.name);
    }
}

// In UTF-16 the document type passed a scan of the bytes, and its entities were expanded into
// the fault's diagnosis, which is logged.
TEST(HostileAnswers, DocumentTypeInUtf16IsRefused) {
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
        "<!DOCTYPE soap:Envelope [<!ENTITY lol \"lol\"><!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">]>"
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
        "<soap:Detail><code>10099</code><diagnosis>&lol2;</diagnosis></soap:Detail></soap:Fault></soap:Body>"
        "</soap:Envelope>";
    auto utf16 = [&](bool littleEndian) {
        std::string text = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
        for (const char c : document) {
            text += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
        }
        return text;
    };
    for (const bool littleEndian : {true, false}) {
        const std::string answer = utf16(littleEndian);
        const ScriptedServer server([&](ScriptedServer::Writer& out) {
            out.send("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-16\r\nContent-Length: " +
                     std::to_string(answer.size()) + "\r\n\r\n" + answer);
        });
        apitest::ApiTestHome home({hostUri(server, false)});
        Orvy::Entity::DnNUser user = testUser();
        CybozuAPIClient client;
        EXPECT_FALSE(client.getCybozuUser(user)) << littleEndian;
        EXPECT_EQ(Failure::kTransport, client.getLastFailureKind()) << littleEndian;
        const std::string log = home.log();
        EXPECT_NE(std::string::npos, log.find("a document type declaration is not accepted in an answer"))
            << littleEndian << "\n"
            << log;
        EXPECT_EQ(std::string::npos, log.find("lollol")) << littleEndian;
    }
}

// The program closes its output and waits for a child of its own; ending the program alone left
// the child running after the batch had ended.
TEST(HostileAnswers, HungCgiProgramIsEndedWithWhatItStarted) {
    struct Case {
        const char* name;
        const char* start;  // how the program starts its child
    } cases[] = {
        {"child holding the output", "sleep 600 &"},
        {"child detached from the output", "sleep 600 </dev/null >/dev/null 2>&1 &"},
    };
    apitest::ApiTestHome home;
    for (const auto& c : cases) {
        const std::string pidFile = home.path() + "/child.pid";
        boost::filesystem::remove(pidFile);
        apitest::writeFile(
            home.path() + "/ag.exe",
            std::string("#!/bin/sh\ncat >/dev/null\n") + c.start + "\necho $! >" + pidFile + "\nexec >&- 2>&-\nwait\n",
            true);
        home.writeSettings({"ACCESS_METHOD=local", "API_TIMEOUT=1"});
        Orvy::Entity::DnNUser user = testUser();
        {
            CybozuAPIClient client;
            EXPECT_FALSE(client.getCybozuUser(user)) << c.name;
            EXPECT_EQ(Failure::kTransport, client.getLastFailureKind()) << c.name;
        }
        EXPECT_NE(std::string::npos, home.log().find("the answer to BaseGetUsersById took too long")) << c.name;
        const pid_t child = static_cast<pid_t>(std::stol(apitest::readFile(pidFile)));
        // SIGKILL is delivered at once, but the exit is the kernel's to finish: give it a moment.
        std::string state = processState(child);
        for (int i = 0; i < 500 && !state.empty() && state != "Z"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            state = processState(child);
        }
        EXPECT_TRUE(state.empty() || state == "Z") << c.name << ": the child is still running (" << state << ")";
        if (!state.empty() && state != "Z") ::kill(child, SIGKILL);  // leave nothing behind either way
    }
}
