#include "api/support/ScriptedServer.hpp"

#include <sys/socket.h>

#include <chrono>

#include <Poco/Exception.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/SecureStreamSocket.h>

namespace apitest {

bool ScriptedServer::Writer::send(const std::string& bytes) {
    std::size_t sent = 0;
    // sendBytes may write only part of the buffer, so the loop continues from the count already
    // sent.
    while (sent < bytes.size()) {
        // Checked on every pass, so a stopping server abandons the rest of the answer.
        if (stopping_) return false;
        try {
            // MSG_NOSIGNAL: a client that has gone must not end the test binary with SIGPIPE.
            const int n = socket_.sendBytes(bytes.data() + sent, static_cast<int>(bytes.size() - sent), MSG_NOSIGNAL);
            // A non-positive count is taken as the client having gone.
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        } catch (const Poco::Exception&) {
            return false;
        }
    }
    return true;
}

bool ScriptedServer::Writer::sendThenPause(const std::string& bytes, int milliseconds) {
    if (!send(bytes)) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Sleeps in 10 ms steps so a stop cuts the pause short.
    while (!stopping_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !stopping_;
}

ScriptedServer::ScriptedServer(Script script, Poco::Net::Context::Ptr tls) : script_(std::move(script)), tls_(tls) {
    // Port 0 lets the system choose a free port, read back below.
    const Poco::Net::SocketAddress any("127.0.0.1", 0);
    if (tls_) {
        listener_ = std::make_unique<Poco::Net::SecureServerSocket>(any, 64, tls_);
    } else {
        listener_ = std::make_unique<Poco::Net::ServerSocket>(any);
    }
    port_ = listener_->address().port();
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
    stopping_ = true;
    // The acceptor is joined before the connection threads, so connections_ no longer grows while
    // they are joined.
    acceptor_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& t : connections_) t.join();
}

void ScriptedServer::acceptLoop() {
    while (!stopping_) {
        try {
            // Timespan(0, 20000) is 20 ms; a quiet poll just loops back to recheck stopping_.
            if (!listener_->poll(Poco::Timespan(0, 20000), Poco::Net::Socket::SELECT_READ)) continue;
            Poco::Net::StreamSocket socket = listener_->acceptConnection();
            std::lock_guard<std::mutex> lock(mutex_);
            // The socket is copied into the thread's closure, so it outlives this loop pass.
            connections_.emplace_back([this, socket] { serve(socket); });
        } catch (const Poco::Exception&) {
            // A handshake that failed: the client gave up; wait for the next one.
        }
    }
}

void ScriptedServer::serve(Poco::Net::StreamSocket socket) {
    try {
        // A 50 ms receive timeout lets the loop recheck stopping_ while the client is silent.
        socket.setReceiveTimeout(Poco::Timespan(0, 50000));
        std::string request;
        std::size_t wanted = std::string::npos;
        char buffer[8192];
        // wanted stays npos until the blank line ending the head has been seen.
        while (!stopping_ && (wanted == std::string::npos || request.size() < wanted)) {
            int n = 0;
            try {
                n = socket.receiveBytes(buffer, sizeof(buffer));
            } catch (const Poco::TimeoutException&) {
                continue;
            }
            // A client that closes before the request is complete gets no answer.
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
            const std::size_t headEnd = request.find("\r\n\r\n");
            if (wanted == std::string::npos && headEnd != std::string::npos) {
                const std::size_t at = request.find("Content-Length: ");
                const std::size_t length =
                    at == std::string::npos || at > headEnd ? 0 : std::stoul(request.substr(at + 16));
                wanted = headEnd + 4 + length;
            }
        }
        if (stopping_) return;
        Writer writer(socket, stopping_);
        script_(writer);
        // Half-closing tells the client the answer is complete.
        socket.shutdownSend();
    } catch (const Poco::Exception&) {
    }
}

// padding goes inside returns before the user element, letting a test enlarge the answer without
// changing its content.
std::string userAnswerXml(const std::string& padding) {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:base=\"urn:b\"><soap:Body>"
           "<base:BaseGetUsersByIdResponse><returns>" +
           padding +
           "<user name=\"n\" login_name=\"taro\"/></returns></base:BaseGetUsersByIdResponse></soap:Body>"
           "</soap:Envelope>";
}

}  // namespace apitest
