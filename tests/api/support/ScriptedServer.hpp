#pragma once
// A loopback HTTP(S) server of a test's own for answers no real groupware sends: each connection
// runs on a thread of its own; once a request (head and Content-Length body) has arrived, the
// test's script writes whatever answer it likes, slowly if it likes.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <Poco/Net/Context.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

namespace apitest {

class ScriptedServer {
public:
    // Writes an answer; each call false once the client has gone or the server is stopping.
    class Writer {
    public:
        bool send(const std::string& bytes);
        // Then waits that long (less when the server stops).
        bool sendThenPause(const std::string& bytes, int milliseconds);

    private:
        friend class ScriptedServer;
        Writer(Poco::Net::StreamSocket& socket, const std::atomic<bool>& stopping)
            : socket_(socket), stopping_(stopping) {}
        Poco::Net::StreamSocket& socket_;
        const std::atomic<bool>& stopping_;
    };
    using Script = std::function<void(Writer&)>;

    // Plain HTTP; with a context, HTTPS.
    explicit ScriptedServer(Script script, Poco::Net::Context::Ptr tls = nullptr);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return port_; }

private:
    void acceptLoop();
    void serve(Poco::Net::StreamSocket socket);

    Script script_;
    Poco::Net::Context::Ptr tls_;
    std::unique_ptr<Poco::Net::ServerSocket> listener_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// A SOAP answer to BaseGetUsersById.
std::string userAnswerXml(const std::string& padding = std::string());

}  // namespace apitest
