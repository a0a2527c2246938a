/*
 * Provides an exception for oversized answers, a deadline that shuts a socket down once it passes,
 * and a guard that keeps SIGPIPE from ending the process. ExchangeDeadline shares its deadline,
 * cut flag and socket copy between the caller and a watcher thread under one mutex. watch starts
 * the watcher, postpone moves the deadline, and the destructor stops and joins it.
 */
#include "api/ExchangeLimits.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <typeinfo>

namespace Orvy {
namespace API {

POCO_IMPLEMENT_EXCEPTION(AnswerTooLargeException, Poco::IOException, "Answer too large")

ExchangeDeadline::ExchangeDeadline(std::chrono::milliseconds limit) {
    if (limit.count() > 0) deadline_ = Clock::now() + limit;
}

ExchangeDeadline::~ExchangeDeadline() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    if (socket_ >= 0) ::close(socket_);
}

void ExchangeDeadline::watch(int socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!deadline_ || socket < 0 || socket_ >= 0) return;
    // The copy is what gets shut down, so the caller's descriptor stays open, yet its reads and
    // writes fail once cut.
    socket_ = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (Clock::now() >= *deadline_) {
        cutNow();
    } else {
        watcher_ = std::thread([this] { run(); });
    }
}

void ExchangeDeadline::postpone(std::chrono::milliseconds by) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (deadline_ && !cut_) *deadline_ += by;
    }
    wake_.notify_all();
}

bool ExchangeDeadline::cut() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cut_;
}

void ExchangeDeadline::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (Clock::now() >= *deadline_) {
            cutNow();
            return;
        }
        // Woken by postpone or the destructor, the loop checks again before waiting anew.
        wake_.wait_until(lock, *deadline_);
    }
}

void ExchangeDeadline::cutNow() {
    if (socket_ < 0) return;
    ::shutdown(socket_, SHUT_RDWR);
    cut_ = true;
}

SigpipeBlock::SigpipeBlock() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
}

SigpipeBlock::~SigpipeBlock() {
    const timespec zero{0, 0};
    // Takes any SIGPIPE raised while it was blocked, so restoring the mask does not deliver it.
    while (sigtimedwait(&pipeOnly_, nullptr, &zero) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace API
}  // namespace Orvy
