#pragma once
// What keeps one misbehaving server from holding or exhausting the batch that serves every user:
// a time limit on a whole exchange, a size limit on an answer, and no SIGPIPE from a peer that
// has gone.
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <Poco/Exception.h>

namespace Orvy {
namespace API {

// An answer larger than API_MAX_RESPONSE_MB; raised before it is held in memory.
POCO_DECLARE_EXCEPTION(, AnswerTooLargeException, Poco::IOException)

// The sockets' own time-out bounds each read and write, so an answer trickling a byte at a time
// never ends. This bounds the whole exchange, from before connecting: once the time has passed, a
// thread of its own shuts the exchange's socket down, which wakes the blocked read or write at once.
class ExchangeDeadline {
public:
    using Clock = std::chrono::steady_clock;
    // No limit when it is not positive.
    explicit ExchangeDeadline(std::chrono::milliseconds limit);
    ~ExchangeDeadline();
    ExchangeDeadline(const ExchangeDeadline&) = delete;
    ExchangeDeadline& operator=(const ExchangeDeadline&) = delete;

    // The exchange's connected socket, watched from now on (the first one given); shut down at once
    // when the time has passed already.
    void watch(int socket);
    // The time of our own pause between sending and reading does not count.
    void postpone(std::chrono::milliseconds by);
    // Whether the socket was shut down because the time had passed.
    bool cut() const;

private:
    void run();
    void cutNow();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Clock::time_point> deadline_;
    bool stopping_ = false;
    bool cut_ = false;
    int socket_ = -1;  // our own duplicate, so the number cannot be reused under us
    std::thread watcher_;
};

// A peer that has gone must not end the batch with SIGPIPE: the signal is blocked on this thread
// for the scope and a pending one is consumed before the mask is restored.
class SigpipeBlock {
public:
    SigpipeBlock();
    ~SigpipeBlock();
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t pipeOnly_;
    sigset_t previous_;
};

}  // namespace API
}  // namespace Orvy
